# The step that puts a new Demo.sqlite into the Databases folder keeps a copy the user has
# changed as Demo.sqlite.bak, and only such a copy.
#   cmake -DSCRIPT=<PlaceDemoDatabase.cmake> -DWORK=<scratch folder> -P DemoDatabasePlacement.cmake
set(placed "${WORK}/Databases/Demo.sqlite")
set(record "${WORK}/Demo.sqlite.placed")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Runs the step as the build does, with a generated file of the given content.
function(place content)
    file(WRITE "${WORK}/generated.sqlite" "${content}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -DGENERATED=${WORK}/generated.sqlite -DPLACED=${placed}
                            -DRECORD=${record} -P "${SCRIPT}"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the step failed placing '${content}'")
    endif()
endfunction()

function(expect file content)
    if(content STREQUAL "(none)")
        if(EXISTS "${file}")
            file(READ "${file}" actual)
            message(FATAL_ERROR "${file} should not exist, holds '${actual}'")
        endif()
        return()
    endif()
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "${file} is missing, expected '${content}'")
    endif()
    file(READ "${file}" actual)
    if(NOT actual STREQUAL content)
        message(FATAL_ERROR "${file} holds '${actual}', expected '${content}'")
    endif()
endfunction()

# A first build puts the template there.
place("first")
expect("${placed}" "first")
expect("${placed}.bak" "(none)")

# A new generator replaces an untouched copy without a backup.
place("second")
expect("${placed}" "second")
expect("${placed}.bak" "(none)")

# Rebuilding with the same content changes nothing.
place("second")
expect("${placed}" "second")
expect("${placed}.bak" "(none)")

# The user's records survive the next generator as Demo.sqlite.bak.
file(APPEND "${placed}" " with the user's records")
place("third")
expect("${placed}" "third")
expect("${placed}.bak" "second with the user's records")

# Untouched again, the next build leaves the backup as it is.
place("fourth")
expect("${placed}" "fourth")
expect("${placed}.bak" "second with the user's records")

# A deleted copy comes back.
file(REMOVE "${placed}" "${placed}.bak")
place("fourth")
expect("${placed}" "fourth")
expect("${placed}.bak" "(none)")

# Without a record of the last copy, only a file equal to the new one counts as untouched.
file(REMOVE "${record}")
place("fourth")
expect("${placed}.bak" "(none)")
file(REMOVE "${record}")
file(WRITE "${placed}" "someone's own database")
place("fifth")
expect("${placed}" "fifth")
expect("${placed}.bak" "someone's own database")

# An edit that happens to equal the new template needs no backup.
file(REMOVE "${placed}.bak")
file(WRITE "${placed}" "sixth")
place("sixth")
expect("${placed}" "sixth")
expect("${placed}.bak" "(none)")

file(REMOVE_RECURSE "${WORK}")
