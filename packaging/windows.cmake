# The Windows build's extras, included by CMakeLists.txt: each program's resources, the files of
# the zip and the Windows Installer package. The programs are those of product.cmake.
enable_language(RC)

# The programs' icon, the page's (web/icon.js draws it), as an .ico file.
find_program(NODE NAMES node nodejs REQUIRED)
set(WINDOWS_ICON ${CMAKE_BINARY_DIR}/resources/program.ico)
add_custom_command(OUTPUT ${WINDOWS_ICON}
                   COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/web/icon.js ${WINDOWS_ICON}
                   DEPENDS web/icon.js VERBATIM)
add_custom_target(program-icon DEPENDS ${WINDOWS_ICON})

# windows_resources(NAME): the program NAME gets its icon, manifest and version resource
# (program.rc.in), its description from product.cmake.
function(windows_resources program)
  set(PROGRAM ${program})
  set(DESCRIPTION "${WINDOWS_DESCRIPTION_${program}}")
  set(ICON ${WINDOWS_ICON})
  set(MANIFEST ${CMAKE_SOURCE_DIR}/packaging/windows.manifest)
  set(rc ${CMAKE_BINARY_DIR}/resources/${program}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/program.rc.in ${rc} @ONLY)
  target_sources(${program} PRIVATE ${rc})
  set_source_files_properties(${rc} TARGET_DIRECTORY ${program} PROPERTIES OBJECT_DEPENDS
                              "${ICON};${MANIFEST}")
  add_dependencies(${program} program-icon)
endfunction()
# Every program of product.cmake, once every folder has made its targets, with its resources and
# installed into the zip's folder; each of PROGRAMS must be one of them.
foreach(program IN LISTS PROGRAMS)
  if(NOT program IN_LIST WINDOWS_PROGRAMS)
    message(FATAL_ERROR "${program} is not a program of packaging/product.cmake")
  endif()
endforeach()
function(windows_resources_all)
  foreach(program IN LISTS WINDOWS_PROGRAMS)
    windows_resources(${program})
  endforeach()
  install(TARGETS ${WINDOWS_PROGRAMS} RUNTIME DESTINATION .)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL windows_resources_all)

# windows_text(SOURCE NAME): the text file SOURCE with CR LF line ends, as every Notepad shows
# it, named NAME in the build's windows-text/ folder. Its path is in windows_text_file.
function(windows_text source name)
  set(output ${CMAKE_BINARY_DIR}/windows-text/${name})
  file(READ ${CMAKE_SOURCE_DIR}/${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${output}.new "${text}")
  file(COPY_FILE ${output}.new ${output} ONLY_IF_DIFFERENT)
  file(REMOVE ${output}.new)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${source})
  set(windows_text_file ${output} PARENT_SCOPE)
endfunction()

# One folder to unpack anywhere: the programs (above); the texts under names that Windows opens,
# each with CR LF line ends: the README, the license, a short guide in Hungarian (in UTF-8 with a
# byte-order mark, as Notepad shows it right) and the example data files.
set(WINDOWS_TEXTS)
windows_text(README.md README.txt)
list(APPEND WINDOWS_TEXTS ${windows_text_file})
windows_text(LICENSE LICENSE.txt)
list(APPEND WINDOWS_TEXTS ${windows_text_file})
configure_file(packaging/OLVASSEL.txt.in OLVASSEL.txt @ONLY NEWLINE_STYLE CRLF)
list(APPEND WINDOWS_TEXTS ${CMAKE_BINARY_DIR}/OLVASSEL.txt)
install(FILES ${WINDOWS_TEXTS} DESTINATION .)
foreach(example IN LISTS EXAMPLES)
  windows_text(${example} ${example})
  list(APPEND WINDOWS_TEXTS ${windows_text_file})
  install(FILES ${windows_text_file} DESTINATION examples)
endforeach()

# Beside the zip, a Windows Installer package of the same files, which a school installs on
# every PC at once, made by msi.cmake with wixl and msibuild (Debian's wixl and msitools) and
# python3 from the files installed into msi-files/.
find_program(WIXL wixl)
find_program(MSIBUILD msibuild)
find_program(PYTHON python3)
if(WIXL AND MSIBUILD AND PYTHON)
  set(msi ${CMAKE_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}-win64.msi)
  set(files ${CMAKE_BINARY_DIR}/msi-files)
  add_custom_command(
    OUTPUT ${msi}
    COMMAND ${CMAKE_COMMAND} -D BUILD=${CMAKE_BINARY_DIR} -D FILES=${files} -D OUTPUT=${msi}
            -D VERSION=${PROJECT_VERSION} -D ICON=${WINDOWS_ICON}
            -D WIXL=${WIXL} -D MSIBUILD=${MSIBUILD} -D PYTHON=${PYTHON}
            -D SOURCE_DATE_EPOCH=${CPACK_SOURCE_DATE_EPOCH} -P packaging/msi.cmake
    DEPENDS ${WINDOWS_PROGRAMS} ${WINDOWS_TEXTS} ${WINDOWS_ICON} packaging/data-exercises.wxs.in
            packaging/msi.cmake packaging/msi-dates.py packaging/product.cmake
            packaging/changelog
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} VERBATIM)
  add_custom_target(msi ALL DEPENDS ${msi})
else()
  message(STATUS "No .msi: wixl, msibuild (msitools) or python3 is missing")
endif()
