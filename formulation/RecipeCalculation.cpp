#include "RecipeCalculation.h"

#include "StoredCoefficients.h"

#include <numeric>

namespace tx {

QVector<double> recipeFractions(const QVector<double> &quantities)
{
    double sum = std::accumulate(quantities.cbegin(), quantities.cend(), 0.0);
    if (sum == 0.0)
        sum = 1.0;
    QVector<double> fractions;
    fractions.reserve(quantities.size());
    for (double quantity : quantities)
        fractions << quantity / sum;
    return fractions;
}

bool coefficientsFromRows(double *coefficients, char *types, const QVector<double> &flags,
                          const QVector<double> &first, const QVector<double> &second,
                          const QVector<double> &third)
{
    return coefficientsFromStoredRows(coefficients, types, flags, first, second, third, recipeWindowRows);
}

} // namespace tx
