#pragma once

// Fuzz targets of the instrument replies Meterlink parses. Each takes any bytes and traps
// when a property breaks: a success always carries the promised count of finite values,
// a failure leaves the caller's vector as it was. libFuzzer (option TINTRIX_FUZZ) and the
// seeded driver that runs as a ctest test share them.

#include <cstddef>
#include <cstdint>

void fuzz_cm2600d_reply(const std::uint8_t *data, std::size_t size);
void fuzz_wr2040_reply(const std::uint8_t *data, std::size_t size);
void fuzz_link_records(const std::uint8_t *data, std::size_t size);
