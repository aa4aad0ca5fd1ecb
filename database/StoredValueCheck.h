#pragma once

#include "ReflectanceRange.h"

#include <QCoreApplication>
#include <QString>

namespace kq {

// The values a stored number may take; one outside them, or one that is not finite, is
// refused before anything is written.
struct StoredRange
{
    double low;
    double high;
    bool includesLow;
};

// Wide enough for every measurement and computation the program makes, narrow enough to
// catch what cannot be meant: a diverged fit's 1e300, a negative amount, NaN (which SQLite
// would store as NULL and give back as 0).
namespace storedRange {
// Reflectance in percent: what an instrument may measure.
constexpr StoredRange reflectancePercent{reflectancerange::lowPercent, reflectancerange::highPercent, true};
// A colorant's share of a recipe: 0 for a colorant left without amount, at most the whole.
constexpr StoredRange recipeShare{0.0, 1.0, true};
// A letdown's concentration, at most pure; 0 is a letdown just taken in whose concentration
// the operator has not given yet, which a save keeps as work in progress.
constexpr StoredRange letdownConcentration{0.0, 1.0, true};
// K and S of a letdown and the fit coefficients (a polynomial's may be negative): the demo
// colorants stay below 20; a million is no paint.
constexpr StoredRange coefficient{-1e6, 1e6, true};
// K1, the surface reflection share, is a fraction; the characterization asks 0.001 to 0.04.
constexpr StoredRange surfaceReflection{0.0, 1.0, true};
constexpr StoredRange price{0.0, 1e9, true};
} // namespace storedRange

// Checks the values of one row before it is stored; the first value refused names its field
// in error() and every later check is passed over.
class StoredValueCheck
{
    Q_DECLARE_TR_FUNCTIONS(kq::StoredValueCheck)

public:
    bool value(const QString &field, double value, const StoredRange &range);
    // 32 band values; the field is pattern with %1 the wavelength. scale turns the values into
    // the unit of the range (100 for fractions stored in percent).
    bool bands(const QString &pattern, const double *values, const StoredRange &range, double scale = 1.0);
    // A name that is empty or all blanks, or that holds a NUL character (SQLite's text ends
    // there), is refused.
    bool name(const QString &field, const QString &text);

    bool passed() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    QString m_error;
};

} // namespace kq
