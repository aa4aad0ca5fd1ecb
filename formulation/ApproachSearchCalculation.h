#pragma once

#include "Records.h"

#include <QVector>

// The arithmetic of the nearest-record search: the source curve's coordinates, each
// record's distance to it, and the ranking of the records by that distance.
namespace tx {

enum class NearestCriterion { ColourDifference, Correlation };

// The three weighting tables and the colour settings one search works with.
struct NearestSettings
{
    const tx::illuminant *w1 = nullptr;
    const tx::illuminant *w2 = nullptr;
    const tx::illuminant *w3 = nullptr;
    int system = 0;
    int formula = 0;
};

// The source's X, Y, Z from its spectrum when it has one (else the X, Y, Z it holds stay),
// then its coordinates, all with the given settings.
void prepareNearestSource(tx::sample *source, const NearestSettings &settings);

// The record's distance to the prepared source: the total difference dE under illuminant 1,
// or one minus the correlation of the two spectra (0 for a flat one, -1 when the source has
// no spectrum). The source is copied: a difference formula rewrites its coordinates.
double nearestValue(const double *reflectance, const tx::sample &source, const NearestSettings &settings,
                    NearestCriterion criterion);

// Positions into values, nearest first. Equal values keep ascending record number; values
// that are not finite or not below one million follow the others in record-number order.
// Equal numbers keep their input order.
QVector<int> rankNearest(const QVector<double> &values, const QVector<int> &numeros);

} // namespace tx
