// The connection's writes of colorants, their coefficients and letdowns.

#include "TxSql.h"

#include "ColorantIdentity.h"
#include "ColourSchema.h"
#include "StoredValueCheck.h"
#include "TxSqlShared.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

namespace kq {

using namespace txsql;

namespace {

// The bare pointer carries no length, so the caller must guarantee count readable doubles:
// storeCoefficientRow passes 3 * bandCount of them, storeLetdownKS bandCount for K and again for
// S.
QVariantList storedValues(const double *values, int count)
{
    QVariantList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << values[i];
    return list;
}

// One placeholder per column in list order, so the values must be bound in that same order. The
// names go into the SQL text itself, which is why writeRow checks them against the schema first.
QString assignments(const QStringList &columns)
{
    QStringList set;
    for (const QString &column : columns)
        set << QStringLiteral("%1 = ?").arg(column);
    return joined(set);
}

// The keys {"fichier", "numero"} give "fichier = ? AND numero = ?". The list must not be empty,
// since a WHERE with nothing after it is not valid SQL, and a NULL in the table does not match "=
// ?".
QString keyCondition(const QStringList &keys)
{
    QStringList conditions;
    for (const QString &key : keys)
        conditions << QStringLiteral("%1 = ?").arg(key);
    return conditions.join(QStringLiteral(" AND "));
}

} // namespace

// A colorant's MATIERES values, checked before anything is written.
QString TxSql::colorantRefusal(const ColorantIdentity &identity, double k1, double price)
{
    StoredValueCheck check;
    check.name(tr("colorant name"), identity.name());
    check.name(tr("colorant file"), identity.file());
    check.value(QStringLiteral("K1"), k1, storedRange::surfaceReflection);
    check.value(QStringLiteral("prix"), price, storedRange::price);
    return check.error();
}

// The COEFK and COEFS values of a colorant, checked before anything is written.
QString TxSql::coefficientRefusal(const QString &file, const tx::colorant &colorant)
{
    StoredValueCheck check;
    check.name(tr("colorant file"), file);
    // The coefficients lie as three runs of bandCount values, one run per power: with 32 bands,
    // power 2 starts at offset 32 and power 3 at 64.
    for (int power = 1; power <= 3; ++power) {
        const int first = (power - 1) * tx::bandCount;
        // The last arg puts a literal %1 back into the name: for power 2 the pattern becomes
        // "coefk2_%1", leaving the marker free for the band number.
        check.bands(QStringLiteral("coefk%1_%2").arg(power).arg(QStringLiteral("%1")), colorant.coefK + first,
                    storedRange::coefficient);
        check.bands(QStringLiteral("coefs%1_%2").arg(power).arg(QStringLiteral("%1")), colorant.coefS + first,
                    storedRange::coefficient);
    }
    return check.error();
}

// Adds a row without looking for one that already has this file and numero; storeColorantRow is
// the variant that updates. The values are checked before the connection is opened, so refused
// values do not touch the database.
void TxSql::insertColorant(int numero, const ColorantIdentity &identity, double k1, double price, int nature)
{
    if (refused("insertColorant:", colorantRefusal(identity, k1, price), nullptr) || !ensureOpen())
        return;
    insertRow(matieres, {"numero", "nom", "fichier", "K1", "prix", "nature"},
              {numero, identity.name(), identity.file(), ColourSchema::storedReal(k1), ColourSchema::storedReal(price), nature},
              Failure::Ends);
}

// Writes the two halves of a colorant's coefficients, COEFK then COEFS, as new rows in one
// transaction, so that a colorant is not left with absorption but no scattering.
void TxSql::insertCoefficients(int numero, const ColorantIdentity &identity, const tx::colorant &colorant)
{
    if (refused("insertCoefficients:", coefficientRefusal(identity.file(), colorant), nullptr) || !ensureOpen())
        return;
    // The keys stand in the order of the schema's first two columns, fichier then numero; swapping
    // them would bind each to the other's column.
    const QVariantList keyValues{identity.file(), numero};
    const QStringList absorption = ColourSchema::columns(QStringLiteral("COEFK"));
    const QStringList scattering = ColourSchema::columns(QStringLiteral("COEFS"));
    // Prints the statement with its placeholders, not the bound values, and does so before the
    // insert, whatever its outcome.
    QTextStream(stdout) << QStringLiteral("INSERT INTO COEFK (%1) VALUES (%2)")
                               .arg(joined(absorption), placeholders(absorption.size()))
                        << Qt::endl;
    // The values follow the column list by position: 2 keys, 96 coefficients, then 32 fit types.
    // The && skips COEFS once COEFK has failed, and the result tells the transaction whether both
    // rows went in.
    inTransaction([&]() {
        return insertRow(QStringLiteral("COEFK"), absorption,
                         keyValues + reals(colorant.coefK, 3 * tx::bandCount) + integers(colorant.typek, tx::bandCount),
                         Failure::Quiet)
               && insertRow(QStringLiteral("COEFS"), scattering,
                            keyValues + reals(colorant.coefS, 3 * tx::bandCount) + integers(colorant.typeS, tx::bandCount),
                            Failure::Quiet);
    });
}

// Sets the same K1 on every colorant row of the file. An UPDATE that matches no row is not an SQL
// error, so success does not prove that the file has colorants.
bool TxSql::storeFileK1(const QString &file, double k1, QString *error)
{
    StoredValueCheck check;
    check.value(QStringLiteral("K1"), k1, storedRange::surfaceReflection);
    if (refused("storeFileK1:", check.error(), error))
        return false;
    // The error pointer is optional, so it is tested before the connection's message is copied
    // out.
    if (!ensureOpen()) {
        if (error)
            *error = database.lastError().text();
        return false;
    }
    return quietTransaction([&]() {
        QSqlQuery query(database);
        return run(query, QStringLiteral("UPDATE MATIERES SET K1 = ? WHERE fichier = ?"),
                   {ColourSchema::storedReal(k1), file}, Failure::Quiet);
    }, error);
}

// Separates "no such row" from "query failed": the first returns true with rowid 0, the second
// returns false and leaves rowid alone. Among duplicates the lowest rowid wins. It does not open
// the connection, so that must be done beforehand.
bool TxSql::firstRowid(const QString &table, const QStringList &keys, const QVariantList &keyValues,
                       qint64 &rowid)
{
    QSqlQuery query(database);
    const QString statement = QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid LIMIT 1")
                                  .arg(table, keyCondition(keys));
    if (!run(query, statement, keyValues, Failure::Quiet))
        return false;
    rowid = query.next() ? query.value(0).toLongLong() : 0;
    return true;
}

// A rowid of 0 inserts a row and any other value updates that row. The created columns are written
// on insert only; an update leaves them as stored. Each value list must be as long as its column
// list, because they are paired by index.
bool TxSql::writeRow(const QString &table, qint64 rowid, const QStringList &created,
                     const QVariantList &createdValues, const QStringList &columns, const QVariantList &values)
{
    const QStringList named = rowid == 0 ? created + columns : columns;
    const QVariantList given = rowid == 0 ? createdValues + values : values;
    // Table and column names cannot be bound as parameters, so they must belong to the schema
    // before they are placed in the statement below.
    if (!tableHas(table, named)) {
        m_lastError = QStringLiteral("%1: a column outside the schema").arg(table);
        return false;
    }
    // A file made by an older program may lack a column; its value is not stored.
    const QSqlRecord present = database.record(table);
    QStringList kept;
    QVariantList bound;
    for (int i = 0; i < named.size(); ++i) {
        // Name and value are kept or dropped together, so that kept[i] still describes bound[i].
        if (present.indexOf(named[i]) >= 0) {
            kept << named[i];
            bound << given[i];
        }
    }
    // With no column left, an UPDATE would have an empty SET list, which is not valid SQL; having
    // nothing to store counts as success.
    if (kept.isEmpty())
        return true;
    QSqlQuery query(database);
    if (rowid != 0) {
        // The rowid is bound last because its placeholder comes after those of the SET list.
        bound << rowid;
        return run(query, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, assignments(kept)), bound,
                   Failure::Quiet);
    }
    return run(query,
               QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, joined(kept), placeholders(kept.size())),
               bound, Failure::Quiet);
}

// The keys serve twice, to find the row and to fill a new one. Lookup and write are separate
// statements, so they are atomic only inside a transaction of the caller.
bool TxSql::writeFirstRow(const QString &table, const QStringList &keys, const QVariantList &keyValues,
                          const QStringList &columns, const QVariantList &values)
{
    qint64 rowid = 0;
    return firstRowid(table, keys, keyValues, rowid) && writeRow(table, rowid, keys, keyValues, columns, values);
}

// Finds the row by file and numero but also writes nom when it creates one, which is why
// writeFirstRow does not fit. An existing row keeps its stored name; only K1, prix and nature
// change.
bool TxSql::storeColorantRow(const ColorantIdentity &colorant, double k1, double price, int nature)
{
    qint64 rowid = 0;
    return firstRowid(matieres, {"fichier", "numero"}, {colorant.file(), colorant.numero()}, rowid)
           && writeRow(matieres, rowid, {"numero", "fichier", "nom"},
                       {colorant.numero(), colorant.file(), colorant.name()}, {"K1", "prix", "nature"},
                       {k1, price, nature});
}

bool TxSql::storeCoefficientRow(const QString &table, const QString &file, int numero,
                                const double *coefficients, const char *types)
{
    const QString name = ColourSchema::table(table);
    // The value list built below, 96 coefficients and 32 fit types, fits the columns of these two
    // tables only.
    if (name != QLatin1String("COEFK") && name != QLatin1String("COEFS")) {
        m_lastError = QStringLiteral("%1: not a table of coefficients").arg(table);
        return false;
    }
    // The schema lists the coefficient and fit-type columns after the keys fichier and numero.
    return writeFirstRow(name, {"fichier", "numero"}, {file, numero}, ColourSchema::columns(name).mid(2),
                         storedValues(coefficients, 3 * tx::bandCount) + integers(types, tx::bandCount));
}

// Goes by the rowid in the record, without a lookup: 0 adds a formula row, any other value
// rewrites that row and leaves its fichier and numero alone.
bool TxSql::storeLetdownRow(const LetdownRow &row, const tx::letdown &letdown)
{
    QVariantList reflectance;
    reflectance.reserve(tx::bandCount);
    // Reflectance is stored on a scale a hundred times larger: 0.45 becomes 45.
    for (double value : letdown.reflectance)
        reflectance << value * 100;
    const QStringList columns = QStringList{"nom", "estCoupage"} + spectrumColumns()
                                + QStringList{"fichMatiere", "nbMatieresConstituantes", "numMatiere1",
                                              "concentration1", "numMatiere2", "concentration2", "operateur",
                                              "dateHeure", "spectresNumero", "spectresFichier"};
    const StoredRecord &record = row.record;
    // Must stay in step with the columns above, position by position. A letdown is stored as a
    // formula of two colorants whose concentrations add up to 1: a cc of 0.25 gives 0.25 for the
    // colorant and 0.75 for the mix.
    const QVariantList values = QVariantList{record.name, 1} + reflectance
                                + QVariantList{record.file, 2, row.colorantNumero, letdown.cc, row.mixNumero,
                                               1 - letdown.cc, QStringLiteral("K&S"), row.savedAt,
                                               row.spectrumNumero, row.spectralFile};
    return writeRow(formules, record.rowid, {"fichier", "numero"}, {record.file, record.numero}, columns, values);
}

// Keeps one KS row per formula, found by fichFormule and numFormule; a second call for the same
// formula updates it.
bool TxSql::storeLetdownKS(const QString &file, int numero, const tx::letdown &letdown)
{
    const QStringList columns = ColourSchema::bandColumns(QStringLiteral("K_%1"))
                                + ColourSchema::bandColumns(QStringLiteral("K_%1_Ok"))
                                + ColourSchema::bandColumns(QStringLiteral("S_%1"))
                                + ColourSchema::bandColumns(QStringLiteral("S_%1_Ok"));
    // Four runs of bandCount values in the order of the four column groups above: K, its flags, S,
    // its flags.
    const QVariantList values = storedValues(letdown.K, tx::bandCount) + integers(letdown.flag_use_K, tx::bandCount)
                                + storedValues(letdown.S, tx::bandCount) + integers(letdown.flag_use_S, tx::bandCount);
    return writeFirstRow(QStringLiteral("KS"), {"fichFormule", "numFormule"}, {file, numero}, columns, values);
}

} // namespace kq
