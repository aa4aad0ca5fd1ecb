#include "clientprotocol.h"

#include "assembly.h"
#include "dataparser.h"
#include "linkcodes.h"
#include "trace.h"

#include <algorithm>

namespace orv {

namespace {

const std::vector<std::uint8_t> connect_request{0x55, 0xAA, frame::connect, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02};

std::vector<std::uint8_t> short_frame(std::uint8_t type, std::uint8_t session_id)
{
    return {0x55, 0xAA, type, session_id};
}

std::int64_t now_ms()
{
    return DataParser::monotonic_milliseconds();
}

} // namespace

ClientProtocol::ClientProtocol(ResultDispatcher dispatcher, void *context, Receiving receiving)
    : m_dispatcher(dispatcher), m_context(context), m_receiving_mode(receiving), m_timeouts(link_timeouts().session)
{
}

ClientProtocol::~ClientProtocol()
{
    close();
    if (receiving_thread_.joinable()) {
        // Destroyed from its own dispatcher: the thread leaves as soon as that returns,
        // without touching this object again.
        if (receiving_thread_.get_id() == std::this_thread::get_id()) {
            *m_alive = false;
            receiving_thread_.detach();
        } else {
            receiving_thread_.join();
        }
    }
}

SessionTimeouts ClientProtocol::timeouts() const
{
    std::lock_guard<std::mutex> lock(m_timeouts_mutex);
    return m_timeouts;
}

void ClientProtocol::set_timeouts(const SessionTimeouts &timeouts)
{
    std::lock_guard<std::mutex> lock(m_timeouts_mutex);
    m_timeouts = timeouts;
}

std::shared_ptr<SerialPort> ClientProtocol::port() const
{
    std::lock_guard<std::mutex> lock(m_port_mutex);
    return m_port;
}

std::string ClientProtocol::port_name() const
{
    const std::shared_ptr<SerialPort> current = port();
    return current ? current->name() : std::string();
}

bool ClientProtocol::port_ready(std::shared_ptr<SerialPort> &current) const
{
    // A close from another thread clears the session before it closes the port: a call
    // that comes between must still report the closed port, not a missing session.
    if (m_awaited.closed())
        return false;
    current = port();
    return current && current->is_open();
}

bool ClientProtocol::open(const std::string &port_name)
{
    if (port())
        close();
    std::lock_guard<std::mutex> lifecycle(m_lifecycle);
    join_receiving_thread();
    auto opened = std::make_shared<SerialPort>(port_name);
    if (!opened->open()) {
        trace("Open serial port failed: %s", opened->error_string().c_str());
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_port_mutex);
        m_port = opened;
    }
    m_awaited.open();
    if (m_receiving_mode == Receiving::thread) {
        m_receiving = true;
        receiving_thread_ = std::thread(&ClientProtocol::receiving_loop, this);
    }
    return true;
}

bool ClientProtocol::write_frame(const std::vector<std::uint8_t> &bytes)
{
    const std::shared_ptr<SerialPort> current = port();
    return current && current->write(bytes.data(), int(bytes.size())) == int(bytes.size());
}

int ClientProtocol::connect(std::int64_t timeout_ms)
{
    std::shared_ptr<SerialPort> current;
    if (!port_ready(current))
        return code::port_not_open;
    if (session_id_) {
        write_frame(short_frame(frame::close_session, session_id_));
        session_id_ = 0;
    }
    // What an earlier session on this port provoked is no answer to this one.
    current->purge();
    arm(Phase::connect);
    if (!write_frame(connect_request)) {
        trace("Sending data failed: %s", current->error_string().c_str());
        clear_exchange();
        return code::io_failed;
    }
    std::vector<std::uint8_t> reply;
    const int result = wait_connect_reply(reply, timeout_ms);
    clear_exchange();
    if (result != code::success)
        return result;
    const std::uint8_t session = reply[3];
    const std::uint16_t packet_size = frame::read_u16(reply.data() + 5);
    // No room for a payload: such an instrument cannot be spoken to.
    if (packet_size <= frame::data_overhead)
        return code::unexpected_frame;
    if (session != 0 && session != 0xFF && !write_frame(short_frame(frame::confirm, session))) {
        trace("Sending data failed: %s", current->error_string().c_str());
        return code::io_failed;
    }
    session_id_ = session;
    session_flag_ = reply[4];
    device_byte_ = reply[7];
    device_type_ = std::uint32_t(reply[8]) | std::uint32_t(reply[9]) << 8 | std::uint32_t(reply[10]) << 16;
    m_writer.max_packet_size = packet_size;
    return code::success;
}

int ClientProtocol::wait_connect_reply(std::vector<std::uint8_t> &reply, std::int64_t timeout_ms)
{
    // The instrument may still be answering a request of a session closed just before this
    // open (an acknowledgement, a response fragment): such frames are dropped, and the
    // connect reply is awaited until the deadline.
    const std::int64_t start = now_ms();
    for (;;) {
        const std::int64_t left =
            timeout_ms >= SerialPort::no_limit / 2 ? timeout_ms : std::max<std::int64_t>(0, timeout_ms - (now_ms() - start));
        const int result = wait_frame(frame::connect_reply, reply, left);
        if (result != code::unexpected_frame)
            return result;
        trace("Dropped a frame of type %02X that answers no connect request", reply[2]);
    }
}

int ClientProtocol::send_request(std::uint8_t command, const std::uint8_t *arguments, std::size_t count,
                                 std::int64_t timeout_ms, Answer answer)
{
    std::shared_ptr<SerialPort> current;
    if (!port_ready(current))
        return code::port_not_open;
    if (!session_id_)
        return code::no_session;
    if (m_receiving_mode == Receiving::synchronous)
        drop_late_frames(*current);
    else
        current->purge();
    clear_exchange();
    m_writer.set_request(command, arguments, count);
    const int result = exchange_packets(current, timeout_ms, answer == Answer::response);
    if (result != code::success || answer == Answer::acknowledgement)
        clear_exchange();
    return note_failure(result);
}

int ClientProtocol::note_failure(int result)
{
    if (result != code::success && m_receiving_mode == Receiving::synchronous) {
        m_exchange_failed = true;
        m_failed_at = now_ms();
    }
    return result;
}

void ClientProtocol::drop_late_frames(SerialPort &current)
{
    // A reply of any length or content costs only its own call: what an earlier exchange
    // left on the line, or is still sending, never answers this request.
    const SessionTimeouts limits = timeouts();
    int dropped = 0;
    std::vector<std::uint8_t> frame;
    if (m_exchange_failed) {
        const std::int64_t give_up = now_ms() + limits.late_frames_limit_ms;
        std::int64_t quiet_since = m_failed_at;
        for (;;) {
            const std::int64_t now = now_ms();
            const std::int64_t quiet_left = quiet_since + limits.late_frames_quiet_ms - now;
            if (quiet_left <= 0 || now >= give_up)
                break;
            const int read = read_frame(frame, std::min(quiet_left, give_up - now));
            if (read == code::success) {
                ++dropped;
                quiet_since = now_ms();
            } else if (read != code::timeout) {
                break;
            }
        }
        m_exchange_failed = false;
    }
    // Frames already waiting; a line that never stops is left to the purge.
    while (dropped < int(AwaitedFrames::queue_limit) && read_frame(frame, 0) == code::success)
        ++dropped;
    current.purge();
    if (dropped)
        trace("Dropped %d frames that answered an earlier request", dropped);
}

int ClientProtocol::exchange_packets(const std::shared_ptr<SerialPort> &current, std::int64_t timeout_ms,
                                     bool response_follows)
{
    int negatives = 0;
    for (;;) {
        const std::shared_ptr<DataPacket> packet =
            negatives ? m_writer.current_packet() : m_writer.next_packet(session_id_);
        arm(Phase::request, m_writer.empty(), response_follows);
        trace("Write packet...");
        if (current->write(packet->data(), int(packet->size())) != int(packet->size())) {
            trace("Write packet error: %s", current->error_string().c_str());
            m_writer.reset();
            return code::io_failed;
        }
        trace("Write packet ok");
        trace("Wait a packet...");
        std::vector<std::uint8_t> reply;
        const int waited = wait_frame(frame::acknowledge, reply, timeout_ms);
        if (waited != code::success) {
            trace("Wait a packet failed");
            return waited;
        }
        trace("Wait a packet ok");
        const std::uint32_t word = frame::word_of(reply);
        if (frame::top_byte(word) == 0x80) {
            if (++negatives > resend_limit) {
                m_writer.reset();
                return code::io_failed;
            }
            continue;
        }
        if (frame::top_byte(word) == 0xFF) {
            last_device_error_ = word & 0xFFFF;
            return code::device_error;
        }
        negatives = 0;
        if (m_writer.empty())
            return code::success;
    }
}

int ClientProtocol::receive_response(std::uint8_t command, std::vector<std::uint8_t> &output,
                                     std::int64_t timeout_ms, std::size_t max_data)
{
    std::shared_ptr<SerialPort> current;
    if (!port_ready(current))
        return code::port_not_open;
    if (!session_id_)
        return code::no_session;
    output.clear();
    m_awaited.await_response();
    const int result = take_response(command, output, timeout_ms, max_data);
    clear_exchange();
    return note_failure(result);
}

int ClientProtocol::take_response(std::uint8_t command, std::vector<std::uint8_t> &output, std::int64_t timeout_ms,
                                  std::size_t max_data)
{
    ResponseAssembler assembler(max_data);
    for (;;) {
        std::vector<std::uint8_t> received;
        const int waited = wait_frame(frame::data, received, timeout_ms);
        if (waited != code::success)
            return waited;
        const ResponseAssembler::Step step = assembler.take(received.data(), received.size());
        if (step.action == ResponseAssembler::Action::fail) {
            if (step.code == code::device_error)
                last_device_error_ = step.device_error;
            return step.code;
        }
        if (!write_frame(frame::acknowledgement(session_id_, step.word)))
            return code::io_failed;
        if (step.action == ResponseAssembler::Action::finish) {
            output.swap(assembler.data());
            return assembler.command() == command ? code::success : code::wrong_command;
        }
    }
}

void ClientProtocol::close()
{
    std::lock_guard<std::mutex> lifecycle(m_lifecycle);
    const std::shared_ptr<SerialPort> current = port();
    if (current && current->is_open() && session_id_)
        write_frame(short_frame(frame::close_session, session_id_));
    // Closed before the session goes, so that a call on another thread between the two
    // reports the closed port, never a missing session.
    m_awaited.close();
    session_id_ = 0;
    if (current)
        current->close();
    join_receiving_thread();
    std::lock_guard<std::mutex> lock(m_port_mutex);
    m_port.reset();
}

void ClientProtocol::join_receiving_thread()
{
    // From the receiving thread's own callback the thread cannot wait for itself; it
    // leaves its loop when the callback returns and is joined by the next open or the
    // destructor.
    if (receiving_thread_.joinable() && receiving_thread_.get_id() != std::this_thread::get_id())
        receiving_thread_.join();
}

void ClientProtocol::arm(Phase phase, bool last_frame, bool response_follows)
{
    if (m_receiving_mode == Receiving::thread)
        m_awaited.arm(phase, last_frame, response_follows);
}

// Before an exchange and after it alike: no exchange is armed and no frame of one waits.
void ClientProtocol::clear_exchange()
{
    m_awaited.clear();
}

int ClientProtocol::wait_frame(std::uint8_t type, std::vector<std::uint8_t> &output, std::int64_t timeout_ms)
{
    if (m_receiving_mode != Receiving::thread) {
        const int result = read_frame(output, timeout_ms);
        if (result != code::success)
            return result;
        return output[2] == type ? code::success : code::unexpected_frame;
    }
    return m_awaited.wait(type, output, timeout_ms, [this](std::vector<std::uint8_t> &frame, std::int64_t left) {
        return read_for_caller(frame, left);
    });
}

int ClientProtocol::read_for_caller(std::vector<std::uint8_t> &frame, std::int64_t timeout_ms)
{
    const int result = read_frame(frame, timeout_ms);
    if (result == code::success || result == code::timeout)
        return result;
    const std::shared_ptr<SerialPort> current = port();
    if (!current || !current->is_open())
        return code::port_not_open;
    // The port still counts as open: read again after a pause, as the receiving thread does.
    pause_after_failure();
    return result;
}

DataParser ClientProtocol::fresh_parser() const
{
    return DataParser(std::uint64_t(timeouts().frame_inactivity_ms), m_clock);
}

bool ClientProtocol::take_leftover(SerialPort &current)
{
    Reading &reading = m_reading;
    if (reading.leftover.empty())
        return false;
    std::vector<std::uint8_t> bytes;
    bytes.swap(reading.leftover);
    if (reading.leftover_generation != current.purge_generation())
        return false;
    reading.frame_generation = reading.leftover_generation;
    const std::size_t used = reading.parser.parse(bytes.data(), 0, bytes.size());
    reading.leftover.assign(bytes.begin() + std::ptrdiff_t(used), bytes.end());
    return reading.parser.state == DataParser::complete;
}

int ClientProtocol::read_frame(std::vector<std::uint8_t> &output, std::int64_t timeout_ms)
{
    std::shared_ptr<SerialPort> current = port();
    if (!current)
        return code::port_not_open;
    return read_port(*current, output, timeout_ms, nullptr);
}

int ClientProtocol::read_port(SerialPort &current, std::vector<std::uint8_t> &output, std::int64_t timeout_ms,
                              AwaitedFrames *turn)
{
    Reading &reading = m_reading;
    const std::int64_t start = now_ms();
    // A frame begun in an earlier read goes on with the receiving thread's reads, whoever
    // reads; the calling thread of the synchronous link starts afresh each time.
    if (m_receiving_mode == Receiving::synchronous || reading.parser.frame.empty() ||
        reading.parser.state == DataParser::complete)
        reading.parser = fresh_parser();
    if (take_leftover(current)) {
        output = std::move(reading.parser.frame);
        return code::success;
    }
    // One wait and one read of whatever is there per round; the frames are cut from the
    // buffer, and bytes past a frame wait for the next call.
    std::uint8_t bytes[1024];
    std::int64_t left = timeout_ms;
    for (;;) {
        // The receiving thread lets a caller have the port whenever it only waits.
        if (turn && !turn->may_wait())
            return interrupted;
        const SerialPort::Readiness readiness = current.wait_readable(left, turn ? turn->interrupt_fd() : -1);
        if (turn && !turn->claim())
            return interrupted;
        if (readiness == SerialPort::Readiness::interrupted)
            return interrupted;
        // With the reading token passed between threads a failed wait must not pass for a
        // quiet line, or the next reader would wait again at once.
        if (readiness == SerialPort::Readiness::failed && m_receiving_mode == Receiving::thread)
            return current.is_open() ? code::io_failed : code::port_not_open;
        if (readiness != SerialPort::Readiness::ready)
            return code::timeout;
        // A long wait for the first byte is no pause inside a frame; a pause after the
        // frame began drops it before the new bytes are taken.
        if (reading.parser.frame.empty())
            reading.parser = fresh_parser();
        else
            reading.parser.expire();
        std::uint64_t generation = 0;
        const int got = current.read_available(bytes, int(sizeof bytes), &generation);
        ++m_reads;
        if (got < 0) {
            trace("Reading data failed: %s", current.error_string().c_str());
            return code::io_failed;
        }
        // Bytes read after a purge never continue a frame begun before it.
        if (generation != reading.frame_generation)
            reading.parser.reset();
        reading.frame_generation = generation;
        const std::size_t used = reading.parser.parse(bytes, 0, std::size_t(got));
        if (reading.parser.state == DataParser::complete) {
            reading.leftover.assign(bytes + used, bytes + got);
            reading.leftover_generation = generation;
            output = std::move(reading.parser.frame);
            return code::success;
        }
        left = timeout_ms >= SerialPort::no_limit ? timeout_ms : timeout_ms - (now_ms() - start);
        if (left <= 0)
            return code::timeout;
    }
}

void ClientProtocol::receiving_loop()
{
    trace("Start receiving_thread\r\n");
    const std::shared_ptr<SerialPort> current = port();
    PushedAssembler assembler;
    std::vector<std::vector<std::uint8_t>> handed;
    while (current && current->is_open()) {
        handed.clear();
        const AwaitedFrames::Turn turn = m_awaited.next_turn(handed);
        if (turn == AwaitedFrames::Turn::stop)
            break;
        if (turn == AwaitedFrames::Turn::dispatch) {
            // A dispatcher that closed the session leaves the rest undelivered.
            for (std::size_t i = 0; i < handed.size() && current->is_open(); ++i) {
                if (!dispatch_pushed(assembler, handed[i]))
                    return;
            }
            continue;
        }
        std::vector<std::uint8_t> frame;
        const int result = read_port(*current, frame, SerialPort::no_limit, &m_awaited);
        const bool own_message = m_awaited.end_turn(result == code::success ? &frame : nullptr);
        if (result == code::success) {
            if (own_message && !dispatch_pushed(assembler, frame))
                return;
        } else if (result != interrupted && current->is_open()) {
            pause_after_failure();
        }
    }
    // Nothing will answer any more: waiters return at once instead of at their deadline.
    m_awaited.end();
    trace("End receiving_thread\r\n");
    m_receiving = false;
}

// False when the dispatcher destroyed this object: the thread must leave without touching it.
bool ClientProtocol::dispatch_pushed(PushedAssembler &assembler, std::vector<std::uint8_t> &frame)
{
    std::uint8_t command = 0;
    std::vector<std::uint8_t> message;
    if (!m_dispatcher || !assembler.take(frame.data(), frame.size(), command, message))
        return true;
    const std::shared_ptr<std::atomic<bool>> alive = m_alive;
    m_dispatcher(command, std::move(message), m_context);
    return *alive;
}

void ClientProtocol::pause_after_failure()
{
    m_awaited.pause(timeouts().retry_pause_ms);
}

} // namespace orv
