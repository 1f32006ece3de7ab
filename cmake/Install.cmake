# What `cmake --install` puts in place, and so what the package holds.
include(GNUInstallDirs)

install(TARGETS morvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET morvel-check)
  install(TARGETS morvel-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Compressed with -n, so that the same page gives the same bytes on every build.
find_program(MORVEL_GZIP gzip)
function(morvel_install_gzipped source destination)
  get_filename_component(name ${source} NAME)
  if(NOT MORVEL_GZIP)
    install(FILES ${source} DESTINATION ${destination})
    return()
  endif()
  set(plain ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${destination}/${name})
  add_custom_command(OUTPUT ${plain}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
    COMMAND ${MORVEL_GZIP} -9nf ${plain}
    DEPENDS ${source} VERBATIM)
  string(MAKE_C_IDENTIFIER gzip_${destination}_${name} target)
  add_custom_target(${target} ALL DEPENDS ${plain}.gz)
  install(FILES ${plain}.gz DESTINATION ${destination})
endfunction()

file(GLOB MORVEL_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/*.1)
foreach(page ${MORVEL_MAN_PAGES})
  morvel_install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES README.md packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
morvel_install_gzipped(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY example/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/example USE_SOURCE_PERMISSIONS)
