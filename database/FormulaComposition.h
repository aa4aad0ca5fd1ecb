#pragma once

#include <QVector>

namespace kq {

// The colorant part of one stored recipe (FORMULES).
class FormulaComposition
{
public:
    FormulaComposition() = default;
    FormulaComposition(int count, const QVector<int> &numeros, const QVector<double> &concentrations)
        : m_count(count), m_numeros(numeros), m_concentrations(concentrations)
    {
    }

    // nbMatieresConstituantes.
    int count() const { return m_count; }
    // numMatiere1 ... in the recipe's colorant file.
    QVector<int> numeros() const { return m_numeros; }
    // concentration1 ..., fractions of the recipe.
    QVector<double> concentrations() const { return m_concentrations; }

    void clear()
    {
        m_count = 0;
        m_numeros.clear();
        m_concentrations.clear();
    }

private:
    qint32 m_count = 0;
    QVector<int> m_numeros;
    QVector<double> m_concentrations;
};

} // namespace kq
