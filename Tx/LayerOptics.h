#pragma once

#include "Records.h"

// Layers that do not hide their background: transmission by Beer-Lambert, and
// Kubelka's hyperbolic solution for a layer of finite thickness over a background.
// Reflectances are internal reflectances (fractions), per band over the 32 bands.
namespace tx {

// K = -log10(rint) / cc with rint read as a transmittance; -1 where rint <= 0.
void absorptionFromTransmission(letdown &record);
// rint = 10^(-K cc).
void transmissionFromAbsorption(letdown &record);
void absorptionFromTransmissionArray(const double *T, double c, double *K);
void transmissionFromAbsorptionArray(const double *K, double c, double *T);

// K and S per unit thickness of the letdown from its rint over the first background
// and rint_2 over the second, the backgrounds' rint and the letdown's thickness.
void hidingKS(letdown &record, const back &first, const back &second);
// rint of a layer of the letdown's K, S and thickness over the background's rint.
void reflectanceOverBackground(letdown &record, const back &background);
// For each colorant i < count: its dK/dc and dS/dc into letdowns[i].K_2 and S_2, then
// into letdowns[i].rint the derivative with respect to c_i of the reflectance over the
// background of the layer letdowns[0] (K, S and thickness of the whole mixture):
// dR/dK * dK/dc (times the batch factor when applied, as mixing applies it to K)
// + dR/dS * dS/dc.
void hidingDerivatives(const colorant *colorants, letdown *letdowns, int count,
                       const back &background, const ksFactor &factor, bool applyFactor);

void hidingKSArray(const double *rintOverFirst, const double *firstBackground,
                   const double *rintOverSecond, const double *secondBackground, double thickness,
                   double *K, double *S);
void reflectanceOverBackgroundArray(const double *K, const double *S, const double *background,
                                    double thickness, double *R);

// Inverse hyperbolic cotangent; +-1e38 inside [-1, 1], where it is undefined.
double arcCoth(double x);

} // namespace tx
