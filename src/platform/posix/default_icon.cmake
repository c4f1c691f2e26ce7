# The Linux default window icon is decoded from icons/32x32.png, which is
# embedded in the platform library as bytes. Included by the platform
# layer's CMakeLists.txt in its POSIX branch.
set(TINDRAL_ICON_PNG "${PROJECT_SOURCE_DIR}/icons/32x32.png")
set(TINDRAL_ICON_PNG_CC "${CMAKE_CURRENT_BINARY_DIR}/embedded_icon_png.cc")
add_custom_command(
  OUTPUT "${TINDRAL_ICON_PNG_CC}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/embed_bytes.py"
    --in "${TINDRAL_ICON_PNG}" --symbol tindral::platform::internal::embedded_icon_png --out "${TINDRAL_ICON_PNG_CC}"
  DEPENDS "${TINDRAL_ICON_PNG}" "${PROJECT_SOURCE_DIR}/tools/embed_bytes.py"
  COMMENT "Embedding icons/32x32.png"
  VERBATIM)
target_sources(tindral_platform PRIVATE "${TINDRAL_ICON_PNG_CC}")
target_link_libraries(tindral_platform PRIVATE PkgConfig::GDK_PIXBUF PkgConfig::X11)
