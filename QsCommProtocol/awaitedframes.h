#pragma once

// The frames an exchange of a session awaits, and who reads the port, when a receiving
// thread serves the session.
//
// One thread at a time reads the port: whoever holds the reading token. While no exchange
// runs, the receiving thread holds it and sleeps in its wait for bytes. A caller that awaits
// a frame takes the token itself and reads the port while it waits, so that an answer wakes
// the caller directly, with no thread between it and the port; the receiving thread is
// woken out of its wait (interrupt_fd) to give the token up, and sleeps until the exchange
// ends. Whoever reads a frame hands it to deliver(): a frame an exchange awaits is queued
// in order for wait(); a data frame no exchange takes is a message the instrument sends on
// its own, and always goes to the receiving thread, which alone assembles and dispatches
// such messages. An exchange is armed before its request is written, so an answer that
// arrives before the caller starts waiting is never lost. One lock guards the token, the
// phase, the queues and the closed flag.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace orv {

class AwaitedFrames
{
public:
    enum class Phase { idle, connect, request, response };
    // What the receiving thread does next.
    enum class Turn { read, dispatch, stop };
    using Frame = std::vector<std::uint8_t>;
    // Reads one frame from the port within timeout_ms (SerialPort::no_limit: without limit):
    // code::success with the frame, code::port_not_open when nothing can answer any more,
    // any other code when no frame came.
    using ReadFrame = std::function<int(Frame &frame, std::int64_t timeout_ms)>;

    // Frames a misbehaving instrument may pile up in one exchange before the rest are dropped.
    static constexpr std::size_t queue_limit = 256;
    // How long after it lost the port to an exchange the receiving thread sleeps before it
    // asks for the port back at the end of an exchange. Calls that follow one another then
    // keep the port without waking the thread twice a call, which costs more than the
    // calls themselves; a message the instrument sends meanwhile waits in the line's buffer.
    static constexpr std::chrono::milliseconds handback_delay{5};

    AwaitedFrames();
    ~AwaitedFrames();
    AwaitedFrames(const AwaitedFrames &) = delete;
    AwaitedFrames &operator=(const AwaitedFrames &) = delete;

    // A port was opened: nothing is closed, armed or queued.
    void open();
    // The session is closing: waiters return at once, and the queues go.
    void close();
    // Nothing will answer any more (the port has gone): waiters return at once.
    void end();
    bool closed() const;

    // Arms an exchange: in the request phase, an acknowledgement of the last frame moves
    // to the response phase when a response follows, else to idle.
    void arm(Phase phase, bool last_frame = false, bool response_follows = false);
    // No exchange is armed and no frame of one waits: before an exchange and after it alike.
    // The port is the receiving thread's again.
    void clear();
    // A response is awaited, unless an exchange is still armed or its frames wait.
    void await_response();

    // The next frame, code::success when it is of this type and code::unexpected_frame when
    // not; code::timeout when none came in time, code::port_not_open when closed. A
    // timeout_ms of no_limit / 2 or more waits without limit. With read, the caller reads
    // the port itself whenever the token is free; without, it waits for what others deliver.
    int wait(std::uint8_t type, Frame &output, std::int64_t timeout_ms, const ReadFrame &read = nullptr);
    // Sleeps for pause_ms or until closed.
    void pause(std::int64_t pause_ms);

    // Queues a frame that was read, when an exchange is armed. True when the frame is a data
    // frame no exchange takes (a message the instrument sends on its own); received is then
    // left as it was, else it may have been moved from.
    bool deliver(Frame &received);

    // The receiving thread's side. next_turn sleeps until the thread has something to do:
    // stop once closed; dispatch the messages' frames that callers read (moved to pushed,
    // in the order they were read); or read, holding the token, while no exchange wants the
    // port. Before each wait for bytes it asks may_wait: false when an exchange wants the
    // port, which it then gets. While the thread only waits, a caller may take the token
    // without waiting for it: the thread's wait also ends when interrupt_fd() becomes
    // readable, and claim, asked before it reads the bytes that came, says whether the
    // token is still its own. end_turn gives the token back, delivering the frame read
    // first so that frames keep the order they came in; true when that frame is the
    // receiving thread's to assemble as a message of the instrument's own.
    Turn next_turn(std::vector<Frame> &pushed);
    bool may_wait();
    int interrupt_fd() const { return m_interrupt_fd; }
    bool claim();
    bool end_turn(Frame *received);

private:
    enum class Reader { none, receiver_reading, receiver_waiting, caller };

    bool deliver_locked(Frame &received);
    void follow_acknowledgement(std::uint32_t word);
    void read_as_caller(std::unique_lock<std::mutex> &lock, const ReadFrame &read, std::int64_t timeout_ms);
    bool exchange_wants_port() const;
    void take_from_receiver();
    void wake_receiver_if_port_free();
    void closing();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;   // callers: a frame queued, the token free, closed
    std::condition_variable m_turn;      // the receiving thread: a message's frame, the port free, closed
    std::deque<Frame> m_queue;
    std::vector<Frame> m_pushed;
    Phase m_phase = Phase::idle;
    bool m_last_frame = false;
    bool m_response_follows = false;
    bool m_closed = false;
    bool m_exchange = false;            // armed until cleared: the port is the caller's
    int m_waiting = 0;                  // callers inside wait()
    Reader m_reader = Reader::none;     // who holds the token
    bool m_receiver_asks = false;       // the receiving thread wants the port at the end of the exchange
    bool m_interrupt_pending = false;
    int m_interrupt_fd = -1;
};

} // namespace orv
