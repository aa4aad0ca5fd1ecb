/*
 * Assembles frames from a byte stream that may arrive in pieces of any size. parse feeds take byte
 * by byte, and take moves the state forward or restarts the search at a byte that does not fit. A
 * complete frame stays in frame until the next parse clears it, so the caller must use it before
 * feeding more.
 */
#include "dataparser.h"

#include "datapacket.h"
#include "trace.h"

#include <chrono>

namespace {
constexpr std::uint8_t marker_first = 0xAA;
constexpr std::uint8_t marker_second = 0x55;
} // namespace

DataParser::DataParser(std::uint64_t inactivity_limit_ms, Clock clock)
    : m_inactivity_limit(inactivity_limit_ms), m_clock(clock), m_last_activity(clock())
{
    frame.reserve(64);
}

std::int64_t DataParser::monotonic_milliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void DataParser::reset()
{
    frame.clear();
    state = wait_marker;
    m_expected = 0;
}

std::size_t DataParser::bytes_needed() const
{
    // No frame is shorter than 4 bytes, so asking for the rest of 4 cannot run into the next
    // frame.
    if (state <= wait_type)
        return 4 - frame.size();
    if (state == complete)
        return 4;
    return m_expected - frame.size();
}

bool DataParser::expired(std::int64_t now)
{
    if (now - m_last_activity <= std::int64_t(m_inactivity_limit))
        return false;
    reset();
    orv::trace("[DataParser::parse] timeout, reset position");
    return true;
}

void DataParser::expire()
{
    const std::int64_t now = m_clock();
    // A complete frame is left alone however old it is. Moving the activity time keeps the
    // following parse from timing out again over the same pause.
    if (state != complete && expired(now))
        m_last_activity = now;
}

std::size_t DataParser::parse(const std::uint8_t *bytes, std::size_t offset, std::size_t count)
{
    const std::int64_t now = m_clock();
    if (state == complete)
        reset();
    else
        expired(now);
    std::size_t consumed = 0;
    while (consumed < count && state != complete)
        take(bytes[offset + consumed++]);
    m_last_activity = m_clock();
    return consumed;
}

void DataParser::restart_with(std::uint8_t byte)
{
    orv::trace("Parsed invalid bytes");
    reset();
    // The byte that broke a frame may itself begin the next one.
    if (byte == marker_first) {
        // In AA AA 55 the second AA breaks the first marker but starts the real one; reset has
        // cleared it, so it is stored again.
        frame.push_back(byte);
        state = wait_marker2;
    }
}

bool DataParser::take(std::uint8_t byte)
{
    frame.push_back(byte);
    switch (state) {
    case wait_marker:
        if (byte != marker_first)
            return restart_with(byte), false;
        state = wait_marker2;
        return true;
    case wait_marker2:
        if (byte != marker_second)
            return restart_with(byte), false;
        state = wait_type;
        return true;
    case wait_type:
        m_expected = orv::frame::fixed_size(byte);
        if (!m_expected)
            return restart_with(byte), false;
        state = fixed_part;
        return true;
    case fixed_part:
        if (frame.size() < m_expected)
            return true;
        if (frame[2] == orv::frame::data) {
            const std::size_t length = orv::frame::read_u16(frame.data() + 8);
            // The head is now whole: length 5 raises the target from 10 to 15 bytes, while 0
            // completes the frame here.
            if (length) {
                m_expected = length + orv::frame::data_head_size;
                state = data_part;
                return true;
            }
        }
        state = complete;
        return true;
    case data_part:
        if (frame.size() >= m_expected)
            state = complete;
        return true;
    }
    return true;
}
