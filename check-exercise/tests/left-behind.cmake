# The temporary folder of the checker's tests (FOLDER): emptied before they run (MODE fresh);
# after them (MODE left), a failure that names whatever they left in it.
if(MODE STREQUAL "fresh")
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}")
  return()
endif()
file(GLOB left LIST_DIRECTORIES true "${FOLDER}/*" "${FOLDER}/.*")
if(left)
  list(JOIN left "\n  " shown)
  message(FATAL_ERROR "the checker's tests left in ${FOLDER}:\n  ${shown}")
endif()
