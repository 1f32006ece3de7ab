# Cross build for Debian s390x.
# Big-endian 64-bit: no coordinator runs it, it proves the bytes do not depend on the host.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(MORVEL_TRIPLET s390x-linux-gnu)
set(MORVEL_QEMU qemu-s390x)
set(MORVEL_LOADER ld64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
