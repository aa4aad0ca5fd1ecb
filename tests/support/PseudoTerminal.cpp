/*
 * Runs a pseudo-terminal master on a thread that polls it together with a wake pipe. Stop and
 * close requests reach a sleeping poll as single bytes in the pipe, while the condition variable
 * wakes threads that pause, retry a write or wait for the close. m_fdMutex guards the master's
 * descriptor and the stop flag. While the thread runs, it alone closes the master.
 */
#include "PseudoTerminal.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr char stopRequest = 's';
constexpr char closeRequest = 'c';

} // namespace

PseudoTerminal::PseudoTerminal(OwnSlave ownSlave)
{
    int master = -1;
    char name[256] = {};
    termios raw{};
    // Raw mode keeps the terminal layer from echoing bytes or translating line ends, so binary
    // data passes unchanged.
    cfmakeraw(&raw);
    if (openpty(&master, &m_slave, name, &raw, nullptr) != 0)
        return;
    if (pipe(m_wake) != 0) {
        ::close(master);
        ::close(m_slave);
        m_slave = -1;
        return;
    }
    m_slavePath = name;
    if (ownSlave == OwnSlave::closed) {
        // The master only sees the host's open and close once its own slave handle is gone.
        ::close(m_slave);
        m_slave = -1;
    }
    // Non-blocking, so that run() can read until nothing is left and writeAll() never sleeps in a
    // write while holding the lock.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // Set last, so ok() stays false if an earlier step failed, and start() then starts no thread.
    m_master = master;
}

PseudoTerminal::~PseudoTerminal()
{
    // The thread must be joined before the descriptors it polls are closed.
    stop();
    closeMasterNow();
    for (int fd : {m_slave, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool PseudoTerminal::ok() const
{
    std::lock_guard<std::mutex> lock(m_fdMutex);
    return m_master >= 0;
}

orv::PortInfo PseudoTerminal::port(const std::string &name, const std::string &description,
                                   const std::string &manufacturer) const
{
    orv::PortInfo port;
    port.name = name;
    port.path = m_slavePath;
    port.description = description;
    port.manufacturer = manufacturer;
    return port;
}

std::string PseudoTerminal::catalogueEntry(const std::string &name, const std::string &description,
                                           const std::string &manufacturer) const
{
    return name + "=" + m_slavePath + "|" + description + "|" + manufacturer;
}

void PseudoTerminal::start()
{
    if (ok())
        m_thread = std::thread(&PseudoTerminal::run, this);
}

double PseudoTerminal::processorSeconds()
{
    clockid_t clock;
    timespec used{};
    if (!m_thread.joinable() || pthread_getcpuclockid(m_thread.native_handle(), &clock) != 0 ||
        clock_gettime(clock, &used) != 0)
        return 0;
    // Seconds and nanoseconds are joined: 2 s and 500000000 ns give 2.5.
    return double(used.tv_sec) + double(used.tv_nsec) * 1e-9;
}

void PseudoTerminal::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_fdMutex);
        // Set under the lock so that a waiter cannot miss it between testing its condition and
        // going to sleep.
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stopRequest, 1);
        m_thread.join();
    }
}

void PseudoTerminal::closeMasterNow()
{
    {
        std::lock_guard<std::mutex> lock(m_fdMutex);
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }
    m_changed.notify_all();
}

void PseudoTerminal::closeMaster()
{
    // The thread may be inside poll on the master: it closes the descriptor itself, so the
    // number is never polled after the system handed it out again.
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id()) {
        closeMasterNow();
        return;
    }
    [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &closeRequest, 1);
    std::unique_lock<std::mutex> lock(m_fdMutex);
    // Returns once the thread has closed the master, or when a stop makes it leave without doing
    // so.
    m_changed.wait(lock, [this] { return m_master < 0 || m_stopping; });
}

// Takes the lock anew for each attempt, so the master cannot be closed during a write but can be
// between two. If 4 of 10 bytes are taken, the next attempt starts at offset 4; a full terminal
// buffer is retried after about 1 ms.
bool PseudoTerminal::writeAll(const std::uint8_t *bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        std::unique_lock<std::mutex> lock(m_fdMutex);
        if (m_master < 0 || m_stopping)
            return false;
        const ssize_t n = ::write(m_master, bytes + done, size - done);
        if (n > 0)
            done += std::size_t(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else
            m_changed.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
}

bool PseudoTerminal::pauseFor(int ms)
{
    if (ms <= 0)
        return true;
    std::unique_lock<std::mutex> lock(m_fdMutex);
    // wait_for gives the predicate's value, true on a stop, hence the negation.
    return !m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void PseudoTerminal::run()
{
    std::uint8_t buffer[4096];
    for (;;) {
        int master;
        {
            std::lock_guard<std::mutex> lock(m_fdMutex);
            if (m_stopping)
                return;
            // The copy stays valid outside the lock because only this thread closes the master
            // while it runs.
            master = m_master;
        }
        pollfd watched[2] = {{master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // A closed master is left out of the wait (poll ignores a negative descriptor).
        // Without a slave handle of our own the host's open shows only as the hang-up
        // ending: look again every 10 ms.
        if (poll(watched, 2, m_slave < 0 ? 10 : -1) < 0 && errno != EINTR)
            return;
        if (watched[1].revents) {
            char request = 0;
            if (::read(m_wake[0], &request, 1) == 1 && request == stopRequest)
                return;
            if (request == closeRequest)
                closeMasterNow();
            continue;
        }
        if (master < 0)
            continue;
        const bool hungUp = watched[0].revents & POLLHUP;
        hostLine(!hungUp);
        // A hang-up can come with bytes still unread; those are read below before any pause.
        if (hungUp && !(watched[0].revents & POLLIN)) {
            // With no slave open the master reports a hang-up at once; pause instead of spinning.
            pollfd wake{m_wake[0], POLLIN, 0};
            // Waiting on the pipe lets a stop or close request cut the pause short; its byte stays
            // there for the next turn.
            poll(&wake, 1, 5);
            continue;
        }
        if (!(watched[0].revents & POLLIN))
            continue;
        // A full buffer may mean more is waiting: 5000 bytes come as 4096 and then 904, and the
        // short read ends the loop.
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received(buffer, std::size_t(n));
            // Unplugged from within received(), or all there was taken.
            if (!ok() || std::size_t(n) < sizeof buffer)
                break;
        }
    }
}
