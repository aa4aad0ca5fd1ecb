#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// The cube root that the one-record colour functions and the batch colour path share, so
// that both give the same CIELAB values; it agrees with std::cbrt to within an ulp or two
// (1e-15 relative at most) at a fraction of its cost.
namespace tx {

// Positive values well inside the exponent range: the Halley step's product y (y³ + 2x),
// about 3x^(4/3), neither overflows nor underflows there. Zero, negative, subnormal, very
// large and non-finite values take the library's cube root.
inline bool hasFastCubeRoot(double x)
{
    return x > 1e-200 && x < 1e200;
}

// For hasFastCubeRoot(x) only. The guess from the exponent bits is within a few per cent;
// two Halley steps and a Newton step bring it to the last bits.
inline double fastCubeRoot(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = bits / 3 + 0x2A9F7893782DA1CEull;
    double y;
    std::memcpy(&y, &bits, sizeof y);
    double cube = y * y * y;
    y = y * (cube + 2.0 * x) / (2.0 * cube + x);
    cube = y * y * y;
    y = y * (cube + 2.0 * x) / (2.0 * cube + x);
    return y - (y * y * y - x) / (3.0 * y * y);
}

inline double cubeRoot(double x)
{
    return hasFastCubeRoot(x) ? fastCubeRoot(x) : std::cbrt(x);
}

} // namespace tx
