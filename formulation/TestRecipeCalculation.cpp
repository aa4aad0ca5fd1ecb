/*
 * Formats recipe amounts as text and cuts them to slider positions, with 0 for non-finite or huge
 * values.
 */
#include "TestRecipeCalculation.h"

#include <algorithm>
#include <cmath>

namespace tx {

QString amountText(double amount)
{
    return QString::number(amount, 'g', 6);
}

int amountPosition(double amount)
{
    return std::isfinite(amount) && std::fabs(amount) < 1e9 ? static_cast<int>(amount) : 0;
}

} // namespace tx
