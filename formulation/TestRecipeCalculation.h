#pragma once

#include "RecipeCalculation.h"
#include "Records.h"

#include <QString>
#include <QVector>

// The arithmetic of the recipe windows: typed amounts as fractions of their sum, a colorant
// record from its stored coefficient rows, and amounts as the rows show them.
namespace tx {

// A recipe amount as the formula rows show it: six significant digits, and the slider
// position, the amount cut to an integer (0 for an amount that is no number).
QString amountText(double amount);
int amountPosition(double amount);

} // namespace tx
