# The transcript tests, for the programs of this build or, through Wine, for the Windows build.
set(TRANSCRIPT_SOURCES
  harness.cpp
  dialogue_test.cpp
  complex_array_test.cpp
  race_ledger_test.cpp
  frost_days_test.cpp
  prime_test_test.cpp
  options_test.cpp
  platform_test.cpp
  stress_test.cpp)
list(TRANSFORM TRANSCRIPT_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

# The definition that names the programs of PROGRAMS to the harness (harness::kPrograms):
# PROGRAM_NAMES="complex-array","race-ledger",...
list(TRANSFORM PROGRAMS REPLACE "^(.+)$" "\"\\1\"" OUTPUT_VARIABLE quoted)
list(JOIN quoted , names)
set(PROGRAM_NAMES "PROGRAM_NAMES=${names}")
