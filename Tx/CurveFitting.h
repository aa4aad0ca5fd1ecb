#pragma once

#include "Records.h"

// Polynomials through the origin fitted to concentration-value points of a colorant's
// letdowns, one band at a time. The fit types, as stored per band in a colorant:
//   0  K = a1 c
//   1  K = a1 c + a2 c^2
//   2  K = a1 c + a2 c^2 with K(1) = v
//   3  K = a1 c + a2 c^2 + a3 c^3
//   4  K = a1 c + a2 c^2 + a3 c^3 with K(1) = v
// Each fit solves the moment equations of its model: the model summed over the points
// after multiplying by 1, x, x^2, ..., one multiplier per free coefficient. Degenerate
// sums give zero coefficients.
//
// With fallback set, a curve that crosses zero strictly between c = 0 and c = 1 is
// replaced by the fit of next lower degree (cubic -> quadratic -> linear, and for the
// pinned fits down to the straight line through (1, v)).
namespace tx {

void fitLinear(const double *x, const double *y, int n, double &a1);
void fitQuadratic(const double *x, const double *y, int n, double &a1, double &a2, int fallback);
void fitQuadraticPinned(const double *x, const double *y, int n, double v, double &a1, double &a2,
                        int fallback);
void fitCubic(const double *x, const double *y, int n, double &a1, double &a2, double &a3,
              int fallback);
void fitCubicPinned(const double *x, const double *y, int n, double v, double &a1, double &a2,
                    double &a3, int fallback);

// Fits the 32 bands of K and of S from the letdowns' flagged values and writes coefK,
// typek, coefS and typeS. The pinned K(1) is the K of the flagged letdown with the
// highest concentration; the pinned S(1) is the S of the last letdown at exactly
// cc = 1 (flagged or not), else that of the flagged letdown with the highest
// concentration. A type the fits do not know is stored with zero coefficients.
void fitColorant(colorant &coefficients, const letdown *letdowns, int n, char typeK, char typeS,
                 int fallback);

// fitColorant at one band only; the other bands of the colorant stay as they are.
void fitKSAtWavelength(colorant *coefficients, const letdown *letdowns, int count, int kFitType,
                       int sFitType, bool rootTest, int band);

// The same on separate arrays: K and S values and the use flags are n rows of 32
// (letdown by letdown); coefficients are written as three runs of 32.
void fitColorantArrays(const double *K, const double *S, const double *concentrations,
                       const char *useK, const char *useS, int n, char typeK, char typeS,
                       int fallback, double *coefK, double *coefS, char *typesK, char *typesS);

// Second derivatives m of the natural cubic spline through n points with rising x, and
// the interval widths h; m[0] and h[0] are left as the caller set them.
void splineSecondDerivatives(int n, const double *x, const double *y, double *m, double *h);

} // namespace tx
