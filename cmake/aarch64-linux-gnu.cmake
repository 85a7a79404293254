# Cross-builds for 64-bit ARM (arm64): Raspberry Pi 3 and later with a 64-bit system, and the
# Linux side of Chromebooks.
set(triplet aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(DEBIAN_ARCHITECTURE arm64)
set(QEMU_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
