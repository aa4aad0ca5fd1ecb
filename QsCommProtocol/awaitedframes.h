#pragma once

// The frames an exchange of a session awaits, when a receiving thread reads the port: the
// thread hands every frame to deliver(), which queues it in order while an exchange is
// armed, and the caller takes them with wait(). An exchange is armed before its request
// is written, so an answer that arrives before the caller starts waiting is never lost.
// One lock guards the phase, the queue and the closed flag; waiters watch for news a
// moment without it, then sleep on one condition.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace orv {

class AwaitedFrames
{
public:
    enum class Phase { idle, connect, request, response };

    // Frames a misbehaving instrument may pile up in one exchange before the rest are dropped.
    static constexpr std::size_t queue_limit = 256;
    // An instrument on a fast line answers within a fraction of a millisecond, and a thread
    // wake-up costs about as much as the line itself: a waiter watches this long before it
    // sleeps. Longer waits sleep as before.
    static constexpr std::chrono::microseconds watch_limit{200};

    // Asks done() until it holds or watch_limit has passed, yielding the processor between
    // asks (on a busy machine the instrument's side may need it); done()'s last answer.
    template <typename Done>
    static bool watch(Done done)
    {
        const auto give_up = std::chrono::steady_clock::now() + watch_limit;
        for (;;) {
            if (done())
                return true;
            if (std::chrono::steady_clock::now() >= give_up)
                return false;
            std::this_thread::yield();
        }
    }

    // A port was opened: nothing is closed, armed or queued.
    void open();
    // The session is closing: waiters return at once, and the queue goes.
    void close();
    // Nothing will answer any more (the receiving thread left): waiters return at once.
    void end();
    bool closed() const;

    // Arms an exchange: in the request phase, an acknowledgement of the last frame moves
    // to the response phase when a response follows, else to idle.
    void arm(Phase phase, bool last_frame = false, bool response_follows = false);
    // No exchange is armed and no frame of one waits: before an exchange and after it alike.
    void clear();
    // A response is awaited, unless an exchange is still armed or its frames wait.
    void await_response();

    // The next frame, code::success when it is of this type and code::unexpected_frame when
    // not; code::timeout when none came in time, code::port_not_open when closed. A
    // timeout_ms of no_limit / 2 or more waits without limit.
    int wait(std::uint8_t type, std::vector<std::uint8_t> &output, std::int64_t timeout_ms);
    // Sleeps for pause_ms or until closed.
    void pause(std::int64_t pause_ms);

    // Queues a frame the receiving thread read, when an exchange is armed. True when the
    // frame is a data frame no exchange takes (a message the instrument sends on its own);
    // received is then left as it was, else it may have been moved from.
    bool deliver(std::vector<std::uint8_t> &received);

private:
    void follow_acknowledgement(std::uint32_t word);
    void changed();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<std::uint8_t>> m_queue;
    Phase m_phase = Phase::idle;
    bool m_last_frame = false;
    bool m_response_follows = false;
    bool m_closed = false;
    // Counts every delivery, close and end, so that a waiter can watch for news without the lock.
    std::atomic<std::uint32_t> m_news{0};
};

} // namespace orv
