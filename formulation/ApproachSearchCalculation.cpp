/*
 * Turns spectra into distances from a source curve and sorts them. The source is prepared once
 * with the search's settings, nearestValue is then called per record with the same settings, and
 * rankNearest orders the collected values. The functions keep no state between calls.
 */
#include "ApproachSearchCalculation.h"

#include "ColorDifference.h"
#include "Colorimetry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tx {

namespace {

// The largest value the ranking orders; anything else is no distance to speak of.
constexpr double rankBound = 1000000.0;

// NaN, infinity and 1000000 itself fail; negative values such as -1 pass and rank ahead of 0.
bool isRankable(double value)
{
    return std::isfinite(value) && value < rankBound;
}

} // namespace

void prepareNearestSource(tx::sample *source, const NearestSettings &settings)
{
    if (source->flag_spec)
        computeXYZ(source, settings.w1, settings.w2, settings.w3);
    computeCoordinates(source, settings.w1, settings.w2, settings.w3, settings.system);
}

double nearestValue(const double *reflectance, const tx::sample &source, const NearestSettings &settings,
                    NearestCriterion criterion)
{
    tx::sample record;
    std::copy(reflectance, reflectance + tx::bandCount, record.reflectance);
    record.flag_spec = 1;
    if (criterion == NearestCriterion::Correlation) {
        // This path needs only the two spectra, so it skips the colour coordinates and the copy of
        // the source.
        computeMeta(&record, &source);
        return record.meta;
    }
    tx::sample reference = source;
    computeXYZ(&record, settings.w1, settings.w2, settings.w3);
    computeCoordinates(&record, settings.w1, settings.w2, settings.w3, settings.system);
    computeDifferences(&record, &reference, settings.w1, settings.w2, settings.w3, 1, 1, 1, 1, 1, 1,
                       settings.system, settings.formula);
    return record.res1[6];
}

QVector<int> rankNearest(const QVector<double> &values, const QVector<int> &numeros)
{
    QVector<int> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    // Rankability is compared first, so NaN never reaches the < below, where it would break the
    // consistent order the sort needs. Values NaN, 3, 1.5, 3 with numbers 7, 9, 4, 2 give
    // positions 2, 3, 1, 0.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const bool rankableA = isRankable(values[a]);
        const bool rankableB = isRankable(values[b]);
        if (rankableA != rankableB)
            return rankableA;
        if (rankableA && values[a] != values[b])
            return values[a] < values[b];
        return numeros.value(a) < numeros.value(b);
    });
    return order;
}

} // namespace tx
