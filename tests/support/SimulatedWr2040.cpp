/*
 * Plays the instrument's side of the line: takeRequest() cuts one whole request from the front of
 * the received bytes, and its type byte picks a ready-made answer from m_answers, or an empty one
 * for an unknown type. The constructor fills that map before it calls start(), and setAnswer()
 * swaps an entry under m_mutex. The static builders make replies that a test can pass to
 * setAnswer().
 */
#include "SimulatedWr2040.h"

#include <cstring>

namespace {

void appendBigEndian(std::string &bytes, std::uint32_t value, int size)
{
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes.push_back(char((value >> shift) & 0xFF));
}

// Needs at least at + 4 bytes. The cast to an unsigned byte keeps a char of 0x80 or more from
// spreading its sign into the higher bytes.
std::uint32_t bigEndianAt(const std::string &bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i)
        value = (value << 8) | std::uint8_t(bytes[i]);
    return value;
}

} // namespace

SimulatedWr2040::SimulatedWr2040()
{
    m_answers[0xA1] = std::string("\x55\xAA\xA1\x00\x00\x00\x00\x02\x00\x02", 10);
    m_answers[0xA5] = std::string("\x55\xAA\xA5\x00\x00\x00\x00\x02\x00\x02", 10);
    m_answers[0xA6] = measurementReply(defaultValues());
    start();
}

SimulatedWr2040::~SimulatedWr2040()
{
    // Runs while m_answers and this takeRequest() still exist; after this body the map is
    // destroyed and virtual calls reach the base class.
    stop();
}

void SimulatedWr2040::setAnswer(std::uint8_t type, const std::string &answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers[type] = answer;
}

std::vector<float> SimulatedWr2040::defaultValues()
{
    std::vector<float> values;
    for (int band = 0; band < 30; ++band)
        values.push_back(0.10f + 0.01f * float(band));
    return values;
}

std::string SimulatedWr2040::reply(std::uint8_t type, std::uint8_t status, std::uint32_t length,
                                   const std::string &data)
{
    std::string bytes("\x55\xAA", 2);
    bytes.push_back(char(type));
    bytes.push_back(char(status));
    appendBigEndian(bytes, length, 4);
    bytes.append(2, '\0');
    bytes += data;
    std::uint16_t sum = 0;
    for (std::size_t i = 3; i < bytes.size(); ++i)
        sum = std::uint16_t(sum + std::uint8_t(bytes[i]));
    appendBigEndian(bytes, sum, 2);
    return bytes;
}

std::string SimulatedWr2040::shortReply(std::uint8_t type, std::uint8_t status)
{
    return std::string("\x55\xAA", 2) + char(type) + char(status) + std::string("\x00\x00\x00\x02\x00\x02", 6);
}

std::string SimulatedWr2040::statusReply(std::uint8_t status)
{
    return reply(0xA1, status, 4, std::string());
}

std::string SimulatedWr2040::measurementReply(const std::vector<float> &values, std::int64_t length,
                                              std::uint8_t status)
{
    std::string data;
    for (float value : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        appendBigEndian(data, bits, 4);
    }
    return reply(0xA6, status, std::uint32_t(length < 0 ? 10 + 4 * values.size() : length), data);
}

bool SimulatedWr2040::takeRequest(std::string &pending, std::string &answer)
{
    // Noise in front of a frame is dropped up to the next marker.
    const std::size_t marker = pending.find("\x55\xAA");
    if (marker == std::string::npos) {
        // The last byte stays, as it may be the 55 of a marker whose AA has yet to arrive.
        pending.erase(0, pending.empty() ? 0 : pending.size() - 1);
        return false;
    }
    pending.erase(0, marker);
    if (pending.size() < 7)
        return false;
    // Summed in 64 bits, so that 7 + L cannot wrap round to a small size when L is near its 32-bit
    // limit.
    const std::uint64_t size = 7 + std::uint64_t(bigEndianAt(pending, 3));
    if (pending.size() < size)
        return false;
    const std::uint8_t type = std::uint8_t(pending[2]);
    pending.erase(0, size);
    const auto known = m_answers.find(type);
    answer = known == m_answers.end() ? std::string() : known->second;
    return true;
}
