# Puts the generated demo database into the program's Databases folder.
#   cmake -DGENERATED=<new Demo.sqlite> -DPLACED=<Databases/Demo.sqlite>
#         -DRECORD=<file holding the hash of the copy placed last> -P PlaceDemoDatabase.cmake
# The program works in Demo.sqlite like in any other database, so the file there may hold a
# user's records. When it is neither the copy placed last nor the new one, it is kept as
# Demo.sqlite.bak (which the program's database list leaves out) before it is replaced.
# Without a record of the last copy, any file that differs from the new one is kept.
foreach(argument GENERATED PLACED RECORD)
    if(NOT DEFINED ${argument})
        message(FATAL_ERROR "PlaceDemoDatabase: ${argument} is not set")
    endif()
endforeach()

file(SHA256 "${GENERATED}" generatedHash)
if(EXISTS "${PLACED}")
    file(SHA256 "${PLACED}" placedHash)
    set(lastHash "")
    if(EXISTS "${RECORD}")
        file(READ "${RECORD}" lastHash)
        string(STRIP "${lastHash}" lastHash)
    endif()
    if(NOT placedHash STREQUAL generatedHash AND NOT placedHash STREQUAL lastHash)
        file(RENAME "${PLACED}" "${PLACED}.bak")
        message(STATUS "Kept the changed ${PLACED} as ${PLACED}.bak")
    endif()
endif()

# Copied beside the target and renamed over it, so the program never opens half a file.
get_filename_component(folder "${PLACED}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${GENERATED}" "${PLACED}.partial" RESULT_VARIABLE copied)
if(NOT copied EQUAL 0)
    message(FATAL_ERROR "PlaceDemoDatabase: cannot copy ${GENERATED} to ${PLACED}.partial")
endif()
file(RENAME "${PLACED}.partial" "${PLACED}")
file(WRITE "${RECORD}" "${generatedHash}\n")
