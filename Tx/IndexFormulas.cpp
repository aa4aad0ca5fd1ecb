/*
 * Reduces a colour to one brightness, whiteness or yellowness number. computeIndexValue picks the
 * formula by kind and, where the result blocks hold other coordinates than the formula reads,
 * returns a refusal and leaves value alone. R457 takes the spectrum of rowRecord and needs no such
 * check; the other kinds read the result block of the shown illuminant in record.
 */
#include "IndexFormulas.h"

#include "Chromaticity.h"
#include "ColorSystem.h"
#include "IlluminantSlots.h"

namespace {

// The R457 weighting of 400 to 510 nm, in single precision as it is tabulated.
constexpr float r457Weights[12] = {0.213f, 1.430f, 3.885f, 7.364f, 12.295f, 17.609f,
                                   21.345f, 18.933f, 11.334f, 4.333f, 1.195f, 0.064f};

} // namespace

double brightnessR457(const double *reflectance)
{
    double sum = 0.0;
    for (int band = 0; band < 12; ++band)
        sum += reflectance[band] * r457Weights[band] / 100.0;
    return sum;
}

double whitenessE313(double Y, double Z)
{
    const double whiteness = 3.388 * Z - 3.0 * Y;
    return whiteness < 0.0 ? 0.0 : whiteness;
}

double yellownessE313(double Y, double Z)
{
    return Y == 0.0 ? 0.0 : 100.0 * (1.0 - 0.847 * Z / Y);
}

double yellownessD1925(double X, double Y, double Z)
{
    return Y == 0.0 ? 0.0 : 100.0 * (1.28 * X - 1.06 * Z) / Y;
}

double whitenessCie(double Y, double x, double y, double xn, double yn)
{
    const double whiteness = Y + 800.0 * (xn - x) + 1700.0 * (yn - y);
    // At Y = 80 the upper limit is 120, so a whiteness of 110 is kept and 130 gives 0. Below Y =
    // 64 the limits cross and the result is 0 for any chromaticity.
    return whiteness >= 40.0 && whiteness <= 5.0 * Y - 280.0 ? whiteness : 0.0;
}

namespace tx {

namespace {

bool hasTristimulus(const sample &record)
{
    return !(record.X1 == 0.0 && record.Y1 == 0.0 && record.Z1 == 0.0);
}

// An entry without tristimulus values has no whiteness to judge, in any colour system.
IndexRefusal whitenessCieOf(double *value, const IndexInput &input)
{
    // Tested before the colour system, so an empty entry gives 0 without a refusal in Yxy and
    // elsewhere alike.
    if (!hasTristimulus(*input.record)) {
        *value = 0.0;
        return IndexRefusal::None;
    }
    if (input.system != CieYxy)
        return IndexRefusal::NeedsYxy;
    sample white;
    perfectWhite(&white, input.w1, input.w2, input.w3, input.system);
    // Colour and white are read under the same illuminant, because the formula measures the
    // distance between their chromaticities.
    const double *results = resultsUnder(*input.record, input.shownIlluminant);
    const double *whiteResults = resultsUnder(white, input.shownIlluminant);
    *value = whitenessCie(results[0], results[1], results[2], whiteResults[1], whiteResults[2]);
    return IndexRefusal::None;
}

double tristimulusIndex(int kind, const double *xyz)
{
    switch (kind) {
    case IndexWIE313:
        return whitenessE313(xyz[1], xyz[2]);
    case IndexYI313:
        return yellownessE313(xyz[1], xyz[2]);
    default:
        return yellownessD1925(xyz[0], xyz[1], xyz[2]);
    }
}

} // namespace

IndexRefusal computeIndexValue(double *value, int kind, const IndexInput &input)
{
    switch (kind) {
    case IndexR457:
        *value = brightnessR457(input.rowRecord->reflectance);
        return IndexRefusal::None;
    case IndexWIE313:
    case IndexYI313:
    case IndexYID1925:
        if (input.system != CieXyz || input.observer != 0)
            return IndexRefusal::NeedsXyzTwoDegree;
        *value = tristimulusIndex(kind, resultsUnder(*input.record, input.shownIlluminant));
        return IndexRefusal::None;
    case IndexWICIE:
        return whitenessCieOf(value, input);
    default:
        return IndexRefusal::None;
    }
}

} // namespace tx
