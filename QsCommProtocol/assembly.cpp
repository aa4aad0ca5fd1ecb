/*
 * Joins data frames into whole messages, one fragment per call to take(), keeping the partial
 * message between calls. The response side checks the fragment order and returns a Step that tells
 * the caller what to write back or how to end. The pushed side has no way to ask for a repeat, so
 * it drops a damaged message.
 */
#include "assembly.h"

#include "datapacket.h"
#include "linkcodes.h"

namespace orv {

namespace {

bool is_error_word(std::uint32_t word)
{
    return frame::top_byte(word) == 0xFF;
}

bool has_more(std::uint32_t word)
{
    return frame::top_byte(word) == 0x40;
}

std::uint32_t positive_word(std::uint32_t word)
{
    return (word + 1) & frame::index_mask;
}

} // namespace

ResponseAssembler::ResponseAssembler(std::size_t max_data) : m_max_data(max_data) {}

ResponseAssembler::Step ResponseAssembler::take(const std::uint8_t *bytes, std::size_t size)
{
    frame::DataView view;
    if (!frame::view_data(bytes, size, view))
        return {Action::fail, 0, code::unexpected_frame};
    // Tested before the CRC, so a device error ends the exchange even when the checksum does not
    // match.
    if (is_error_word(view.word))
        return {Action::fail, 0, code::device_error, view.word & 0xFFFFFF};
    const std::uint32_t index = view.word & frame::index_mask;
    if (!view.crc_ok) {
        // Only a kept fragment resets the count, so the fourth failure without one in between ends
        // the exchange.
        if (++m_crc_failures > crc_retries)
            return {Action::fail, 0, code::io_failed};
        return {Action::ask_again, index | frame::negative};
    }
    // With fragments 0 and 1 kept, m_expected is 2: index 1 is a repeat, 2 is next and 3 fails.
    if (m_expected && index == m_expected - 1)
        return {Action::acknowledge_repeat, positive_word(view.word)};
    if (index != m_expected)
        return {Action::fail, 0, code::unexpected_frame};
    const std::uint8_t *payload = view.payload;
    std::size_t length = view.payload_size;
    if (index == 0) {
        if (!length)
            return {Action::fail, 0, code::unexpected_frame};
        m_command = payload[0];
        ++payload;
        --length;
    }
    // Kept data never exceeds m_max_data, so the subtraction cannot wrap: with a limit of 100 and
    // 90 held, 10 bytes fit and 11 fail.
    if (length > m_max_data - m_data.size())
        return {Action::fail, 0, code::unexpected_frame};
    m_data.insert(m_data.end(), payload, payload + length);
    ++m_expected;
    m_crc_failures = 0;
    return {has_more(view.word) ? Action::acknowledge : Action::finish, positive_word(view.word)};
}

bool PushedAssembler::take(const std::uint8_t *bytes, std::size_t size, std::uint8_t &command,
                           std::vector<std::uint8_t> &data)
{
    frame::DataView view;
    if (!frame::view_data(bytes, size, view))
        return false;
    if (is_error_word(view.word)) {
        m_command = 0;
        m_data.clear();
        m_broken = false;
        return false;
    }
    const bool first = (view.word & frame::index_mask) == 0;
    if (!view.crc_ok) {
        // Later fragments are skipped until the message's last one or a new fragment 0 clears the
        // flag.
        m_broken = true;
        m_data.clear();
    } else if (view.payload_size && first) {
        m_command = view.payload[0];
        m_data.assign(view.payload + 1, view.payload + view.payload_size);
        m_broken = false;
    } else if (view.payload_size && !m_broken) {
        m_data.insert(m_data.end(), view.payload, view.payload + view.payload_size);
    }
    if (m_data.size() > max_data) {
        m_broken = true;
        m_data.clear();
    }
    if (has_more(view.word))
        return false;
    const bool whole = !m_broken;
    m_broken = false;
    if (whole) {
        command = m_command;
        // The swap leaves the caller's old bytes in m_data, which the clear below removes.
        data.swap(m_data);
    }
    m_data.clear();
    return whole;
}

} // namespace orv
