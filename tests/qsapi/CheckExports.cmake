# Fails unless the library's dynamic symbol table defines exactly the 27 qs* functions.
# Usage: cmake -DLIBRARY=<path> -DNM=<nm> -P CheckExports.cmake
set(expected
    qsCalibrateBlack qsCalibrateWhite qsClose qsDeleteAllRecords qsDeleteSample qsDeleteStandard
    qsDeleteStandardByIndex qsDownloadStandards qsGetColorDataFromSpectralData qsGetColorDataFromXyz
    qsGetDeviceInfo qsGetInstrumentStatus qsGetMeasurementParameter qsGetPortName qsGetSampleCount
    qsGetTotalSamples qsGetTotalStandards qsGetWhiteBoardParameter qsIsValidHandle qsMeasureStandard
    qsMeasureTrial qsOpen qsSetMeasurementParameter qsSetMeasurementResultReceivedCallback
    qsSetWhiteBoardParameter qsUploadSamples qsUploadStandards)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(found)
foreach(line IN LISTS lines)
    # "<address> <type> <name>[@version]"
    if(line MATCHES "^[0-9a-fA-F]+ +[A-Za-z] +([^@ ]+)")
        list(APPEND found ${CMAKE_MATCH_1})
    endif()
endforeach()
list(REMOVE_DUPLICATES found)
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "exported symbols differ.\nexpected: ${expected}\nfound:    ${found}")
endif()
list(LENGTH found count)
message(STATUS "${count} symbols exported, as expected")
