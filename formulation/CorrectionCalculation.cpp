#include "CorrectionCalculation.h"

#include "KubelkaMunk.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tx {

int sliderPosition(double fraction)
{
    // Converting a value outside int's range (NaN included) to int is undefined.
    const double position = fraction * sliderScale;
    if (!std::isfinite(position))
        return 0;
    return static_cast<int>(std::clamp(position, 0.0, double(sliderScale)));
}

double compositionScale(const QVector<float> &quantities)
{
    double sum = 0.0;
    for (float quantity : quantities)
        sum += quantity;
    return quantities.isEmpty() || sum < 1.5 ? 100.0 : 1.0;
}

int storedColorantCount(int count)
{
    return std::clamp(count, 0, storedRecipeColorants);
}

void computeBatchFactor(ksFactor &factor, const colorant *colorants, letdown *mixture, int count,
                        const double *coefficients)
{
    mixColorants(colorants, mixture, count, factor, false);
    letdown measured;
    std::copy(factor.reflectance, factor.reflectance + bandCount, measured.reflectance);
    saundersonCorrection(measured, coefficients[0], coefficients[1], coefficients[2], coefficients[3],
                         coefficients[4]);
    computeKSRatio(measured);
    std::copy(measured.K_by_S, measured.K_by_S + bandCount, factor.K_by_S);
    computeKSFactor(factor, mixture[0]);
}

} // namespace tx
