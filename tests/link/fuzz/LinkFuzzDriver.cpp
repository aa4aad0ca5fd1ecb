// Runs every fuzz target on a fixed series of inputs, as a ctest test built by the normal
// compiler under the sanitizers. Half the inputs are random bytes, half are streams of
// well-formed frames and catalogue entries with random damage, so the deep paths are
// reached too. A broken property traps.

#include "LinkFuzzTargets.h"
#include "datapacket.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes random_bytes(std::mt19937 &random, std::size_t size)
{
    Bytes bytes(size);
    for (std::uint8_t &byte : bytes)
        byte = std::uint8_t(random());
    return bytes;
}

// Frames as the instrument sends them, with bytes dropped, flipped or inserted.
Bytes frame_stream(std::mt19937 &random)
{
    static const std::uint8_t types[] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9};
    Bytes stream;
    const int frames = 1 + int(random() % 6);
    for (int i = 0; i < frames; ++i) {
        const std::uint8_t type = types[random() % 9];
        Bytes frame;
        if (type == 0xA6) {
            const Bytes payload = random_bytes(random, random() % 80);
            frame = orv::frame::instrument_data(7, std::uint32_t(random()), payload.data(), payload.size());
        } else {
            frame = random_bytes(random, orv::frame::fixed_size(type));
            frame[0] = 0xAA;
            frame[1] = 0x55;
            frame[2] = type;
        }
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    for (int damage = int(random() % 4); damage > 0 && !stream.empty(); --damage) {
        const std::size_t at = random() % stream.size();
        switch (random() % 3) {
        case 0: stream.erase(stream.begin() + std::ptrdiff_t(at)); break;
        case 1: stream[at] = std::uint8_t(random()); break;
        default: stream.insert(stream.begin() + std::ptrdiff_t(at), std::uint8_t(random())); break;
        }
    }
    return stream;
}

Bytes port_entries(std::mt19937 &random)
{
    static const char *const pieces[] = {"COM", "7", "254", "255", "0", "=", "|", ";", "/dev/pts/3", "a:b",
                                         "1a86:7523", "USB-SERIAL CH340", "", "COM12=", "x|y|z|w|v"};
    std::string text;
    for (int i = int(random() % 12); i > 0; --i)
        text += pieces[random() % (sizeof pieces / sizeof *pieces)];
    return Bytes(text.begin(), text.end());
}

} // namespace

int main(int argc, char **argv)
{
    const long runs = argc > 1 ? std::atol(argv[1]) : 100000;
    struct Target
    {
        const char *name;
        void (*run)(const std::uint8_t *, std::size_t);
        Bytes (*structured)(std::mt19937 &);
    };
    const Target targets[] = {
        {"data parser", fuzz_data_parser, frame_stream},
        {"assembly", fuzz_assembly, [](std::mt19937 &random) { return random_bytes(random, random() % 600); }},
        {"port entries", fuzz_port_entries, port_entries},
    };
    for (const Target &target : targets) {
        std::mt19937 random(20261217);
        for (long run = 0; run < runs; ++run) {
            const Bytes input = (run % 2) ? target.structured(random) : random_bytes(random, random() % 300);
            target.run(input.data(), input.size());
        }
        std::printf("%s: %ld inputs\n", target.name, runs);
    }
    return 0;
}
