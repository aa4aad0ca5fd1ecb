#pragma once

// The frames of the instrument link as the host builds them.
//
// Every frame starts with its direction marker (55 AA host to instrument, AA 55
// instrument to host), then the type A1..A9 and, where it has one, the session id.
// A data frame (A6) is: marker, A6, session id, fragment word (u32 LE), L (u16 LE) =
// payload length + 2, the payload, and the CRC-16/CCITT-FALSE of the payload (u16 LE).
// Fragment word: bits 0-23 the index, bit 30 "more fragments follow", top byte 0xFF an
// error reported by the instrument in place of data.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

namespace frame {
constexpr std::uint8_t connect = 0xA1;
constexpr std::uint8_t connect_reply = 0xA2;
constexpr std::uint8_t confirm = 0xA3;
constexpr std::uint8_t close_session = 0xA4;
constexpr std::uint8_t close_reply = 0xA5;
constexpr std::uint8_t data = 0xA6;
constexpr std::uint8_t acknowledge = 0xA7;

constexpr std::size_t data_head_size = 10;
constexpr std::size_t data_overhead = 12;     // head and CRC
constexpr std::uint32_t index_mask = 0x00FFFFFF;
constexpr std::uint32_t more_fragments = 0x40000000;
constexpr std::uint32_t negative = 0x80000000;

// The fixed size of a frame of this type; 0 for a byte that is no frame type. A data
// frame's size is its head (10) plus its length field.
std::size_t fixed_size(std::uint8_t type);

std::uint32_t read_u32(const std::uint8_t *bytes);
std::uint16_t read_u16(const std::uint8_t *bytes);
void append_u32(std::vector<std::uint8_t> &bytes, std::uint32_t value);

inline std::uint8_t top_byte(std::uint32_t word) { return std::uint8_t(word >> 24); }

// The word of an acknowledgement (or a data frame's fragment word); 0 for a shorter frame.
inline std::uint32_t word_of(const std::vector<std::uint8_t> &frame)
{
    return frame.size() >= 8 ? read_u32(frame.data() + 4) : 0;
}

// The acknowledgement frame 55 AA A7 id word.
std::vector<std::uint8_t> acknowledgement(std::uint8_t session_id, std::uint32_t word);

// A data frame as the instrument sends it (AA 55); the simulated instruments and the
// fuzz driver build their frames with it.
std::vector<std::uint8_t> instrument_data(std::uint8_t session_id, std::uint32_t fragment_word,
                                          const std::uint8_t *payload, std::size_t size);

// The payload length and CRC check of a whole data frame of the given size: false
// when the frame's length field disagrees with its size or the CRC is wrong. A frame
// whose length field is below 2 carries no payload and no CRC.
struct DataView
{
    std::uint32_t word = 0;
    const std::uint8_t *payload = nullptr;
    std::size_t payload_size = 0;
    bool has_crc = false;
    bool crc_ok = true;
};
bool view_data(const std::uint8_t *frame, std::size_t size, DataView &view);
} // namespace frame

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial 0xFFFF, not reflected, no final XOR.
std::uint16_t crc16(const std::uint8_t *bytes, std::size_t size);

// One data frame built by the host: payload length + 12 bytes.
class DataPacket
{
public:
    DataPacket(std::uint8_t session_id, std::uint32_t fragment_word, const std::uint8_t *payload,
               std::size_t size);

    const std::uint8_t *data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t> &bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Cuts a request (command byte and arguments) into data frames no longer than the
// maximum packet size.
class PacketWriter
{
public:
    std::uint32_t max_packet_size = 64;

    void set_request(std::uint8_t command, const std::uint8_t *data, std::size_t size);
    std::shared_ptr<DataPacket> next_packet(std::uint8_t session_id);
    bool empty() const { return m_offset >= m_remaining.size(); }
    std::shared_ptr<DataPacket> current_packet() const { return m_current; }
    void reset();

private:
    std::vector<std::uint8_t> m_remaining;
    std::size_t m_offset = 0;
    std::uint32_t m_fragment = 0;
    std::shared_ptr<DataPacket> m_current;
};

} // namespace orv
