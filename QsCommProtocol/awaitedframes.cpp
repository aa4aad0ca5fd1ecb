#include "awaitedframes.h"

#include "datapacket.h"
#include "linkcodes.h"
#include "serialport.h"

#include <algorithm>
#include <chrono>

namespace orv {

void AwaitedFrames::open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = false;
    m_phase = Phase::idle;
    m_queue.clear();
}

void AwaitedFrames::close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_phase = Phase::idle;
        m_queue.clear();
    }
    changed();
}

void AwaitedFrames::end()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    changed();
}

void AwaitedFrames::changed()
{
    m_news.fetch_add(1, std::memory_order_release);
    m_changed.notify_all();
}

bool AwaitedFrames::closed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

void AwaitedFrames::arm(Phase phase, bool last_frame, bool response_follows)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_phase = phase;
    m_last_frame = last_frame;
    m_response_follows = response_follows;
}

void AwaitedFrames::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_phase = Phase::idle;
    m_queue.clear();
}

void AwaitedFrames::await_response()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_phase == Phase::idle && m_queue.empty())
        m_phase = Phase::response;
}

int AwaitedFrames::wait(std::uint8_t type, std::vector<std::uint8_t> &output, std::int64_t timeout_ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto arrived = [this] { return m_closed || !m_queue.empty(); };
    if (!arrived() && timeout_ms > 0) {
        const std::uint32_t seen = m_news.load(std::memory_order_acquire);
        lock.unlock();
        watch([&] { return m_news.load(std::memory_order_acquire) != seen; });
        lock.lock();
    }
    if (timeout_ms >= SerialPort::no_limit / 2)
        m_changed.wait(lock, arrived);
    else
        m_changed.wait_for(lock, std::chrono::milliseconds(std::max<std::int64_t>(timeout_ms, 0)), arrived);
    if (m_closed)
        return code::port_not_open;
    if (m_queue.empty())
        return code::timeout;
    output = std::move(m_queue.front());
    m_queue.pop_front();
    return output[2] == type ? code::success : code::unexpected_frame;
}

void AwaitedFrames::pause(std::int64_t pause_ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(pause_ms), [this] { return m_closed; });
}

void AwaitedFrames::follow_acknowledgement(std::uint32_t word)
{
    const std::uint8_t top = frame::top_byte(word);
    if (top == 0x80)
        return;
    if (top == 0xFF)
        m_phase = Phase::idle;
    else if (m_last_frame)
        m_phase = m_response_follows ? Phase::response : Phase::idle;
}

bool AwaitedFrames::deliver(std::vector<std::uint8_t> &received)
{
    const std::uint8_t type = received[2];
    bool pushed = type == frame::data;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_phase == Phase::response && type == frame::data)
            pushed = false;
        if (m_phase != Phase::idle && m_queue.size() < queue_limit) {
            m_queue.push_back(pushed ? received : std::move(received));
            if (m_phase == Phase::request && type == frame::acknowledge)
                follow_acknowledgement(frame::word_of(m_queue.back()));
            else if (m_phase == Phase::connect && type == frame::connect_reply)
                m_phase = Phase::idle;
        }
    }
    changed();
    return pushed;
}

} // namespace orv
