# The layers of the code and what each may include, written once. The build
# enforces them: every library of a layer compiles with an include folder of
# its own in front of the others, and that folder holds, under the same name,
# a stand-in for every header the layer may not include. The stand-in stops
# the compile with an #error that names the rule, so a wrong include fails
# `cmake --build` however the header is reached.
#
# A layer may use the layers it names and, through them, theirs. Headers are
# named from src/ (config's from the repository root), as the #include lines
# spell them; a header belongs to the layer whose folder holds it most
# closely, so shell/ owns only its own files, not those of shell/gtk or
# shell/plugins. Launcher, tests and benchmarks are not layers: they may
# include anything.
#
#   layer          folder              may use
#   base           src/base            - (the small types every layer uses:
#                                      Result, FunctionRef, UniqueFunction,
#                                      MutexProtected, RwProtected)
#   platform       src/platform        base
#   engine         src/tindral         platform (the index and the search;
#                                      target tindral::engine)
#   shell          src/shell           platform
#   shell_plugins  src/shell/plugins   shell (the plugin mechanism, the task
#                                      runtime, the access decision)
#   shell_gtk      src/shell/gtk       shell (the window; lib hands it the
#                                      shell's built-in plugins)
#   ipc            src/ipc             engine, shell
#   config         config              shell (the context record, the asset
#                                      set, the access rules' types)
#   lib            src (lib*.h)        everything

set(TINDRAL_LAYERS "")

# tindral_layer(NAME FOLDER folder [USES layer...])
# FOLDER is relative to the repository root; the layers it uses must be
# declared before it.
function(tindral_layer name)
  cmake_parse_arguments(L "" "FOLDER" "USES" ${ARGN})
  set(allowed ${name})
  foreach(used IN LISTS L_USES)
    if(NOT used IN_LIST TINDRAL_LAYERS)
      message(FATAL_ERROR "layer ${name} uses ${used}, which is not declared before it")
    endif()
    list(APPEND allowed ${TINDRAL_LAYER_${used}_ALLOWED})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set(TINDRAL_LAYER_${name}_ALLOWED "${allowed}" PARENT_SCOPE)
  set(TINDRAL_LAYER_${name}_USES "${L_USES}" PARENT_SCOPE)
  set(TINDRAL_LAYER_${name}_FOLDER "${L_FOLDER}" PARENT_SCOPE)
  set(TINDRAL_LAYERS ${TINDRAL_LAYERS} ${name} PARENT_SCOPE)
endfunction()

tindral_layer(base FOLDER src/base)
tindral_layer(platform FOLDER src/platform USES base)
tindral_layer(engine FOLDER src/tindral USES platform)
tindral_layer(shell FOLDER src/shell USES platform)
tindral_layer(shell_plugins FOLDER src/shell/plugins USES shell)
tindral_layer(shell_gtk FOLDER src/shell/gtk USES shell)
tindral_layer(ipc FOLDER src/ipc USES engine shell)
tindral_layer(config FOLDER config USES shell)
tindral_layer(lib FOLDER src USES platform engine shell shell_plugins shell_gtk ipc config)

# Every source file and header of the tree with the layer it belongs to: the
# one with the longest folder that holds it. Headers are listed as their
# #include lines name them.
set(_tindral_files "")
foreach(layer IN LISTS TINDRAL_LAYERS)
  set(folder "${TINDRAL_LAYER_${layer}_FOLDER}")
  string(LENGTH "${folder}" depth)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
    "${PROJECT_SOURCE_DIR}/${folder}/*.h" "${PROJECT_SOURCE_DIR}/${folder}/*.cc")
  foreach(path IN LISTS found)
    set(held_at "${_tindral_depth_${path}}")
    if(NOT held_at STREQUAL "" AND held_at GREATER depth)
      continue()
    endif()
    set(_tindral_depth_${path} ${depth})
    set(_tindral_owner_${path} ${layer})
    list(APPEND _tindral_files "${path}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES _tindral_files)
set(_tindral_headers "${_tindral_files}")
list(FILTER _tindral_headers INCLUDE REGEX "\\.h$")

# The stand-ins, one folder per layer, rewritten only when they change; the
# ones no longer wanted (a header gone, a rule widened) are removed.
foreach(layer IN LISTS TINDRAL_LAYERS)
  set(dir "${CMAKE_BINARY_DIR}/layer_rules/${layer}")
  set(TINDRAL_LAYER_${layer}_RULES "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  list(JOIN TINDRAL_LAYER_${layer}_USES ", " uses)
  if(uses STREQUAL "")
    set(uses "no other layer")
  endif()
  set(wanted "")
  foreach(path IN LISTS _tindral_headers)
    set(owner ${_tindral_owner_${path}})
    if(owner IN_LIST TINDRAL_LAYER_${layer}_ALLOWED)
      continue()
    endif()
    string(REGEX REPLACE "^src/" "" name "${path}")
    list(APPEND wanted "${name}")
    file(CONFIGURE OUTPUT "${dir}/${name}" CONTENT
      "#error \"layer ${layer} may not include ${name} (layer ${owner}): it may use ${uses} (cmake/Layers.cmake)\"\n")
  endforeach()
  file(GLOB_RECURSE present RELATIVE "${dir}" "${dir}/*")
  foreach(name IN LISTS present)
    if(NOT name IN_LIST wanted)
      file(REMOVE "${dir}/${name}")
    endif()
  endforeach()
endforeach()

# The stand-ins are found only through the include folders, but the compiler
# looks in an including file's own folder first: "../shell/x.h" from
# src/tindral, or "plugins/x.h" from src/shell, would reach a header that the
# layer may not use without meeting its stand-in. So a layer's files are
# checked before it compiles: a quoted include must name its header from src/
# (config's from the repository root), never relative to the file's folder.
#
# tindral_check_includes(NAME name FILES file... [FOLDER folder])
# A target NAME that fails the build on such an include in FILES. FOLDER, when
# given, stands for each file's own folder.
function(tindral_check_includes)
  cmake_parse_arguments(C "" "NAME;FOLDER" "FILES" ${ARGN})
  set(dir "${CMAKE_BINARY_DIR}/layer_includes")
  list(JOIN C_FILES "\n" listed)
  file(CONFIGURE OUTPUT "${dir}/${C_NAME}.list" CONTENT "${listed}\n")
  set(folder "")
  if(C_FOLDER)
    set(folder "-DFOLDER=${C_FOLDER}")
  endif()
  add_custom_command(OUTPUT "${dir}/${C_NAME}.stamp"
    COMMAND "${CMAKE_COMMAND}" "-DLIST=${dir}/${C_NAME}.list"
      "-DSOURCE_ROOT=${PROJECT_SOURCE_DIR}" ${folder}
      "-DSTAMP=${dir}/${C_NAME}.stamp" -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
    DEPENDS ${C_FILES} "${dir}/${C_NAME}.list" "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
    COMMENT "Checking the include spellings of ${C_NAME}"
    VERBATIM)
  add_custom_target(${C_NAME} DEPENDS "${dir}/${C_NAME}.stamp")
endfunction()

foreach(layer IN LISTS TINDRAL_LAYERS)
  set(owned "")
  foreach(path IN LISTS _tindral_files)
    if(_tindral_owner_${path} STREQUAL layer)
      list(APPEND owned "${PROJECT_SOURCE_DIR}/${path}")
    endif()
  endforeach()
  tindral_check_includes(NAME tindral_layer_${layer}_includes FILES ${owned})
endforeach()

# tindral_layer_library(TARGET LAYER)
# Puts the library under its layer's rules. Call it beside add_library.
function(tindral_layer_library target layer)
  if(NOT layer IN_LIST TINDRAL_LAYERS)
    message(FATAL_ERROR "${target}: no layer ${layer} in cmake/Layers.cmake")
  endif()
  add_dependencies(${target} tindral_layer_${layer}_includes)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    # Headers alone: they compile inside the layers that include them.
    return()
  endif()
  target_include_directories(${target} BEFORE PRIVATE "${TINDRAL_LAYER_${layer}_RULES}")
endfunction()
