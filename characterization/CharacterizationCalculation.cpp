#include "CharacterizationCalculation.h"

#include "KubelkaMunk.h"

#include <algorithm>

namespace tx {

namespace {

constexpr double lowestK1 = 0.001;
constexpr double highestK1 = 0.04;

void correct(letdown &record, const double *coefficients)
{
    saundersonCorrection(record, coefficients[0], coefficients[1], coefficients[2], coefficients[3],
                         coefficients[4]);
}

} // namespace

bool letdownFromSpectrum(letdown &record, const QVector<double> &percent, const double *coefficients)
{
    if (percent.size() < bandCount)
        return false;
    record = letdown();
    for (int band = 0; band < bandCount; ++band) {
        record.reflectance[band] = percent[band] * 0.01;
        record.flag_use_K[band] = 1;
        record.flag_use_S[band] = 1;
    }
    correct(record, coefficients);
    return true;
}

void correctLetdowns(letdown *letdowns, int count, const double *coefficients)
{
    for (int i = 0; i < count; ++i)
        correct(letdowns[i], coefficients);
}

double k1FromLowestReflectance(double lowestPercent)
{
    return std::clamp(lowestPercent * 0.01 - lowestK1, lowestK1, highestK1);
}

} // namespace tx
