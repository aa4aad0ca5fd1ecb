/*
 * Builds recipe objects, orders them by dE and turns one into a sample entry that carries its
 * colorants and amounts.
 */
#include "FormulaEx.h"

#include "SampleEx.h"

#include <cmath>

namespace kq {

FormulaEx::FormulaEx(const tx::sample &sample, const QVector<FormulaColorant> &colorants,
                     double dE, const QString &colorantFile, double mi, bool byCurve)
    : m_sample(sample), m_colorants(colorants), m_colorantFile(colorantFile),
      m_byCurve(byCurve), m_dE(dE), mi(mi)
{
}

bool formulaLessThan(const FormulaEx &a, const FormulaEx &b)
{
    const bool aFinite = std::isfinite(a.dE());
    const bool bFinite = std::isfinite(b.dE());
    if (aFinite != bFinite)
        return aFinite;
    // Two non-finite values compare false both ways and so count as equal, which keeps the order
    // valid for sorting; a NaN compared directly would break it.
    return aFinite && a.dE() < b.dE();
}

SampleEx recipeSample(const FormulaEx &recipe, const QString &name, int origin)
{
    tx::sample record = recipe.sample();
    record.flag_spec = 1;
    record.visible = 1;
    SampleEx entry(name, record, origin);
    Composition composition;
    for (const FormulaColorant &colorant : recipe.colorants()) {
        // Number and amount are paired by position, so both lists must grow together.
        composition.first << colorant.numero();
        composition.second << float(colorant.quantity());
    }
    entry.setComposition(composition);
    entry.setColorantFile(recipe.colorantFile());
    return entry;
}

} // namespace kq
