/*
 * Turns single-band stimuli and the perfect white into the points and colours of a chromaticity
 * diagram. computeSpectralLocus resets the result, then writes the white point, the band stimuli
 * and the two splines over wavelength into one SpectralLocus; spectralLocusPoint later
 * interpolates between bands from that structure, so it needs a filled one. wavelengthColor stands
 * apart and uses neither tables nor records: it multiplies a piecewise linear hue by an intensity
 * and applies a power curve to each channel.
 */
#include "Chromaticity.h"

#include "ColorSystem.h"
#include "Colorimetry.h"
#include "CurveFitting.h"
#include "IlluminantSlots.h"
#include "Records.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tx {

namespace {

// One interval of a natural cubic spline: values v and second derivatives m at the
// interval's ends t0 and t1 = t0 + h.
double splineValue(const double *v, const double *m, int j, double t0, double t1, double h, double t)
{
    const double a = t1 - t;
    const double b = t - t0;
    return (m[j] * a * a * a + m[j + 1] * b * b * b) / (6 * h) + (v[j] * a + v[j + 1] * b) / h
           - (h / 6) * (m[j] * a + m[j + 1] * b);
}

void whitePoint(SpectralLocus *locus, const illuminant *w1, const illuminant *w2, const illuminant *w3,
                int shown)
{
    sample white;
    perfectWhite(&white, w1, w2, w3, CieYxy);
    // The white was computed in CieYxy, so slots 1 and 2 hold x and y.
    const IlluminantSlots shownSlots = illuminantSlots(&white, shown);
    locus->whiteX = shownSlots.res[1];
    locus->whiteY = shownSlots.res[2];
    locus->whiteColor = shownSlots.rgb;
}

// Band i's stimulus is 100 % in that band alone, so the table's power cancels in its
// chromaticity. Its display colour is taken at Y = 100, after x and y were.
void bandStimuli(SpectralLocus *locus, const illuminant *w1, const illuminant *w2, const illuminant *w3,
                 int shown)
{
    sample stimulus;
    for (int i = 0; i < bandCount; ++i) {
        stimulus.reflectance[i] = 100.0;
        computeXYZ(&stimulus, w1, w2, w3);
        computeYxy(&stimulus, w1, w2, w3);
        const IlluminantSlots shownSlots = illuminantSlots(&stimulus, shown);
        // The slots refer into the record, so scaling them changes the stimulus that
        // computeDisplayColors reads. With Y = 4 the factor is 25. x and y in slots 1 and 2 are
        // ratios and stay as they were.
        const double toFullLightness = 100.0 / shownSlots.Y;
        shownSlots.X *= toFullLightness;
        shownSlots.Y *= toFullLightness;
        shownSlots.Z *= toFullLightness;
        locus->locusX[i] = shownSlots.res[1];
        locus->locusY[i] = shownSlots.res[2];
        computeDisplayColors(&stimulus, w1, w2, w3);
        locus->bandColors[i] = shownSlots.rgb;
        // Clears this band again so that the next pass has one band alone.
        stimulus.reflectance[i] = 0.0;
    }
}

struct Hue
{
    double r, g, b;
};

Hue hueOf(double w)
{
    // Below 380 nm red would pass 1, as 2 at 320 nm, but intensityOf gives 0 there and the channel
    // stays 0.
    if (w < 440)
        return {(440 - w) / 60, 0, 1};
    if (w < 490)
        return {0, (w - 440) / 50, 1};
    if (w < 510)
        return {0, 1, (510 - w) / 20};
    if (w < 580)
        return {(w - 510) / 70, 1, 0};
    if (w < 645)
        return {1, (645 - w) / 65, 0};
    return {1, 0, 0};
}

// The eye's sensitivity falls off at both ends of the visible range.
double intensityOf(double w)
{
    // 400 nm gives 0.3 + 0.7 · 20 / 40 = 0.65.
    if (w >= 380 && w < 420)
        return 0.3 + 0.7 * (w - 380) / 40;
    if (w >= 420 && w < 701)
        return 1.0;
    if (w >= 701 && w < 780)
        return 0.3 + 0.7 * (780 - w) / 80;
    return 0.0;
}

int channel(double component, double intensity)
{
    if (component == 0.0)
        return 0;
    // The power 0.8 lifts middle values: at 610 nm green is 35 / 65 at full intensity, which gives
    // 155 rather than 137.
    return int(std::lround(255.0 * std::pow(component * intensity, 0.8)));
}

} // namespace

void perfectWhite(sample *white, const illuminant *w1, const illuminant *w2, const illuminant *w3, int system)
{
    *white = sample();
    std::fill(std::begin(white->reflectance), std::end(white->reflectance), 100.0);
    white->flag_spec = 1;
    computeXYZ(white, w1, w2, w3);
    computeCoordinates(white, w1, w2, w3, system);
    computeDisplayColors(white, w1, w2, w3);
}

void computeSpectralLocus(SpectralLocus *locus, const illuminant *w1, const illuminant *w2,
                          const illuminant *w3, int shown)
{
    *locus = SpectralLocus();
    whitePoint(locus, w1, w2, w3, shown);
    bandStimuli(locus, w1, w2, w3, shown);
    // Both splines run over these wavelengths, so they are filled before the calls below.
    for (int i = 0; i < bandCount; ++i)
        locus->wavelengths[i] = wavelengthOf(i);
    splineSecondDerivatives(bandCount, locus->wavelengths, locus->locusX, locus->locusXSecond,
                            locus->locusXSteps);
    splineSecondDerivatives(bandCount, locus->wavelengths, locus->locusY, locus->locusYSecond,
                            locus->locusYSteps);
}

QPointF spectralLocusPoint(const SpectralLocus &locus, int interval, int step, int steps)
{
    const int j = interval;
    const double t0 = locus.wavelengths[j];
    const double t1 = locus.wavelengths[j + 1];
    // Element j + 1 of the steps is the width of interval j. With step equal to steps, t reaches
    // t1 and the spline gives band j + 1's own value.
    const double hx = locus.locusXSteps[j + 1];
    const double hy = locus.locusYSteps[j + 1];
    const double tX = t0 + step * hx / steps;
    const double tY = t0 + step * hy / steps;
    return QPointF(splineValue(locus.locusX, locus.locusXSecond, j, t0, t1, hx, tX),
                   splineValue(locus.locusY, locus.locusYSecond, j, t0, t1, hy, tY));
}

DisplayChannels wavelengthColor(double nanometres)
{
    const Hue hue = hueOf(nanometres);
    const double intensity = intensityOf(nanometres);
    return {channel(hue.r, intensity), channel(hue.g, intensity), channel(hue.b, intensity)};
}

} // namespace tx
