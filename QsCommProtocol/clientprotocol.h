#pragma once

// The session layer of the instrument link: one object per open instrument. It owns the
// serial port and the packet writer, performs the connect handshake, sends a request
// as acknowledged data frames and gathers the response.
//
// With a receiving thread (QsApi) every frame the instrument sends is read on that
// thread and handed to the awaited frames (AwaitedFrames), where a request arms its
// exchange before it writes the frame that provokes the answer. Data frames that belong
// to no exchange are messages the instrument sends on its own; they go, CRC-checked, to
// the result dispatcher. Without a receiving thread (Meterlink's synchronous link) every
// awaited frame is read in the calling thread.

#include "awaitedframes.h"
#include "datapacket.h"
#include "dataparser.h"
#include "linktimeouts.h"
#include "serialport.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv {

using ResultDispatcher = void (*)(std::uint8_t command, std::vector<std::uint8_t> &&data, void *context);

class ClientProtocol
{
public:
    enum class Receiving { thread, synchronous };
    enum class Answer { acknowledgement, response };

    static constexpr int resend_limit = 3;
    static constexpr std::size_t no_limit = std::numeric_limits<std::size_t>::max();

    explicit ClientProtocol(ResultDispatcher dispatcher = nullptr, void *context = nullptr,
                            Receiving receiving = Receiving::thread);
    ~ClientProtocol();
    ClientProtocol(const ClientProtocol &) = delete;
    ClientProtocol &operator=(const ClientProtocol &) = delete;

    bool open(const std::string &port_name);
    int connect(std::int64_t timeout_ms);
    // answer says whether a response follows the acknowledgements, so that its first
    // frame is kept for receive_response even when it arrives with the last one.
    int send_request(std::uint8_t command, const std::uint8_t *arguments, std::size_t count,
                     std::int64_t timeout_ms, Answer answer = Answer::acknowledgement);
    // max_data bounds the response's data (command byte excluded).
    int receive_response(std::uint8_t command, std::vector<std::uint8_t> &output, std::int64_t timeout_ms,
                         std::size_t max_data = no_limit);
    void close();

    int wait_frame(std::uint8_t type, std::vector<std::uint8_t> &output, std::int64_t timeout_ms);
    // Watch::first looks for bytes for a moment before each blocking wait, which saves the
    // receiving thread a wake-up while an instrument answers quickly.
    enum class Watch { no, first };
    int read_frame(std::vector<std::uint8_t> &output, std::int64_t timeout_ms, Watch watch = Watch::no);
    void receiving_loop();

    // Writes a whole frame; false on a short write.
    bool write_frame(const std::vector<std::uint8_t> &bytes);

    std::uint8_t session_id() const { return session_id_; }
    void set_session_id(std::uint8_t id) { session_id_ = id; }
    std::uint32_t device_type() const { return device_type_; }
    std::uint8_t session_flag() const { return session_flag_; }
    std::uint8_t device_byte() const { return device_byte_; }
    std::uint32_t last_device_error() const { return last_device_error_; }
    std::string port_name() const;
    std::shared_ptr<SerialPort> port() const;
    PacketWriter &writer() { return m_writer; }
    SessionTimeouts timeouts() const;
    void set_timeouts(const SessionTimeouts &timeouts);
    // The clock the frame assembler judges pauses inside a frame by; tests step their own.
    void set_clock(DataParser::Clock clock) { m_clock = clock; }

    // Whether the receiving thread is still in its loop, and how many port reads it made.
    bool receiving() const { return m_receiving; }
    std::uint64_t reads() const { return m_reads; }

private:
    using Phase = AwaitedFrames::Phase;

    bool port_ready(std::shared_ptr<SerialPort> &port) const;
    int wait_connect_reply(std::vector<std::uint8_t> &reply, std::int64_t timeout_ms);
    void drop_late_frames(SerialPort &port);
    int note_failure(int result);
    void arm(Phase phase, bool last_frame = false, bool response_follows = false);
    void clear_exchange();
    bool take_leftover(DataParser &parser, SerialPort &port, std::uint64_t &generation);
    void pause_after_failure();
    void join_receiving_thread();
    int exchange_packets(const std::shared_ptr<SerialPort> &port, std::int64_t timeout_ms, bool response_follows);
    int take_response(std::uint8_t command, std::vector<std::uint8_t> &output, std::int64_t timeout_ms,
                      std::size_t max_data);

    const ResultDispatcher m_dispatcher;
    void *const m_context;
    const Receiving m_receiving_mode;

    std::thread receiving_thread_;
    std::atomic<std::uint8_t> session_id_{0};
    std::atomic<std::uint32_t> device_type_{0};
    std::atomic<std::uint32_t> last_device_error_{0};
    std::atomic<std::uint8_t> session_flag_{0};
    std::atomic<std::uint8_t> device_byte_{0};

    PacketWriter m_writer;
    std::mutex m_lifecycle;            // open and close
    mutable std::mutex m_port_mutex;
    std::shared_ptr<SerialPort> m_port;
    mutable std::mutex m_timeouts_mutex;
    SessionTimeouts m_timeouts;

    AwaitedFrames m_awaited;

    // Without a receiving thread: an exchange failed at this time and its instrument may
    // still be sending.
    bool m_exchange_failed = false;
    std::int64_t m_failed_at = 0;

    // Bytes read past a frame that the inactivity limit cut short; the reader's own.
    std::vector<std::uint8_t> m_leftover;
    std::uint64_t m_leftover_generation = 0;

    std::atomic<bool> m_receiving{false};
    // Shared with the receiving thread, which outlives an object destroyed from its dispatcher.
    const std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    std::atomic<std::uint64_t> m_reads{0};
    std::atomic<DataParser::Clock> m_clock{DataParser::monotonic_milliseconds};
};

} // namespace orv
