# Copies the plug-in alone into an empty folder and runs a real call on that
# copy through hxhost, started in another empty folder with no library path:
# nothing beside the plug-in, and nothing in the working directory, helps.
foreach(var HXHOST PLUGIN WORK)
  if(NOT ${var})
    message(FATAL_ERROR "usage: cmake -DHXHOST=<hxhost> -DPLUGIN=<argvet.so> -DWORK=<folder> -P run_copied_alone.cmake")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/alone ${WORK}/cwd)
file(COPY ${PLUGIN} DESTINATION ${WORK}/alone)
get_filename_component(name ${PLUGIN} NAME)

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
          ${HXHOST} --json --plugin ${WORK}/alone/${name}
          "argvet([1 -2; 3 4], {'double'}, {'real', 'nonnegative'}, 'myfilter', 'H', 2)"
  WORKING_DIRECTORY ${WORK}/cwd
  OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
# The call's error and the removal notice: the host functions the plug-in
# calls, its catalog message included, all came from the process.
if(NOT status EQUAL 1 OR NOT actual MATCHES "\"tarvex:myfilter:expectedNonnegative\""
   OR NOT actual MATCHES "\"tarvex:removing:function\"")
  message(FATAL_ERROR "the copy in ${WORK}/alone gave status ${status}\n--- output\n${actual}--- stderr\n${errors}")
endif()
