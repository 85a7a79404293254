# Cross-builds Linux programs with Debian's cross compiler for `triplet` (package
# g++-<triplet>), set by the file that includes this one, together with CMAKE_SYSTEM_PROCESSOR
# and DEBIAN_ARCHITECTURE. The programs run here under qemu-user (package qemu-user), which
# finds the target's C library in /usr/<triplet>.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)

# Libraries and headers come from the target's tree only; programs (the build tools) from this
# machine.
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# How this machine runs the target's programs.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${QEMU_PROCESSOR} -L /usr/${triplet})
