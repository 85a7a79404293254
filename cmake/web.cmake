# The programs as WebAssembly for the web page, built with emscripten: each one a single
# site/PROGRAM.js with its WebAssembly embedded, so that the page works from a folder on disk
# (file://) as well as from any static host. The file defines a factory, createComplexArray and
# the like (see common/platform-web-pre.js); run by node, it is the program itself.
#
# On the page each run of a program is a Web Worker of its own (web/program-worker.js); a read of standard
# input, and the opening of a data file, wait for the page's answer through Asyncify: no shared
# memory. The programs are built without exception catching (emscripten's default): out of
# memory is reported by a new-handler (console::run), and with catching every call that may
# throw would go through JavaScript, and take Asyncify's instrumentation with it into every
# caller. Asyncify instruments the functions from main() to the read and the open and no others
# (the loop over a data file's entries runs as fast as without it): no call through a pointer
# leads to a read or an open (the one in console::run is made direct by link-time
# optimisation), so such calls are taken not to. The transcript tests under node go through
# every read, and would fail if one did.
set(SITE_DIR ${CMAKE_BINARY_DIR}/site)
target_compile_options(console PUBLIC -flto)
target_link_options(console PUBLIC -flto)
set(WEB_SCRIPTS ${PROJECT_SOURCE_DIR}/common/platform-web.js
                ${PROJECT_SOURCE_DIR}/common/platform-web-pre.js
                ${PROJECT_SOURCE_DIR}/common/platform-web-node.js)

# emscripten's link runs JavaScript passes in node that load Debian's acorn module, which node
# finds only through NODE_PATH. Every link is run with it set, so that this folder builds with
# `cmake --build` or `make` alone, from any shell or IDE.
find_path(EMSCRIPTEN_NODE_MODULES acorn/package.json PATHS ENV NODE_PATH /usr/share/nodejs
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT EMSCRIPTEN_NODE_MODULES)
  message(FATAL_ERROR "emscripten needs node's acorn module, found neither in NODE_PATH nor in "
                      "/usr/share/nodejs: install Debian's package node-acorn.")
endif()
set_property(TARGET ${PROGRAMS} PROPERTY CXX_LINKER_LAUNCHER
             ${CMAKE_COMMAND} -E env NODE_PATH=${EMSCRIPTEN_NODE_MODULES})
# The factory that a program's script defines, the one rule for its name: "create" and the
# program's name in CamelCase (complex-array: createComplexArray). The page finds each factory by
# the name that the build gives it (web/CMakeLists.txt).
function(web_factory_name program out)
  string(REPLACE "-" ";" words ${program})
  set(factory create)
  foreach(word IN LISTS words)
    string(SUBSTRING ${word} 0 1 first)
    string(SUBSTRING ${word} 1 -1 rest)
    string(TOUPPER ${first} first)
    string(APPEND factory ${first}${rest})
  endforeach()
  set(${out} ${factory} PARENT_SCOPE)
endfunction()

foreach(program IN LISTS PROGRAMS)
  web_factory_name(${program} factory)
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR} SUFFIX .js
                                              LINK_DEPENDS "${WEB_SCRIPTS}")
  # Why each flag: a factory per program (MODULARIZE, EXPORT_NAME) that the page calls for
  # each start, in one file with the WebAssembly inside (SINGLE_FILE) so that the page works
  # from a disk, run by node, on the page in a worker (ENVIRONMENT); reads and opens that wait
  # through Asyncify (ASYNCIFY_IMPORTS names the imports that wait); main() started by the glue,
  # not at load (INVOKE_RUN=0); memory that grows with a long line; node's exit and rejections
  # left to the glue (NODEJS_CATCH_*), which reports them through onExit; the glue itself last.
  target_link_options(${program} PRIVATE
    -sMODULARIZE -sEXPORT_NAME=${factory} -sSINGLE_FILE -sENVIRONMENT=web,worker,node
    -sASYNCIFY -sASYNCIFY_IMPORTS=web_read,web_open -sASYNCIFY_IGNORE_INDIRECT -sINVOKE_RUN=0
    -sALLOW_MEMORY_GROWTH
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
