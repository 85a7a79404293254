# Read by cpack before it makes each package, with the variables of the build that it packages.

# The date of every file and archive member: the changelog's, unless the environment gives one.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_SOURCE_DATE_EPOCH})
endif()

# A cross build's Debian package: dpkg-shlibdeps would name this machine's packages, so the
# Depends line is read from the programs instead, as dpkg-shlibdeps gives it natively. The
# programs need the C library alone (libc, libm and the dynamic loader; the C++ runtime is
# linked in): libc6 at the newest symbol version that any of them asks for.
# CPACK_PROGRAM_FILES lists the built programs.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_PROGRAM_FILES)
  set(newest "")
  foreach(program IN LISTS CPACK_PROGRAM_FILES)
    execute_process(COMMAND readelf --dynamic --version-info ${program}
                    OUTPUT_VARIABLE info COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" libraries "${info}")
    foreach(library IN LISTS libraries)
      if(NOT library MATCHES "\\[(libc\\.so\\.6|libm\\.so\\.6|ld-linux[^]]*)\\]")
        message(FATAL_ERROR "${program} needs ${library}, which the Depends line does not name")
      endif()
    endforeach()
    string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" versions "${info}")
    foreach(version IN LISTS versions)
      string(REPLACE "Name: GLIBC_" "" version ${version})
      if(newest STREQUAL "" OR version VERSION_GREATER newest)
        set(newest ${version})
      endif()
    endforeach()
  endforeach()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
endif()
