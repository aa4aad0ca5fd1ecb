#pragma once

// The frame assembler: fed the received bytes, it reports one complete frame at a
// time. It looks for the instrument's marker AA 55, takes the type byte A1..A9 and
// gathers the frame's fixed size, or for a data frame its head and then as many bytes
// as the length field says. It checks no CRC and no session id.

#include <cstddef>
#include <cstdint>
#include <vector>

class DataParser
{
public:
    using Clock = std::int64_t (*)();   // monotonic milliseconds

    enum State { wait_marker = 0, wait_marker2 = 1, wait_type = 2, fixed_part = 3, data_part = 4, complete = 5 };

    explicit DataParser(std::uint64_t inactivity_limit_ms, Clock clock = monotonic_milliseconds);

    // Feeds count bytes from bytes + offset; returns how many were consumed. Stops right
    // after the last byte of a complete frame (state 5).
    std::size_t parse(const std::uint8_t *bytes, std::size_t offset, std::size_t count);

    // Bytes the assembler still needs before it knows more: never beyond the current frame.
    std::size_t bytes_needed() const;

    // Drops whatever was gathered.
    void reset();

    // Applies the inactivity limit now, before the caller sizes its next read: bytes
    // gathered longer ago than the limit are dropped.
    void expire();

    std::vector<std::uint8_t> frame;
    int state = wait_marker;

    static std::int64_t monotonic_milliseconds();

private:
    bool expired(std::int64_t now);
    bool take(std::uint8_t byte);
    void restart_with(std::uint8_t byte);

    std::uint64_t m_inactivity_limit;
    Clock m_clock;
    std::int64_t m_last_activity;
    std::size_t m_expected = 0;
};
