# Each way out (the admin exit and SIGTERM) ends with code 0 and leaves the trace lines and
# the write queued before it in the trace database.
foreach(mode tap signal)
  file(REMOVE_RECURSE "${WORK}/${mode}")
  execute_process(COMMAND "${DRIVER}" run "${WORK}/${mode}" ${mode}
                  RESULT_VARIABLE status TIMEOUT 30 OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${mode}: the program exited with ${status}, not 0")
  endif()
  execute_process(COMMAND "${DRIVER}" check "${WORK}/${mode}" OUTPUT_VARIABLE counts
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status TIMEOUT 30)
  if(NOT counts STREQUAL "probe=1 trace=3")
    message(FATAL_ERROR "${mode}: the databases hold ${counts} (status ${status}), not probe=1 trace=3")
  endif()
endforeach()
