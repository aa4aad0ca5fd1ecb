#pragma once

#include "RecipeCalculation.h"
#include "Records.h"

#include <QVector>

#include <functional>

// The arithmetic of recipe correction: the shares of a batch's recipe, the colorant
// records made from stored coefficient rows, and the batch correction factor that makes
// the prediction of the batch's own recipe meet the batch as measured.
namespace tx {

// The largest number of colorants a stored recipe row holds.
constexpr int storedRecipeColorants = 10;
// Slider positions stand for shares of the recipe: 10000 is the whole of it.
constexpr int sliderScale = 10000;

// The slider position of a share, truncated toward zero and kept to 0..sliderScale; a
// share that is not a finite number gives 0.
int sliderPosition(double fraction);

// Quantities below 1.5 in sum (or none) are shares of 1 and are shown as percent: 100;
// larger sums are amounts, shown as they are: 1.
double compositionScale(const QVector<float> &quantities);

// A stored recipe's colorant count as the columns it may name: 0..storedRecipeColorants
// (-1, no row, reads nothing).
int storedColorantCount(int count);

// The batch correction factor per band: the measured batch's K/S (its reflectance, a
// fraction, through the Saunderson correction) over the K/S of its recipe as predicted
// without a factor. mixture holds one element per colorant with its share in cc; element 0
// receives the recipe's K and S. coefficients are k1, ka2, kb2, kc2, kd2.
void computeBatchFactor(ksFactor &factor, const colorant *colorants, letdown *mixture, int count,
                        const double *coefficients);

// The working order of a correction: row 0 first, then the other rows that vary, in row
// order, then the fixed rows in row order. Element i is the row at position i.
QVector<int> workingOrder(const QVector<bool> &fixedRows);

// The shares the variable positions start from: each quantity of the batch over their sum
// (0 counts as 1), within what the fixed rows leave.
QVector<double> startFractions(const QVector<double> &quantities, double remaining);

// A corrected recipe as amounts to add to a batch already made.
struct BatchAdditions
{
    int limiting = -1;     // the row that needs nothing added, -1 when none could be
    double total = 0.0;    // the new amount of the whole recipe
    QVector<double> sums;  // the new amount of each row
    QVector<double> additions;
    bool rescaled = false; // the additions were cut to the largest addition allowed
    QVector<double> fractions; // the shares of the new amounts; set only when rescaled
};

// The additions that turn the batch (amounts per row) into the corrected recipe (shares
// per row) of the batch quantity: the recipe is scaled so that the row whose share dropped
// most against the batch needs nothing added. A row whose share fell to 5 % of its batch
// share or below, or to nothing, is never that row; with none the recipe keeps the batch
// quantity. Additions beyond maximum in total are scaled to exactly maximum.
BatchAdditions batchAdditions(const QVector<double> &batch, const QVector<double> &fractions, double quantity,
                              double maximum);

// The shares of the variable colorants from their slider positions: each position over
// their sum (0 counts as 1), within what the fixed rows leave.
QVector<double> sliderFractions(const QVector<int> &sliders, double remaining);

// The colour difference of the recipe the slider positions give; every call applies them.
using SliderMeasure = std::function<double(const QVector<int> &sliders)>;

// The slider search stops once the difference is this small.
constexpr double sliderSearchGoal = 0.2;
constexpr int sliderSearchPasses = 19;

// Which way slider index should move from start: trials up at start, start + h,
// start + 3h, start + 6h, ... and as many down (h = range / 20, at least 1, positions kept
// to 0..sliderScale), the slider set back to start after each direction. +1 when the lowest
// difference found down is larger than the one found up, -1 when either direction found one
// below best, else +1.
int probeDirection(QVector<int> &sliders, int index, int start, int range, double best, const SliderMeasure &measure);

// Moves one slider at a time, coarse to fine (steps 100, 10, 1), keeping every move that
// lowers the difference, until it is sliderSearchGoal or less, the passes are used up or
// stop() says so between passes. start is the difference of the recipe before the search;
// sliders end on the best positions found, and the last measure was of them. Returns the
// best difference.
double sliderSearch(QVector<int> &sliders, double start, const SliderMeasure &measure,
                    const std::function<bool()> &stop);

} // namespace tx
