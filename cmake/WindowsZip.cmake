# Puts the Windows zip together; run by the windows-zip target with
# SOURCE, STAGE, ZIP, VERSION, STRIP, MANDOC and PROGRAMS (comma-separated).
set(PROJECT_VERSION ${VERSION})
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})

string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
foreach(program ${PROGRAMS})
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${STRIP} -o ${STAGE}/${name} ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

foreach(page morvel morvel-check)
  execute_process(COMMAND ${MANDOC} -Thtml ${SOURCE}/man/${page}.1
    OUTPUT_FILE ${STAGE}/${page}.html COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Notepad before Windows 10 shows a text with LF line ends as one line, and
# cmd misreads labels in a batch file without CR.
function(crlf source destination)
  file(READ ${source} text)
  if(ARGN STREQUAL "CONFIGURE")
    string(CONFIGURE "${text}" text @ONLY)
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${destination} "${text}")
endfunction()
crlf(${SOURCE}/packaging/windows/README.txt ${STAGE}/README.txt CONFIGURE)
crlf(${SOURCE}/packaging/windows/demo.cmd ${STAGE}/demo.cmd)

file(COPY ${SOURCE}/example/setup/ DESTINATION ${STAGE}/example)

# Fixed order and times: two zips differ only where their files do.
file(GLOB_RECURSE entries RELATIVE ${STAGE} ${STAGE}/*)
list(SORT entries)
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip --mtime=2026-01-01 -- ${entries}
  WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
