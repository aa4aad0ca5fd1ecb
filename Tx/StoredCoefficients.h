#pragma once

// A colorant's stored coefficient rows (the COEFK and COEFS tables: per band a fit flag and
// the coefficients a1, a2, a3) into the K or the S half of a tx::colorant.
//
// The flag is stored as a number and the colorant keeps a fit type in 8 bits. The readers
// of the rows have always turned flags into types by different rules; each names its rule.

#include <QVector>

namespace tx {

enum class FitTypeRule {
    // The recipe windows: the integer part's low 8 bits as a type from 0 to 255; a flag
    // beyond the integers (not finite, or 1e18 or more in size) is type 0.
    lowByte,
    // Characterization: the integer part; a flag of 127 or more in size (or not a number)
    // is the unknown type 127, and so is a negative one, which uses no a2 or a3.
    unknownBeyond127,
    // The colorant library and the database object: the integer part in 8 bits; a flag
    // beyond 32-bit integers (or not finite) is type 0.
    int32,
};

// What becomes of the a2 and a3 of a band whose type does not use them (a2 is used from
// type 1 on, a3 from type 3 on).
enum class UnusedCoefficients {
    zeroed,   // the recipe windows
    kept,     // characterization: they keep their earlier values
};

struct StoredRowRules
{
    FitTypeRule fitType;
    UnusedCoefficients unused;
};

inline constexpr StoredRowRules recipeWindowRows{FitTypeRule::lowByte, UnusedCoefficients::zeroed};
inline constexpr StoredRowRules characterizationRows{FitTypeRule::unknownBeyond127, UnusedCoefficients::kept};

// The fit type a flag gives by the rule, as the colorant stores it.
char storedFitType(double flag, FitTypeRule rule);

// The first row (32 values in each of flags, a1, a2, a3) into one half of a colorant:
// coefficients receives three runs of 32, types one. False, with nothing written, when a
// row holds fewer than 32 bands.
bool coefficientsFromStoredRows(double *coefficients, char *types, const QVector<double> &flags,
                                const QVector<double> &a1, const QVector<double> &a2, const QVector<double> &a3,
                                const StoredRowRules &rules);

} // namespace tx
