# The students' programs that the checker's tests check, each one of the students/ sources built
# with one fault switched on (none: a careful solution), into a class's folder per exercise:
# students/race-ledger/atfordul and so on in the build folder. Where the tests run Python, the
# Python solution goes beside them.
set(STUDENTS_DIR ${PROJECT_BINARY_DIR}/students)
set(STUDENTS
    race-ledger:gondos: race-ledger:atfordul:WRAP race-ledger:utolso-legjobb:LATEST
    race-ledger:negyzetes:SQUARE race-ledger:ekezetes:ACCENTS race-ledger:nincs-szokoz:NO_BLANK
    race-ledger:torol:DELETES race-ledger:ismetel:REPEATS
    frost-days:gondos: frost-days:elso-legmelegebb:FIRST frost-days:ket-tizedes:TWO_DECIMALS
    prime-test:gondos: prime-test:egy-prim:ONE_PRIME prime-test:var:WAITS
    prime-test:osszeomlik:CRASH prime-test:arad:FLOOD prime-test:szkript:SCRIPT)
if(NOT WIN32)
  list(APPEND STUDENTS prime-test:forkol:FORK)
endif()
set(STUDENT_TARGETS)
foreach(student IN LISTS STUDENTS)
  string(REPLACE ":" ";" parts "${student}")
  list(GET parts 0 program)
  list(GET parts 1 name)
  list(LENGTH parts length)
  set(target student-${program}-${name})
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/students/${program}.cpp)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name}
                        RUNTIME_OUTPUT_DIRECTORY ${STUDENTS_DIR}/${program})
  if(length GREATER 2)
    list(GET parts 2 fault)
    if(fault)
      target_compile_definitions(${target} PRIVATE FAULT_${fault})
    endif()
  endif()
  # A student's program as a student builds it: no sanitizer's report in place of its crash.
  target_compile_options(${target} PRIVATE -fno-sanitize=all)
  target_link_options(${target} PRIVATE -fno-sanitize=all)
  if(WIN32)
    target_link_options(${target} PRIVATE -static)
  endif()
  list(APPEND STUDENT_TARGETS ${target})
endforeach()
# The students' scripts, in STUDENT_SCRIPTS.
set(STUDENT_SCRIPTS)
if(NOT WIN32)
  set(STUDENT_SCRIPTS ${STUDENTS_DIR}/race-ledger/gondos-python.py)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/students/race-ledger.py ${STUDENT_SCRIPTS} COPYONLY)
endif()
