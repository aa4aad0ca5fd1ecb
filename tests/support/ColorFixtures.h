#pragma once

#include "Records.h"
#include "illuminant.h"
#include "observer.h"

#include <algorithm>

// Weighting tables, records and reflectance curves shared by the colour tests.
namespace colorFixtures {

// The weighting table of a built-in illuminant and observer, marked in use.
inline tx::illuminant builtTable(int illuminant, int observer)
{
    const ObserverFunctions &functions = ObserverTables::instance().get(observer);
    tx::illuminant table;
    buildWeightingTable(&table, functions.x.data(), functions.y.data(), functions.z.data(),
                        IlluminantTables::instance().get(illuminant).data());
    table.flag_use = 1;
    return table;
}

// The conversions read only the white point of a table.
inline tx::illuminant whiteOnly(double Xn, double Yn, double Zn)
{
    tx::illuminant table;
    table.Xn = Xn;
    table.Yn = Yn;
    table.Zn = Zn;
    table.flag_use = 1;
    return table;
}

inline const tx::illuminant d65White = whiteOnly(95.047, 100.0, 108.883);

// The same tristimulus values under all three illuminants.
inline tx::sample withTristimulus(double X, double Y, double Z)
{
    tx::sample record;
    record.X1 = record.X2 = record.X3 = X;
    record.Y1 = record.Y2 = record.Y3 = Y;
    record.Z1 = record.Z2 = record.Z3 = Z;
    return record;
}

inline tx::sample withSpectrum(const double *spectrum)
{
    tx::sample record;
    std::copy(spectrum, spectrum + tx::bandCount, record.reflectance);
    record.flag_spec = 1;
    record.visible = 1;
    return record;
}

// A curve with its peak at 600 nm, and one a little shorter and with a tail in the red.
inline constexpr double peakedSpectrum[tx::bandCount] = {
    20.0, 20.0, 20.0, 20.0, 20.0, 20.1, 20.3, 20.5, 21.1, 22.1, 23.7, 26.3, 30.1, 35.4, 42.1, 50.0,
    58.5, 66.7, 73.7, 78.4, 80.0, 78.4, 73.7, 66.7, 58.5, 50.0, 42.1, 35.4, 30.1, 26.3, 23.7, 22.1};
inline constexpr double shiftedSpectrum[tx::bandCount] = {
    18.0, 18.0, 18.0, 18.0, 18.0, 18.1, 18.2, 18.4, 18.9, 20.0, 21.9, 25.0, 29.8, 36.4, 44.4, 52.9,
    60.6, 66.0, 68.0, 66.0, 60.6, 52.9, 44.5, 36.9, 31.2, 28.0, 27.0, 27.1, 26.9, 25.6, 23.3, 21.0};

} // namespace colorFixtures
