# The checker's own tests (check_test.cpp): check-exercise run as a process on the students'
# programs of students.cmake and on the model answers, once the four programs are built.
include(${CMAKE_CURRENT_LIST_DIR}/students.cmake)
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(check-tests ${CMAKE_CURRENT_LIST_DIR}/check_test.cpp)
  target_link_libraries(check-tests PRIVATE check-core GTest::gtest_main)
  target_compile_definitions(check-tests PRIVATE
    CHECKER="$<TARGET_FILE:check-exercise>" STUDENTS_DIR="${STUDENTS_DIR}"
    PACKAGE_NAME="${PROJECT_NAME}" PACKAGE_VERSION="${PROJECT_VERSION}")
  add_dependencies(check-tests check-exercise ${PROGRAMS} ${STUDENT_TARGETS})
  gtest_discover_tests(check-tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 600)
endif()
