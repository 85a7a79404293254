# Makes the Windows Installer package from a folder laid out as the zip's (the programs, the
# guides, examples\): `cmake -D FILES=... -D OUTPUT=... -D VERSION=... -P packaging/msi.cmake`,
# with ICON the .ico that "Programs and Features" shows, WIXL, MSIBUILD and PYTHON naming the
# tools, and SOURCE_DATE_EPOCH the date of every file and of the package unless the environment
# gives one. Given BUILD, a Windows build folder, it
# first installs that build into FILES, stripped, as cpack does for the zip. The build runs it
# with the project's version; the install test builds an older version with it to upgrade from.
#
# Two builds of the same files give the same bytes: the codes that Windows Installer knows the
# package by are fixed or derived from the version, the files carry the changelog's date, and
# the three things that wixl writes of its own (a random package code, the build time, English
# as the language) are set after it.
cmake_minimum_required(VERSION 3.25)
foreach(variable FILES OUTPUT VERSION ICON WIXL MSIBUILD PYTHON SOURCE_DATE_EPOCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "msi.cmake needs ${variable}")
  endif()
endforeach()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
endif()
# strip, too, writes it into the programs' headers.
set(ENV{SOURCE_DATE_EPOCH} ${SOURCE_DATE_EPOCH})
if(DEFINED BUILD)
  file(REMOVE_RECURSE ${FILES})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${FILES} --strip
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
set(source ${CMAKE_CURRENT_LIST_DIR})
include(${source}/product.cmake)

# The upgrade code never changes: it is how a newer version finds the older one to replace.
# Each version is a product of its own (a major upgrade), with its codes derived from it.
set(upgrade 6A3C1D52-8B7E-4F0A-9D21-3C5E7B9F0A14)
string(UUID product NAMESPACE ${upgrade} NAME "product ${VERSION}" TYPE SHA1 UPPER)
string(UUID package NAMESPACE ${upgrade} NAME "package ${VERSION}" TYPE SHA1 UPPER)
set(MSI_UPGRADE_CODE "{${upgrade}}")
set(MSI_PRODUCT_CODE "{${product}}")
set(MSI_VERSION ${VERSION})
# wixl takes each file's path from the folder of the files.
get_filename_component(icon ${ICON} ABSOLUTE)
get_filename_component(files ${FILES} ABSOLUTE)
file(RELATIVE_PATH MSI_ICON ${files} ${icon})
string(REPLACE "<" "&lt;" MSI_CONTACT "${PUBLISHER_CONTACT}")
string(REPLACE ">" "&gt;" MSI_CONTACT "${MSI_CONTACT}")

# Each program of product.cmake: a component of its own, keyed by the .exe, its code derived
# from its name; and a shortcut in the Start menu for each that has a title.
set(MSI_PROGRAMS "")
set(MSI_SHORTCUTS "")
set(MSI_PROGRAM_REFS "")
foreach(program IN LISTS WINDOWS_PROGRAMS)
  string(MAKE_C_IDENTIFIER ${program} id)
  string(UUID component NAMESPACE ${upgrade} NAME "component ${program}" TYPE SHA1 UPPER)
  string(APPEND MSI_PROGRAMS
         "          <Component Id=\"${id}\" Win64=\"yes\" Guid=\"{${component}}\">\n"
         "            <File Id=\"${id}.exe\" Source=\"${program}.exe\" KeyPath=\"yes\"/>\n"
         "          </Component>\n")
  string(APPEND MSI_PROGRAM_REFS "      <ComponentRef Id=\"${id}\"/>\n")
  if(NOT WINDOWS_TITLE_${program} STREQUAL "")
    string(APPEND MSI_SHORTCUTS
           "            <Shortcut Id=\"${id}.lnk\" Name=\"${WINDOWS_TITLE_${program}}\"\n"
           "                      Target=\"[#${id}.exe]\" WorkingDirectory=\"INSTALLFOLDER\"\n"
           "                      Description=\"${WINDOWS_DESCRIPTION_${program}}\"/>\n")
  endif()
endforeach()

get_filename_component(output ${OUTPUT} ABSOLUTE)
get_filename_component(work ${output} DIRECTORY)
set(work ${work}/msi-work)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
configure_file(${source}/data-exercises.wxs.in ${work}/data-exercises.wxs @ONLY)

# The cabinet inside keeps each file's time: the changelog's, as in the zip.
execute_process(COMMAND find . -exec touch -h -d @${SOURCE_DATE_EPOCH} {} +
                WORKING_DIRECTORY ${FILES} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${WIXL} -a x64 -o ${output} ${work}/data-exercises.wxs
                WORKING_DIRECTORY ${FILES} COMMAND_ERROR_IS_FATAL ANY)

# What wixl cannot write. The installed folder at the end of the system's PATH while the
# package is installed (the Environment table, as WiX writes it for <Environment Name="PATH"
# Part="last" System="yes" Permanent="no"/>; wixl knows no <Environment>), and the actions that
# write and remove it. The texts as Windows-1250: wixl leaves the database's code page unset,
# which Windows takes as the machine's own. The summary: the package code derived from the
# version, and Hungarian as the language.
file(WRITE ${work}/Environment.idt
     "Environment\tName\tValue\tComponent_\ns72\tl255\tL255\ts72\nEnvironment\tEnvironment\n"
     "PATH\t=-*PATH\t[~];[INSTALLFOLDER]\tpath\n")
file(WRITE ${work}/_ForceCodepage.idt "\n\n1250\t_ForceCodepage\n")
execute_process(
  COMMAND ${MSIBUILD} ${output} -i ${work}/Environment.idt -i ${work}/_ForceCodepage.idt
          -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
          -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)"
          -s "${PRODUCT_TITLE} ${VERSION}" "${PUBLISHER}" "x64;1038" "{${package}}"
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${PYTHON} ${source}/msi-dates.py ${output} ${SOURCE_DATE_EPOCH}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${work})
