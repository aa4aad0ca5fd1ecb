# The generator gives the same bytes on every run, and the build's copy is that file.
#   cmake -DGENERATOR=<MakeDemoDatabase> -DSCHEMA=<schema.sql> -DBUILT=<the build's Demo.sqlite>
#         -DWORK=<scratch folder> -P DemoDatabaseReproducible.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(run first second)
    execute_process(COMMAND "${GENERATOR}" "${SCHEMA}" "${WORK}/${run}.sqlite" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the ${run} run of the generator failed")
    endif()
endforeach()
foreach(other "${WORK}/second.sqlite" "${BUILT}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/first.sqlite" "${other}"
                    RESULT_VARIABLE different)
    if(NOT different EQUAL 0)
        message(FATAL_ERROR "${other} differs from a fresh run of the generator")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
