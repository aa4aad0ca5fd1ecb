#pragma once

#include "Records.h"

#include <QPointF>

namespace tx {

// The perfect white, 100 % in all 32 bands, with its tristimulus values, its coordinates in
// the colour system and its display colours under the three tables. It replaces every
// field of the record; flag_spec is 1.
void perfectWhite(sample *white, const illuminant *w1, const illuminant *w2, const illuminant *w3,
                  int system);

// The spectral locus of one of the three tables: the chromaticities of the 32 single-band
// stimuli (400 to 710 nm), the natural cubic spline of x and of y over wavelength, the
// stimuli's display colours at Y = 100, and the chromaticity and display colour of the
// perfect white under that table.
struct SpectralLocus
{
    double whiteX = 0.0;
    double whiteY = 0.0;
    qint32 whiteColor = 0;
    double wavelengths[bandCount] = {};
    double locusX[bandCount] = {};
    double locusXSecond[bandCount] = {}; // second derivatives of the spline of x
    double locusXSteps[bandCount] = {};  // element i: wavelengths[i] - wavelengths[i - 1]
    double locusY[bandCount] = {};
    double locusYSecond[bandCount] = {};
    double locusYSteps[bandCount] = {};
    qint32 bandColors[bandCount] = {}; // 0x00BBGGRR
};

// shown = 0, 1 or 2 picks table w1, w2 or w3; the other tables only need to be valid.
void computeSpectralLocus(SpectralLocus *locus, const illuminant *w1, const illuminant *w2,
                          const illuminant *w3, int shown);

// The point of the splines step steps of the way from band interval to band interval + 1
// (interval 0..30, step 1..steps).
QPointF spectralLocusPoint(const SpectralLocus &locus, int interval, int step, int steps);

// An approximate display colour of light of one wavelength, for pictures rather than
// measurement: a ramp between the hues of the spectrum that fades towards both ends of the
// visible range. Channels 0..255; black outside 380 to 780 nm.
struct DisplayChannels
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

DisplayChannels wavelengthColor(double nanometres);

} // namespace tx
