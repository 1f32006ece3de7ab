# Puts the Windows zip together; run by the windows-zip target with
# SOURCE, STAGE, ZIP, VERSION, STRIP, MANDOC and PROGRAMS (comma-separated).
set(PROJECT_VERSION ${VERSION})
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})

# The last commit's time, or a fixed day outside a checkout, for strip, which
# writes it into each program's header, and for every time (modified,
# accessed, changed) of every entry, which tar sets only from this variable.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(COMMAND git -C ${SOURCE} log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    set(epoch 1767225600)  # 2026-01-01
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()

string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
foreach(program ${PROGRAMS})
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${STRIP} -o ${STAGE}/${name} ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The pages written for Windows: its paths, cmd's quoting, %ERRORLEVEL%.
foreach(page morvel morvel-check)
  execute_process(COMMAND ${MANDOC} -Thtml ${SOURCE}/man/windows/${page}.1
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

# Fixed order: two zips differ only where their files do.
file(GLOB_RECURSE entries RELATIVE ${STAGE} ${STAGE}/*)
list(SORT entries)
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip -- ${entries}
  WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
