#pragma once

// Seeded inputs for the instrument reply parsers: good replies cut short, stretched and
// with bytes changed, and plain random bytes. The fuzz driver and the parser tests share
// them, so every run sees the same inputs.

#include <random>
#include <string>
#include <vector>

namespace replymutations {

inline std::string damaged(std::string bytes, std::mt19937 &random)
{
    const int changes = int(random() % 6);
    for (int i = 0; i < changes && !bytes.empty(); ++i) {
        const std::size_t at = random() % bytes.size();
        switch (random() % 4) {
        case 0: bytes[at] = char(random()); break;
        case 1: bytes.resize(at); break;
        case 2: bytes.insert(at, 1 + random() % 8, char(random())); break;
        default: bytes.erase(at, 1 + random() % 8); break;
        }
    }
    return bytes;
}

inline std::string randomBytes(std::mt19937 &random)
{
    std::string bytes(random() % 600, '\0');
    for (char &byte : bytes)
        byte = char(random());
    return bytes;
}

// Input number round: random bytes every third round, otherwise the next seed damaged.
inline std::string input(const std::vector<std::string> &seeds, int round, std::mt19937 &random)
{
    return round % 3 == 0 ? randomBytes(random) : damaged(seeds[std::size_t(round) % seeds.size()], random);
}

} // namespace replymutations
