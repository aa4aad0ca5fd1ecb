#pragma once

#include "RecipeCalculation.h"
#include "Records.h"

#include <QVector>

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

} // namespace tx
