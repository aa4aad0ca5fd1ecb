/*
 * Builds and checks the link's frames and cuts a request into numbered data frames. Host and
 * instrument data frames share one builder, data_frame, and differ only in the order of the marker
 * bytes. PacketWriter needs set_request first, then next_packet until empty() turns true; the last
 * packet stays available for sending again. view_data takes a whole data frame apart with the same
 * crc16.
 */
#include "datapacket.h"

#include <algorithm>
#include <array>

namespace orv {

namespace {

constexpr std::array<std::uint16_t, 256> make_crc_table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        // The byte starts in the high half because this CRC shifts left; byte 1, for example,
        // reaches the top bit after seven shifts and ends as 0x1021.
        std::uint16_t crc = std::uint16_t(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = std::uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> crc_table = make_crc_table();

void append_u16(std::vector<std::uint8_t> &bytes, std::uint16_t value)
{
    bytes.push_back(std::uint8_t(value));
    bytes.push_back(std::uint8_t(value >> 8));
}

std::vector<std::uint8_t> data_frame(std::uint8_t first, std::uint8_t second, std::uint8_t session_id,
                                     std::uint32_t fragment_word, const std::uint8_t *payload,
                                     std::size_t size)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size + frame::data_overhead);
    bytes.insert(bytes.end(), {first, second, frame::data, session_id});
    frame::append_u32(bytes, fragment_word);
    // The length counts the CRC too, so an empty payload writes 2 and makes a 12-byte frame.
    append_u16(bytes, std::uint16_t(size + 2));
    if (size)
        bytes.insert(bytes.end(), payload, payload + size);
    append_u16(bytes, crc16(payload, size));
    return bytes;
}

} // namespace

std::uint16_t crc16(const std::uint8_t *bytes, std::size_t size)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i)
        crc = std::uint16_t((crc << 8) ^ crc_table[((crc >> 8) ^ bytes[i]) & 0xFF]);
    return crc;
}

namespace frame {

std::size_t fixed_size(std::uint8_t type)
{
    static constexpr std::uint8_t sizes[] = {9, 13, 4, 4, 4, 10, 8, 4, 4};
    // Must come before the lookup, since the table has entries for A1 to A9 only.
    if (type < 0xA1 || type > 0xA9)
        return 0;
    return sizes[type - 0xA1];
}

std::uint32_t read_u32(const std::uint8_t *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
        | std::uint32_t(bytes[3]) << 24;
}

std::uint16_t read_u16(const std::uint8_t *bytes)
{
    return std::uint16_t(bytes[0] | bytes[1] << 8);
}

void append_u32(std::vector<std::uint8_t> &bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(std::uint8_t(value >> shift));
}

std::vector<std::uint8_t> acknowledgement(std::uint8_t session_id, std::uint32_t word)
{
    std::vector<std::uint8_t> bytes{0x55, 0xAA, acknowledge, session_id};
    append_u32(bytes, word);
    return bytes;
}

std::vector<std::uint8_t> instrument_data(std::uint8_t session_id, std::uint32_t fragment_word,
                                          const std::uint8_t *payload, std::size_t size)
{
    return data_frame(0xAA, 0x55, session_id, fragment_word, payload, size);
}

bool view_data(const std::uint8_t *bytes, std::size_t size, DataView &view)
{
    if (size < data_head_size || bytes[2] != data)
        return false;
    const std::size_t length = read_u16(bytes + 8);
    // Length 0 means the bare 10-byte head; length 5 needs 15 bytes, 3 of payload and 2 of CRC.
    // The exact match keeps the CRC read below inside the frame.
    if (size != (length ? data_head_size + length : data_head_size))
        return false;
    view.word = read_u32(bytes + 4);
    view.has_crc = length >= 2;
    view.payload = bytes + data_head_size;
    view.payload_size = view.has_crc ? length - 2 : 0;
    // A wrong CRC still returns true, so callers must look at crc_ok as well; it is also true for
    // a frame without a CRC.
    view.crc_ok = !view.has_crc
        || crc16(view.payload, view.payload_size) == read_u16(view.payload + view.payload_size);
    return true;
}

} // namespace frame

DataPacket::DataPacket(std::uint8_t session_id, std::uint32_t fragment_word, const std::uint8_t *payload,
                       std::size_t size)
    : m_bytes(data_frame(0x55, 0xAA, session_id, fragment_word, payload, size))
{
}

void PacketWriter::set_request(std::uint8_t command, const std::uint8_t *data, std::size_t size)
{
    // Drops what is left of an earlier request and restarts the fragment index at 0.
    reset();
    m_remaining.reserve(size + 1);
    m_remaining.push_back(command);
    if (size)
        m_remaining.insert(m_remaining.end(), data, data + size);
}

std::shared_ptr<DataPacket> PacketWriter::next_packet(std::uint8_t session_id)
{
    // A maximum below the frame's own overhead leaves no room; one byte per frame keeps
    // the request moving rather than building empty frames forever.
    const std::size_t limit = max_packet_size > frame::data_overhead ? max_packet_size - frame::data_overhead : 1;
    // m_current is null only before a request's first packet, which therefore keeps index 0.
    if (m_current)
        ++m_fragment;
    const std::size_t left = m_remaining.size() - m_offset;
    const std::size_t n = std::min(left, limit);
    // With the default maximum of 64 the limit is 52, so a command with 100 argument bytes goes
    // out as 52 bytes with word 0x40000000, then 49 with word 1.
    const std::uint32_t word = (m_fragment & frame::index_mask) | (n == left ? 0 : frame::more_fragments);
    m_current = std::make_shared<DataPacket>(session_id, word, m_remaining.data() + m_offset, n);
    m_offset += n;
    return m_current;
}

void PacketWriter::reset()
{
    m_remaining.clear();
    m_offset = 0;
    m_fragment = 0;
    m_current.reset();
}

} // namespace orv
