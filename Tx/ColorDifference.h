#pragma once

#include "Records.h"

// Colour differences of a sample from the standard, per active weighting table (null or
// flag_use 0 tables are skipped, w1 is never null): resk[3..5] the three components, sample
// minus standard, resk[6] the total. Both records must hold their tristimulus values and
// their coordinates of the chosen system. The functions that recompute coordinates write
// them into the standard as well, with the values computeCoordinates gives; they never
// touch the standard's slots 3..7 or meta. Nothing allocates, checks or reports.
//
// In the hue-based formulas the sign of ΔH follows the hue difference wrapped into
// (-180°, 180°]: a sample at 359° against a standard at 1° lies at -2° and gets a negative ΔH.

// Dispatches on ColorSystem and DifferenceFormula: LabCh 76, CIE94 (kL, kC, kH) and CMC
// (l, c, cf) in CieLabCh; XYZ and FMC-2 in CieXyz; Yxy and NBS in CieYxy; the Euclidean
// distance in CieLab, HunterLab, CieLuv and Ucs64; differenceLuvCh in CieLuvCh. A pair outside
// that table changes nothing.
void computeDifferences(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                        const tx::illuminant *w2, const tx::illuminant *w3, double kL, double kC,
                        double kH, double l, double c, double cf, int system, int formula);

// One evaluation of a sample whose X, Y, Z are in place: computeCoordinates,
// computeDisplayColors and, against a standard (may be null), computeDifferences,
// computeMetamerismIndex and computeMeta, in that order and with their results bit for bit,
// each CIELAB value taken once.
void evaluateColor(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                   const tx::illuminant *w2, const tx::illuminant *w3, double kL, double kC,
                   double kH, double l, double c, double cf, int system, int formula);

// From the coordinates in slots 0..2 as they stand.
void differenceEuclidean(tx::sample *sample, const tx::sample *standard, const tx::illuminant *w1,
                         const tx::illuminant *w2, const tx::illuminant *w3);
// ΔL*, ΔC*ab, ΔH*ab and ΔE*ab; both records' coordinates become L*, C*ab, hab.
void differenceLabCh76(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                       const tx::illuminant *w2, const tx::illuminant *w3);
// ΔL*, ΔC*uv, ΔH*uv and ΔE*uv; both records' coordinates become L*, C*uv, huv.
void differenceLuvCh(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                     const tx::illuminant *w2, const tx::illuminant *w3);
// ΔX, ΔY, ΔZ and ΔE*ab; both records' coordinates become X, Y, Z.
void differenceXyz(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                   const tx::illuminant *w2, const tx::illuminant *w3);
// ΔY, Δx, Δy and ΔE*ab; both records' coordinates become Y, x, y.
void differenceYxy(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                   const tx::illuminant *w2, const tx::illuminant *w3);
// From the tristimulus values alone; the coordinates are not touched.
void differenceFmc2(tx::sample *sample, const tx::sample *standard, const tx::illuminant *w1,
                    const tx::illuminant *w2, const tx::illuminant *w3);
// From Y, x, y in slots 0..2 of both records (the Yxy coordinates must be in place).
void differenceNbs(tx::sample *sample, const tx::sample *standard, const tx::illuminant *w1,
                   const tx::illuminant *w2, const tx::illuminant *w3);
void differenceCie94(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                     const tx::illuminant *w2, const tx::illuminant *w3, double kL, double kC,
                     double kH);
void differenceCmc(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                   const tx::illuminant *w2, const tx::illuminant *w3, double l, double c,
                   double cf);

// res2[7] and res3[7]: the CIELAB distance, under illuminant k with wk's white point, between
// the standard and the sample corrected by the ratios of the standard's to the sample's
// tristimulus values under illuminant 1. A sample equal to the standard gets 0. res1[7] is
// not written.
void computeMetamerismIndex(tx::sample *sample, const tx::sample *standard,
                            const tx::illuminant *w1, const tx::illuminant *w2,
                            const tx::illuminant *w3);

// meta: 1 minus the correlation coefficient of the two 32-band spectra, -1 when either record
// has no spectrum, 0 when either curve is flat.
void computeMeta(tx::sample *sample, const tx::sample *standard);

// The same formulas on plain values for one illuminant; the second triple is the standard's.

void euclideanDifference(double s1, double s2, double s3, double t1, double t2, double t3,
                         double &d1, double &d2, double &d3, double &dE);
void xyzDifference(double X, double Y, double Z, double stdX, double stdY, double stdZ,
                   double Xn, double Yn, double Zn, double &dX, double &dY, double &dZ,
                   double &dE);
void yxyDifference(double Y, double x, double y, double stdY, double stdx, double stdy,
                   double Xn, double Yn, double Zn, double &dY, double &dx, double &dy,
                   double &dE);
// Used for both CIELAB and CIELUV; h in degrees.
void lchDifference(double L, double C, double h, double stdL, double stdC, double stdh,
                   double &dL, double &dC, double &dH, double &dE);
// dL/kL, dC/(kC·SC), dH/(kH·SH) and ΔE*94.
void cie94Difference(double L, double C, double h, double stdL, double stdC, double stdh,
                     double kL, double kC, double kH, double &dL, double &dC, double &dH,
                     double &dE);
void cmcDifference(double L, double C, double h, double stdL, double stdC, double stdh,
                   double l, double c, double cf, double &dL, double &dC, double &dH,
                   double &dE);
void fmc2Difference(double X, double Y, double Z, double stdX, double stdY, double stdZ,
                    double &dL, double &dCrg, double &dCyb, double &dE);
void nbsDifference(double Y, double x, double y, double stdY, double stdx, double stdy,
                   double &lightness, double &chromaticness, double &dE);
// Each argument is an X, Y, Z triple: the sample under the reference and the test
// illuminant, the standard under both, and the test illuminant's white point.
double metamerismIndex(const double *sampleReference, const double *sampleTest,
                       const double *standardReference, const double *standardTest,
                       const double *testWhite);
// 1 - r of two 32-band spectra, 0 when either is flat.
double correlationValue(const double *sample, const double *standard);
