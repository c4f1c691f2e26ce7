# The builder, the plugin list, the built application and the asset set,
# added to tindral_shell. Included from this folder's CMakeLists.txt.
target_sources(tindral_shell PRIVATE
  "${CMAKE_CURRENT_LIST_DIR}/application.cc"
  "${CMAKE_CURRENT_LIST_DIR}/asset_set.cc"
  "${CMAKE_CURRENT_LIST_DIR}/mime_type.cc"
  "${CMAKE_CURRENT_LIST_DIR}/plugin_registry.cc"
  "${CMAKE_CURRENT_LIST_DIR}/shell_builder.cc"
)
# The access decision for plugin commands comes with the grants.
target_link_libraries(tindral_shell PUBLIC tindral::access_rules)

# The bridge script is embedded as text; its digest is taken from the same
# file when the assets are embedded (config/CMakeLists.txt).
set(_bridge_out "${CMAKE_CURRENT_BINARY_DIR}/generated/bridge_script.cc")
add_custom_command(OUTPUT "${_bridge_out}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/embed_assets.py" text
    --in "${CMAKE_CURRENT_LIST_DIR}/bridge_script.js" --symbol tindral::shell::bridge_script --out "${_bridge_out}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/bridge_script.js" "${PROJECT_SOURCE_DIR}/tools/embed_assets.py"
  COMMENT "Embedding the bridge script"
  VERBATIM)
target_sources(tindral_shell PRIVATE "${_bridge_out}")

# Brotli's decoder is not available to the cross build: looking up an asset
# is Linux-only.
if(NOT TINDRAL_WIN32)
  target_sources(tindral_shell PRIVATE "${CMAKE_CURRENT_LIST_DIR}/asset_set_decode.cc")
  target_link_libraries(tindral_shell PRIVATE PkgConfig::BROTLIDEC)
endif()
