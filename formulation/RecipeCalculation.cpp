/*
 * Pure functions that turn recipe quantities into shares and display values, and pass stored
 * coefficient rows on with the recipe windows' rule set.
 */
#include "RecipeCalculation.h"

#include "StoredCoefficients.h"

#include <cmath>
#include <numeric>

namespace tx {

QVector<double> recipeFractions(const QVector<double> &quantities)
{
    double sum = std::accumulate(quantities.cbegin(), quantities.cend(), 0.0);
    // Avoids a division by zero: quantities 30 and 10 give 0.75 and 0.25, while 0 and 0 stay 0 and
    // 0.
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

QString amountText(double amount)
{
    return QString::number(amount, 'g', 6);
}

int amountPosition(double amount)
{
    // Casting a double outside the int range is undefined, hence the bound; 12.9 becomes 12.
    return std::isfinite(amount) && std::fabs(amount) < 1e9 ? static_cast<int>(amount) : 0;
}

} // namespace tx
