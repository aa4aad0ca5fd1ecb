#pragma once

// The weighting tables of the colour conversions: constant data, generated at build time
// by tools/MakeWeightingTables from the CIE colour-matching functions and illuminants.

namespace qsapi {

constexpr int illuminantCount = 18;
constexpr int observerCount = 2;
constexpr int firstWavelength = 360;
constexpr int lastWavelength = 780;
constexpr int maxWeightRows = (lastWavelength - firstWavelength) / 5 + 1;

// Illuminants 0-6 are weighted at 10 nm, 7-17 at 5 nm.
constexpr int firstFiveNanometreIlluminant = 7;

struct WeightingTable {
    float whitePoint[3];           // Xn, Yn (100), Zn
    int stepNm;                    // 10 or 5
    int rowCount;                  // 43 or 85, from 360 nm
    float weights[maxWeightRows][3];
};

// Index: illuminant + illuminantCount * observer.
extern const WeightingTable weightingTables[illuminantCount * observerCount];

} // namespace qsapi
