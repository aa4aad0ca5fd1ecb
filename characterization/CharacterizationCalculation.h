#pragma once

#include "Records.h"

#include <QVector>

// The arithmetic of the characterization window that is not Kubelka-Munk proper: turning a
// stored spectrum into a letdown and the surface coefficient K1 from the darkest curve.
// coefficients are the five Saunderson coefficients k1, ka2, kb2, kc2, kd2.
namespace tx {

// A new letdown from a stored spectrum in percent (its first 32 values): reflectance as
// fractions, every band used, the internal reflectance corrected with the coefficients and
// every other field zero. False, with record untouched, for fewer than 32 values.
bool letdownFromSpectrum(letdown &record, const QVector<double> &percent, const double *coefficients);

// The internal reflectance of every letdown again, after the coefficients changed.
void correctLetdowns(letdown *letdowns, int count, const double *coefficients);

// K1 from the lowest reflectance in percent of a set of curves: the darkest curve's
// reflectance less a tenth of a percent, kept within 0.001 to 0.04.
double k1FromLowestReflectance(double lowestPercent);

} // namespace tx
