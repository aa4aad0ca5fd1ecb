/* A C program on QsApi.h, as a foreign caller would write it: every function is called,
   with no instrument behind the handles. */
#include "QsApi.h"

#include <stdio.h>
#include <string.h>

/* Besides counting, this variable lends its address to main as a handle that was never registered. */
static int failures = 0;
static int checks = 0;

/* Counts a failure and carries on, so one run reports every broken function rather than only the
   first. */
static void check(int condition, const char *what)
{
    ++checks;
    if (!condition) {
        ++failures;
        printf("FAIL: %s\n", what);
    }
}

/* Does nothing; it gives the registration call a valid function pointer, so that only the handle
   is left to refuse. */
static void noteMeasurement(int kind, const QsMeasurementResult *result, void *userData)
{
    (void)kind;
    (void)result;
    (void)userData;
}

/* Every handle function with a handle nobody registered: 17, outputs untouched. */
static void handleFunctionsRefuseUnknownHandle(QsHandle handle)
{
    /* Two records, matching the count of 2 passed to the upload and download calls below. */
    QsMeasurementResult records[2];
    QsDeviceInfo info;
    QsInstrumentStatus status;
    QsWhiteBoardParameter board;
    unsigned count = 77u;
    int value = 55;
    char name[16];

    /* Fills every byte with a pattern that an accidental write would most likely disturb. Read
       back, a 16-bit field shows 0xA5A5 and a 32-bit word 0xA5A5A5A5. */
    memset(records, 0xA5, sizeof records);
    memset(&info, 0xA5, sizeof info);
    memset(&status, 0xA5, sizeof status);
    memset(&board, 0xA5, sizeof board);
    memset(name, 'x', sizeof name);

    check(qsIsValidHandle(handle) == 0, "qsIsValidHandle");
    check(qsSetMeasurementResultReceivedCallback(handle, noteMeasurement, NULL) == QS_ERROR_INVALID_HANDLE,
          "qsSetMeasurementResultReceivedCallback");
    check(qsGetDeviceInfo(handle, &info) == QS_ERROR_INVALID_HANDLE, "qsGetDeviceInfo");
    check(qsGetInstrumentStatus(handle, &status) == QS_ERROR_INVALID_HANDLE, "qsGetInstrumentStatus");
    check(qsMeasureStandard(handle, &records[0]) == QS_ERROR_INVALID_HANDLE, "qsMeasureStandard");
    check(qsMeasureTrial(handle, &records[0]) == QS_ERROR_INVALID_HANDLE, "qsMeasureTrial");
    check(qsCalibrateWhite(handle) == QS_ERROR_INVALID_HANDLE, "qsCalibrateWhite");
    check(qsCalibrateBlack(handle) == QS_ERROR_INVALID_HANDLE, "qsCalibrateBlack");
    check(qsGetTotalStandards(handle, &count) == QS_ERROR_INVALID_HANDLE, "qsGetTotalStandards");
    check(qsGetTotalSamples(handle, &count) == QS_ERROR_INVALID_HANDLE, "qsGetTotalSamples");
    check(qsGetSampleCount(handle, 0, &count) == QS_ERROR_INVALID_HANDLE, "qsGetSampleCount");
    /* The records still hold the fill pattern and no real measurements, so the handle has to be
       refused whatever they contain. */
    check(qsUploadStandards(handle, records, 0, 2) == QS_ERROR_INVALID_HANDLE, "qsUploadStandards");
    check(qsUploadSamples(handle, records, 0, 0, 2) == QS_ERROR_INVALID_HANDLE, "qsUploadSamples");
    check(qsDownloadStandards(handle, records, 2u) == QS_ERROR_INVALID_HANDLE, "qsDownloadStandards");
    check(qsGetWhiteBoardParameter(handle, &board) == QS_ERROR_INVALID_HANDLE, "qsGetWhiteBoardParameter");
    check(qsSetWhiteBoardParameter(handle, &board) == QS_ERROR_INVALID_HANDLE, "qsSetWhiteBoardParameter");
    check(qsGetPortName(handle, name, sizeof name) == QS_ERROR_INVALID_HANDLE, "qsGetPortName");
    check(qsDeleteStandard(handle, 1) == QS_ERROR_INVALID_HANDLE, "qsDeleteStandard");
    check(qsDeleteStandardByIndex(handle, 1) == QS_ERROR_INVALID_HANDLE, "qsDeleteStandardByIndex");
    check(qsDeleteAllRecords(handle) == QS_ERROR_INVALID_HANDLE, "qsDeleteAllRecords");
    check(qsDeleteSample(handle, 0, 1) == QS_ERROR_INVALID_HANDLE, "qsDeleteSample");
    check(qsSetMeasurementParameter(handle, 1, 1) == QS_ERROR_INVALID_HANDLE, "qsSetMeasurementParameter");
    check(qsGetMeasurementParameter(handle, 1, &value) == QS_ERROR_INVALID_HANDLE, "qsGetMeasurementParameter");
    /* There is no result to check; the call only has to return without harm for a handle that was
       never opened. */
    qsClose(handle);

    /* Samples one place in each output, which must still hold its starting value after all the
       calls above. For the board it is byte 279, so a write reaching that far into the buffer is
       noticed too. */
    check(count == 77u && value == 55 && name[0] == 'x' && records[0].flags == 0xA5 && info.standardCapacity == 0xA5A5
              && status.words[0] == 0xA5A5A5A5u && board.bytes[279] == 0xA5,
          "outputs untouched");
}

static void openFindsNothingWithoutPorts(void)
{
    /* The test runs with an empty port catalogue: nothing to open, nothing to find. */
    check(qsOpen("COM250") == NULL, "qsOpen of an unknown name");
    check(qsOpen("/nonexistent/tty") == NULL, "qsOpen of a missing device");
    check(qsOpen(NULL) == NULL, "qsOpen without a name");
}

/* Repeats a few conversions from C, to show that the functions link and take plain float arrays
   without any C++ around them. */
static void colourConversions(void)
{
    const float white[3] = {95.047f, 100.0f, 108.883f};
    float reflectance[31];
    float out[3] = {-1.0f, -1.0f, -1.0f};
    int i;

    check(qsGetColorDataFromXyz(0, 0, white, QS_COLOR_LAB, out) == QS_SUCCESS, "qsGetColorDataFromXyz");
    check(out[0] > 99.99f && out[0] < 100.01f && out[1] > -0.01f && out[1] < 0.01f, "white is L* 100");

    /* Full reflectance at all 31 points returns the sums of the weighting table, whose Y column
       adds up to 100. */
    for (i = 0; i < 31; ++i)
        reflectance[i] = 1.0f;
    check(qsGetColorDataFromSpectralData(reflectance, QS_COLOR_XYZ, 0, 0, out) == QS_SUCCESS,
          "qsGetColorDataFromSpectralData");
    check(out[1] > 99.99f && out[1] < 100.01f, "a perfect white has Y 100");

    /* The call before left the X of white here, about 95, so the marker is set again; otherwise
       the comparison could not tell whether the refused call wrote anything. */
    out[0] = -1.0f;
    check(qsGetColorDataFromXyz(0, 0, white, 7, out) == QS_ERROR_COLOR_TYPE && out[0] == -1.0f, "colour type 7");
}

int main(void)
{
    /* Two kinds of unknown handle: null, and a real non-null address that the library never gave
       out. The second would get past a mere null check. */
    handleFunctionsRefuseUnknownHandle(NULL);
    handleFunctionsRefuseUnknownHandle((QsHandle)(void *)&failures);
    openFindsNothingWithoutPorts();
    colourConversions();
    printf("%d passed, %d failed\n", checks - failures, failures);
    /* The exit status carries the verdict to whatever runs the test: 0 only if no check failed. */
    return failures == 0 ? 0 : 1;
}
