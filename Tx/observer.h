#pragma once

#include <QByteArray>
#include <QList>

#include <array>

// Colour-matching functions x-bar, y-bar, z-bar of one observer at 400..710 nm.
struct ObserverFunctions
{
    std::array<double, 32> x {};
    std::array<double, 32> y {};
    std::array<double, 32> z {};
};

class ObserverTables
{
public:
    static constexpr unsigned int count = 2;

    static ObserverTables &instance();

    // "2°" (CIE 1931) and "10°" (CIE 1964), UTF-8.
    const QList<QByteArray> &names();

    // A position outside the list gives the 2° observer with a warning.
    const ObserverFunctions &get(unsigned int n);

private:
    ObserverTables() = default;
};
