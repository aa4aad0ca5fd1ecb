/*
 * Drives a serial line through POSIX calls, with time limits made of a constant plus a share per
 * byte. Name and baud rate are stored first and take effect at the next open(), which claims the
 * device, sets the line up and loads the default time limits. Reads and writes then try the
 * descriptor and wait in poll() when it is not ready, until a deadline on the steady clock. Calls
 * on a closed port report to stderr and fail without touching a device.
 */
#include "ComPort.h"

#include "linktimeouts.h"
#include "portcatalogue.h"
#include "serialport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int settleAfterOpenMs = 100;

// All values are in milliseconds.
struct Timeouts
{
    int readTotalMultiplier = 0;
    int readTotalConstant = 0;
    int writeTotalMultiplier = 0;
    int writeTotalConstant = 0;
};

struct BaudSpeed
{
    int baudRate;
    speed_t speed;
};

// termios takes speed codes rather than plain rates, so a rate missing here, such as 14400, makes
// open() fail.
constexpr BaudSpeed baudSpeeds[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

void report(const char *line)
{
    std::fputs(line, stderr);
}

qint64 totalTimeout(int constant, int multiplier, int count)
{
    // Computed in 64 bits so that a large count cannot overflow. Constant 100 and multiplier 100
    // give 1100 ms for 10 bytes; a negative result counts as 0.
    return std::max<qint64>(0, qint64(constant) + qint64(multiplier) * count);
}

// The device behind a port name: the catalogue's path for a name it lists, else the name.
std::string devicePath(const QByteArray &name)
{
    orv::PortInfo port;
    return orv::find_port(name.toStdString(), port) ? port.path : name.toStdString();
}

// Raw 8N1 at the baud rate, no flow control; false for a rate the line cannot run at.
bool buildLineSettings(termios &settings, int baudRate)
{
    const auto known = std::find_if(std::begin(baudSpeeds), std::end(baudSpeeds),
                                    [baudRate](const BaudSpeed &entry) { return entry.baudRate == baudRate; });
    if (known == std::end(baudSpeeds))
        return false;
    orv::make_raw_8n1(settings, known->speed);
    return true;
}

// Waits until the descriptor is ready for the events or the deadline passes; false on
// time-out, failure or hang-up.
bool waitUntil(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd watched{fd, events, 0};
        // A passed deadline still gives one poll with time-out 0, so a descriptor that is already
        // ready counts as ready. Waits over a minute are split into several rounds of the loop.
        const int result = poll(&watched, 1, int(std::clamp<qint64>(left, 0, 60000)));
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            return false;
        // Tested before hang-up, so that bytes which arrived before the device went away can still
        // be read.
        if (watched.revents & events)
            return true;
        if (watched.revents & (POLLHUP | POLLERR | POLLNVAL))
            return false;
        if (Clock::now() >= deadline)
            return false;
    }
}

Clock::time_point deadlineAfter(qint64 ms)
{
    return Clock::now() + std::chrono::milliseconds(ms);
}

} // namespace

struct ComPort::Private
{
    // -1 means closed; every operation tests for it.
    int handle = -1;
    termios dcb{};
    Timeouts timeouts;
    QByteArray portName;
    int baudRate = 9600;
};

ComPort::ComPort() : d(new Private)
{
}

ComPort::~ComPort()
{
    // close() still uses the private data, so it has to run before the delete.
    close();
    delete d;
}

void ComPort::setPortName(const QByteArray &name)
{
    d->portName = name;
}

void ComPort::setBaudRate(int baudRate)
{
    d->baudRate = baudRate;
}

bool ComPort::open()
{
    // Reopening releases the earlier descriptor first, since the device is held exclusively.
    close();
    const int fd = orv::open_exclusive(devicePath(d->portName));
    if (fd < 0) {
        report("CreateFileA\r\n");
        return false;
    }
    // Stored before the line is configured, so that close() releases it if a later step fails.
    d->handle = fd;
    const char *failure = nullptr;
    // The current settings are read first and serve as the base that the raw mode is applied to.
    if (tcgetattr(fd, &d->dcb) != 0)
        failure = "GetCommState\r\n";
    else if (!buildLineSettings(d->dcb, d->baudRate))
        failure = "BuildCommDCBA\r\n";
    else if (tcsetattr(fd, TCSANOW, &d->dcb) != 0)
        failure = "SetCommState\r\n";
    if (failure) {
        report(failure);
        close();
        return false;
    }
    // Drops bytes queued in either direction before the port is used.
    tcflush(fd, TCIOFLUSH);
    const int total = orv::link_timeouts().com_port_ms;
    // Each open() resets the limits, so a caller's own values must be set after it. The same
    // number serves as constant and per-byte share: reading one byte may take twice com_port_ms.
    setTimeouts(total, total, total, total);
    std::this_thread::sleep_for(std::chrono::milliseconds(settleAfterOpenMs));
    return true;
}

bool ComPort::setTimeouts(int readTotalConstant, int readTotalMultiplier, int writeTotalConstant,
                          int writeTotalMultiplier)
{
    if (d->handle < 0) {
        report("not open\r\n");
        return false;
    }
    d->timeouts.readTotalConstant = readTotalConstant;
    d->timeouts.readTotalMultiplier = readTotalMultiplier;
    d->timeouts.writeTotalConstant = writeTotalConstant;
    d->timeouts.writeTotalMultiplier = writeTotalMultiplier;
    return true;
}

qint64 ComPort::readTimeout(int count) const
{
    return totalTimeout(d->timeouts.readTotalConstant, d->timeouts.readTotalMultiplier, count);
}

int ComPort::bytesAvailable()
{
    if (d->handle < 0) {
        report("not open\r\n");
        return -1;
    }
    int waiting = 0;
    if (ioctl(d->handle, FIONREAD, &waiting) != 0) {
        report("ClearCommError\r\n");
        return -1;
    }
    return waiting;
}

int ComPort::write(const char *bytes, int count)
{
    if (d->handle < 0) {
        report("not open\r\n");
        return -1;
    }
    // One deadline covers the whole block, however many partial writes it takes.
    const auto deadline =
        deadlineAfter(totalTimeout(d->timeouts.writeTotalConstant, d->timeouts.writeTotalMultiplier, count));
    int written = 0;
    while (written < count) {
        const ssize_t n = ::write(d->handle, bytes + written, std::size_t(count - written));
        if (n > 0) {
            written += int(n);
            continue;
        }
        // A hard error gives -1 even if some bytes have already gone out, while a time-out gives
        // the number written so far.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return -1;
        if (n < 0 && errno == EAGAIN && !waitUntil(d->handle, POLLOUT, deadline))
            break;
    }
    return written;
}

int ComPort::readLine(char *buffer, int maximum)
{
    if (d->handle < 0) {
        report("not open\r\n");
        return -1;
    }
    int stored = 0;
    while (stored < maximum) {
        // The limit starts anew for each byte, so it bounds the gap between bytes and not the time
        // for the whole line.
        const auto deadline = deadlineAfter(readTimeout(1));
        char byte;
        ssize_t n;
        while ((n = ::read(d->handle, &byte, 1)) != 1) {
            // n is tested before errno, because a read that returns 0 does not set errno.
            const bool retry = (n == 0 || errno == EAGAIN || errno == EINTR) && waitUntil(d->handle, POLLIN, deadline);
            if (!retry)
                return stored;
        }
        buffer[stored++] = byte;
        // The end character is stored too, and no terminating zero is added. A line ending in CR
        // LF stops at the CR; the LF is then returned by the next call as a line of its own.
        if (byte == '\n' || byte == '\r')
            break;
    }
    return stored;
}

void ComPort::close()
{
    // The test and the reset to -1 make repeated calls harmless, which open() and the destructor
    // rely on.
    if (d->handle >= 0)
        orv::close_exclusive(d->handle);
    d->handle = -1;
}
