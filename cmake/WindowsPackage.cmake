# The Windows programs' version resource and manifest, and the zip handed to
# a coordinator: `cmake --build <dir> --target windows-zip`.
if(NOT WIN32)
  return()
endif()

set(MORVEL_VERSION_COMMAS "")
foreach(part MAJOR MINOR PATCH TWEAK)
  set(number ${PROJECT_VERSION_${part}})
  if(number STREQUAL "")
    set(number 0)
  endif()
  list(APPEND MORVEL_VERSION_COMMAS ${number})
endforeach()
string(REPLACE ";" "," MORVEL_VERSION_COMMAS "${MORVEL_VERSION_COMMAS}")

set(MORVEL_WINDOWS_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows)
set(MORVEL_MANIFEST ${MORVEL_WINDOWS_SOURCE}/morvel.exe.manifest)
function(morvel_add_resource target description)
  set(MORVEL_RC_NAME ${target})
  set(MORVEL_RC_DESCRIPTION ${description})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/windows/${target}.rc)
  configure_file(${MORVEL_WINDOWS_SOURCE}/morvel.rc.in ${rc} @ONLY)
  # windres reads the manifest itself; CMake would not see it change.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${MORVEL_MANIFEST})
  target_sources(${target} PRIVATE ${rc})
endfunction()
morvel_add_resource(morvel "Rewrites the nodelist compiler's netmail message for the coordinator")
morvel_add_resource(morvel-check "Says what Morvel would read and do, changing nothing")

find_program(MORVEL_MANDOC mandoc)
if(NOT MORVEL_MANDOC)
  message(STATUS "mandoc not found: no windows-zip target (Debian package mandoc)")
  return()
endif()
set(MORVEL_ZIP ${CMAKE_CURRENT_BINARY_DIR}/morvel-${PROJECT_VERSION}-win64.zip)
file(GLOB_RECURSE MORVEL_ZIP_INPUTS CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/example/setup/* ${CMAKE_CURRENT_SOURCE_DIR}/man/windows/*.1
  ${MORVEL_WINDOWS_SOURCE}/*)
add_custom_command(OUTPUT ${MORVEL_ZIP}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}
    -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/windows/zip -DZIP=${MORVEL_ZIP}
    -DVERSION=${PROJECT_VERSION} -DSTRIP=${CMAKE_STRIP} -DMANDOC=${MORVEL_MANDOC}
    -DPROGRAMS=$<TARGET_FILE:morvel>,$<TARGET_FILE:morvel-check>
    -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WindowsZip.cmake
  DEPENDS morvel morvel-check ${MORVEL_ZIP_INPUTS} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WindowsZip.cmake
  VERBATIM)
# Part of the test build, whose end-to-end tests unpack it.
if(MORVEL_BUILD_TESTS)
  set(all ALL)
endif()
add_custom_target(windows-zip ${all} DEPENDS ${MORVEL_ZIP})
