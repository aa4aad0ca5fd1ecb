/*
 * Treats layers through which the background can show. Transmissions follow a decadic absorption
 * law; for scattering layers hidingKS finds K and S from one layer measured over two backgrounds,
 * and reflectanceOverBackground predicts the reflectance over one. hidingDerivatives expects the
 * mixture's K, S and thickness in element 0 and leaves each colorant's dR/dc in its rint, so a
 * prediction held there must be read first.
 */
#include "LayerOptics.h"

#include "KubelkaMunk.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {

// Beyond exp(80) a thicker layer changes nothing in double precision.
constexpr double largestExponent = 80.0;
constexpr double outOfDomain = 1e38;
// Scattering of a layer whose measurements give a negative value.
constexpr double smallestScattering = 1e-4;

struct HidingPair
{
    double K = 0.0;
    double S = 0.0;
};

HidingPair hidingBand(double rho1, double g1, double rho2, double g2, double thickness)
{
    // A layer that leaves its background unchanged counts as absent, with K = S = 0; z below would
    // also divide by zero.
    if (rho1 == g1)
        return {};
    const double numerator = ((rho1 * rho2 + 1) * (g2 - g1) + (g1 * g2 + 1) * (rho1 - rho2)) / 2;
    const double denominator = rho1 * g2 - g1 * rho2;
    if (std::fabs(numerator - denominator) < 0.001)
        return {};
    double a = numerator / denominator;
    // a stands for 1 + K/S and can't be below 1 for a real layer. Mirroring 0.9 to 1.1 keeps the
    // root real and K positive.
    if (a < 1)
        a = 2 - a;
    const double b = std::sqrt(a * a - 1);
    if (b == 0.0)
        return {};
    const double z = (a * (rho1 + g1) - (rho1 * g1 + 1)) / (b * (g1 - rho1));
    // For z within -1..1 arcCoth answers plus or minus 1e38, so S becomes huge or, if negative,
    // the small substitute.
    double S = arcCoth(z) / (b * thickness);
    if (S < 0)
        S = smallestScattering;
    return {S * (a - 1), S};
}

// The layer over its background and its partial derivatives by K and S.
struct LayerReflectance
{
    double R = 1.0;
    double dRdK = 0.0;
    double dRdS = 0.0;
};

LayerReflectance layerBand(double K, double S, double g, double thickness)
{
    // Nothing here divides by S, so a purely absorbing layer works too: S = 0 gives d = K and R =
    // g / E, the background dimmed on the way in and out.
    const double d = std::sqrt(K * K + 2 * K * S);
    const bool clamped = 2 * d * thickness > largestExponent;
    const double E = std::exp(std::min(2 * d * thickness, largestExponent));
    const double m = g * S - (K + S);
    const double A = g * (K + S - d) - S;
    const double B = g * (K + S + d) - S;
    const double numerator = E * A - B;
    const double denominator = E * (m - d) - (m + d);
    LayerReflectance layer;
    // K = 0 makes d = 0 and E = 1, and the denominator vanishes. The defaults come back, R = 1
    // with zero slopes, before the divisions by d.
    if (denominator == 0.0)
        return layer;
    layer.R = numerator / denominator;

    // Chain rule through d, E, A, B and m for p = K and p = S.
    const double ddK = (K + S) / d, ddS = K / d;
    // At the limit E is a constant, so it adds nothing to the slopes.
    const double dEK = clamped ? 0.0 : E * 2 * thickness * ddK;
    const double dES = clamped ? 0.0 : E * 2 * thickness * ddS;
    const auto slope = [&](double dd, double dE, double dA, double dB, double dm) {
        const double dNumerator = dE * A + E * dA - dB;
        const double dDenominator = dE * (m - d) + E * (dm - dd) - (dm + dd);
        return (dNumerator * denominator - numerator * dDenominator) / (denominator * denominator);
    };
    layer.dRdK = slope(ddK, dEK, g * (1 - ddK), g * (1 + ddK), -1.0);
    layer.dRdS = slope(ddS, dES, g * (1 - ddS) - 1, g * (1 + ddS) - 1, g - 1);
    return layer;
}

} // namespace

double arcCoth(double x)
{
    if (std::fabs(x) > 1)
        return 0.5 * std::log((x + 1) / (x - 1));
    return x >= 0 ? outOfDomain : -outOfDomain;
}

void absorptionFromTransmissionArray(const double *T, double c, double *K)
{
    // -1 marks a band without a positive transmission, which has no logarithm. T = 0.1 at c = 0.5
    // gives K = 2.
    for (int b = 0; b < bandCount; ++b)
        K[b] = T[b] <= 0 ? -1.0 : -std::log10(T[b]) / c;
}

void transmissionFromAbsorptionArray(const double *K, double c, double *T)
{
    for (int b = 0; b < bandCount; ++b)
        T[b] = std::pow(10.0, -c * K[b]);
}

void absorptionFromTransmission(letdown &record)
{
    absorptionFromTransmissionArray(record.rint, record.cc, record.K);
}

void transmissionFromAbsorption(letdown &record)
{
    transmissionFromAbsorptionArray(record.K, record.cc, record.rint);
}

void hidingKSArray(const double *rintOverFirst, const double *firstBackground,
                   const double *rintOverSecond, const double *secondBackground, double thickness,
                   double *K, double *S)
{
    for (int b = 0; b < bandCount; ++b) {
        const HidingPair pair = hidingBand(rintOverFirst[b], firstBackground[b], rintOverSecond[b],
                                           secondBackground[b], thickness);
        K[b] = pair.K;
        S[b] = pair.S;
    }
}

void reflectanceOverBackgroundArray(const double *K, const double *S, const double *background,
                                    double thickness, double *R)
{
    for (int b = 0; b < bandCount; ++b)
        R[b] = layerBand(K[b], S[b], background[b], thickness).R;
}

void hidingKS(letdown &record, const back &first, const back &second)
{
    hidingKSArray(record.rint, first.rint, record.rint_2, second.rint, record.thick, record.K,
                  record.S);
}

void reflectanceOverBackground(letdown &record, const back &background)
{
    reflectanceOverBackgroundArray(record.K, record.S, background.rint, record.thick, record.rint);
}

void hidingDerivatives(const colorant *colorants, letdown *letdowns, int count,
                       const back &background, const ksFactor &factor, bool applyFactor)
{
    for (int i = 0; i < count; ++i) {
        letdown &element = letdowns[i];
        colorantDerivatives(colorants[i], element);
        // Element 0 is handled first, but only its K_2, S_2 and rint change, so the later
        // colorants still see the mixture's K and S.
        const letdown &layer = letdowns[0];
        for (int b = 0; b < bandCount; ++b) {
            const LayerReflectance slopes = layerBand(layer.K[b], layer.S[b], background.rint[b],
                                                      layer.thick);
            const double dK = applyFactor ? element.K_2[b] * factor.factor[b] : element.K_2[b];
            // Each concentration varies alone here; unlike in mixtureKSDerivatives, colorant 0
            // does not take up the difference.
            element.rint[b] = slopes.dRdK * dK + slopes.dRdS * element.S_2[b];
        }
    }
}

} // namespace tx
