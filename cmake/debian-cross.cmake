# Shared by the Linux cross toolchain files: Debian's cross compiler for
# MORVEL_TRIPLET, its libraries in /usr/<triplet>, and the programs run
# through qemu-user by the target's own loader MORVEL_LOADER.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${MORVEL_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MORVEL_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${MORVEL_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Not qemu's -L /usr/<triplet>: that shows the guest the prefix's folders in
# place of the host's wherever both have one, even for "/" itself, so a
# lookup of /DEV/NULL that ignores case lists the prefix and finds no dev.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MORVEL_QEMU} /usr/${MORVEL_TRIPLET}/lib/${MORVEL_LOADER}
      --library-path /usr/${MORVEL_TRIPLET}/lib)
endif()
