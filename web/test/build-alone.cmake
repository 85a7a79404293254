# A web build folder builds by itself, as a plain shell or an IDE builds it: the project is
# configured for the web in a scratch folder and built there whole, with 8 jobs at once (each
# step of the site must run once however many jobs there are) and with no NODE_PATH in the
# environment (the presets set one; a shell need not).
#
#   cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -DTOOLCHAIN_FILE=... -P build-alone.cmake
unset(ENV{NODE_PATH})
file(REMOVE_RECURSE ${SCRATCH_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH_DIR} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}
          -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring without NODE_PATH failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${SCRATCH_DIR} --parallel 8
                RESULT_VARIABLE built)
if(NOT built EQUAL 0 OR NOT EXISTS ${SCRATCH_DIR}/site/prime-test.js
   OR NOT EXISTS ${SCRATCH_DIR}/site/sw.js)
  message(FATAL_ERROR "building without NODE_PATH, 8 jobs at once, failed")
endif()
file(REMOVE_RECURSE ${SCRATCH_DIR})
