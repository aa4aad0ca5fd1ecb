/*
 * Drives the frame parser, the two assemblers and the port list parser with arbitrary bytes and
 * stops the process at the first broken property. Each target turns its input into calls: the
 * parser gets it in chunks of varying size, the assemblers get frames built from values that
 * Reader draws from it, and the port parser gets it as text. The checks go through require.
 * Parsers and assemblers are created anew in each call, so a failing input can be replayed alone.
 */
#include "LinkFuzzTargets.h"

#include "assembly.h"
#include "datapacket.h"
#include "dataparser.h"
#include "portcatalogue.h"

#include <cstdlib>
#include <string>

namespace {

void require(bool holds)
{
    // A trap ends the process in every build type, whereas assert would vanish under NDEBUG.
    if (!holds)
        __builtin_trap();
}

std::int64_t frozen_clock()
{
    // Time stands still for the parser, so a result depends on the input bytes alone.
    return 0;
}

void check_frame(const std::vector<std::uint8_t> &frame)
{
    require(frame.size() >= 4 && frame[0] == 0xAA && frame[1] == 0x55);
    require(frame[2] >= 0xA1 && frame[2] <= 0xA9);
    std::size_t expected = orv::frame::fixed_size(frame[2]);
    if (frame[2] == orv::frame::data) {
        // Bytes 8 and 9 hold the payload length. A length of zero keeps the fixed size set above.
        const std::size_t length = orv::frame::read_u16(frame.data() + 8);
        if (length)
            expected = orv::frame::data_head_size + length;
    }
    require(frame.size() == expected);
}

// Reads the input front to back; past its end it gives zeros.
struct Reader
{
    const std::uint8_t *data;
    std::size_t size;
    std::size_t offset = 0;

    bool done() const { return offset >= size; }
    std::uint8_t byte() { return offset < size ? data[offset++] : 0; }
    std::uint32_t u32()
    {
        // The first byte is the lowest: 01 02 00 00 gives 0x201, or 513.
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t(byte()) << (8 * i);
        return value;
    }
};

} // namespace

void fuzz_data_parser(const std::uint8_t *data, std::size_t size)
{
    DataParser parser(0, frozen_clock);
    std::size_t offset = 0;
    std::size_t split = 1;
    while (offset < size) {
        // Each chunk's length comes from the byte before it, so splits vary with the input.
        split = 1 + (data[offset] + split * 7) % 37;
        // The split is 1 to 37: a first byte of 0xAA (170) after split 1 gives 1 + 177 % 37 = 30.
        // The last chunk is cut to what is left.
        const std::size_t count = std::min(split, size - offset);
        const std::size_t consumed = parser.parse(data, offset, count);
        require(consumed <= count);
        // Without progress on every call this loop would never end.
        require(consumed > 0);
        if (parser.state == DataParser::complete)
            check_frame(parser.frame);
        else
            require(parser.bytes_needed() > 0);
        offset += consumed;
    }
}

void fuzz_assembly(const std::uint8_t *data, std::size_t size)
{
    Reader input{data, size};
    const std::size_t max_data = input.byte() * 4u;
    orv::ResponseAssembler response(max_data);
    orv::PushedAssembler pushed;
    bool response_open = true;
    while (!input.done()) {
        // Word, payload length, payload, and whether the CRC is right.
        std::uint32_t word = input.u32();
        const std::uint8_t shape = input.byte();
        if (shape & 0x80)
            word &= 0x40000003;   // keep indices small and fragments chained, as real responses are
        const std::size_t length = input.byte() % 120;
        std::vector<std::uint8_t> payload;
        for (std::size_t i = 0; i < length; ++i)
            payload.push_back(input.byte());
        std::vector<std::uint8_t> frame = orv::frame::instrument_data(7, word, payload.data(), payload.size());
        // Inverting all eight bits is sure to change the byte, whatever its value.
        if (shape & 0x01)
            frame.back() ^= 0xFF;
        if (shape & 0x02)
            frame.resize(10);   // a head without payload, length field left as it is
        // The response assembler gets no more frames once it has failed or finished; the pushed
        // one sees them all.
        if (response_open) {
            const orv::ResponseAssembler::Step step = response.take(frame.data(), frame.size());
            require(response.data().size() <= max_data);
            response_open = step.action != orv::ResponseAssembler::Action::fail
                && step.action != orv::ResponseAssembler::Action::finish;
        }
        std::uint8_t command = 0;
        std::vector<std::uint8_t> message;
        if (pushed.take(frame.data(), frame.size(), command, message))
            require(message.size() <= orv::PushedAssembler::max_data);
    }
}

void fuzz_port_entries(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    for (const orv::PortInfo &port : orv::parse_port_entries(text)) {
        require(port.name.size() >= 4 && port.name.compare(0, 3, "COM") == 0);
        const long number = std::strtol(port.name.c_str() + 3, nullptr, 10);
        require(number >= 1 && number <= 254);
        require(!port.path.empty());
        for (const std::string *field : {&port.name, &port.path, &port.description, &port.manufacturer})
            require(field->find_first_of(";|") == std::string::npos);
    }
}
