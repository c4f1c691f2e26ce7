# cmake -DLIST=file -DSOURCE_ROOT=folder [-DFOLDER=folder] -DSTAMP=file -P CheckIncludes.cmake
# Fails when a quoted include in one of the files that LIST names (one a line)
# is spelled relative to the including file: with a "." or ".." component, or
# so that it finds a header from the file's own folder that the same spelling
# does not name from src/ or the repository root (SOURCE_ROOT). The compiler looks
# in a file's own folder before any include folder, so such a spelling would
# pass by the layers' stand-ins unseen. FOLDER, when given, stands for every
# file's own folder (the layer rules' probes live in the build folder).
file(STRINGS "${LIST}" files)
set(failures "")
foreach(path IN LISTS files)
  if(DEFINED FOLDER)
    set(own "${FOLDER}")
  else()
    get_filename_component(own "${path}" DIRECTORY)
  endif()
  file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" spelling "${line}")
    set(named "")
    foreach(root IN ITEMS "${SOURCE_ROOT}/src" "${SOURCE_ROOT}")
      if(EXISTS "${root}/${spelling}")
        file(REAL_PATH "${root}/${spelling}" named)
        break()
      endif()
    endforeach()
    set(local "")
    if(EXISTS "${own}/${spelling}")
      file(REAL_PATH "${own}/${spelling}" local)
    endif()
    if(spelling MATCHES "(^|/)\\.\\.?(/|$)" OR (NOT local STREQUAL "" AND NOT local STREQUAL named))
      string(APPEND failures
        "${path}: #include \"${spelling}\" is a relative include: name the header from src/ "
        "(config's from the repository root), so that the layer rules see it (cmake/Layers.cmake)\n")
    endif()
  endforeach()
endforeach()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
file(TOUCH "${STAMP}")
