#pragma once

#include "Records.h"

#include <QByteArray>
#include <QList>

#include <array>

// The built-in relative spectral power distributions of the 14 illuminants the
// program offers. Positions are the values stored in the Illuminant/illuminantN keys.
class IlluminantTables
{
public:
    static constexpr unsigned int count = 14;

    static IlluminantTables &instance();

    // "A", "B", "C", "CWF", "D50", "D65", "D75", "F", "F6", "F7", "F8", "F10", "F12", "TL84" (UTF-8).
    const QList<QByteArray> &names();

    // The 32 powers at 400..710 nm. A position outside the list gives position 0 with a warning.
    const std::array<double, 32> &get(unsigned int n);

private:
    IlluminantTables() = default;
};

// Fills xs, ys, zs and the white point from colour-matching functions and a power
// distribution (32 bands each). Yn is set to exactly 100; flag_use is left as it was.
void buildWeightingTable(tx::illuminant *table, const double *xbar, const double *ybar,
                         const double *zbar, const double *power);
