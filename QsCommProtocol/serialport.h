#pragma once

// The instrument link's serial port: raw 115200 8N1 on termios, held exclusively.
//
// Every wait polls the port together with a wake-up pipe, so close() from another
// thread ends a pending read or wait at once; close() then waits for operations still
// inside a system call before it lets the descriptor go, so no other thread ever uses
// a descriptor number the system has handed out again.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <termios.h>

namespace orv {

// Opens a serial device for reading and writing, non-blocking, never as the controlling
// terminal, and held exclusively: TIOCEXCL keeps other programs out (root passes it) and
// flock refuses a second open in this process too, where record locks would not. The
// descriptor, or -1 with errno set (EWOULDBLOCK: another descriptor holds the port).
int open_exclusive(const std::string &path);
// Gives up the exclusive hold and closes the descriptor.
void close_exclusive(int fd);
// Raw line settings at 8N1 with the speed, no flow control, reads that never wait in the
// driver.
void make_raw_8n1(termios &settings, speed_t speed);

class SerialPort
{
public:
    static constexpr std::int64_t no_limit = INT64_MAX;

    // A name "COMn" is looked up in the port catalogue; any other name is a device path.
    explicit SerialPort(std::string name, std::string sysfs_root = "/sys");
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    bool open();
    // Open, not closed, and the device has not gone away.
    bool is_open() const;
    void close();

    // Bytes written, or -1.
    int write(const std::uint8_t *bytes, int count);
    // Waits for the first byte without limit, then takes what is there, up to count;
    // -1 on failure. The purge generation at the moment of the read goes to generation.
    int read(std::uint8_t *bytes, int count, std::uint64_t *generation = nullptr);
    // Takes what is there, up to count, without waiting: 0 when nothing is, -1 on failure.
    int read_available(std::uint8_t *bytes, int count, std::uint64_t *generation = nullptr);
    bool wait_ready_read(std::int64_t timeout_ms);
    enum class Readiness { ready, timed_out, interrupted, failed };
    // As wait_ready_read, and ends as interrupted once interrupt_fd (-1: none) is readable;
    // the descriptor is left as it is.
    Readiness wait_readable(std::int64_t timeout_ms, int interrupt_fd);

    // Drops unread input (and with output also unsent output) and starts a new purge
    // generation, so a reader can tell bytes from before the purge from those after.
    bool purge(bool output = false);
    std::uint64_t purge_generation();

    std::string error_string() const;
    int last_error() const;
    bool gone() const;
    const std::string &name() const { return m_name; }
    const std::string &device_path() const { return m_path; }

private:
    using Wait = Readiness;

    bool enter();
    void leave();
    bool configure();
    void fail(int error, std::string text = std::string());
    void fail_locked(int error, std::string text);
    void succeed();
    Wait wait_for(short events, std::int64_t timeout_ms, int interrupt_fd = -1);
    bool mark_gone_on(int error);
    void release_descriptors();

    const std::string m_name;
    const std::string m_sysfs_root;
    std::string m_path;

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_fd = -1;
    int m_wake_read = -1;
    int m_wake_write = -1;
    bool m_closing = false;
    bool m_gone = false;
    int m_users = 0;
    int m_last_error = 0;
    std::string m_error_text;
    std::uint64_t m_generation = 0;
    std::mutex m_read_order;   // a read and a purge never overlap
    std::mutex m_write_order;  // frames from two threads never interleave
};

} // namespace orv
