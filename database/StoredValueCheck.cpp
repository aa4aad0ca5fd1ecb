/*
 * Tests numbers and names against their limits and keeps one message for the first refusal. Once
 * it is set, value and name return false without looking, so a caller can chain checks and read
 * error() at the end.
 */
#include "StoredValueCheck.h"

#include "Records.h"

#include <cmath>

namespace kq {

namespace {

bool within(double value, const StoredRange &range)
{
    // The upper bound always belongs to the range; only the lower one can be left out, so 0 passes
    // a low of 0 only with includesLow.
    const bool aboveLow = range.includesLow ? value >= range.low : value > range.low;
    return std::isfinite(value) && aboveLow && value <= range.high;
}

QString rangeText(const StoredRange &range)
{
    return QStringLiteral("%1%2, %3]")
        .arg(range.includesLow ? QLatin1Char('[') : QLatin1Char('('))
        .arg(range.low, 0, 'g')
        .arg(range.high, 0, 'g');
}

} // namespace

bool StoredValueCheck::value(const QString &field, double value, const StoredRange &range)
{
    if (!passed())
        return false;
    if (within(value, range))
        return true;
    // The three-argument arg replaces all markers in one pass, so a "%2" inside field stays as it
    // is.
    m_error = tr("Nothing was stored: %1 = %2 is outside %3.")
                  .arg(field, QString::number(value, 'g', 6), rangeText(range));
    return false;
}

// values must hold tx::bandCount entries. With scale 100, a stored fraction of 0.45 is tested, and
// reported, as 45.
bool StoredValueCheck::bands(const QString &pattern, const double *values, const StoredRange &range, double scale)
{
    for (int band = 0; band < tx::bandCount; ++band) {
        if (!value(pattern.arg(tx::wavelengthOf(band)), values[band] * scale, range))
            return false;
    }
    return true;
}

bool StoredValueCheck::name(const QString &field, const QString &text)
{
    if (!passed())
        return false;
    // Trimming serves the test only; the caller's text is not changed.
    if (text.trimmed().isEmpty())
        m_error = tr("Nothing was stored: the %1 is empty.").arg(field);
    else if (text.contains(QChar(0)))
        m_error = tr("Nothing was stored: the %1 holds a NUL character.").arg(field);
    return passed();
}

} // namespace kq
