# What the projects in wine/, qemu/ and node/ share: the transcript tests built for this machine,
# for programs that run through another program. Each project is given PROGRAM_DIR, the folder
# of the programs, PROGRAMS, their names, and the PACKAGE_NAME and PACKAGE_VERSION that
# `--version` gives.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/transcript-sources.cmake)

# The test program `target`, with the definitions in ARGN that tell the harness how to run the
# programs.
function(add_foreign_transcript_tests target)
  add_executable(${target} ${TRANSCRIPT_SOURCES})
  target_compile_definitions(${target} PRIVATE
    PROGRAM_DIR="${PROGRAM_DIR}" ${PROGRAM_NAMES} PROJECT_NAME="${PACKAGE_NAME}"
    PROJECT_VERSION="${PACKAGE_VERSION}" ${ARGN})
  target_link_libraries(${target} PRIVATE GTest::gtest_main)
  # Options are given by designated initializers, which name only the fields they set.
  target_compile_options(${target} PRIVATE -Wno-missing-field-initializers)
endfunction()
