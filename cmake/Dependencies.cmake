# Every third-party look-up of the project happens here.

find_package(Threads REQUIRED)
# Build-time generators (tools/) are Python scripts.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# nlohmann-json is header-only and lives in /usr/include. The cross build must
# not put /usr/include on its search path (the host's C headers would shadow
# MinGW's), so both builds reach it through a folder that holds only it.
set(TINDRAL_JSON_INCLUDE "${CMAKE_BINARY_DIR}/third_party/json")
if(NOT EXISTS "${TINDRAL_JSON_INCLUDE}/nlohmann")
  file(MAKE_DIRECTORY "${TINDRAL_JSON_INCLUDE}")
  file(CREATE_LINK /usr/include/nlohmann "${TINDRAL_JSON_INCLUDE}/nlohmann" SYMBOLIC)
endif()
add_library(tindral_json INTERFACE)
target_include_directories(tindral_json SYSTEM INTERFACE "${TINDRAL_JSON_INCLUDE}")
add_library(tindral::json ALIAS tindral_json)

if(TINDRAL_BUILD_TESTS)
  if(CMAKE_CROSSCOMPILING)
    # Debian ships GoogleTest as sources for exactly this case.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/third_party/googletest" EXCLUDE_FROM_ALL SYSTEM)
    if(NOT TARGET GTest::gtest)
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gtest_main ALIAS gtest_main)
      add_library(GTest::gmock ALIAS gmock)
    endif()
  else()
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
endif()

if(NOT TINDRAL_WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
  pkg_check_modules(ICU_UC IMPORTED_TARGET icu-uc)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKIT2GTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
  pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
  pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
  pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  pkg_check_modules(GDK_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
endif()
