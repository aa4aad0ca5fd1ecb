# Puts the generated demo database into the program's Databases folder; run on every build.
#   cmake -DGENERATED=<new Demo.sqlite> -DPLACED=<Databases/Demo.sqlite>
#         -DRECORD=<file holding the hash of the copy placed last> -P PlaceDemoDatabase.cmake
# The program works in Demo.sqlite like in any other database, so the file there may hold a
# user's records: it is left alone until the generator gives a new template, or put back
# when it is missing. A file that is neither the copy placed last nor the new template is
# kept as Demo.sqlite.bak (which the program's database list leaves out) before the new
# template replaces it; without a record of the last copy, any file that differs from the
# new template is kept.
foreach(argument GENERATED PLACED RECORD)
    if(NOT DEFINED ${argument})
        message(FATAL_ERROR "PlaceDemoDatabase: ${argument} is not set")
    endif()
endforeach()

file(SHA256 "${GENERATED}" generatedHash)
set(lastHash "")
if(EXISTS "${RECORD}")
    file(READ "${RECORD}" lastHash)
    string(STRIP "${lastHash}" lastHash)
endif()
if(EXISTS "${PLACED}")
    if(generatedHash STREQUAL lastHash)
        return()
    endif()
    file(SHA256 "${PLACED}" placedHash)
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
