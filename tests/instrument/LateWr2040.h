#pragma once

#include "SimulatedWr2040.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A WR2040 that holds every reply on a thread of its own while it goes on reading, so that
// a request the host sends before the previous reply went out is seen as such. hold(type)
// runs on that thread before each reply and decides how late it is.
class LateWr2040 : public SimulatedWr2040
{
public:
    struct Request
    {
        std::uint8_t type;
        bool beforePreviousReply;
    };

    explicit LateWr2040(std::function<void(std::uint8_t type)> hold)
        : m_hold(std::move(hold)), m_replier(&LateWr2040::reply, this)
    {
    }

    ~LateWr2040() override
    {
        stop();
        {
            std::lock_guard<std::mutex> lock(m_repliesMutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_replier.join();
    }

    std::vector<Request> log() const
    {
        std::lock_guard<std::mutex> lock(m_repliesMutex);
        return m_log;
    }

    std::vector<std::uint8_t> types() const
    {
        std::vector<std::uint8_t> types;
        for (const Request &request : log())
            types.push_back(request.type);
        return types;
    }

protected:
    bool takeRequest(std::string &pending, std::string &answer) override
    {
        const std::size_t marker = pending.find("\x55\xAA");
        const std::uint8_t type = marker != std::string::npos && marker + 2 < pending.size()
                                      ? std::uint8_t(pending[marker + 2]) : 0;
        if (!SimulatedWr2040::takeRequest(pending, answer))
            return false;
        {
            std::lock_guard<std::mutex> lock(m_repliesMutex);
            m_log.push_back({type, m_outstanding > 0});
            if (!answer.empty()) {
                m_replies.push_back({type, answer});
                ++m_outstanding;
            }
        }
        m_wake.notify_all();
        answer.clear();
        return true;
    }

private:
    void reply()
    {
        for (;;) {
            std::pair<std::uint8_t, std::string> next;
            {
                std::unique_lock<std::mutex> lock(m_repliesMutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_replies.empty(); });
                if (m_stopping)
                    return;
                next = m_replies.front();
                m_replies.pop_front();
            }
            m_hold(next.first);
            {
                // Counted as sent before the bytes go: a host that waits for the reply can
                // only answer it once they are written.
                std::lock_guard<std::mutex> lock(m_repliesMutex);
                --m_outstanding;
            }
            write(next.second);
        }
    }

    std::function<void(std::uint8_t)> m_hold;
    mutable std::mutex m_repliesMutex;
    std::condition_variable m_wake;
    std::deque<std::pair<std::uint8_t, std::string>> m_replies;
    std::vector<Request> m_log;
    int m_outstanding = 0;
    bool m_stopping = false;
    std::thread m_replier;
};
