#pragma once

#include <QString>
#include <QVector>

// Arithmetic the recipe windows share: amounts as shares of a recipe and as the formula rows
// show them, and one half (K or S) of a colorant record from its stored coefficient rows.
namespace tx {

// Each quantity over their sum; a sum of 0 counts as 1, so all-zero quantities give 0.
QVector<double> recipeFractions(const QVector<double> &quantities);

// One of K or S of a colorant from the rows of its COEFK or COEFS table, as the reader hands
// them over, by the recipe windows' rules (tx::recipeWindowRows): the fit type is the low
// byte of the flag's integer part, and a2 and a3 are zeroed where the type does not use them.
// Of several rows the first counts. False, with nothing written, when the rows hold fewer
// than 32 bands.
bool coefficientsFromRows(double *coefficients, char *types, const QVector<double> &flags,
                          const QVector<double> &first, const QVector<double> &second,
                          const QVector<double> &third);

// A recipe amount as the formula rows show it: six significant digits, and the slider
// position, the amount cut to an integer (0 for an amount that is no number).
QString amountText(double amount);
int amountPosition(double amount);

} // namespace tx
