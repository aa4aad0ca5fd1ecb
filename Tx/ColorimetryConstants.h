#pragma once

// Constants that the one-record colour functions (Colorimetry.cpp) and the batch colour path
// of the recipe core (BatchColor.cpp) share, so that both give the same values.
namespace tx::colorimetry {

// The CIE's published rounding of (6/29)³, kept so that values agree with the tables that
// colorists compare against. Below it the CIELAB function is a straight line: the cube
// root's slope is infinite at 0.
constexpr double labThreshold = 0.008856;
constexpr double labSlope = 7.787;
constexpr double labOffset = 16.0 / 116.0;
constexpr double lightnessSlope = 903.29;

// Display primaries as X, Y, Z from their chromaticity and luminance factor. Red's Z comes
// out at about -5.5e-15 rather than 0, as the arithmetic gives it.
struct Primary
{
    double X, Y, Z;
};

constexpr Primary primary(double x, double y, double luminance)
{
    return {x * luminance / y, luminance, (1.0 - x - y) * luminance / y};
}

constexpr Primary displayBlue = primary(0.154, 0.068, 10.0);
constexpr Primary displayGreen = primary(0.285, 0.595, 90.0);
constexpr Primary displayRed = primary(0.675, 0.325, 32.0);

// A display channel is solved in units of 255², limited to channelLimit, brightened by
// 132 % and shown through a gamma of 1/2 on an 8-bit scale.
constexpr double channelFull = 65025.0; // 255²
constexpr double channelLimit = 65536.0;
constexpr double channelScale = 255.0;

inline double brightened(double scale)
{
    return scale * 132.0 / 100.0;
}

inline int packedChannel(double fraction)
{
    const double value = fraction * channelScale;
    // A NaN from a zero denominator upstream shows as 0 rather than reaching the cast.
    if (!(value > 0.0))
        return 0;
    return value >= channelScale ? 255 : int(value);
}

} // namespace tx::colorimetry
