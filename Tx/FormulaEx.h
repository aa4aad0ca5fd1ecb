#pragma once

#include "FormulaColorant.h"
#include "Records.h"

#include <QString>
#include <QVector>

namespace kq {

// A computed recipe: its predicted colour, its colorants and its difference to the standard.
class FormulaEx
{
public:
    FormulaEx() = default;
    FormulaEx(const tx::sample &sample, const QVector<FormulaColorant> &colorants, double dE,
              const QString &colorantFile, double mi, bool byCurve);

    tx::sample sample() const { return m_sample; }
    QVector<FormulaColorant> colorants() const { return m_colorants; }

    double dE() const { return m_dE; }
    // The matching worker stores the difference of its last prediction.
    void setDE(double dE) { m_dE = dE; }

    QString colorantFile() const { return m_colorantFile; }
    void setColorantFile(const QString &file) { m_colorantFile = file; }

    // Matched on the spectrum rather than on the tristimulus values.
    bool byCurve() const { return m_byCurve; }
    void setByCurve(bool byCurve) { m_byCurve = byCurve; }

private:
    tx::sample m_sample;
    QVector<FormulaColorant> m_colorants;
    QString m_colorantFile;
    bool m_byCurve = false;
    double m_dE = 0.0;

public:
    // One minus the correlation of the predicted and the standard spectra; 0 where the
    // producer does not set it. The matching worker writes it directly.
    double mi = 0.0;
};

// Candidate order: finite differences before infinities and NaN, then ascending dE. This is
// a strict weak order even with NaN, so std::sort stays well-defined.
bool formulaLessThan(const FormulaEx &a, const FormulaEx &b);

class SampleEx;

// The quality-control entry of a recipe: its predicted sample shown with its spectrum, its
// colorant numbers and quantities, and its colorant file, so that the numbers can be read
// back whatever file is current later.
SampleEx recipeSample(const FormulaEx &recipe, const QString &name, int origin);

} // namespace kq
