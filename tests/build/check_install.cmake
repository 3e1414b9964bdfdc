# Installs the build into a fresh prefix and checks what a packager gets:
# exactly our files, each in its GNU folder, the host library private to
# hxhost; no installed binary searches the working directory and the
# plug-in names no host library; the installed hxhost, started elsewhere
# with no setting, finds the installed plug-in and runs a real call.
foreach(var READELF ELF_CHECKS BUILD_DIR WORK BINDIR PLUGIN_DIR HOST_DIR MANDIR VERSION)
  if(NOT ${var})
    message(FATAL_ERROR "check_install.cmake needs -D${var}=...")
  endif()
endforeach()
include(${ELF_CHECKS})

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/cwd)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${log}")
endif()

string(REGEX MATCH "^[0-9]+" major ${VERSION})
set(expected
  ${BINDIR}/hxhost
  ${PLUGIN_DIR}/argvet.so
  ${HOST_DIR}/libhxhost.so.${major}
  ${HOST_DIR}/libhxhost.so.${VERSION})
if(MAN_PAGE)
  list(APPEND expected ${MANDIR}/man1/hxhost.1)
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
list(SORT expected)
list(SORT installed)
if(NOT installed STREQUAL expected)
  list(JOIN expected "\n  " e)
  list(JOIN installed "\n  " i)
  message(FATAL_ERROR "installed files differ\n--- expected\n  ${e}\n--- installed\n  ${i}")
endif()

set(faults "")
foreach(file ${BINDIR}/hxhost ${PLUGIN_DIR}/argvet.so ${HOST_DIR}/libhxhost.so.${VERSION})
  elf_check_runpath(${prefix}/${file} faults)
endforeach()
elf_check_needed(${prefix}/${PLUGIN_DIR}/argvet.so faults)
elf_fail_on("${faults}")

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
          ${RUNNER} ${prefix}/${BINDIR}/hxhost --json "argvet(int8(5), {'numeric'}, {'odd', 'scalar'}, 'f', 'x', 1)"
  WORKING_DIRECTORY ${WORK}/cwd
  OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT actual MATCHES "^{\"status\":\"returned\"")
  message(FATAL_ERROR "the installed hxhost gave status ${status}\n--- output\n${actual}--- stderr\n${errors}")
endif()
