# The kiosk starts on a fresh data folder with the real engine, draws its first frame, stops
# the engine and exits 0; it refuses to start without a data folder; without login data it
# ends on the login page.
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${KIOSK}" --data "${WORK}" --exit-after-first-frame
                RESULT_VARIABLE status TIMEOUT 60 OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kiosk exited with ${status}")
endif()
if(NOT IS_DIRECTORY "${WORK}/app")
  message(FATAL_ERROR "kiosk did not open its local boxes in ${WORK}/app")
endif()
execute_process(COMMAND "${KIOSK}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "kiosk without --data exited with ${status}, not 2")
endif()

# With no login stored, the start-up chain on the real engine ends on the login page.
file(REMOVE_RECURSE "${WORK}-login")
file(WRITE "${WORK}-login.json" "[{\"wait\": \"route:LoginPageWrapper\", \"timeoutMs\": 30000}]")
execute_process(COMMAND "${KIOSK}" --data "${WORK}-login" --script "${WORK}-login.json"
                RESULT_VARIABLE status TIMEOUT 90 OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a kiosk without login data did not reach the login page (${status}): ${errors}")
endif()
