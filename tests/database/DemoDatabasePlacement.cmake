# The build step that puts Demo.sqlite into the Databases folder: a user's changes stay until
# a new template comes, and then survive as Demo.sqlite.bak; an untouched copy is replaced
# without a backup and a missing one put back.
#   cmake -DSCRIPT=<PlaceDemoDatabase.cmake> -DWORK=<scratch folder> -P DemoDatabasePlacement.cmake
set(placed "${WORK}/Databases/Demo.sqlite")
set(record "${WORK}/Demo.sqlite.placed")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Runs the step as the build does, with a generated template of the given content.
function(build template)
    file(WRITE "${WORK}/generated.sqlite" "${template}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -DGENERATED=${WORK}/generated.sqlite -DPLACED=${placed}
                            -DRECORD=${record} -P "${SCRIPT}"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the step failed placing '${template}'")
    endif()
endfunction()

function(expect path content)
    if(content STREQUAL "(none)")
        if(EXISTS "${path}")
            file(READ "${path}" actual)
            message(FATAL_ERROR "${path} should not exist, holds '${actual}'")
        endif()
        return()
    endif()
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "${path} is missing, expected '${content}'")
    endif()
    file(READ "${path}" actual)
    if(NOT actual STREQUAL content)
        message(FATAL_ERROR "${path} holds '${actual}', expected '${content}'")
    endif()
endfunction()

# A first build puts the template there; a new generator replaces the untouched copy.
build("first")
expect("${placed}" "first")
build("second")
expect("${placed}" "second")
expect("${placed}.bak" "(none)")

# The user's records stay through builds that bring no new template...
file(APPEND "${placed}" " with the user's records")
build("second")
expect("${placed}" "second with the user's records")
expect("${placed}.bak" "(none)")

# ...and survive the next template as Demo.sqlite.bak.
build("third")
expect("${placed}" "third")
expect("${placed}.bak" "second with the user's records")

# Untouched again, the next template leaves the backup as it is.
build("fourth")
expect("${placed}" "fourth")
expect("${placed}.bak" "second with the user's records")

# A deleted copy comes back with the next build.
file(REMOVE "${placed}" "${placed}.bak")
build("fourth")
expect("${placed}" "fourth")
expect("${placed}.bak" "(none)")

# Without a record of the last copy (a cleaned build), only a file equal to the template
# counts as untouched.
file(REMOVE "${record}")
build("fourth")
expect("${placed}" "fourth")
expect("${placed}.bak" "(none)")
file(REMOVE "${record}")
file(WRITE "${placed}" "someone's own database")
build("fifth")
expect("${placed}" "fifth")
expect("${placed}.bak" "someone's own database")

# A changed copy that happens to equal the new template needs no backup.
file(REMOVE "${placed}.bak")
file(WRITE "${placed}" "sixth")
build("sixth")
expect("${placed}" "sixth")
expect("${placed}.bak" "(none)")

file(REMOVE_RECURSE "${WORK}")
