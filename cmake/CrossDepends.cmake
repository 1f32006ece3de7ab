# Read by cpack (CPACK_PROJECT_CONFIG_FILE) for a cross-built package, when
# the programs are built: its Depends from the cross libraries they link.
# dpkg-shlibdeps finds those in /usr/<triplet>, but Debian's cross packages
# name themselves (libgcc-s1-armhf-cross) or the architecture (libc6:armhf)
# where a package of that machine names the plain package, and ship no
# symbols file for libstdc++, whose floor is then the compiler's own version.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(MAKE_DIRECTORY ${CPACK_MORVEL_SHLIBDEPS_DIR}/debian)
file(TOUCH ${CPACK_MORVEL_SHLIBDEPS_DIR}/debian/control)
execute_process(
  COMMAND dpkg-shlibdeps -O -l${CPACK_MORVEL_CROSS_LIBDIR} ${CPACK_MORVEL_PROGRAMS}
  WORKING_DIRECTORY ${CPACK_MORVEL_SHLIBDEPS_DIR}
  OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE)
# The one warning expected: the programs are not yet where the package puts them.
string(REGEX REPLACE "dpkg-shlibdeps: warning: binaries to analyze should already be installed in their package's directory\n?" "" errors "${errors}")
if(NOT status EQUAL 0 OR NOT errors STREQUAL "" OR NOT found MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps on ${CPACK_MORVEL_PROGRAMS}: ${found}${errors}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" depends "${found}")
string(REPLACE "-${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}-cross" "" depends "${depends}")
string(REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}" "" depends "${depends}")
string(REGEX REPLACE "(^|, )libstdc\\+\\+6(,|$)" "\\1libstdc++6 (>= ${CPACK_MORVEL_STDCXX_FLOOR})\\2"
  depends "${depends}")
if(depends MATCHES "cross|:")
  message(FATAL_ERROR "Depends still names a cross package: ${depends}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
message(STATUS "Depends: ${depends}")
