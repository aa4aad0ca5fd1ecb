#pragma once

#include "Records.h"

#include <cmath>

// Colorants for recipe searches: linear in concentration (fit type 0 in every band), as
// many as a test asks for and all different.
namespace colorantFixtures {

inline double absorptionBand(double peak, double width, int band)
{
    const double offset = (400.0 + 10.0 * band - peak) / width;
    return std::exp(-offset * offset);
}

// 0 is a white, 1 a black; from 2 on each absorbs around a peak that moves across the
// spectrum, with widths and strengths that vary from one to the next.
inline tx::colorant synthetic(int which)
{
    tx::colorant colorant;
    const int index = which - 2;
    const double peak = 400.0 + std::fmod(37.0 * index, 320.0);
    const double width = 30.0 + 10.0 * (index % 4);
    const double strength = 2.0 + 0.3 * (index % 3);
    for (int band = 0; band < tx::bandCount; ++band) {
        double K = 0.05 + strength * absorptionBand(peak, width, band);
        double S = 0.3 + 0.002 * band + 0.01 * (index % 5);
        if (which == 0) {
            K = 0.01;
            S = 1.5;
        } else if (which == 1) {
            K = 3.0 - 0.004 * band;
            S = 0.3;
        }
        colorant.coefK[band] = K;
        colorant.coefS[band] = S;
    }
    return colorant;
}

} // namespace colorantFixtures
