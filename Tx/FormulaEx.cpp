#include "FormulaEx.h"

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
    return aFinite && a.dE() < b.dE();
}

} // namespace kq
