// The instrument functions of QsApi. Each looks its handle up in the registry first: an
// unknown handle (NULL included) gives QS_ERROR_INVALID_HANDLE and touches nothing.
// Nothing is thrown across the interface: an exception inside becomes NULL from qsOpen and
// QS_ERROR_IO from every other function.

#include "QsApi.h"
#include "QsHandleRegistry.h"

namespace {

using qsapi::QsHandleRegistry;

// The instrument link is not part of this build yet: a registered handle cannot exist, and
// every function answers as for a handle that is not registered.
template <typename Command>
int withInstrument(QsHandle handle, Command command) noexcept
{
    try {
        if (!QsHandleRegistry::instance().find(handle))
            return QS_ERROR_INVALID_HANDLE;
        return command();
    } catch (...) {
        return QS_ERROR_IO;
    }
}

int portNotOpen()
{
    return QS_ERROR_PORT_NOT_OPEN;
}

} // namespace

extern "C" {

QSAPI_EXPORT QsHandle qsOpen(const char *)
{
    return nullptr;
}

QSAPI_EXPORT void qsClose(QsHandle handle)
{
    try {
        QsHandleRegistry::instance().remove(handle);
    } catch (...) {
    }
}

QSAPI_EXPORT int qsIsValidHandle(QsHandle handle)
{
    try {
        return QsHandleRegistry::instance().find(handle) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

QSAPI_EXPORT int qsSetMeasurementResultReceivedCallback(QsHandle handle, QsMeasurementResultReceivedCallback,
                                                        void *)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsGetDeviceInfo(QsHandle handle, QsDeviceInfo *)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsGetInstrumentStatus(QsHandle handle, QsInstrumentStatus *)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsMeasureStandard(QsHandle handle, QsMeasurementResult *)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsMeasureTrial(QsHandle handle, QsMeasurementResult *)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsCalibrateWhite(QsHandle handle)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsCalibrateBlack(QsHandle handle)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsGetTotalStandards(QsHandle handle, unsigned *)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsGetTotalSamples(QsHandle handle, unsigned *)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsGetSampleCount(QsHandle handle, int, unsigned *)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsUploadStandards(QsHandle handle, QsMeasurementResult *, int, int)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsUploadSamples(QsHandle handle, QsMeasurementResult *, int, int, int)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsDownloadStandards(QsHandle handle, const QsMeasurementResult *, unsigned)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsGetWhiteBoardParameter(QsHandle handle, QsWhiteBoardParameter *)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsSetWhiteBoardParameter(QsHandle handle, const QsWhiteBoardParameter *)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsGetPortName(QsHandle handle, char *, unsigned)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsDeleteStandard(QsHandle handle, int)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsDeleteStandardByIndex(QsHandle handle, int)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsDeleteAllRecords(QsHandle handle)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsDeleteSample(QsHandle handle, int, int)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsSetMeasurementParameter(QsHandle handle, int, int)
{
    return withInstrument(handle, portNotOpen);
}

QSAPI_EXPORT int qsGetMeasurementParameter(QsHandle handle, int, int *)
{
    return withInstrument(handle, portNotOpen);
}

} // extern "C"
