# The checker's own tests (check_test.cpp): check-exercise run as a process on the students'
# programs of students.cmake and on the model answers, once the four programs are built. On
# Windows they are built as a Windows program and run through Wine, in the Wine session of the
# transcript tests (tests/wine/), with the paths as Wine's Windows programs see them (Z:\...);
# for s390x and armhf under qemu-user, as below.
include(${CMAKE_CURRENT_LIST_DIR}/students.cmake)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
  # Under qemu-user they take about a minute for each processor (two on two cores), so they run
  # where the checker meets what amd64 does not show: s390x (big-endian) and armhf (32 bits),
  # both with an unsigned char. 64-bit ARM, little-endian with 64 bits like amd64, adds nothing
  # of its own.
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
  PACKAGE_NAME="${PROJECT_NAME}" PACKAGE_VERSION="${PROJECT_VERSION}")
add_dependencies(check-tests check-exercise ${PROGRAMS} ${STUDENT_TARGETS})
if(CMAKE_CROSSCOMPILING AND NOT WIN32)
  # Under qemu-user (no binfmt here) a program cannot start another foreign one by itself, but it
  # can start one of this machine, such as a shell script. So the checker checked is a copy of
  # it in a folder of its own, beside scripts named as the four programs, each of which runs its
  # program under the emulator, as the tests run it; the students' programs are such scripts in
  # a class's folder of their own, the Python solution as it is. The tests start the checker
  # through the emulator.
  set(emulated ${PROJECT_BINARY_DIR}/emulated)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  function(emulated_script script program)
    file(GENERATE OUTPUT ${script} CONTENT "#!/bin/sh\nexec ${emulator} ${program} \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                          WORLD_READ WORLD_EXECUTE)
  endfunction()
  foreach(program IN LISTS PROGRAMS)
    emulated_script(${emulated}/${program} $<TARGET_FILE:${program}>)
  endforeach()
  foreach(target IN LISTS STUDENT_TARGETS)
    get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
    get_target_property(name ${target} OUTPUT_NAME)
    file(RELATIVE_PATH class ${STUDENTS_DIR} ${folder})
    emulated_script(${emulated}/students/${class}/${name} $<TARGET_FILE:${target}>)
  endforeach()
  foreach(script IN LISTS STUDENT_SCRIPTS)
    file(RELATIVE_PATH entry ${STUDENTS_DIR} ${script})
    configure_file(${script} ${emulated}/students/${entry} COPYONLY)
  endforeach()
  add_custom_command(OUTPUT ${emulated}/check-exercise
                     COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:check-exercise> ${emulated}/
                     DEPENDS check-exercise VERBATIM)
  add_custom_target(emulated-checker DEPENDS ${emulated}/check-exercise)
  add_dependencies(check-tests emulated-checker)
  set(checker ${emulated}/check-exercise)
  set(students ${emulated}/students)
  target_compile_definitions(check-tests PRIVATE CHECKER_EMULATOR="${emulator}")
endif()
target_compile_definitions(check-tests PRIVATE CHECKER="${checker}" STUDENTS_DIR="${students}")
if(WIN32)
  target_link_options(check-tests PRIVATE -static)
  add_test(NAME wine.check-tests COMMAND ${WINE_SESSION} $<TARGET_FILE:check-tests>)
  set_tests_properties(wine.check-tests PROPERTIES FIXTURES_REQUIRED wine)
  set(check_tests wine.check-tests)
elseif(CMAKE_CROSSCOMPILING)
  add_test(NAME qemu.check-tests COMMAND check-tests)
  set(check_tests qemu.check-tests)
else()
  add_test(NAME check-tests COMMAND check-tests)
  set(check_tests check-tests)
endif()
# One process for all of them, since the tests of one class share its check, which is long: a
# class runs every case of its exercise, the largest ones and a quadratic program's time limit
# among them. The time out only ends a hang, on one core of a busy machine too. Started first,
# so that the other tests run beside it. On Linux, natively and under qemu-user, with the
# temporary folder that they must leave empty (../CMakeLists.txt).
set_tests_properties(${check_tests} PROPERTIES TIMEOUT 3600 COST 1000 ${CHECK_TEST_ENVIRONMENT})
