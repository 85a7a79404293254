# The programs as WebAssembly for the web page, built with emscripten: each one a single
# site/PROGRAM.js with its WebAssembly embedded, so that the page works from a folder on disk
# (file://) as well as from any static host. The file defines a factory, createComplexArray and
# the like (see common/platform-web-pre.js); run by node, it is the program itself.
#
# A read waits for the page through Asyncify, on the page's own thread: no worker, no shared
# memory. Out of memory is a C++ exception, which the programs catch.
set(SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(WEB_SCRIPTS ${PROJECT_SOURCE_DIR}/common/platform-web.js
                ${PROJECT_SOURCE_DIR}/common/platform-web-pre.js
                ${PROJECT_SOURCE_DIR}/common/platform-web-node.js)
target_compile_options(console PUBLIC -fexceptions)
foreach(program IN LISTS PROGRAMS)
  # complex-array: createComplexArray
  string(REPLACE "-" ";" words ${program})
  set(factory create)
  foreach(word IN LISTS words)
    string(SUBSTRING ${word} 0 1 first)
    string(SUBSTRING ${word} 1 -1 rest)
    string(TOUPPER ${first} first)
    string(APPEND factory ${first}${rest})
  endforeach()
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR} SUFFIX .js
                                              LINK_DEPENDS "${WEB_SCRIPTS}")
  # Why each flag: C++ exceptions thrown and caught (out of memory); a factory per program
  # (MODULARIZE, EXPORT_NAME) that the page calls for each start, in one file with the
  # WebAssembly inside (SINGLE_FILE) so that the page works from a disk; reads that wait through
  # Asyncify (ASYNCIFY_IMPORTS names the one import that waits); main() started by the glue, not
  # at load (INVOKE_RUN=0); memory that grows with a long line; node's exit and rejections left
  # to the glue (NODEJS_CATCH_*), which reports them through onExit; the glue itself last.
  target_link_options(${program} PRIVATE
    -fexceptions -sDISABLE_EXCEPTION_CATCHING=0
    -sMODULARIZE -sEXPORT_NAME=${factory} -sSINGLE_FILE -sENVIRONMENT=web,node
    -sASYNCIFY -sASYNCIFY_IMPORTS=web_read -sINVOKE_RUN=0 -sALLOW_MEMORY_GROWTH
    -sNODEJS_CATCH_EXIT=0 -sNODEJS_CATCH_REJECTION=0
    --js-library ${PROJECT_SOURCE_DIR}/common/platform-web.js
    --pre-js ${PROJECT_SOURCE_DIR}/common/platform-web-pre.js
    --extern-post-js ${PROJECT_SOURCE_DIR}/common/platform-web-node.js)
endforeach()

# The site (web/ puts the page, the terminal's files and the example data files beside the
# programs) as one zip file to unpack anywhere: its index.html opens with a double click.
install(DIRECTORY ${SITE_DIR}/ DESTINATION .)
install(FILES README.md LICENSE DESTINATION .)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-web)
