#pragma once

// Scalar indices of one colour. The tristimulus values are on the 0..100 scale (Y = 100 for
// the perfect white); nothing is checked, so Y = 0 gives an infinity or NaN.

double whitenessBerger(double X, double Y, double Z);
double whitenessStensby(double X, double Y, double Z);
double yellowness(double X, double Y, double Z);

// Per band the sample's K/S over the standard's, in percent, written to strength[32];
// returns their mean. Reflectances are percent at 400..710 nm.
double colorStrength(const double *standard, const double *sample, double *strength);

// The first band whose reflectance, in the standard or the sample, is not strictly between
// 0 % and 100 %, or -1 when every band can be used. K/S is infinite at 0 % and 0 at 100 %,
// so such a band gives an infinite, undefined or falsely zero strength.
int unusableStrengthBand(const double *standard, const double *sample);

// b / a × 100.
double relativeStrength(double a, double b);
