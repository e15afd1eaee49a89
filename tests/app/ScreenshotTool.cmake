# The screenshot tool writes design-size PNGs for each layout, and refuses bad input with
# exit code 2 without writing a file.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(png_size file out_width out_height)
  file(READ "${file}" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 magic)
  if(NOT magic STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${file} is not a PNG")
  endif()
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  set(${out_width} ${width} PARENT_SCOPE)
  set(${out_height} ${height} PARENT_SCOPE)
endfunction()

# screen, layout, language, width, height
set(good
  "root|h|ko|1024|600"
  "cart|v|ja|1080|1920"
  "error-popup|h|zh|1024|600"
  "admin|v|en|1080|1920")
foreach(row IN LISTS good)
  string(REPLACE "|" ";" case "${row}")
  list(GET case 0 screen)
  list(GET case 1 layout)
  list(GET case 2 lang)
  list(GET case 3 want_width)
  list(GET case 4 want_height)
  set(out "${WORK}/${screen}-${layout}-${lang}.png")
  execute_process(COMMAND "${TOOL}" --screen ${screen} --layout ${layout} --lang ${lang} --out "${out}"
                          --fixture "${FIXTURE}"
                  RESULT_VARIABLE status ERROR_VARIABLE errors TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${screen} ${layout} ${lang}: exit ${status}: ${errors}")
  endif()
  png_size("${out}" width height)
  if(NOT width EQUAL want_width OR NOT height EQUAL want_height)
    message(FATAL_ERROR "${screen} ${layout} ${lang}: ${width}x${height}, not ${want_width}x${want_height}")
  endif()
endforeach()

# Bad input: unknown screen, layout or language; a missing output.
set(bad
  "--screen|nowhere|--layout|h|--lang|ko"
  "--screen|root|--layout|x|--lang|ko"
  "--screen|root|--layout|h|--lang|fr"
  "--screen|root|--layout|h|--lang|ko|--fixture|${WORK}/missing.json")
set(index 0)
foreach(case IN LISTS bad)
  string(REPLACE "|" ";" arguments "${case}")
  set(out "${WORK}/bad-${index}.png")
  execute_process(COMMAND "${TOOL}" ${arguments} --out "${out}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 2)
    message(FATAL_ERROR "bad case ${index} (${case}) exited with ${status}, not 2")
  endif()
  if(EXISTS "${out}")
    message(FATAL_ERROR "bad case ${index} wrote a file")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
