# Registers a GoogleTest program with CTest as one test per suite, each suite a process of its
# own running all of its tests. Under the sanitizers a process pays a fixed cost at start and
# at exit (registering and scanning the checks' data of the whole program), which for a
# program of many small tests was most of their run; a suite pays it once.
#
#   kiosk_discover_test_suites(TARGET [PROPERTIES name value...])
#
# Like gtest_discover_tests, the suites are listed from the built program after each link,
# and CTest reads that list when it runs. A suite's test is named "<Suite>.*".
set(KIOSK_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(kiosk_discover_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D program=$<TARGET_FILE:${target}> -D out=${list_file}
            -P ${KIOSK_GTEST_SUITES_SCRIPT}
    BYPRODUCTS ${list_file}
    VERBATIM)

  set(properties "")
  foreach(item IN LISTS arg_PROPERTIES)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS [==[${list_file}]==])
  file(STRINGS [==[${list_file}]==] suites)
  foreach(suite IN LISTS suites)
    add_test(\"\${suite}.*\" [==[$<TARGET_FILE:${target}>]==] \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"\${suite}.*\" PROPERTIES
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]${properties})
  endforeach()
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Script mode: lists the program's suites into `out`, one per line.
if(CMAKE_SCRIPT_MODE_FILE AND program AND out)
  execute_process(COMMAND ${program} --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests failed (${status}):\n${errors}")
  endif()
  # Suite lines start in the first column and end in a dot; a typed or parameterised suite's
  # line carries a comment after it. Test lines are indented.
  string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_/]*\\." lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\n?(.*)\\.$" "\\1" suite "${line}")
    list(APPEND suites ${suite})
  endforeach()
  if(NOT suites)
    message(FATAL_ERROR "${program} lists no test suite")
  endif()
  list(JOIN suites "\n" text)
  file(WRITE ${out}.new "${text}\n")
  file(RENAME ${out}.new ${out})
endif()
