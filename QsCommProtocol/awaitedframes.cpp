/*
 * Passes the reading of one port between a receiving thread and calling threads, and sorts the
 * frames that either reads. An exchange runs through arm(), wait() and clear(), while the
 * receiving thread loops through next_turn(), may_wait(), claim() and end_turn(). Frames from both
 * sides meet in deliver_locked(), which queues those for the exchange and moves its phase on. The
 * lock is released while a caller reads the port, so it is m_reader that keeps two threads from
 * reading at once.
 */
#include "awaitedframes.h"

#include "datapacket.h"
#include "linkcodes.h"
#include "serialport.h"

#include <algorithm>
#include <chrono>
#include <sys/eventfd.h>
#include <unistd.h>

namespace orv {

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds until the deadline, rounded up so that a wait never ends short of it
// and comes back for the last fraction of a millisecond.
std::int64_t milliseconds_until(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return std::max<std::int64_t>(left, 0);
}

} // namespace

// The descriptor is non-blocking, so draining it in end_turn() cannot stall while the lock is
// held.
AwaitedFrames::AwaitedFrames()
    // Without it a caller still gets its frames, from the receiving thread's reads.
    : m_interrupt_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

AwaitedFrames::~AwaitedFrames()
{
    if (m_interrupt_fd >= 0)
        ::close(m_interrupt_fd);
}

void AwaitedFrames::open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = false;
    m_phase = Phase::idle;
    m_exchange = false;
    m_receiver_asks = false;
    m_queue.clear();
    m_pushed.clear();
}

void AwaitedFrames::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_phase = Phase::idle;
    m_exchange = false;
    m_queue.clear();
    m_pushed.clear();
    closing();
}

// Unlike close(), this keeps the phase and the queues, but wait() tests m_closed first and so
// hands out no queued frame.
void AwaitedFrames::end()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closing();
}

// The caller must hold m_mutex. Both conditions are notified because callers and the receiving
// thread sleep on different ones.
void AwaitedFrames::closing()
{
    m_closed = true;
    m_changed.notify_all();
    m_turn.notify_all();
}

bool AwaitedFrames::closed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

// Needs m_mutex held. m_exchange keeps the port with the caller between two waits of one exchange;
// m_waiting covers a wait() that nobody armed.
bool AwaitedFrames::exchange_wants_port() const
{
    return m_exchange || m_waiting > 0;
}

// Takes the token from a receiving thread that only waits for bytes, and wakes it.
void AwaitedFrames::take_from_receiver()
{
    // A thread in receiver_reading may be in the middle of taking bytes, so it keeps the token
    // until may_wait() or end_turn().
    if (m_reader != Reader::receiver_waiting)
        return;
    m_reader = Reader::none;
    if (m_interrupt_pending || m_interrupt_fd < 0)
        return;
    const std::uint64_t one = 1;
    m_interrupt_pending = ::write(m_interrupt_fd, &one, sizeof one) == ssize_t(sizeof one);
}

void AwaitedFrames::wake_receiver_if_port_free()
{
    // Without m_receiver_asks the thread is not sleeping for the port's sake alone: its timed wait
    // in next_turn() looks again by itself.
    if (m_receiver_asks && m_reader == Reader::none && !exchange_wants_port())
        m_turn.notify_one();
}

void AwaitedFrames::arm(Phase phase, bool last_frame, bool response_follows)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_phase = phase;
    m_last_frame = last_frame;
    m_response_follows = response_follows;
    m_exchange = true;
    // The port is the caller's before the instrument answers.
    take_from_receiver();
}

void AwaitedFrames::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_phase = Phase::idle;
    m_queue.clear();
    if (!m_exchange)
        return;
    m_exchange = false;
    wake_receiver_if_port_free();
}

void AwaitedFrames::await_response()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The acknowledgement may already have moved the phase to response and fragments may be
    // queued; both are left as they are.
    if (m_phase == Phase::idle && m_queue.empty())
        m_phase = Phase::response;
    m_exchange = true;
    take_from_receiver();
}

int AwaitedFrames::wait(std::uint8_t type, Frame &output, std::int64_t timeout_ms, const ReadFrame &read)
{
    const bool bounded = timeout_ms < SerialPort::no_limit / 2;
    const Clock::time_point deadline =
        bounded ? Clock::now() + std::chrono::milliseconds(std::max<std::int64_t>(timeout_ms, 0)) : Clock::time_point();
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counted before the loop, so that may_wait() sees a waiting caller and gives up the token.
    ++m_waiting;
    bool has_read = false;
    int result = code::timeout;
    for (;;) {
        if (m_closed) {
            result = code::port_not_open;
            break;
        }
        if (!m_queue.empty()) {
            output = std::move(m_queue.front());
            m_queue.pop_front();
            // A frame of another type is consumed as well: it is in output, and the next wait()
            // gets the frame after it.
            result = output[2] == type ? code::success : code::unexpected_frame;
            break;
        }
        const std::int64_t left = bounded ? milliseconds_until(deadline) : SerialPort::no_limit;
        if (read)
            take_from_receiver();
        const bool may_read = read && m_reader == Reader::none;
        // A wait without time still looks at the port once, when nobody else reads it.
        if (left == 0 && !(may_read && !has_read))
            break;
        if (may_read) {
            // An awaited frame is not returned from here but queued, so the loop goes round to
            // pick it up. With a timeout of 0, the second round finds has_read set and ends with a
            // timeout if nothing was queued.
            read_as_caller(lock, read, left);
            has_read = true;
            continue;
        }
        // The receiving thread is reading: it delivers what it read, or lets go, soon.
        if (bounded)
            m_changed.wait_until(lock, deadline);
        else
            m_changed.wait(lock);
    }
    // Must come before the wake-up, which does nothing while m_waiting is above 0.
    --m_waiting;
    wake_receiver_if_port_free();
    return result;
}

void AwaitedFrames::read_as_caller(std::unique_lock<std::mutex> &lock, const ReadFrame &read, std::int64_t timeout_ms)
{
    m_reader = Reader::caller;
    // Unlocked for the read, so that other threads can arm, deliver or close meanwhile;
    // Reader::caller keeps them off the port.
    lock.unlock();
    Frame frame;
    const int result = read(frame, timeout_ms);
    lock.lock();
    m_reader = Reader::none;
    if (result == code::port_not_open) {
        closing();
        return;
    }
    if (result != code::success || !deliver_locked(frame))
        return;
    // A message of the instrument's own, read in the middle of an exchange: the receiving
    // thread assembles it, after whatever it was handed before.
    m_pushed.push_back(std::move(frame));
    m_turn.notify_one();
}

void AwaitedFrames::pause(std::int64_t pause_ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate keeps the pause going when m_changed is notified for a queued frame or a freed
    // token.
    m_changed.wait_for(lock, std::chrono::milliseconds(pause_ms), [this] { return m_closed; });
}

void AwaitedFrames::follow_acknowledgement(std::uint32_t word)
{
    const std::uint8_t top = frame::top_byte(word);
    // A negative acknowledgement leaves the request phase in place, as the same packet is to be
    // sent again.
    if (top == 0x80)
        return;
    if (top == 0xFF)
        m_phase = Phase::idle;
    else if (m_last_frame)
        m_phase = m_response_follows ? Phase::response : Phase::idle;
}

bool AwaitedFrames::deliver(Frame &received)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return deliver_locked(received);
}

bool AwaitedFrames::deliver_locked(Frame &received)
{
    const std::uint8_t type = received[2];
    bool pushed = type == frame::data;
    if (m_phase == Phase::response && type == frame::data)
        pushed = false;
    // The phase moves on under the same lock as the queueing, not when the waiter wakes, so a
    // response fragment right behind the last acknowledgement is already classed as one. Past
    // queue_limit a frame is dropped and the phase stays.
    if (m_phase != Phase::idle && m_queue.size() < queue_limit) {
        // A data frame read in the connect or request phase is copied, since it is also reported
        // as pushed and the reader still needs it.
        m_queue.push_back(pushed ? received : std::move(received));
        if (m_phase == Phase::request && type == frame::acknowledge)
            follow_acknowledgement(frame::word_of(m_queue.back()));
        else if (m_phase == Phase::connect && type == frame::connect_reply)
            m_phase = Phase::idle;
        m_changed.notify_all();
    }
    return pushed;
}

AwaitedFrames::Turn AwaitedFrames::next_turn(std::vector<Frame> &pushed)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_closed)
            return Turn::stop;
        // Handed frames come before new reads, so that fragments of one message are assembled in
        // order.
        if (!m_pushed.empty()) {
            pushed.swap(m_pushed);
            m_pushed.clear();
            return Turn::dispatch;
        }
        if (m_reader == Reader::none && !exchange_wants_port()) {
            m_reader = Reader::receiver_reading;
            m_receiver_asks = false;
            return Turn::read;
        }
        // If an exchange takes 12 ms, the thread wakes after handback_delay (5 ms), finds the port
        // taken, asks for it and sleeps until notified. If it ends after 2 ms, nobody notifies the
        // thread, and it finds the port free at 5 ms.
        if (m_receiver_asks)
            m_turn.wait(lock);
        else if (m_turn.wait_for(lock, handback_delay) == std::cv_status::timeout)
            m_receiver_asks = true;
    }
}

bool AwaitedFrames::may_wait()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_reader != Reader::receiver_reading)
        return false;
    // Giving up the token here, before the thread sleeps, spares the caller the interrupt.
    if (m_closed || exchange_wants_port()) {
        m_reader = Reader::none;
        m_changed.notify_all();
        return false;
    }
    m_reader = Reader::receiver_waiting;
    if (m_waiting > 0)
        m_changed.notify_all();
    return true;
}

bool AwaitedFrames::claim()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Any other state means a caller took the token during the wait, so the bytes that came are no
    // longer this thread's to read.
    if (m_reader != Reader::receiver_waiting)
        return false;
    m_reader = Reader::receiver_reading;
    return true;
}

bool AwaitedFrames::end_turn(Frame *received)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // After a failed claim() the token may be a caller's, and must not be cleared.
    if (m_reader == Reader::receiver_reading || m_reader == Reader::receiver_waiting)
        m_reader = Reader::none;
    // Left undrained, the descriptor would stay readable and end the next wait for bytes at once.
    if (m_interrupt_pending) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t drained = ::read(m_interrupt_fd, &count, sizeof count);
        m_interrupt_pending = false;
    }
    // The token was freed above, but under this same lock, so no caller can read and queue a later
    // frame first.
    const bool pushed = received && deliver_locked(*received);
    if (m_waiting > 0)
        m_changed.notify_all();
    return pushed;
}

} // namespace orv
