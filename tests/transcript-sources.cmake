# The transcript tests, for the programs of this build or, through Wine, for the Windows build.
set(TRANSCRIPT_SOURCES
  harness.cpp
  complex_array_test.cpp
  race_ledger_test.cpp
  frost_days_test.cpp
  prime_test_test.cpp
  options_test.cpp
  platform_test.cpp
  stress_test.cpp)
list(TRANSFORM TRANSCRIPT_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
