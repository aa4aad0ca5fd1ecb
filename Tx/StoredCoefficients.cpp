/*
 * Turns stored rows of fit flags and coefficients into the arrays of one half of a colorant. Each
 * flag first becomes a wide integer by the caller's rule; that number decides which coefficients
 * the band uses, and a separate step cuts it to the 8 bits that are kept. Nothing is remembered
 * between calls.
 */
#include "StoredCoefficients.h"

#include "Records.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {

constexpr int unknownFitType = 127;
constexpr double beyondIntegers = 1e18;   // within long long
constexpr double beyondInt32 = 2147483648.0;

// The type that decides which coefficients a band uses: it may lie outside 8 bits (the
// characterization rule keeps a negative flag's sign for that decision).
long long fitTypeOf(double flag, FitTypeRule rule)
{
    // Size is tested before each cast because converting a double that the integer cannot hold is
    // undefined. A flag of 258.7 gives 2, 127 and 258 under the three rules, in the order of the
    // cases.
    switch (rule) {
    case FitTypeRule::lowByte:
        return std::isfinite(flag) && std::fabs(flag) < beyondIntegers ? static_cast<long long>(flag) & 0xff : 0;
    case FitTypeRule::unknownBeyond127:
        return std::fabs(flag) < unknownFitType ? static_cast<long long>(flag) : unknownFitType;
    case FitTypeRule::int32:
        return std::isfinite(flag) && std::fabs(flag) < beyondInt32 ? static_cast<long long>(flag) : 0;
    }
    return 0;
}

char typeAsStored(long long type, FitTypeRule rule)
{
    // A flag of -3 is still -3 when the coefficients are chosen and turns into 127 only here.
    if (rule == FitTypeRule::unknownBeyond127 && type < 0)
        return char(unknownFitType);
    return static_cast<char>(static_cast<unsigned char>(type & 0xff));
}

void takeUnused(double &coefficient, double stored, bool isUsed, UnusedCoefficients unused)
{
    if (isUsed)
        coefficient = stored;
    else if (unused == UnusedCoefficients::zeroed)
        coefficient = 0.0;
}

} // namespace

char storedFitType(double flag, FitTypeRule rule)
{
    return typeAsStored(fitTypeOf(flag, rule), rule);
}

bool coefficientsFromStoredRows(double *coefficients, char *types, const QVector<double> &flags,
                                const QVector<double> &a1, const QVector<double> &a2, const QVector<double> &a3,
                                const StoredRowRules &rules)
{
    if (std::min({flags.size(), a1.size(), a2.size(), a3.size()}) < bandCount)
        return false;
    for (int band = 0; band < bandCount; ++band) {
        const long long type = fitTypeOf(flags[band], rules.fitType);
        types[band] = typeAsStored(type, rules.fitType);
        coefficients[band] = a1[band];
        // The runs lie one after another, so for band 5 a2 goes to index 37 and a3 to 69.
        takeUnused(coefficients[bandCount + band], a2[band], type > 0, rules.unused);
        takeUnused(coefficients[2 * bandCount + band], a3[band], type > 2, rules.unused);
    }
    return true;
}

} // namespace tx
