# A deliverable as a third party ships it: the caller and the libraries copied into an empty
# folder, run from another folder with an empty LD_LIBRARY_PATH.
#   cmake -DCALLER=<caller> -DLIBRARIES=<libraries to copy> -DBUILT=<folder of the project's
#         libraries> -DFOLDER=<work folder> -DPORTS=<TINTRIX_SERIAL_PORTS> -P CheckAlone.cmake
# The caller must end with 3, its clean refusal of a port that does not exist, after the
# library tried the device path the caller's environment gives the port; and every library
# of the project it loaded must come from its own folder: a library left behind in
# the build, or found there through an absolute RUNPATH, fails the test.
cmake_minimum_required(VERSION 3.16)
set(alone "${FOLDER}/alone")
set(elsewhere "${FOLDER}/elsewhere")
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${alone}" "${elsewhere}")
file(COPY "${CALLER}" ${LIBRARIES} DESTINATION "${alone}")
get_filename_component(callerName "${CALLER}" NAME)

execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH= "TINTRIX_SERIAL_PORTS=${PORTS}" TINTRIX_LINK_TRACE=1
                        "${alone}/${callerName}"
                WORKING_DIRECTORY "${elsewhere}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
if(NOT result STREQUAL "3")
    message(FATAL_ERROR "the caller ended with ${result}, not 3 (a clean refusal):\n${output}${errors}")
endif()

# The library took the port from the caller's environment and tried its device path.
if(NOT errors MATCHES "Open serial port failed" OR errors MATCHES "no such serial port")
    message(FATAL_ERROR "the caller's TINTRIX_SERIAL_PORTS did not reach the library's catalogue:\n${errors}")
endif()

file(GLOB projectLibraries LIST_DIRECTORIES false RELATIVE "${BUILT}" "${BUILT}/*.so")
string(REPLACE "\n" ";" lines "${output}")
set(loadedHere "")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^loaded (.+)$")
        continue()
    endif()
    get_filename_component(name "${CMAKE_MATCH_1}" NAME)
    get_filename_component(folder "${CMAKE_MATCH_1}" DIRECTORY)
    get_filename_component(folder "${folder}" REALPATH)
    if(name IN_LIST projectLibraries AND NOT folder STREQUAL alone)
        message(FATAL_ERROR "${name} was loaded from ${folder}, not from beside the caller:\n${output}")
    endif()
    if(folder STREQUAL alone)
        list(APPEND loadedHere "${name}")
    endif()
endforeach()
foreach(library IN LISTS LIBRARIES)
    get_filename_component(name "${library}" NAME)
    if(NOT name IN_LIST loadedHere)
        message(FATAL_ERROR "${name} beside the caller was not loaded:\n${output}")
    endif()
endforeach()
