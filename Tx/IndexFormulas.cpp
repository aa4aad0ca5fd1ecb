#include "IndexFormulas.h"

namespace {

// The R457 weighting of 400 to 510 nm, in single precision as it is tabulated.
constexpr float r457Weights[12] = {0.213f, 1.430f, 3.885f, 7.364f, 12.295f, 17.609f,
                                   21.345f, 18.933f, 11.334f, 4.333f, 1.195f, 0.064f};

} // namespace

double brightnessR457(const double *reflectance)
{
    double sum = 0.0;
    for (int band = 0; band < 12; ++band)
        sum += reflectance[band] * r457Weights[band] / 100.0;
    return sum;
}

double whitenessE313(double Y, double Z)
{
    const double whiteness = 3.388 * Z - 3.0 * Y;
    return whiteness < 0.0 ? 0.0 : whiteness;
}

double yellownessE313(double Y, double Z)
{
    return Y == 0.0 ? 0.0 : 100.0 * (1.0 - 0.847 * Z / Y);
}

double yellownessD1925(double X, double Y, double Z)
{
    return Y == 0.0 ? 0.0 : 100.0 * (1.28 * X - 1.06 * Z) / Y;
}

double whitenessCie(double Y, double x, double y, double xn, double yn)
{
    const double whiteness = Y + 800.0 * (xn - x) + 1700.0 * (yn - y);
    return whiteness >= 40.0 && whiteness <= 5.0 * Y - 280.0 ? whiteness : 0.0;
}
