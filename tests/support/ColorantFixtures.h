#pragma once

#include "FormulaEx.h"
#include "KubelkaMunk.h"
#include "RecipePrediction.h"
#include "Records.h"

#include <QVector>

#include <cmath>
#include <cstring>

// Colorants for recipe searches: linear in concentration (fit type 0 in every band), as
// many as a test asks for and all different.
namespace colorantFixtures {

inline double absorptionBand(double peak, double width, int band)
{
    const double offset = (400.0 + 10.0 * band - peak) / width;
    return std::exp(-offset * offset);
}

// 0 is a white, 1 a black; from 2 on each absorbs around a peak that moves across the
// spectrum, with widths and strengths that vary from one to the next.
inline tx::colorant synthetic(int which)
{
    tx::colorant colorant;
    const int index = which - 2;
    const double peak = 400.0 + std::fmod(37.0 * index, 320.0);
    const double width = 30.0 + 10.0 * (index % 4);
    const double strength = 2.0 + 0.3 * (index % 3);
    for (int band = 0; band < tx::bandCount; ++band) {
        double K = 0.05 + strength * absorptionBand(peak, width, band);
        double S = 0.3 + 0.002 * band + 0.01 * (index % 5);
        if (which == 0) {
            K = 0.01;
            S = 1.5;
        } else if (which == 1) {
            K = 3.0 - 0.004 * band;
            S = 0.3;
        }
        colorant.coefK[band] = K;
        colorant.coefS[band] = S;
    }
    return colorant;
}

// A standard of the synthetic colorants at those indices mixed at the fractions, as the
// recipe optimisers predict a mixture with the default internal reflection.
inline tx::sample mixedStandard(const QVector<int> &colorants, const QVector<double> &fractions,
                                double k1 = tx::saundersonDefaults::k1)
{
    using namespace tx::saundersonDefaults;
    const double coefficients[5] = {k1, ka2, kb2, kc2, kd2};
    QVector<tx::colorant> records;
    QVector<tx::letdown> mixture(colorants.size());
    for (int i = 0; i < colorants.size(); ++i) {
        records << synthetic(colorants[i]);
        mixture[i].cc = fractions[i];
    }
    tx::predictReflectance(records.constData(), mixture.data(), records.size(), tx::ksFactor(), false, coefficients);
    tx::sample standard;
    for (int band = 0; band < tx::bandCount; ++band)
        standard.reflectance[band] = 100.0 * mixture[0].reflectance[band];
    standard.flag_spec = 1;
    standard.visible = 1;
    return standard;
}

inline bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Two lists of recipes equal bit for bit: predictions, differences, files, modes and every
// colorant's name, number and amount.
inline bool sameRecipes(const QVector<kq::FormulaEx> &a, const QVector<kq::FormulaEx> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const tx::sample sa = a[i].sample();
        const tx::sample sb = b[i].sample();
        const QVector<kq::FormulaColorant> ca = a[i].colorants();
        const QVector<kq::FormulaColorant> cb = b[i].colorants();
        if (std::memcmp(&sa, &sb, sizeof sa) != 0 || !sameBits(a[i].dE(), b[i].dE()) || !sameBits(a[i].mi, b[i].mi)
            || a[i].colorantFile() != b[i].colorantFile() || a[i].byCurve() != b[i].byCurve() || ca.size() != cb.size()) {
            return false;
        }
        for (int j = 0; j < ca.size(); ++j) {
            if (ca[j].colorant() != cb[j].colorant() || ca[j].numero() != cb[j].numero()
                || !sameBits(ca[j].quantity(), cb[j].quantity())) {
                return false;
            }
        }
    }
    return true;
}

} // namespace colorantFixtures
