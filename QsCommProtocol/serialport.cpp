/*
 * Runs one serial port that several threads may share. open() resolves the name, takes the device
 * exclusively, sets the line and makes the wake pipe; reads, writes, waits and purges then run
 * between enter() and leave(), which count the operations inside. close() turns newcomers away,
 * wakes the waiting ones and frees the descriptors only when the count is 0. m_mutex guards the
 * state and the last error and is not held while an operation polls, whereas m_read_order and
 * m_write_order put the transfers themselves in order.
 */
#include "serialport.h"

#include "portcatalogue.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace orv {

namespace {

bool is_com_name(const std::string &name)
{
    static const std::regex com("COM\\d+");
    return std::regex_match(name, com);
}

// A device that answers with these has been unplugged: the port is gone for good.
bool means_gone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV;
}

// A raw terminal with no byte waiting reads 0 bytes as a hung-up one does; only the
// hang-up is reported by poll.
bool hung_up(int fd)
{
    pollfd state{fd, POLLIN, 0};
    return poll(&state, 1, 0) > 0 && (state.revents & POLLHUP);
}

void set_modem_lines(int fd)
{
    // A pseudo-terminal refuses modem-line calls; the instrument only needs them on a
    // real adapter, so a refusal is not an error.
    int rts = TIOCM_RTS;
    int dtr = TIOCM_DTR;
    ioctl(fd, TIOCMBIS, &rts);
    ioctl(fd, TIOCMBIC, &dtr);
}

bool make_wake_pipe(int &read_end, int &write_end)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    // Non-blocking, because close() writes to the pipe while it holds m_mutex; close-on-exec, so
    // that a program started by this process does not inherit the ends.
    for (int end : ends) {
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
        fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    read_end = ends[0];
    write_end = ends[1];
    return true;
}

} // namespace

int open_exclusive(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ioctl(fd, TIOCEXCL);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The close may change errno, and open() tells a port in use from other failures by it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void close_exclusive(int fd)
{
    // The exclusive mark stays with the terminal, not with our descriptor: clear it, or
    // the next open of the same device would be refused.
    ioctl(fd, TIOCNXCL);
    ::close(fd);
}

void make_raw_8n1(termios &settings, speed_t speed)
{
    cfmakeraw(&settings);
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    settings.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read returns at once, with 0 bytes when none wait. That is why a 0 alone
    // does not mean the device has gone and hung_up() is asked.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
}

SerialPort::SerialPort(std::string name, std::string sysfs_root)
    : m_name(std::move(name)), m_sysfs_root(std::move(sysfs_root))
{
}

SerialPort::~SerialPort()
{
    close();
}

bool SerialPort::open()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_fd >= 0)
        return false;
    m_path = m_name;
    if (is_com_name(m_name)) {
        lock.unlock();
        PortInfo port;
        const bool known = find_port(m_name, port, m_sysfs_root);
        lock.lock();
        if (!known) {
            fail_locked(ENOENT, m_name + ": no such serial port");
            return false;
        }
        m_path = port.path;
    }
    const int fd = open_exclusive(m_path);
    if (fd < 0) {
        const int error = errno;
        fail_locked(error, error == EWOULDBLOCK ? m_path + ": the port is in use" : std::string());
        return false;
    }
    m_fd = fd;
    if (!configure() || !make_wake_pipe(m_wake_read, m_wake_write)) {
        // Saved first, since giving up the descriptors makes calls that may change errno. Pipe
        // ends that were never made are still -1 and are skipped.
        const int error = errno;
        release_descriptors();
        fail_locked(error, std::string());
        return false;
    }
    m_closing = false;
    m_gone = false;
    m_last_error = 0;
    m_error_text.clear();
    return true;
}

// Called by open() with m_mutex held and m_fd set. It starts from the device's present settings,
// and flushes last so that bytes received under the old settings are dropped.
bool SerialPort::configure()
{
    termios settings{};
    if (tcgetattr(m_fd, &settings) != 0)
        return false;
    make_raw_8n1(settings, B115200);
    if (tcsetattr(m_fd, TCSANOW, &settings) != 0)
        return false;
    set_modem_lines(m_fd);
    tcflush(m_fd, TCIOFLUSH);
    return true;
}

// Needs m_mutex held and no operation inside. The members go to -1, so a second call closes
// nothing.
void SerialPort::release_descriptors()
{
    if (m_fd >= 0)
        close_exclusive(m_fd);
    m_fd = -1;
    for (int *fd : {&m_wake_read, &m_wake_write}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool SerialPort::is_open() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fd >= 0 && !m_closing && !m_gone;
}

bool SerialPort::gone() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_gone;
}

void SerialPort::close()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_fd < 0) {
        m_last_error = 0;
        m_error_text.clear();
        return;
    }
    if (m_closing) {
        // A second closer returns only once the first has let the descriptors go.
        m_idle.wait(lock, [this] { return m_fd < 0; });
        return;
    }
    // Set before the wake byte, so that no operation can enter after the wake-up. The byte is
    // never read out: it stays in the pipe and ends the waits of however many threads are polling.
    // Waiting on m_idle gives up m_mutex, without which leave() could not count down.
    m_closing = true;
    const std::uint8_t wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake_write, &wake, 1);
    m_idle.wait(lock, [this] { return m_users == 0; });
    release_descriptors();
    m_closing = false;
    m_last_error = 0;
    m_error_text.clear();
    m_idle.notify_all();
}

// On true the caller must call leave() once, after its last use of m_fd; on false nothing was
// counted. The last error is cleared, so an operation does not show an older failure. m_gone does
// not bar entry.
bool SerialPort::enter()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0 || m_closing) {
        fail_locked(EBADF, m_name + ": the port is closed");
        return false;
    }
    ++m_users;
    m_last_error = 0;
    m_error_text.clear();
    return true;
}

void SerialPort::leave()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_users == 0)
        m_idle.notify_all();
}

// Takes m_mutex, which is not recursive: code that already holds it must use fail_locked().
void SerialPort::fail(int error, std::string text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    fail_locked(error, std::move(text));
}

void SerialPort::fail_locked(int error, std::string text)
{
    m_last_error = error;
    m_error_text = std::move(text);
    // Later successes do not clear this; only a new open() does.
    if (means_gone(error))
        m_gone = true;
}

bool SerialPort::mark_gone_on(int error)
{
    fail(error);
    return means_gone(error);
}

// The caller must be between enter() and leave() and must not hold m_mutex. The order of the tests
// is a rule: a close beats everything, waiting bytes beat a hang-up so that the last of them can
// still be read, and an interrupt comes after both.
SerialPort::Wait SerialPort::wait_for(short events, std::int64_t timeout_ms, int interrupt_fd)
{
    using clock = std::chrono::steady_clock;
    const bool bounded = timeout_ms < no_limit;
    const auto deadline = bounded ? clock::now() + std::chrono::milliseconds(std::max<std::int64_t>(timeout_ms, 0))
                                  : clock::time_point::max();
    for (;;) {
        // A negative descriptor is left out by poll.
        pollfd watched[3] = {{m_fd, events, 0}, {m_wake_read, POLLIN, 0}, {interrupt_fd, POLLIN, 0}};
        int wait = -1;
        if (bounded) {
            // Rounded up: a wait cut short of the deadline would come back at once for the rest.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
            // poll takes an int, so a wait of 3000000000 ms is cut to 2147483647 and the loop
            // polls again for the rest; a deadline already past polls with 0.
            wait = int(std::min<std::int64_t>(std::max<std::int64_t>(left, 0), INT_MAX));
        }
        const int result = poll(watched, 3, wait);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0) {
            fail(errno);
            return Wait::failed;
        }
        if (watched[1].revents) {
            fail(ECANCELED, m_name + ": the port was closed");
            return Wait::failed;
        }
        if (watched[0].revents & events)
            return Wait::ready;
        if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            fail((watched[0].revents & POLLNVAL) ? EBADF : EIO, m_name + ": the device has gone");
            return Wait::failed;
        }
        if (watched[2].revents)
            return Wait::interrupted;
        if (result == 0 && bounded && clock::now() >= deadline)
            return Wait::timed_out;
    }
}

// Goes on after partial writes until count bytes are out. A result of -1 does not mean nothing was
// sent: of 10 bytes, 6 may have left before the failure.
int SerialPort::write(const std::uint8_t *bytes, int count)
{
    if (!enter())
        return -1;
    // Taken after enter(), so close() also waits for writers queued here.
    std::lock_guard<std::mutex> order(m_write_order);
    int written = 0;
    while (written < count) {
        const ssize_t n = ::write(m_fd, bytes + written, std::size_t(count - written));
        if (n > 0) {
            written += int(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            fail(errno);
            break;
        }
        if (n < 0 && errno == EAGAIN && wait_for(POLLOUT, no_limit) != Wait::ready)
            break;
    }
    leave();
    return written == count ? count : -1;
}

// The wait happens outside m_read_order, so a purge can run while a reader waits. Bytes and
// generation are taken under the one lock, so the number belongs to those bytes.
int SerialPort::read(std::uint8_t *bytes, int count, std::uint64_t *generation)
{
    if (!enter())
        return -1;
    int result = -1;
    while (wait_for(POLLIN, no_limit) == Wait::ready) {
        ssize_t n;
        {
            std::lock_guard<std::mutex> order(m_read_order);
            n = ::read(m_fd, bytes, std::size_t(count));
            if (generation)
                *generation = m_generation;
        }
        if (n > 0) {
            result = int(n);
            break;
        }
        if (n == 0 && hung_up(m_fd)) {
            fail(EIO, m_name + ": the device has gone");
            break;
        }
        if (n == 0)
            continue;   // a purge took the bytes the wait saw: a raw terminal reads nothing then
        if (errno != EAGAIN && errno != EINTR) {
            fail(errno);
            break;
        }
    }
    leave();
    return result;
}

int SerialPort::read_available(std::uint8_t *bytes, int count, std::uint64_t *generation)
{
    if (!enter())
        return -1;
    ssize_t n;
    {
        std::lock_guard<std::mutex> order(m_read_order);
        n = ::read(m_fd, bytes, std::size_t(count));
        if (generation)
            *generation = m_generation;
    }
    // EAGAIN and EINTR count as nothing there, not as a failure.
    int result = n > 0 ? int(n) : 0;
    if (n == 0 && hung_up(m_fd)) {
        fail(EIO, m_name + ": the device has gone");
        result = -1;
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        fail(errno);
        result = -1;
    }
    leave();
    return result;
}

// False stands for a timeout as well as a failure; wait_readable() tells them apart.
bool SerialPort::wait_ready_read(std::int64_t timeout_ms)
{
    return wait_readable(timeout_ms, -1) == Readiness::ready;
}

SerialPort::Readiness SerialPort::wait_readable(std::int64_t timeout_ms, int interrupt_fd)
{
    if (!enter())
        return Readiness::failed;
    const Readiness readiness = wait_for(POLLIN, timeout_ms, interrupt_fd);
    leave();
    return readiness;
}

bool SerialPort::purge(bool output)
{
    if (!enter())
        return false;
    bool purged;
    {
        std::lock_guard<std::mutex> order(m_read_order);
        purged = tcflush(m_fd, output ? TCIOFLUSH : TCIFLUSH) == 0;
        // Counted up even when the flush fails. A read marked 4 before the purge differs from the
        // 5 that purge_generation() gives after it, so its bytes can be told as old.
        ++m_generation;
    }
    if (!purged)
        fail(errno);
    leave();
    return purged;
}

// Does not go through enter(), so it works on a closed port and leaves the last error alone.
std::uint64_t SerialPort::purge_generation()
{
    std::lock_guard<std::mutex> order(m_read_order);
    return m_generation;
}

void SerialPort::succeed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_last_error = 0;
    m_error_text.clear();
}

std::string SerialPort::error_string() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_error_text.empty())
        return m_error_text;
    return m_last_error ? std::string(std::strerror(m_last_error)) : std::string();
}

int SerialPort::last_error() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last_error;
}

} // namespace orv
