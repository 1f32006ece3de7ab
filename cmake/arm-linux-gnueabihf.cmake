# Cross build for Debian armhf.
# 32-bit Arm with hardware floats: Raspberry Pi OS and Debian armhf.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(MORVEL_TRIPLET arm-linux-gnueabihf)
set(MORVEL_QEMU qemu-arm)
set(MORVEL_LOADER ld-linux-armhf.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
