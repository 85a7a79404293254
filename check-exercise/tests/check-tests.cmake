# The checker's own tests (check_test.cpp): check-exercise run as a process on the students'
# programs of students.cmake and on the model answers, once the four programs are built. On
# Windows they are built as a Windows program and run through Wine, in the Wine session of the
# transcript tests (tests/wine/), with the paths as Wine's Windows programs see them (Z:\...).
include(${CMAKE_CURRENT_LIST_DIR}/students.cmake)
if(CMAKE_CROSSCOMPILING AND NOT WIN32)
  # Under qemu-user a program cannot start another foreign one by itself (no binfmt here), and
  # the checker starts the model and the students' programs: nothing to run.
  return()
endif()
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
set(checker ${PROJECT_BINARY_DIR}/check-exercise${CMAKE_EXECUTABLE_SUFFIX})
set(students ${STUDENTS_DIR})
if(WIN32)
  foreach(path checker students)
    string(REPLACE "/" "\\\\" ${path} "Z:${${path}}")
  endforeach()
endif()
add_executable(check-tests ${CMAKE_CURRENT_LIST_DIR}/check_test.cpp)
target_link_libraries(check-tests PRIVATE check-core GTest::gtest_main)
target_compile_definitions(check-tests PRIVATE
  CHECKER="${checker}" STUDENTS_DIR="${students}"
  PACKAGE_NAME="${PROJECT_NAME}" PACKAGE_VERSION="${PROJECT_VERSION}")
add_dependencies(check-tests check-exercise ${PROGRAMS} ${STUDENT_TARGETS})
if(WIN32)
  find_program(WINE NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)
  target_link_options(check-tests PRIVATE -static)
  add_test(NAME wine.check-tests COMMAND ${CMAKE_COMMAND} -E env
           WINEPREFIX=${PROJECT_BINARY_DIR}/tests/wine/prefix WINEDEBUG=-all
           ${WINE} $<TARGET_FILE:check-tests>)
  set_tests_properties(wine.check-tests PROPERTIES FIXTURES_REQUIRED wine)
  set(check_tests wine.check-tests)
else()
  add_test(NAME check-tests COMMAND check-tests)
  set(check_tests check-tests)
endif()
# One process for all of them, since the tests of one class share its check, which is long: a
# class runs every case of its exercise, the largest ones and a quadratic program's time limit
# among them. The time out only ends a hang, on one core of a busy machine too. Started first,
# so that the other tests run beside it.
set_tests_properties(${check_tests} PROPERTIES TIMEOUT 3600 COST 1000)
