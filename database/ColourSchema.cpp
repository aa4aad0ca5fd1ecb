/*
 * Holds the table and column names of a colour database in one layout, built at the first lookup
 * and unchanged afterwards. Small builders expand the numbered and per-band columns, and
 * buildLayout stores the columns of each table twice: as an ordered list in schema spelling and as
 * a set of upper-case names. Lookups convert their argument to upper case first, so any letter
 * case matches. Column order matters to callers that read results by position.
 */
#include "ColourSchema.h"

#include "Records.h"

#include <QHash>
#include <QSet>

namespace kq {

namespace {

// Both ends are included: N%1 from 1 to 6 gives N1 to N6.
QStringList numbered(const QString &pattern, int first, int last)
{
    QStringList names;
    for (int i = first; i <= last; ++i)
        names << pattern.arg(i);
    return names;
}

// Two key columns, three blocks of 32 coefficients and 32 flags make 130 names. readCoefficients
// in ColorantLibrary.cpp counts on this order, so moving a block would shift what it reads. With
// prefix coefk the first block runs from coefk1_400 to coefk1_710.
QStringList coefficientColumns(const QString &prefix)
{
    return QStringList{QStringLiteral("fichier"), QStringLiteral("numero")}
           + ColourSchema::bandColumns(prefix + QStringLiteral("1_%1"))
           + ColourSchema::bandColumns(prefix + QStringLiteral("2_%1"))
           + ColourSchema::bandColumns(prefix + QStringLiteral("3_%1"))
           + ColourSchema::bandColumns(QStringLiteral("FlagLissage_%1"));
}

QStringList spectrumColumns()
{
    return QStringList{"fichier", "numero", "nom", "modemesure", "uv"}
           + ColourSchema::bandColumns(QStringLiteral("ref%1"));
}

QStringList formulaColumns()
{
    return QStringList{"fichier", "numero", "nom", "fichMatiere", "nbMatieresConstituantes"}
           + numbered(QStringLiteral("numMatiere%1"), 1, 10)
           + numbered(QStringLiteral("concentration%1"), 1, 10)
           + QStringList{"epaisseur", "epaisseurN", "quantiteTotale"}
           + ColourSchema::bandColumns(QStringLiteral("ref%1"))
           + ColourSchema::bandColumns(QStringLiteral("refN%1"))
           + QStringList{"estCoupage", "operateur", "dateHeure", "spectresFichier", "spectresNumero"};
}

QStringList ksColumns()
{
    return QStringList{"fichFormule", "numFormule"} + ColourSchema::bandColumns(QStringLiteral("K_%1"))
           + ColourSchema::bandColumns(QStringLiteral("S_%1"))
           + ColourSchema::bandColumns(QStringLiteral("K_%1_Ok"))
           + ColourSchema::bandColumns(QStringLiteral("S_%1_Ok"));
}

QStringList productionColumns()
{
    return QStringList{"NomForm", "NomProduit", "NomFile", "Ficmatiere", "dat"}
           + numbered(QStringLiteral("N%1"), 1, 6) + numbered(QStringLiteral("E%1"), 1, 6)
           + numbered(QStringLiteral("Q%1"), 1, 6) + QStringList{"Nombre"}
           + ColourSchema::bandColumns(QStringLiteral("Ref%1"))
           + ColourSchema::bandColumns(QStringLiteral("RefN%1"));
}

struct Layout
{
    QStringList tables;
    QHash<QString, QStringList> columns;        // by upper-case table name
    QHash<QString, QString> tableSpelling;      // upper case -> schema spelling
    QHash<QString, QSet<QString>> upperColumns; // by upper-case table name
    QSet<QString> allUpperColumns;
};

Layout buildLayout()
{
    const QList<QPair<QString, QStringList>> definitions = {
        {"MATIERES", {"numero", "nom", "fichier", "K1", "prix", "nature"}},
        {"COEFK", coefficientColumns(QStringLiteral("coefk"))},
        {"COEFS", coefficientColumns(QStringLiteral("coefs"))},
        {"COEFK2", {"MODESOFT", "ka2", "kb2", "kc2", "kd2"}},
        {"SPECTRES", spectrumColumns()},
        {"STANDARD", spectrumColumns()},
        {"FORMULES", formulaColumns()},
        {"KS", ksColumns()},
        {"ENR", productionColumns()},
    };
    Layout layout;
    for (const auto &definition : definitions) {
        const QString key = definition.first.toUpper();
        layout.tables << definition.first;
        layout.tableSpelling.insert(key, definition.first);
        layout.columns.insert(key, definition.second);
        // operator[] creates the empty set on first use; the reference stays valid because
        // upperColumns gets no other entry within this pass.
        QSet<QString> &upper = layout.upperColumns[key];
        for (const QString &column : definition.second) {
            upper.insert(column.toUpper());
            layout.allUpperColumns.insert(column.toUpper());
        }
    }
    return layout;
}

const Layout &layout()
{
    // C++ initialises a local static once, even when several threads arrive together, and later
    // callers share the finished layout without building it again.
    static const Layout instance = buildLayout();
    return instance;
}

} // namespace

const QStringList &ColourSchema::tables()
{
    return layout().tables;
}

QString ColourSchema::table(const QString &name)
{
    return layout().tableSpelling.value(name.toUpper());
}

QStringList ColourSchema::columns(const QString &table)
{
    return layout().columns.value(table.toUpper());
}

bool ColourSchema::hasColumn(const QString &table, const QString &column)
{
    // constFind reaches the set without copying it or adding an entry for an unknown table.
    const auto found = layout().upperColumns.constFind(table.toUpper());
    return found != layout().upperColumns.constEnd() && found->contains(column.toUpper());
}

bool ColourSchema::isColumn(const QString &column)
{
    return layout().allUpperColumns.contains(column.toUpper());
}

double ColourSchema::storedReal(double value)
{
    // The round trip through text does the rounding: 0.123456789 becomes 0.123457 and 1234567
    // becomes 1234570.
    return QString::number(value, 'g', 6).toDouble();
}

QStringList ColourSchema::bandColumns(const QString &pattern)
{
    QStringList names;
    names.reserve(bandCount);
    // Band 0 gives 400 and band 31 gives 710, so the names rise in steps of 10.
    for (int band = 0; band < bandCount; ++band)
        names << pattern.arg(tx::wavelengthOf(band));
    return names;
}

} // namespace kq
