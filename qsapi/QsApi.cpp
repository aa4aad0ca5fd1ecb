// The instrument functions of QsApi. Each looks its handle up in the registry first: an
// unknown handle (NULL included) gives QS_ERROR_INVALID_HANDLE and touches nothing. Then
// the arguments are checked: a NULL pointer or an index out of range gives
// QS_ERROR_ARGUMENT_REFUSED with nothing sent and nothing written. Nothing is thrown across
// the interface: an exception inside becomes NULL from qsOpen and QS_ERROR_IO from every
// other function.

#include "QsApi.h"
#include "Instrument.h"
#include "QsHandleRegistry.h"

#include "portcatalogue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using orv::qs::Spectrophotometer;
using qsapi::Instrument;
using qsapi::QsHandleRegistry;

// The device type qsOpen(NULL) looks for; a named port is taken whatever it answers.
constexpr std::uint32_t searchedDeviceType = 2;

// Looks the handle up, then runs the function on the instrument it names, keeping the
// instrument alive for the length of the call.
template <typename Function>
int withInstrument(QsHandle handle, Function function) noexcept
{
    try {
        const std::shared_ptr<Instrument> instrument = QsHandleRegistry::instance().find(handle);
        if (!instrument)
            return QS_ERROR_INVALID_HANDLE;
        return function(*instrument);
    } catch (...) {
        return QS_ERROR_IO;
    }
}

// An exchange with the instrument, one at a time per handle; refused arguments send nothing.
template <typename Command>
int exchange(QsHandle handle, bool argumentsAccepted, Command command) noexcept
{
    return withInstrument(handle, [&](Instrument &instrument) {
        if (!argumentsAccepted)
            return int(QS_ERROR_ARGUMENT_REFUSED);
        return instrument.exchange(command);
    });
}

// Opens and connects; on failure the instrument goes with its last owner, which closes
// whatever port it opened.
std::shared_ptr<Instrument> connected(const std::string &portName, bool mustBeSearchedType)
{
    auto instrument = std::make_shared<Instrument>();
    orv::ClientProtocol &protocol = instrument->device.protocol();
    if (!protocol.open(portName) || protocol.connect(protocol.timeouts().connect_ms) != QS_SUCCESS)
        return nullptr;
    if (mustBeSearchedType && protocol.device_type() != searchedDeviceType)
        return nullptr;
    instrument->portName = portName;
    return instrument;
}

// Tries the instrument's ports in the catalogue's order and takes the first that answers
// the connect as a device of the searched type.
std::shared_ptr<Instrument> firstFound()
{
    std::vector<int> numbers;
    if (orv::find_instrument_ports(numbers) <= 0)
        return nullptr;
    for (int number : numbers) {
        if (auto instrument = connected("COM" + std::to_string(number), true))
            return instrument;
    }
    return nullptr;
}

const std::uint8_t *bytesOf(const void *record)
{
    return static_cast<const std::uint8_t *>(record);
}

std::uint8_t *bytesOf(void *record)
{
    return static_cast<std::uint8_t *>(record);
}

void copyRecords(const std::vector<orv::qs::Record> &received, QsMeasurementResult *records, std::int64_t limit)
{
    const std::size_t count = std::min<std::size_t>(received.size(), std::size_t(std::max<std::int64_t>(limit, 0)));
    for (std::size_t index = 0; index < count; ++index)
        std::memcpy(&records[index], received[index].data(), sizeof(QsMeasurementResult));
}

} // namespace

extern "C" {

QSAPI_EXPORT QsHandle qsOpen(const char *portName)
{
    try {
        std::shared_ptr<Instrument> instrument = portName ? connected(portName, false) : firstFound();
        return instrument ? QsHandleRegistry::instance().add(std::move(instrument)) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

QSAPI_EXPORT void qsClose(QsHandle handle)
{
    try {
        // Closing joins the receiving thread, so a callback running on it has returned; from
        // that callback itself the thread is left to end when the callback returns.
        if (const std::shared_ptr<Instrument> instrument = QsHandleRegistry::instance().remove(handle))
            instrument->device.protocol().close();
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

QSAPI_EXPORT int qsSetMeasurementResultReceivedCallback(QsHandle handle, QsMeasurementResultReceivedCallback callback,
                                                        void *userData)
{
    return withInstrument(handle, [&](Instrument &instrument) {
        // Replacing the callback waits for a running one (unless this is it), so the caller
        // may free the old user data afterwards.
        if (!callback) {
            instrument.device.set_result_callback(nullptr);
        } else {
            instrument.device.set_result_callback([callback, userData](int kind, const std::uint8_t *record) {
                callback(kind, reinterpret_cast<const QsMeasurementResult *>(record), userData);
            });
        }
        return int(QS_SUCCESS);
    });
}

QSAPI_EXPORT int qsGetDeviceInfo(QsHandle handle, QsDeviceInfo *info)
{
    return exchange(handle, info, [&](Spectrophotometer &device) { return device.get_device_info(bytesOf(info)); });
}

QSAPI_EXPORT int qsGetInstrumentStatus(QsHandle handle, QsInstrumentStatus *status)
{
    return exchange(handle, status, [&](Spectrophotometer &device) { return device.get_instrument_status(bytesOf(status)); });
}

QSAPI_EXPORT int qsMeasureStandard(QsHandle handle, QsMeasurementResult *result)
{
    return exchange(handle, result, [&](Spectrophotometer &device) { return device.measure_standard(bytesOf(result)); });
}

QSAPI_EXPORT int qsMeasureTrial(QsHandle handle, QsMeasurementResult *result)
{
    return exchange(handle, result, [&](Spectrophotometer &device) { return device.measure_trial(bytesOf(result)); });
}

QSAPI_EXPORT int qsCalibrateWhite(QsHandle handle)
{
    return exchange(handle, true, [](Spectrophotometer &device) { return device.calibrate(1); });
}

QSAPI_EXPORT int qsCalibrateBlack(QsHandle handle)
{
    return exchange(handle, true, [](Spectrophotometer &device) { return device.calibrate(0); });
}

QSAPI_EXPORT int qsGetTotalStandards(QsHandle handle, unsigned *total)
{
    return exchange(handle, total, [&](Spectrophotometer &device) { return device.get_total_standards(total); });
}

QSAPI_EXPORT int qsGetTotalSamples(QsHandle handle, unsigned *total)
{
    return exchange(handle, total, [&](Spectrophotometer &device) {
        return device.get_sample_count(Spectrophotometer::all_records, total);
    });
}

QSAPI_EXPORT int qsGetSampleCount(QsHandle handle, int index, unsigned *count)
{
    return exchange(handle, count, [&](Spectrophotometer &device) { return device.get_sample_count(index, count); });
}

// A count of -1 asks for every standard from start on; when that is none, nothing is sent.
QSAPI_EXPORT int qsUploadStandards(QsHandle handle, QsMeasurementResult *records, int start, int count)
{
    const bool accepted = records && start >= 0 && count >= -1;
    return exchange(handle, accepted, [&](Spectrophotometer &device) {
        std::vector<orv::qs::Record> received;
        std::int64_t wanted = 0;
        if (const int result = device.upload_standards(received, start, count, &wanted))
            return result;
        copyRecords(received, records, wanted);
        return int(QS_SUCCESS);
    });
}

// The caller's count of records is cleared first, so that records the instrument did not
// send read as zeros.
QSAPI_EXPORT int qsUploadSamples(QsHandle handle, QsMeasurementResult *records, int a, int b, int count)
{
    return exchange(handle, records && count >= 0, [&](Spectrophotometer &device) {
        std::vector<orv::qs::Record> received;
        if (const int result = device.upload_samples(received, a, b, count))
            return result;
        std::memset(records, 0, std::size_t(count) * sizeof(QsMeasurementResult));
        copyRecords(received, records, count);
        return int(QS_SUCCESS);
    });
}

QSAPI_EXPORT int qsDownloadStandards(QsHandle handle, const QsMeasurementResult *records, unsigned count)
{
    return exchange(handle, records,
                    [&](Spectrophotometer &device) { return device.download_standards(bytesOf(records), count); });
}

QSAPI_EXPORT int qsGetWhiteBoardParameter(QsHandle handle, QsWhiteBoardParameter *parameter)
{
    return exchange(handle, parameter,
                    [&](Spectrophotometer &device) { return device.get_white_board_parameter(bytesOf(parameter)); });
}

QSAPI_EXPORT int qsSetWhiteBoardParameter(QsHandle handle, const QsWhiteBoardParameter *parameter)
{
    return exchange(handle, parameter,
                    [&](Spectrophotometer &device) { return device.set_white_board_parameter(bytesOf(parameter)); });
}

// The name and zeros up to size when it fits (so a terminating zero whenever there is room
// for one); otherwise size zeros and a refusal. Never more than size bytes.
QSAPI_EXPORT int qsGetPortName(QsHandle handle, char *buffer, unsigned size)
{
    return withInstrument(handle, [&](Instrument &instrument) {
        if (!buffer)
            return int(QS_ERROR_ARGUMENT_REFUSED);
        const std::string &name = instrument.portName;
        std::memset(buffer, 0, size);
        if (name.size() > size)
            return int(QS_ERROR_ARGUMENT_REFUSED);
        std::memcpy(buffer, name.data(), name.size());
        return int(QS_SUCCESS);
    });
}

// An index of -1 deletes every record; the command layer refuses anything lower.
QSAPI_EXPORT int qsDeleteStandard(QsHandle handle, int index)
{
    return exchange(handle, true, [&](Spectrophotometer &device) { return device.delete_standard(index); });
}

QSAPI_EXPORT int qsDeleteStandardByIndex(QsHandle handle, int index)
{
    return exchange(handle, true, [&](Spectrophotometer &device) { return device.delete_standard_by_index(index); });
}

QSAPI_EXPORT int qsDeleteAllRecords(QsHandle handle)
{
    return exchange(handle, true, [](Spectrophotometer &device) { return device.delete_all_records(); });
}

QSAPI_EXPORT int qsDeleteSample(QsHandle handle, int a, int b)
{
    return exchange(handle, true, [&](Spectrophotometer &device) { return device.delete_sample(a, b); });
}

// The parameter number is not sent: the instrument has one measurement parameter.
QSAPI_EXPORT int qsSetMeasurementParameter(QsHandle handle, int, int value)
{
    return exchange(handle, true, [&](Spectrophotometer &device) {
        return device.set_measurement_parameter(static_cast<unsigned char>(value & 0xFF));
    });
}

// For a registered handle the value is always written: the received byte, or 0 on failure.
QSAPI_EXPORT int qsGetMeasurementParameter(QsHandle handle, int, int *value)
{
    return withInstrument(handle, [&](Instrument &instrument) {
        if (!value)
            return int(QS_ERROR_ARGUMENT_REFUSED);
        *value = 0;
        return instrument.exchange([&](Spectrophotometer &device) {
            unsigned char byte = 0;
            const int result = device.get_measurement_parameter(&byte);
            if (result == QS_SUCCESS)
                *value = byte;
            return result;
        });
    });
}

} // extern "C"
