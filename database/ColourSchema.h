#pragma once

#include <QString>
#include <QStringList>

namespace kq {

// The names of the nine tables of a colour database and of their columns, in the
// template's column order. Every table and column name that reaches the text of a
// statement comes from here; values never do.
class ColourSchema
{
public:
    static constexpr int bandCount = 32;

    // MATIERES, COEFK, COEFS, COEFK2, SPECTRES, STANDARD, FORMULES, KS, ENR.
    static const QStringList &tables();

    // The schema's spelling of a table named in any letter case, or an empty string
    // when the schema has no such table.
    static QString table(const QString &name);

    // The columns of a table in template order; empty for a name outside the schema.
    static QStringList columns(const QString &table);

    // Whether the table has the column, both compared without regard to letter case.
    static bool hasColumn(const QString &table, const QString &column);

    // Whether any table has the column, compared without regard to letter case.
    static bool isColumn(const QString &column);

    // The 32 names of a band pattern such as "ref%1": ref400, ref410, ..., ref710.
    static QStringList bandColumns(const QString &pattern);

    // A real as a colour database stores it: rounded to six significant digits.
    static double storedReal(double value);
};

} // namespace kq
