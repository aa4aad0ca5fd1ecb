/*
 * Converts recipe quantities between amounts, shares of 1 and slider positions, derives the batch
 * factor, and searches for the slider positions with the lowest colour difference. The functions
 * keep no state between calls: callers pass the arrays, and sliderSearch changes the slider array
 * in place. sliderSearch asks probeDirection which way to go and then walks that way. Both try
 * positions through the caller's measure callback, so whenever they put a slider back they measure
 * again, which leaves the caller on the restored positions.
 */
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
    // std::clamp hands NaN through, because its comparisons with NaN are false, so the clamp below
    // could not catch it. Infinity gives 0 too, while a finite 1.2 is clamped to 10000.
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
    // The mix comes first because it leaves the predicted K and S in mixture[0], which
    // computeKSFactor needs at the end. The corrections work on the scratch element measured, not
    // on factor.reflectance.
    mixColorants(colorants, mixture, count, factor, false);
    letdown measured;
    std::copy(factor.reflectance, factor.reflectance + bandCount, measured.reflectance);
    saundersonCorrection(measured, coefficients[0], coefficients[1], coefficients[2], coefficients[3],
                         coefficients[4]);
    computeKSRatio(measured);
    std::copy(measured.K_by_S, measured.K_by_S + bandCount, factor.K_by_S);
    computeKSFactor(factor, mixture[0]);
}

QVector<int> workingOrder(const QVector<bool> &fixedRows)
{
    QVector<int> order;
    if (fixedRows.isEmpty())
        return order;
    // Row 0 leads whatever its flag says. Flags false, true, false, true give the order 0, 2, 1,
    // 3.
    order << 0;
    for (int row = 1; row < fixedRows.size(); ++row) {
        if (!fixedRows[row])
            order << row;
    }
    for (int row = 1; row < fixedRows.size(); ++row) {
        if (fixedRows[row])
            order << row;
    }
    return order;
}

QVector<double> startFractions(const QVector<double> &quantities, double remaining)
{
    QVector<double> fractions = recipeFractions(quantities);
    for (double &fraction : fractions)
        fraction *= remaining;
    return fractions;
}

namespace {

double sumOrOne(const QVector<double> &values)
{
    const double sum = std::accumulate(values.begin(), values.end(), 0.0);
    return sum == 0.0 ? 1.0 : sum;
}

} // namespace

BatchAdditions batchAdditions(const QVector<double> &batch, const QVector<double> &fractions, double quantity,
                              double maximum)
{
    BatchAdditions result;
    const int rows = std::min(batch.size(), fractions.size());
    const double batchSum = sumOrOne(batch);
    double best = 1.0;
    int limiting = -1;
    for (int r = 0; r < rows; ++r) {
        // Written as a negation so that NaN shares are skipped along with zero and negative ones;
        // a limiting row therefore has a positive share to divide by below.
        if (!(fractions[r] > 0.0))
            continue;
        // Batch amounts 60 and 40 with new shares 0.5 and 0.5 give ratios 0.83 and 1.25, so row 0
        // limits. For a quantity of 100 the total becomes 100 * 0.6 / 0.5 = 120, the new amounts
        // 60 and 60, the additions 0 and 20. A colorant new to the batch gets 1.0, which is never
        // below best.
        const double ratio = batch[r] != 0.0 ? fractions[r] / (batch[r] / batchSum) : 1.0;
        const bool eligible = batch[r] == 0.0 || ratio > 0.05;
        if (eligible && ratio < best) {
            best = ratio;
            limiting = r;
        }
    }
    result.total = quantity;
    if (limiting >= 0) {
        const double total = quantity * (batch[limiting] / batchSum) / fractions[limiting];
        if (std::isfinite(total)) {
            result.total = total;
            result.limiting = limiting;
        }
    }
    for (int r = 0; r < rows; ++r) {
        result.sums << result.total * fractions[r];
        // A row whose share fell too far to be the limiting one would come out negative; nothing
        // can be taken out of a batch, so it adds 0.
        result.additions << std::max(0.0, result.sums[r] - quantity * batch[r] / batchSum);
    }
    // With the 60 and 40 batch and a maximum of 10, the addition of 20 is too large: the additions
    // shrink to 0 and 10, the new amounts are 60 and 50, and the shares 0.545 and 0.455.
    if (maximum < result.total - quantity) {
        result.rescaled = true;
        const double additionSum = sumOrOne(result.additions);
        for (int r = 0; r < rows; ++r) {
            result.additions[r] = maximum * result.additions[r] / additionSum;
            result.sums[r] = result.additions[r] + batch[r];
        }
        const double newSum = sumOrOne(result.sums);
        for (int r = 0; r < rows; ++r)
            result.fractions << result.sums[r] / newSum;
    }
    return result;
}

QVector<double> sliderFractions(const QVector<int> &sliders, double remaining)
{
    // A double, so that position / sum is no integer division: positions 6000 and 2000 with 0.8
    // remaining give 0.6 and 0.2.
    double sum = std::accumulate(sliders.begin(), sliders.end(), 0.0);
    if (sum == 0.0)
        sum = 1.0;
    QVector<double> fractions;
    for (int position : sliders)
        fractions << position / sum * remaining;
    return fractions;
}

namespace {

int clampedPosition(double position)
{
    return static_cast<int>(std::clamp(position, 0.0, double(sliderScale)));
}

} // namespace

int probeDirection(QVector<int> &sliders, int index, int start, int range, double best, const SliderMeasure &measure)
{
    const int h = std::max(1, range / 20);
    double up = best;
    bool foundUp = false;
    int position = start;
    for (int k = 0; k < range; k += h) {
        // k is added to the last position, not to start: with range 100, h is 5 and the trials
        // stand 0, 5, 15, 30 and so on up to 950 above start. This upward probe ends at its first
        // improvement; the downward one runs to its end and keeps the lowest reading.
        position = std::min(position + k, sliderScale);
        sliders[index] = clampedPosition(position);
        const double reading = measure(sliders);
        if (reading < best) {
            up = reading;
            foundUp = true;
            break;
        }
    }
    sliders[index] = clampedPosition(start);
    measure(sliders);
    double down = best;
    bool foundDown = false;
    position = start;
    for (int k = 0; k < range; k += h) {
        position = std::max(position - k, 0);
        sliders[index] = clampedPosition(position);
        const double reading = measure(sliders);
        if (reading < best) {
            foundDown = true;
            down = std::min(down, reading);
        }
    }
    sliders[index] = clampedPosition(start);
    measure(sliders);
    // If only the upward probe improved, down still equals best and is the larger, giving +1. If
    // neither did, the two are equal and the last line gives +1.
    if (std::abs(down) > std::abs(up))
        return 1;
    return foundUp || foundDown ? -1 : 1;
}

double sliderSearch(QVector<int> &sliders, double start, const SliderMeasure &measure,
                    const std::function<bool()> &stop)
{
    double best = start;
    if (start < sliderSearchGoal)
        return best;
    for (int pass = 0; pass < sliderSearchPasses; ++pass) {
        // Between passes the sliders stand on the best positions, so best is the difference
        // of the recipe as it stands.
        if (stop() || best <= sliderSearchGoal)
            break;
        for (int index = 0; index < sliders.size(); ++index) {
            int good = sliders[index];
            int step = probeDirection(sliders, index, sliders[index], 100, best, measure) * 100;
            for (int reductions = 0; reductions < 3;) {
                sliders[index] = clampedPosition(double(sliders[index]) + step);
                const double reading = measure(sliders);
                // An improvement repeats the same step without counting a reduction. If 5100
                // improves on 5000 and 5200 does not improve on 5100, the slider returns to 5100
                // and goes on with step 10, then 1. The comparison is strict, so a slider held at
                // 0 or 10000 that reads the same again moves on to the finer step.
                if (reading < best) {
                    best = reading;
                    good = sliders[index];
                    continue;
                }
                sliders[index] = clampedPosition(good);
                measure(sliders);
                step /= 10;
                ++reductions;
            }
        }
    }
    return best;
}

} // namespace tx
