#pragma once

#include "Records.h"

namespace tx {

// The two-click opacity measurement: the entry measured over the white background, then
// the one measured over the black. State 0 idle, 1 waiting for the white background, 2
// waiting for the black one, 3 done; reference is Y of the white background.
struct OpacityMeasurement
{
    int state = 0;
    double reference = 0.0;
    double opacity = 0.0; // percent, set when the black background is taken
};

enum class OpacityStep {
    Nothing = 0,       // the measurement was not waiting for an entry
    WhiteTaken = 1,    // reference set, state 2
    BlackTaken = 2,    // opacity set, state 3
    NoSpectrum,        // refused: the entry has no spectrum, so its Y would be 0
    DarkWhite,         // refused: a white background with Y at or below 0 divides nothing
};

// One clicked entry. Y is recomputed from the entry's spectrum under table w1 alone; the
// opacity is Y(black) / Y(white) × 100. A refusal leaves the measurement as it was.
OpacityStep takeOpacityStep(OpacityMeasurement *measurement, const sample &entry, const illuminant *w1);

} // namespace tx
