# Runs one end-to-end case: hxhost --json [OPTIONS] --file CASE, where
# OPTIONS come from "# options: ..." and the expected exit status from
# "# exit: N" lines of the case; the output must equal CASE's .jsonl twin.
file(STRINGS ${CASE} case_lines REGEX "^# (options|exit): ")
set(options "")
set(expected_exit 0)
foreach(line IN LISTS case_lines)
  if(line MATCHES "^# options: (.*)$")
    separate_arguments(more UNIX_COMMAND "${CMAKE_MATCH_1}")
    list(APPEND options ${more})
  elseif(line MATCHES "^# exit: ([0-9]+)$")
    set(expected_exit ${CMAKE_MATCH_1})
  endif()
endforeach()

string(REGEX REPLACE "\\.calls$" ".jsonl" expected_file ${CASE})
file(READ ${expected_file} expected)
execute_process(COMMAND ${HXHOST} --json ${options} --file ${CASE}
  OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)

if(NOT status STREQUAL expected_exit)
  message(FATAL_ERROR "exit status ${status}, expected ${expected_exit}\n${errors}")
endif()
if(NOT actual STREQUAL expected)
  # Lines of JSON hold ';' and '[', which CMake lists do not survive, so the
  # whole outputs are shown.
  message(FATAL_ERROR "output differs from ${expected_file}\n--- expected\n${expected}--- actual\n${actual}--- stderr\n${errors}")
endif()
