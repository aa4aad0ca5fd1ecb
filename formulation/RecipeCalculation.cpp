#include "RecipeCalculation.h"

#include "Records.h"

#include <algorithm>
#include <cmath>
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

} // namespace tx
