#pragma once

// The session layer of the instrument link: one object per open instrument. It owns the
// serial port and the packet writer, performs the connect handshake, sends a request
// as acknowledged data frames and gathers the response.
//
// With a receiving thread (QsApi) the port is read by whoever holds the reading token of
// the awaited frames (AwaitedFrames): the calling thread while it awaits the answers of its
// exchange, which it arms before it writes the frame that provokes them, and the receiving
// thread the rest of the time. Data frames that belong to no exchange are messages the
// instrument sends on its own; whoever reads them, they reach the receiving thread, which
// passes them, CRC-checked, to the result dispatcher. Without a receiving thread
// (Meterlink's synchronous link) every awaited frame is read in the calling thread.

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

class PushedAssembler;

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
    // Reads one frame. Only one thread at a time reads: the one holding the reading token,
    // or the calling thread without a receiving thread.
    int read_frame(std::vector<std::uint8_t> &output, std::int64_t timeout_ms);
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
    DataParser fresh_parser() const;
    // turn: the receiving thread's, which gives the port up to a caller (interrupted).
    static constexpr int interrupted = -1;
    int read_port(SerialPort &port, std::vector<std::uint8_t> &output, std::int64_t timeout_ms, AwaitedFrames *turn);
    bool take_leftover(SerialPort &port);
    int read_for_caller(std::vector<std::uint8_t> &frame, std::int64_t timeout_ms);
    bool dispatch_pushed(PushedAssembler &assembler, std::vector<std::uint8_t> &frame);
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

    // What the reader holds between its reads, handed on with the reading token: the frame
    // gathered so far, the bytes read past the last frame, and the purge generations they
    // were read in.
    struct Reading
    {
        DataParser parser{0};
        std::uint64_t frame_generation = 0;
        std::vector<std::uint8_t> leftover;
        std::uint64_t leftover_generation = 0;
    };
    Reading m_reading;

    std::atomic<bool> m_receiving{false};
    // Shared with the receiving thread, which outlives an object destroyed from its dispatcher.
    const std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    std::atomic<std::uint64_t> m_reads{0};
    std::atomic<DataParser::Clock> m_clock{DataParser::monotonic_milliseconds};
};

} // namespace orv
