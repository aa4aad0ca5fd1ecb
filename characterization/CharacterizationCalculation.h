#pragma once

#include "Records.h"
#include "SampleEx.h"

#include <QString>
#include <QVector>

// The arithmetic of the characterization window that is not Kubelka-Munk proper: turning a
// stored spectrum into a letdown, stored coefficient rows into a colorant and the surface
// coefficient K1 from the darkest curve.
// coefficients are the five Saunderson coefficients k1, ka2, kb2, kc2, kd2.
namespace tx {

// A new letdown from a stored spectrum in percent (its first 32 values): reflectance as
// fractions, every band used, the internal reflectance corrected with the coefficients and
// every other field zero. False, with record untouched, for fewer than 32 values.
bool letdownFromSpectrum(letdown &record, const QVector<double> &percent, const double *coefficients);

// The internal reflectance of every letdown again, after the coefficients changed.
void correctLetdowns(letdown *letdowns, int count, const double *coefficients);

// The first stored coefficient row (fit types and a1, a2, a3 as the database reader lists
// them, 32 values a row) into the K or the S half of a colorant, by characterization's rules
// (tx::characterizationRows): the fit type is the stored flag truncated, 127 when it is
// negative or too large; a2 is taken only for a type above 0 and a3 above 2, so what a type
// does not use keeps its earlier value. False, with nothing changed, without a complete row.
bool takeStoredCoefficients(double *coefficients, char *types, const QVector<double> &flags,
                            const QVector<double> &c1, const QVector<double> &c2, const QVector<double> &c3);

// K1 from the lowest reflectance in percent of a set of curves: the darkest curve's
// reflectance less a tenth of a percent, kept within 0.001 to 0.04.
double k1FromLowestReflectance(double lowestPercent);

// The quality-control entry of the reflectance the colorant predicts for a letdown: the
// spectrum in percent, shown, named "<name> <concentration in percent>", of that origin.
kq::SampleEx predictedLetdownSample(const letdown &record, const colorant &coefficients, const double *saunderson,
                                    const QString &name, int origin);

} // namespace tx
