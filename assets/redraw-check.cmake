# Draws the pictures into WORK with TOOL and fails unless every one equals the
# checked-in file in SOURCE, byte for byte.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TOOL} ${WORK} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the picture tool failed: ${status}")
endif()
string(REPLACE "," ";" names "${NAMES}")
foreach(name IN LISTS names)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${name}.bmp ${SOURCE}/${name}.bmp
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${name}.bmp as drawn now differs from the checked-in one: "
                        "run `cmake --build build --target draw-pictures` and look at the change")
  endif()
endforeach()
message(STATUS "all ${NAMES} drawn as checked in")
