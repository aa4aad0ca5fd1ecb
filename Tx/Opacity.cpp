/*
 * Advances a caller-held measurement by one entry, keeping the white Y as the divisor for the
 * black one that follows.
 */
#include "Opacity.h"

#include "Colorimetry.h"

namespace tx {

OpacityStep takeOpacityStep(OpacityMeasurement *measurement, const sample &entry, const illuminant *w1)
{
    if (measurement->state != 1 && measurement->state != 2)
        return OpacityStep::Nothing;
    if (!entry.flag_spec)
        return OpacityStep::NoSpectrum;
    sample record = entry;
    computeXYZ(&record, w1, nullptr, nullptr);
    const double y = record.Y1;
    if (measurement->state == 2) {
        measurement->state = 3;
        // A black Y of 4 over a reference of 80 gives 5 percent.
        measurement->opacity = y / measurement->reference * 100.0;
        return OpacityStep::BlackTaken;
    }
    // The negated test also refuses a NaN Y, leaving state 1 for another try.
    if (!(y > 0.0))
        return OpacityStep::DarkWhite;
    measurement->reference = y;
    measurement->state = 2;
    return OpacityStep::WhiteTaken;
}

} // namespace tx
