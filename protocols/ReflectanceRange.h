#pragma once

// The reflectances a measurement can give, in percent, both ends included: fluorescent
// samples measure above 100, none twice as much. The instrument drivers refuse a
// measurement with a value outside it, and the colour database refuses to store one.

#include <QString>

namespace reflectancerange {

inline constexpr double lowPercent = 0.0;
inline constexpr double highPercent = 200.0;

// False for NaN and the infinities too.
inline bool contains(double percent)
{
    return percent >= lowPercent && percent <= highPercent;
}

// The log's words for a refused value: "reflectance 1e+308 at 400 nm is outside 0 to 200
// percent".
inline QString refusal(double percent, int nanometres)
{
    return QStringLiteral("reflectance %1 at %2 nm is outside %3 to %4 percent")
        .arg(percent, 0, 'g', 6)
        .arg(nanometres)
        .arg(lowPercent)
        .arg(highPercent);
}

} // namespace reflectancerange
