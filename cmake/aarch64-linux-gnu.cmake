# Cross build for Debian arm64.
# 64-bit Arm: the Raspberry Pi 3, 4 and 5 under a 64-bit system.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MORVEL_TRIPLET aarch64-linux-gnu)
set(MORVEL_QEMU qemu-aarch64)
set(MORVEL_LOADER ld-linux-aarch64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
