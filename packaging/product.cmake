# Who makes the programs and what Windows shows of them, read by CMakeLists.txt (the packages'
# fields, the programs' resources) and by msi.cmake (the Windows Installer package).

# The product's name where Windows shows it: the Start menu, "Programs and Features", each
# program's Properties.
set(PRODUCT_TITLE "Adatfeldolgozási gyakorlatok")
set(PUBLISHER "data-exercises developers")
set(PUBLISHER_CONTACT "${PUBLISHER} <data-exercises@example.org>")
# The copyright line of LICENSE, without its "Copyright (c) ".
get_filename_component(license_file ${CMAKE_CURRENT_LIST_DIR}/../LICENSE ABSOLUTE)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${license_file})
endif()
file(STRINGS ${license_file} COPYRIGHT REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
string(REPLACE "Copyright (c) " "" COPYRIGHT "${COPYRIGHT}")

# The programs of the Windows packages: windows_program(NAME DESCRIPTION [TITLE]) for each
# NAME.exe, with the Hungarian DESCRIPTION that its Properties show (and its shortcut's tooltip),
# and, for a program that a student starts from the Start menu, its shortcut's TITLE. Each is
# installed into the zip's folder with its version resource, icon and manifest
# (windows.cmake), and gets a component of the .msi (msi.cmake). The texts keep to the
# letters that Windows-1252 and Windows-1250 share (see data-exercises.wxs.in).
set(WINDOWS_PROGRAMS)
macro(windows_program name description)
  list(APPEND WINDOWS_PROGRAMS ${name})
  set(WINDOWS_DESCRIPTION_${name} "${description}")
  set(WINDOWS_TITLE_${name} "${ARGN}")
endmacro()
windows_program(complex-array "Komplex számok összege és szorzata" "Komplex számok")
windows_program(race-ledger "Melyik hét után volt a legtöbb pénze a fogadónak"
                "Lóverseny-könyvelés")
windows_program(frost-days "A legmelegebb fagypont alatti nap" "Fagyos napok")
windows_program(prime-test "Megmondja egy pozitív egész számról, hogy prímszám-e"
                "Prímszám-vizsgálat")
# The checker of students' programs takes its arguments at a command prompt: no shortcut.
windows_program(check-exercise "Egy diák programját veti össze a feladat mintamegoldásával")

# `cmake -P packaging/product.cmake` lists the Windows programs, a line each, NAME|DESCRIPTION,
# on standard error, for the tests.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(program IN LISTS WINDOWS_PROGRAMS)
    message("${program}|${WINDOWS_DESCRIPTION_${program}}")
  endforeach()
endif()
