# Cross-builds for IBM Z (s390x): a big-endian machine.
set(triplet s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(DEBIAN_ARCHITECTURE s390x)
set(QEMU_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
