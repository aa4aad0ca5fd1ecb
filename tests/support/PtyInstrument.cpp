#include "PtyInstrument.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyInstrument::PtyInstrument()
{
    int slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&m_master, &slave, name, &raw, nullptr) != 0) {
        m_master = -1;
        return;
    }
    m_slavePath = name;
    // The master only sees the host's open and close once its own slave handle is gone.
    ::close(slave);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

orv::PortInfo PtyInstrument::port(const std::string &name, const std::string &description,
                                  const std::string &manufacturer) const
{
    orv::PortInfo port;
    port.name = name;
    port.path = m_slavePath;
    port.description = description;
    port.manufacturer = manufacturer;
    return port;
}

std::string PtyInstrument::catalogueEntry(const std::string &name, const std::string &description,
                                          const std::string &manufacturer) const
{
    return name + "=" + m_slavePath + "|" + description + "|" + manufacturer;
}

void PtyInstrument::start()
{
    if (m_master >= 0)
        m_thread = std::thread(&PtyInstrument::run, this);
}

PtyInstrument::~PtyInstrument()
{
    stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_master >= 0)
        ::close(m_master);
}

void PtyInstrument::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void PtyInstrument::setSwitches(const Switches &switches)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_switches = switches;
}

std::string PtyInstrument::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

int PtyInstrument::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

int PtyInstrument::answersSent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answers;
}

bool PtyInstrument::hostOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hostOpen;
}

int PtyInstrument::hostCloses() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hostCloses;
}

void PtyInstrument::unplug()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void PtyInstrument::write(const std::string &bytes)
{
    writeNow(bytes);
}

bool PtyInstrument::writeNow(const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_master < 0 || m_stopping)
            return false;
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            m_wake.wait_for(lock, std::chrono::milliseconds(1));
        }
    }
    return true;
}

bool PtyInstrument::pauseFor(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void PtyInstrument::answer(const std::string &bytes)
{
    const Switches switches = [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_switches;
    }();
    if (switches.silent || (switches.answerDelayMs && !pauseFor(switches.answerDelayMs)))
        return;
    if (!switches.garbage.empty() && !writeNow(switches.garbage))
        return;
    const std::size_t chunk = switches.chunk ? switches.chunk : bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        if (at && switches.chunkPauseMs && !pauseFor(switches.chunkPauseMs))
            return;
        if (!writeNow(bytes.substr(at, chunk)))
            return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_answers;
}

void PtyInstrument::readInput()
{
    char buffer[512];
    for (;;) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const ssize_t n = m_master < 0 ? -1 : ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return;
        m_received.append(buffer, std::size_t(n));
        m_pending.append(buffer, std::size_t(n));
    }
}

void PtyInstrument::run()
{
    for (;;) {
        int master;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return;
            master = m_master;
        }
        pollfd watched{master, POLLIN, 0};
        // With no slave open the master reports a hang-up at once; pause instead of spinning.
        if (master < 0 || poll(&watched, 1, 10) < 0 || (watched.revents & POLLHUP)) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_hostOpen && master >= 0)
                    ++m_hostCloses;
                m_hostOpen = false;
            }
            pauseFor(5);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_hostOpen = true;
        }
        if (watched.revents & POLLIN)
            readInput();
        for (;;) {
            std::string reply;
            bool unplug = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_pending.empty() || !takeRequest(m_pending, reply))
                    break;
                ++m_requests;
                unplug = m_switches.unplugOnRequest;
            }
            if (unplug)
                this->unplug();
            else
                answer(reply);
        }
    }
}
