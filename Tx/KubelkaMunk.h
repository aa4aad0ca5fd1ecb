#pragma once

#include "Records.h"

// The Kubelka-Munk model of an opaque layer, the Saunderson surface correction and
// the mixing of colorants, band by band over the 32 bands of the records.
//
// Reflectances here are fractions. The Saunderson correction takes five coefficients
// in the order k1 (external surface reflection), ka2, kb2, kc2, kd2, the last four
// giving the internal reflection k2(rho) = (ka2 + kb2*rho) / (kc2 + kd2*rho).
//
// Nothing here allocates or keeps state, so every function may run on any thread on
// records of its own. Array forms read every input of a band before writing that
// band's output, so an output may be the same array as an input.
namespace tx {

// The coefficients the program starts from until a colorant file brings its own.
namespace saundersonDefaults {
constexpr double k1 = 0.04;
constexpr double ka2 = 0.65;
constexpr double kb2 = 0.06;
constexpr double kc2 = 1.0;
constexpr double kd2 = 0.4;
} // namespace saundersonDefaults

// K/S of an internal reflectance: (1 - rho)^2 / (2 rho), and 0 at rho = 0.
double kubelkaMunk(double rho);

// K = KS(rint), S = 1.
void computeSingleConstantKS(letdown &record);
// K and S of one colorant from two letdowns of it whose base contributions K_2, S_2
// are known; writes the first letdown only. A band where both rint are equal gets -1.
void computeTwoConstantKS(letdown &first, const letdown &second);
void computeKSRatio(letdown &record);
// The S for which (K + K_2) / (S + S_2) equals KS(rint).
void computeSFromK(letdown &record);
// Means of the flagged K and S (-1 without any) and the population deviation of S.
void computeLetdownStatistics(letdownTable &table, int n);

void saundersonCorrection(letdown &record, double k1, double ka2, double kb2, double kc2, double kd2);
void inverseSaunderson(letdown &record, double k1, double ka2, double kb2, double kc2, double kd2);
void rintFromKS(letdown &record);

// K and S of the colorant at the letdown's concentration, by the fit type of each band.
void evaluateColorant(const colorant &coefficients, letdown &record);
// One band of evaluateColorant, rintFromKS and inverseSaunderson, for loops that need
// only that band and must not touch the others.
void evaluateColorantAtBand(const colorant *coefficients, letdown *record, int band);
void rintFromKSAtBand(letdown *record, int band);
void inverseSaundersonAtBand(letdown *record, int band, double k1, double ka2, double kb2, double kc2,
                             double kd2);
// Evaluates colorants[k] into mixture[k] for k < n, sums K and S into mixture[0],
// applies the batch factor to its K when asked and fills its exact-zero bands.
void mixColorants(const colorant *colorants, letdown *mixture, int n, const ksFactor &factor,
                  bool applyFactor);
void computeKSFactor(ksFactor &factor, const letdown &record);

// Derivatives for the recipe optimisers: reflectance := dR/drho at rint,
// rint := drho/d(K/S), and, for a predicted mixture, K_by_S of elements 1..n-1 :=
// d(K/S)/dc_j when colorant 0 takes up the difference. The last one leaves element 0
// holding colorant 0's own K and S.
void saundersonDerivative(letdown &record, double k1, double ka2, double kb2, double kc2, double kd2);
void rintFromKSDerivative(letdown &record);
void mixtureKSDerivatives(const colorant *colorants, letdown *mixture, int n, const ksFactor &factor,
                          bool applyFactor);
// The same derivatives into caller storage, leaving the mixture untouched: row j - 1
// of derivatives (32 values) receives d(K/S)/dc_j for j = 1..n-1.
void mixtureKSDerivatives(const colorant *colorants, const letdown *mixture, int n,
                          const ksFactor &factor, bool applyFactor, double *derivatives);

// Per band dK/dc and dS/dc of the colorant at the letdown's cc, into K_2 and S_2.
void colorantDerivatives(const colorant &coefficients, letdown &record);

// Array forms over 32-value arrays.
void computeSingleConstantKSArray(const double *rint, double *K, double *S);
void computeTwoConstantKSArray(const double *rint1, const double *K_2first, const double *S_2first,
                               double cc1, const double *rint2, const double *K_2second,
                               const double *S_2second, double cc2, double *K, double *S);
void rintFromKSArray(const double *K, const double *S, double *rint);
void saundersonCorrectionArray(const double *R, double k1, double ka2, double kb2, double kc2,
                               double kd2, double *rint);
void inverseSaundersonArray(const double *rint, double k1, double ka2, double kb2, double kc2,
                            double kd2, double *R);
void saundersonDerivativeArray(const double *rint, double k1, double ka2, double kb2, double kc2,
                               double kd2, double *derivative);
void computeKSRatioArray(const double *rint, double *KbyS);
void rintFromKSDerivativeArray(const double *rint, double *derivative);
void computeSFromKArray(const double *rint, const double *K, const double *K_2, const double *S_2,
                        double *S);
void evaluateColorantArray(const double *coefK, const double *coefS, const char *typesK,
                           const char *typesS, double c, double *K, double *S);
void colorantDerivativesArray(const double *coefK, const double *coefS, const qint32 *typesK,
                              const qint32 *typesS, double c, double *dKdc, double *dSdc);
void divideSpectra(const double *a, const double *b, double *out);

} // namespace tx
