# tindral_add_test(NAME name SOURCES a.cc b.cc LIBS x y)
# One GoogleTest executable; in the cross build ctest runs it under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR. Every test reaches the helpers of
# tests/support as "support/…".
function(tindral_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tindral::test_support GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "WINEDEBUG=-all" TIMEOUT 300)
endfunction()
