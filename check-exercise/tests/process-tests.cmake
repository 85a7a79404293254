# The tests of running one program within limits (process_test.cpp), with the program that
# misbehaves for them (process_fixture.cpp), built beside the checker.
add_executable(process-fixture ${CMAKE_CURRENT_LIST_DIR}/process_fixture.cpp)
target_link_libraries(process-fixture PRIVATE check-core)
# Its crashes are to be its own, not a sanitizer's report.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/process_fixture.cpp PROPERTIES
                            COMPILE_OPTIONS -fno-sanitize=all)
add_executable(process-tests ${CMAKE_CURRENT_LIST_DIR}/process_test.cpp)
target_link_libraries(process-tests PRIVATE check-core)
add_dependencies(process-tests process-fixture)
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
endif()
target_link_libraries(process-tests PRIVATE GTest::gtest_main)
# The table's rows are given by aggregate initialisation, which names only the fields they set.
target_compile_options(process-tests PRIVATE -Wno-missing-field-initializers)
include(GoogleTest)
if(WIN32)
  # Nothing to look for beside the .exe under Wine; run as one test in the Wine session of the
  # transcript tests.
  target_link_options(process-fixture PRIVATE -static)
  target_link_options(process-tests PRIVATE -static)
  add_test(NAME wine.process-tests COMMAND ${WINE_SESSION} $<TARGET_FILE:process-tests>)
  set_tests_properties(wine.process-tests PROPERTIES FIXTURES_REQUIRED wine)
elseif(CMAKE_CROSSCOMPILING)
  # Under qemu-user, which the tests are run by: the fixture is started through it.
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  target_compile_definitions(process-tests PRIVATE FIXTURE_EMULATOR="${emulator}")
  gtest_discover_tests(process-tests TEST_PREFIX qemu. DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 60 PROPERTIES ${CHECK_TEST_ENVIRONMENT})
else()
  gtest_discover_tests(process-tests DISCOVERY_MODE PRE_TEST PROPERTIES ${CHECK_TEST_ENVIRONMENT})
endif()
