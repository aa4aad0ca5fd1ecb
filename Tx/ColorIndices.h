#pragma once

// Scalar indices of one colour. The tristimulus values are on the 0..100 scale (Y = 100 for
// the perfect white); nothing is checked, so Y = 0 gives an infinity or NaN.

double whitenessBerger(double X, double Y, double Z);
double whitenessStensby(double X, double Y, double Z);
double yellowness(double X, double Y, double Z);

// Per band the sample's K/S over the standard's, in percent, written to strength[32];
// returns their mean. Reflectances are percent at 400..710 nm.
double colorStrength(const double *standard, const double *sample, double *strength);

// b / a × 100.
double relativeStrength(double a, double b);
