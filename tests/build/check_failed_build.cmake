# scripts/hxhost on a copy of the source tree whose shell does not compile:
# it must show the compiler's error, exit 2 (not 1, a call's error) and not
# run the binary an earlier build left behind.
foreach(var SOURCE_DIR WORK)
  if(NOT ${var})
    message(FATAL_ERROR "check_failed_build.cmake needs -D${var}=...")
  endif()
endforeach()

set(tree ${WORK}/tree)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${tree})
file(GLOB top LIST_DIRECTORIES true ${SOURCE_DIR}/*)
foreach(entry ${top})
  get_filename_component(name ${entry} NAME)
  if(NOT name MATCHES "^(build|\\.git)$")
    file(COPY ${entry} DESTINATION ${tree} PATTERN findings EXCLUDE PATTERN corpus EXCLUDE)
  endif()
endforeach()
file(WRITE ${tree}/shell/main.cpp "int main() { return hxhost_broken_on_purpose; }\n")
# What an earlier, successful build would have left.
file(WRITE ${tree}/build/release/bin/hxhost "#!/bin/sh\necho stale hxhost ran\n")
file(CHMOD ${tree}/build/release/bin/hxhost PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# Two jobs: the suite runs beside it.
execute_process(COMMAND ${CMAKE_COMMAND} -E env CMAKE_BUILD_PARALLEL_LEVEL=2 ${tree}/scripts/hxhost "argvet(1, {'double'}, {}, 'f', 'x', 1)"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
set(faults "")
if(NOT status EQUAL 2)
  string(APPEND faults "exit status ${status}, not 2\n")
endif()
if(NOT err MATCHES "main\\.cpp:[0-9]+:[0-9]+: error: [^\n]*hxhost_broken_on_purpose")
  string(APPEND faults "the compiler's error is not shown\n")
endif()
if(out MATCHES "stale" OR err MATCHES "stale")
  string(APPEND faults "the stale binary ran\n")
endif()
if(faults)
  message(FATAL_ERROR "${faults}--- stdout\n${out}--- stderr\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
