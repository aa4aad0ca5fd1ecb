#pragma once

#include "Records.h"

#include <QString>
#include <QVector>

// The arithmetic of the recipe windows: typed amounts as fractions of their sum, a colorant
// record from its stored coefficient rows, and amounts as the rows show them.
namespace tx {

// Each amount divided by the total of all; the caller refuses a total that is not above 0.
QVector<double> recipeFractions(const QVector<double> &amounts);

// One of K or S of a colorant from the rows of its COEFK or COEFS table, as the reader hands
// them over: per band the fit flag, cut to an integer whose low byte is the fit type, and
// the coefficients a1, a2 (used from type 1 on) and a3 (from type 3 on). Of several rows the
// first counts. False, with nothing written, when the rows hold fewer than 32 bands.
bool coefficientsFromRows(double *coefficients, char *types, const QVector<double> &flags,
                          const QVector<double> &first, const QVector<double> &second,
                          const QVector<double> &third);

// A recipe amount as the formula rows show it: six significant digits, and the slider
// position, the amount cut to an integer (0 for an amount that is no number).
QString amountText(double amount);
int amountPosition(double amount);

} // namespace tx
