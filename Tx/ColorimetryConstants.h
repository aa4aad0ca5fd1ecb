#pragma once

#include <cmath>
#include <cstring>
#include <utility>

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

// The display colour as xyzToDisplayColor computes it: the elimination of the primaries'
// system depends on the constant primaries alone, so its pivots and factors are taken once
// and replayed on each colour with the same operations in the same order as
// solveLinearSystem.
struct DisplayPrimaries
{
    int pivotRow[3];
    double pivot[3];
    double factor[3][3];   // factor[row][i]: multiple of row i taken from row
    double reduced[3][3];  // the upper triangle left for the back substitution

    DisplayPrimaries()
    {
        const Primary &blue = displayBlue, &green = displayGreen, &red = displayRed;
        double m[3][3] = {{blue.X, green.X, red.X}, {blue.Y, green.Y, red.Y},
                          {blue.Z, green.Z, red.Z}};
        for (int i = 0; i < 3; ++i) {
            int row = i;
            double largest = std::fabs(m[i][i]);
            for (int candidate = i + 1; candidate < 3; ++candidate) {
                if (std::fabs(m[candidate][i]) >= largest) {
                    largest = std::fabs(m[candidate][i]);
                    row = candidate;
                }
            }
            pivotRow[i] = row;
            for (int column = i; column < 3; ++column)
                std::swap(m[i][column], m[row][column]);
            pivot[i] = m[i][i];
            for (int column = i + 1; column < 3; ++column)
                m[i][column] /= pivot[i];
            for (int below = i + 1; below < 3; ++below) {
                factor[below][i] = m[below][i];
                for (int column = i + 1; column < 3; ++column)
                    m[below][column] -= factor[below][i] * m[i][column];
            }
        }
        std::memcpy(reduced, m, sizeof reduced);
    }

    // count colours side by side: v[component][colour] holds X, Y, Z and receives the
    // blue, green and red parts.
    template <int count>
    void solve(double (*v)[count]) const
    {
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < count; ++k) {
                std::swap(v[i][k], v[pivotRow[i]][k]);
                v[i][k] /= pivot[i];
            }
            for (int below = i + 1; below < 3; ++below) {
                for (int k = 0; k < count; ++k)
                    v[below][k] -= factor[below][i] * v[i][k];
            }
        }
        for (int row = 1; row >= 0; --row) {
            for (int k = 0; k < count; ++k) {
                double sum = 0.0;
                for (int column = row + 1; column < 3; ++column)
                    sum += reduced[row][column] * v[column][k];
                v[row][k] -= sum;
            }
        }
    }
};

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
