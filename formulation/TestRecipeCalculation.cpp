#include "TestRecipeCalculation.h"

#include <algorithm>
#include <cmath>

namespace tx {

QVector<double> recipeFractions(const QVector<double> &amounts)
{
    double total = 0.0;
    for (double amount : amounts)
        total += amount;
    QVector<double> fractions;
    fractions.reserve(amounts.size());
    for (double amount : amounts)
        fractions << amount / total;
    return fractions;
}

bool coefficientsFromRows(double *coefficients, char *types, const QVector<double> &flags,
                          const QVector<double> &first, const QVector<double> &second,
                          const QVector<double> &third)
{
    const int bands = tx::bandCount;
    if (std::min({flags.size(), first.size(), second.size(), third.size()}) < bands)
        return false;
    for (int band = 0; band < bands; ++band) {
        // A stored flag beyond the integers gives type 0 rather than an undefined cast.
        const double flag = flags[band];
        const long long whole = std::isfinite(flag) && std::fabs(flag) < 1e18 ? static_cast<long long>(flag) : 0;
        const unsigned char type = static_cast<unsigned char>(whole & 0xff);
        types[band] = static_cast<char>(type);
        coefficients[band] = first[band];
        coefficients[bands + band] = type > 0 ? second[band] : 0.0;
        coefficients[2 * bands + band] = type > 2 ? third[band] : 0.0;
    }
    return true;
}

QString amountText(double amount)
{
    return QString::number(amount, 'g', 6);
}

int amountPosition(double amount)
{
    return std::isfinite(amount) && std::fabs(amount) < 1e9 ? static_cast<int>(amount) : 0;
}

} // namespace tx
