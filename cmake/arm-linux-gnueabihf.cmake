# Cross-builds for 32-bit ARM with hardware floating point (armhf): Raspberry Pi with a 32-bit
# system.
set(triplet arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(DEBIAN_ARCHITECTURE armhf)
set(QEMU_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
