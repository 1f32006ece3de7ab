# `cpack` in the build folder makes the Debian package of what Install.cmake installs.
set(MORVEL_MAINTAINER "Morvel maintainers <maintainers@morvel.example>"
  CACHE STRING "Maintainer of the Debian package")

# The changelog's newest entry must be the version built, or the package lies about itself.
file(STRINGS packaging/changelog MORVEL_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT MORVEL_CHANGELOG_TOP MATCHES "^morvel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with version ${PROJECT_VERSION}: ${MORVEL_CHANGELOG_TOP}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvel)
set(CPACK_PACKAGE_VENDOR "The Morvel developers")
set(CPACK_PACKAGE_CONTACT ${MORVEL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MORVEL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rewrites the nodelist compiler's netmail message for the coordinator")
set(CPACK_PACKAGE_DESCRIPTION [=[
Morvel runs in a FidoNet coordinator's batch file right after the nodelist
compiler MakeNL. It reads the compiler's control file, finds the newest
netmail message the compiler left in the netmail folder (a stored message,
FTS-0001 .MSG), and writes it anew under the same number: its own header
from Morvel to Coordinator, the addresses and the crash or hold flag
of the control file, and the FMPT, TOPT, INTL and PID kludge lines. Each
run is recorded in a log file and ends on a short 80x25 screen.

morvel-check reads a setup as Morvel will and says what a run would do, and
why it would fail, changing nothing on disk.
]=])
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Cross-built, the package is for the target machine, and its Depends come
# from the cross libraries (CrossDepends.cmake), not from dpkg's own lookup.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  execute_process(COMMAND dpkg-architecture -t${MORVEL_TRIPLET} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_MORVEL_PROGRAMS ${CMAKE_BINARY_DIR}/morvel ${CMAKE_BINARY_DIR}/morvel-check)
  set(CPACK_MORVEL_CROSS_LIBDIR /usr/${MORVEL_TRIPLET}/lib)
  set(CPACK_MORVEL_SHLIBDEPS_DIR ${CMAKE_BINARY_DIR}/shlibdeps)
  string(REGEX MATCH "^[0-9]+" CPACK_MORVEL_STDCXX_FLOOR ${CMAKE_CXX_COMPILER_VERSION})
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CrossDepends.cmake)
endif()
include(CPack)
