/*
 * Turns instrument commands into requests on the ClientProtocol and hands back result codes.
 * Commands come in three shapes: acknowledged() for those without data in return, fixed_answer()
 * for an answer of known size and records_answer() for a run of records. Results the protocol
 * delivers by itself take another path, from dispatch_result() through run_callback() to the
 * callback that was set. The timeouts and the callback each have a mutex, held neither during a
 * request nor while the callback runs.
 */
#include "spectrophotometer.h"

#include "datapacket.h"
#include "linkcodes.h"

#include <algorithm>
#include <cstring>

namespace orv {
namespace qs {

namespace {

constexpr std::uint32_t refused_to_measure = 4;
// Where the 16-bit capacity for standards begins in the device info block, which must therefore be
// at least 130 bytes long.
constexpr std::size_t capacity_offset = 128;

std::vector<std::uint8_t> words(std::initializer_list<std::uint32_t> values)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t value : values)
        frame::append_u32(bytes, value);
    return bytes;
}

} // namespace

// destination must hold size bytes and is written only on success. timeout_ms goes to the sending
// and again to the receiving step, so it does not bound the call as a whole.
int fixed_answer(ClientProtocol &protocol, std::uint8_t command, const std::uint8_t *arguments, std::size_t count,
                 std::size_t size, std::uint8_t *destination, std::int64_t timeout_ms)
{
    int result = protocol.send_request(command, arguments, count, timeout_ms, ClientProtocol::Answer::response);
    if (result != code::success)
        return result;
    std::vector<std::uint8_t> answer;
    result = protocol.receive_response(command, answer, timeout_ms, size);
    if (result != code::success)
        return result;
    if (answer.size() != size)
        return code::unexpected_frame;
    std::memcpy(destination, answer.data(), size);
    return code::success;
}

// Other device errors stay device_error, so a caller can tell an instrument that refuses to
// measure from one that reports something else.
int measurement(ClientProtocol &protocol, std::uint8_t command, std::uint8_t *destination, std::int64_t timeout_ms)
{
    const int result = fixed_answer(protocol, command, nullptr, 0, record_size, destination, timeout_ms);
    if (result == code::device_error && protocol.last_device_error() == refused_to_measure)
        return code::measurement_refused;
    return result;
}

Spectrophotometer::Spectrophotometer()
    : m_protocol(&Spectrophotometer::dispatch_result, this), m_timeouts(link_timeouts().commands)
{
}

// m_alive goes false first: a callback may itself destroy the object, and run_callback() then sees
// from its own copy of the pointer that no member may be touched.
Spectrophotometer::~Spectrophotometer()
{
    *m_alive = false;
    // The receiving thread reaches the callback members: it must end before they go.
    m_protocol.close();
}

// Gives a copy, so a command keeps one consistent set of limits while another thread changes them.
CommandTimeouts Spectrophotometer::timeouts() const
{
    std::lock_guard<std::mutex> lock(m_timeouts_mutex);
    return m_timeouts;
}

void Spectrophotometer::set_timeouts(const CommandTimeouts &timeouts)
{
    std::lock_guard<std::mutex> lock(m_timeouts_mutex);
    m_timeouts = timeouts;
}

int Spectrophotometer::acknowledged(std::uint8_t command, const std::uint8_t *arguments, std::size_t count,
                                    std::int64_t timeout_ms)
{
    return m_protocol.send_request(command, arguments, count, timeout_ms);
}

int Spectrophotometer::get_device_info(std::uint8_t *destination)
{
    return fixed_answer(m_protocol, command::device_info, nullptr, 0, device_info_size, destination,
                        timeouts().device_info);
}

int Spectrophotometer::get_instrument_status(std::uint8_t *destination)
{
    return fixed_answer(m_protocol, command::instrument_status, nullptr, 0, status_size, destination,
                        timeouts().instrument_status);
}

int Spectrophotometer::measure_standard(std::uint8_t *destination)
{
    return measurement(m_protocol, command::measure_standard, destination, timeouts().measure);
}

int Spectrophotometer::measure_trial(std::uint8_t *destination)
{
    return measurement(m_protocol, command::measure_trial, destination, timeouts().measure);
}

int Spectrophotometer::calibrate(std::uint8_t which)
{
    return acknowledged(command::calibrate, &which, 1, timeouts().calibrate);
}

int Spectrophotometer::get_white_board_parameter(std::uint8_t *destination)
{
    return fixed_answer(m_protocol, command::get_white_board, nullptr, 0, white_board_size, destination,
                        timeouts().get_white_board);
}

int Spectrophotometer::set_white_board_parameter(const std::uint8_t *source)
{
    return acknowledged(command::set_white_board, source, white_board_size, timeouts().set_white_board);
}

// The four bytes go to a local buffer first, so destination changes only on success and the byte
// order is left to frame::read_u32.
int Spectrophotometer::query_u32(std::uint8_t command, const std::uint8_t *arguments, std::size_t count,
                                 std::uint32_t *destination, std::int64_t timeout_ms)
{
    std::uint8_t value[4];
    const int result = fixed_answer(m_protocol, command, arguments, count, sizeof value, value, timeout_ms);
    if (result == code::success)
        *destination = frame::read_u32(value);
    return result;
}

int Spectrophotometer::get_total_standards(std::uint32_t *destination)
{
    return query_u32(command::total_standards, nullptr, 0, destination, timeouts().count);
}

int Spectrophotometer::get_sample_count(std::int32_t index, std::uint32_t *destination)
{
    const std::vector<std::uint8_t> argument = words({std::uint32_t(index)});
    return query_u32(command::sample_count, argument.data(), argument.size(), destination, timeouts().count);
}

// Adds to records without clearing it. Success may bring fewer records than asked for, so the
// caller must go by the size of the list. A negative record_count counts as 0, which still lets
// one record through.
int Spectrophotometer::records_answer(std::uint8_t command, const std::vector<std::uint8_t> &arguments,
                                      std::int64_t record_count, std::int64_t timeout_ms, std::vector<Record> &records)
{
    int result = m_protocol.send_request(command, arguments.data(), arguments.size(), timeout_ms,
                                         ClientProtocol::Answer::response);
    if (result != code::success)
        return result;
    // One record more than asked for is tolerated, as the instrument's own software did;
    // anything beyond is a broken answer.
    const std::size_t limit = std::size_t(std::max<std::int64_t>(record_count, 0) + 1) * record_size;
    std::vector<std::uint8_t> answer;
    result = m_protocol.receive_response(command, answer, timeout_ms, limit);
    if (result != code::success)
        return result;
    // Copies whole records only; leftover bytes at the end, fewer than record_size, are dropped.
    for (std::size_t offset = 0; offset + record_size <= answer.size(); offset += record_size) {
        records.emplace_back();
        std::memcpy(records.back().data(), answer.data() + offset, record_size);
    }
    return code::success;
}

// With all_records the count is worked out first: 10 standards in the instrument and start 4 give
// 6. resolved_count is set before the records are requested, so it is known even when the upload
// fails; it is not written when the total cannot be had.
int Spectrophotometer::upload_standards(std::vector<Record> &records, std::int32_t start, std::int32_t count,
                                        std::int64_t *resolved_count)
{
    std::int64_t wanted = count;
    if (count == all_records) {
        std::uint32_t total = 0;
        const int result = get_total_standards(&total);
        if (result != code::success)
            return result;
        wanted = std::int64_t(total) - start;
        if (resolved_count)
            *resolved_count = wanted;
        // Nothing from start on is a success without an upload request. Start 12 of 10 gives -2,
        // which would go out as 4294967294.
        if (wanted <= 0)
            return code::success;
    } else if (resolved_count) {
        *resolved_count = wanted;
    }
    return records_answer(command::upload_standards, words({std::uint32_t(start), std::uint32_t(wanted)}), wanted,
                          upload_standards_timeout(wanted), records);
}

std::int64_t Spectrophotometer::upload_standards_timeout(std::int64_t count) const
{
    const CommandTimeouts limits = timeouts();
    return count * limits.upload_per_record + limits.upload_base;
}

// count goes out as given, without the lookup upload_standards() makes for all_records, and the
// time limit does not grow with it.
int Spectrophotometer::upload_samples(std::vector<Record> &records, std::int32_t a, std::int32_t b,
                                      std::int32_t count)
{
    return records_answer(command::upload_samples, words({std::uint32_t(a), std::uint32_t(b), std::uint32_t(count)}),
                          count, timeouts().upload_samples, records);
}

// Asks for the capacity and the present total first, so that a batch that does not fit is refused
// before any of it is sent. records must hold count times record_size bytes.
int Spectrophotometer::download_standards(const std::uint8_t *records, std::uint32_t count)
{
    std::uint8_t info[device_info_size];
    int result = get_device_info(info);
    if (result != code::success)
        return result;
    std::uint32_t total = 0;
    result = get_total_standards(&total);
    if (result != code::success)
        return result;
    const std::uint64_t capacity = frame::read_u16(info + capacity_offset);
    // Added in 64 bits, as a 32-bit sum could wrap round and pass. With capacity 1000 and 990
    // stored, 10 more fit and 11 give no_room.
    if (std::uint64_t(total) + count > capacity)
        return code::no_room;
    return acknowledged(command::download_standards, records, std::size_t(count) * record_size,
                        timeouts().download);
}

// The word sent picks the time limit, not the method called: 0xFFFFFFFF gets delete_all whichever
// caller it comes from.
int Spectrophotometer::delete_with(std::uint32_t argument)
{
    const std::vector<std::uint8_t> bytes = words({argument});
    const CommandTimeouts limits = timeouts();
    return acknowledged(command::delete_standard, bytes.data(), bytes.size(),
                        argument == 0xFFFFFFFF ? limits.delete_all : limits.delete_record);
}

int Spectrophotometer::delete_standard(std::int32_t index)
{
    if (index < all_records)
        return code::argument_refused;
    // The top bit sets this apart from delete_standard_by_index(): index 5 goes out as 0x80000005
    // here and as 0x00000005 there.
    return delete_with(std::uint32_t(index) | 0x80000000u);
}

int Spectrophotometer::delete_standard_by_index(std::int32_t index)
{
    if (index < all_records)
        return code::argument_refused;
    return delete_with(std::uint32_t(index));
}

int Spectrophotometer::delete_all_records()
{
    return delete_with(0xFFFFFFFF);
}

int Spectrophotometer::delete_sample(std::int32_t a, std::int32_t b)
{
    const std::vector<std::uint8_t> bytes = words({std::uint32_t(a), std::uint32_t(b)});
    return acknowledged(command::delete_sample, bytes.data(), bytes.size(), timeouts().delete_record);
}

int Spectrophotometer::get_measurement_parameter(std::uint8_t *value)
{
    return fixed_answer(m_protocol, command::get_measurement_parameter, nullptr, 0, 1, value,
                        timeouts().measurement_parameter);
}

int Spectrophotometer::set_measurement_parameter(std::uint8_t value)
{
    return acknowledged(command::set_measurement_parameter, &value, 1, timeouts().measurement_parameter);
}

// Waits for a running callback to end, so that after the return the old one no longer runs. Called
// from inside the callback that wait would never end, so the thread's own id skips it, and the old
// callback is then still running on return.
void Spectrophotometer::set_result_callback(ResultCallback callback)
{
    std::unique_lock<std::mutex> lock(m_callback_mutex);
    if (m_callback_thread != std::this_thread::get_id())
        m_callback_done.wait(lock, [this] { return !m_callback_running; });
    m_callback = std::move(callback);
}

void Spectrophotometer::run_callback(int kind, const std::uint8_t *record)
{
    ResultCallback callback;
    const std::shared_ptr<std::atomic<bool>> alive = m_alive;
    {
        std::lock_guard<std::mutex> lock(m_callback_mutex);
        if (!m_callback)
            return;
        // Copied and marked as running under one lock; between two, set_result_callback() could
        // return while the old callback was still about to start. The call itself is made without
        // the lock, so the callback may call set_result_callback().
        callback = m_callback;
        m_callback_running = true;
        m_callback_thread = std::this_thread::get_id();
    }
    callback(kind, record);
    if (!*alive)
        return;
    {
        std::lock_guard<std::mutex> lock(m_callback_mutex);
        m_callback_running = false;
        m_callback_thread = std::thread::id();
    }
    m_callback_done.notify_all();
}

// Passes on only data of record size for the two measuring commands, as kind 1 for a standard and
// 0 for a trial; anything else is dropped.
void Spectrophotometer::dispatch_result(std::uint8_t command, std::vector<std::uint8_t> &&data, void *context)
{
    if (data.size() != record_size)
        return;
    int kind;
    if (command == command::measure_standard)
        kind = 1;
    else if (command == command::measure_trial)
        kind = 0;
    else
        return;
    Record record;
    std::memcpy(record.data(), data.data(), record_size);
    // The record lives on this stack, so the callback must copy what it wants to keep.
    static_cast<Spectrophotometer *>(context)->run_callback(kind, record.data());
}

} // namespace qs
} // namespace orv
