#pragma once

// The instrument link's fuzz targets. Each takes any bytes and traps when a property of
// the link breaks; libFuzzer (fuzz_*.cpp, option TINTRIX_FUZZ) and the seeded driver
// that runs as a ctest test share them.

#include <cstddef>
#include <cstdint>

// DataParser on the bytes in splits the input chooses: every completed frame starts
// AA 55, has a type A1..A9 and the size its type and length give; no call consumes more
// than it was offered.
void fuzz_data_parser(const std::uint8_t *data, std::size_t size);

// Response and pushed-message assembly on data frames built from the input.
void fuzz_assembly(const std::uint8_t *data, std::size_t size);

// The TINTRIX_SERIAL_PORTS parser.
void fuzz_port_entries(const std::uint8_t *data, std::size_t size);
