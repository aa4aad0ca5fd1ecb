#pragma once

#include <QString>

namespace kq {

// One colorant of a recipe with its amount.
class FormulaColorant
{
public:
    FormulaColorant() = default;
    FormulaColorant(const QString &colorant, double quantity, int numero = 0)
        : m_colorant(colorant), m_quantity(quantity), m_numero(numero)
    {
    }

    QString colorant() const { return m_colorant; }
    double quantity() const { return m_quantity; }
    // The colorant's number in MATIERES within the recipe's colorant file; 0 when not given.
    int numero() const { return m_numero; }

private:
    QString m_colorant;
    double m_quantity = 0.0;
    qint32 m_numero = 0;
};

} // namespace kq
