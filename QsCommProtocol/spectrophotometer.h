#pragma once

// The command layer: one object per open instrument. Each instrument command is one
// request and, where the command answers with data, one response of a known size.

#include "clientprotocol.h"

#include <array>
#include <atomic>
#include <memory>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orv {
namespace qs {

constexpr std::size_t record_size = 256;
constexpr std::size_t device_info_size = 136;
constexpr std::size_t status_size = 20;
constexpr std::size_t white_board_size = 280;

using Record = std::array<std::uint8_t, record_size>;

namespace command {
constexpr std::uint8_t device_info = 33;
constexpr std::uint8_t instrument_status = 34;
constexpr std::uint8_t measure_standard = 35;
constexpr std::uint8_t measure_trial = 36;
constexpr std::uint8_t calibrate = 37;
constexpr std::uint8_t get_white_board = 38;
constexpr std::uint8_t set_white_board = 39;
constexpr std::uint8_t total_standards = 42;
constexpr std::uint8_t sample_count = 43;
constexpr std::uint8_t upload_standards = 44;
constexpr std::uint8_t upload_samples = 45;
constexpr std::uint8_t download_standards = 46;
constexpr std::uint8_t delete_standard = 53;
constexpr std::uint8_t delete_sample = 54;
constexpr std::uint8_t get_measurement_parameter = 179;
constexpr std::uint8_t set_measurement_parameter = 180;
} // namespace command

// The two request procedures every command is built from, on any session object, with or
// without a receiving thread (Meterlink's synchronous link uses them too):
// a command answered with exactly size bytes, written to destination only on success;
int fixed_answer(ClientProtocol &protocol, std::uint8_t command, const std::uint8_t *arguments, std::size_t count,
                 std::size_t size, std::uint8_t *destination, std::int64_t timeout_ms);
// a measurement (command 35 or 36): a 256-byte record; a refusal with the instrument's
// error 4 becomes 12.
int measurement(ClientProtocol &protocol, std::uint8_t command, std::uint8_t *destination, std::int64_t timeout_ms);

// A pushed measurement: kind 1 standard, 0 trial; the record is valid during the call.
using ResultCallback = std::function<void(int kind, const std::uint8_t *record)>;

class Spectrophotometer
{
public:
    static constexpr std::int32_t all_records = -1;

    Spectrophotometer();
    ~Spectrophotometer();
    Spectrophotometer(const Spectrophotometer &) = delete;
    Spectrophotometer &operator=(const Spectrophotometer &) = delete;

    ClientProtocol &protocol() { return m_protocol; }
    CommandTimeouts timeouts() const;
    void set_timeouts(const CommandTimeouts &timeouts);

    int get_device_info(std::uint8_t *destination);         // 136 bytes
    int get_instrument_status(std::uint8_t *destination);   // 20 bytes
    int measure_standard(std::uint8_t *destination);        // 256 bytes
    int measure_trial(std::uint8_t *destination);           // 256 bytes
    int calibrate(std::uint8_t which);                      // 1 white, 0 black
    int get_white_board_parameter(std::uint8_t *destination);       // 280 bytes
    int set_white_board_parameter(const std::uint8_t *source);      // 280 bytes
    int query_u32(std::uint8_t command, const std::uint8_t *arguments, std::size_t count, std::uint32_t *destination,
                  std::int64_t timeout_ms);
    int get_total_standards(std::uint32_t *destination);
    int get_sample_count(std::int32_t index, std::uint32_t *destination);
    // count -1: every standard from start on. resolved_count, when given, receives the
    // count asked for.
    int upload_standards(std::vector<Record> &records, std::int32_t start, std::int32_t count,
                         std::int64_t *resolved_count = nullptr);
    // The wait of an upload of count standards: (count + 100) x 50 ms by default.
    std::int64_t upload_standards_timeout(std::int64_t count) const;
    int upload_samples(std::vector<Record> &records, std::int32_t a, std::int32_t b, std::int32_t count);
    int download_standards(const std::uint8_t *records, std::uint32_t count);
    int delete_standard(std::int32_t index);            // index OR 0x80000000
    int delete_standard_by_index(std::int32_t index);   // index unchanged
    int delete_all_records();
    int delete_sample(std::int32_t a, std::int32_t b);
    int get_measurement_parameter(std::uint8_t *value);
    int set_measurement_parameter(std::uint8_t value);

    // Replaces the callback. From any thread but the receiving one it returns only after
    // a callback that is running has returned, so the caller may then free what the old
    // one used.
    void set_result_callback(ResultCallback callback);

    static void dispatch_result(std::uint8_t command, std::vector<std::uint8_t> &&data, void *context);

private:
    int acknowledged(std::uint8_t command, const std::uint8_t *arguments, std::size_t count, std::int64_t timeout_ms);
    int records_answer(std::uint8_t command, const std::vector<std::uint8_t> &arguments, std::int64_t record_count,
                       std::int64_t timeout_ms, std::vector<Record> &records);
    int delete_with(std::uint32_t argument);
    void run_callback(int kind, const std::uint8_t *record);

    ClientProtocol m_protocol;
    mutable std::mutex m_timeouts_mutex;
    CommandTimeouts m_timeouts;

    std::mutex m_callback_mutex;
    std::condition_variable m_callback_done;
    ResultCallback m_callback;
    bool m_callback_running = false;
    std::thread::id m_callback_thread;
    // The callback may let go of the last owner of this object; the receiving thread then
    // must not touch it after the callback returns.
    const std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace qs
} // namespace orv
