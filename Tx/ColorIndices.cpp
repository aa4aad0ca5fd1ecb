#include "ColorIndices.h"

#include "Records.h"

#include <cmath>

namespace {

// Kubelka-Munk absorption over scattering of an opaque layer, from its reflectance in
// percent. A band without reflectance stays infinite, so that the strength shows it.
double absorptionOverScattering(double percent)
{
    const double R = percent / 100.0;
    return (1.0 - R) * (1.0 - R) / (2.0 * R);
}

} // namespace

double whitenessBerger(double X, double Y, double Z)
{
    return Y + 3.402 * Z - 3.897 * X;
}

double whitenessStensby(double X, double Y, double Z)
{
    return (55.251 * X - 63.5 * Y + 19.297 * Z) / std::sqrt(Y);
}

double yellowness(double X, double Y, double Z)
{
    return (107.4 * X - 94.83 * Z) / Y;
}

double colorStrength(const double *standard, const double *sample, double *strength)
{
    double sum = 0.0;
    for (int i = 0; i < tx::bandCount; ++i) {
        strength[i] = absorptionOverScattering(sample[i]) / absorptionOverScattering(standard[i])
                * 100.0;
        sum += strength[i];
    }
    return sum * 0.03125;
}

int unusableStrengthBand(const double *standard, const double *sample)
{
    const auto usable = [](double percent) { return percent > 0.0 && percent < 100.0; };
    for (int i = 0; i < tx::bandCount; ++i) {
        if (!usable(standard[i]) || !usable(sample[i]))
            return i;
    }
    return -1;
}

double relativeStrength(double a, double b)
{
    return b / a * 100.0;
}
