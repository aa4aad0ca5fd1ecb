// The connection's reads: lists, spectra, coefficients and stored records.

#include "TxSql.h"

#include "ColourSchema.h"
#include "FormulaComposition.h"
#include "KubelkaMunk.h"
#include "StoredCoefficients.h"
#include "TxSqlShared.h"

#include <QDebug>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kq {

using namespace txsql;

// The coefficient rows (COEFK or COEFS) of one colorant file; a later row of a number
// replaces an earlier one.
// The coefficient rows (COEFK or COEFS) of one colorant file; a later row of a number
// replaces an earlier one.
struct CoefficientRows
{
    // Both hashes are filled together for each row, so a number found here is also present in
    // types; copyCoefficients relies on that.
    QHash<int, QVector<double>> coefficients; // 96 values by colorant number
    QHash<int, QVector<char>> types;          // 32 fit types by colorant number
};

namespace {

// The schema's spelling of a table that lists files, names and numeros; empty for any other.
QString listTable(const QString &table)
{
    // The empty result matters to readList, which takes an empty table name as a refusal and
    // returns no rows. A name that passes can be placed in the SQL text.
    const QString name = ColourSchema::table(table);
    return tableHas(name, {QStringLiteral("fichier"), QStringLiteral("nom"), QStringLiteral("numero")}) ? name
                                                                                                       : QString();
}

// Expects the column order that readCoefficients selects: numero at 0, the 96 coefficients at 1 to
// 96 and the 32 fit types at 97 to 128.
void readCoefficientRow(const QSqlQuery &query, CoefficientRows &rows)
{
    const int numero = query.value(0).toInt();
    // The [] operator creates the entry or returns the one already there, so a second row with the
    // same numero overwrites the first one's values.
    QVector<double> &coefficients = rows.coefficients[numero];
    QVector<char> &types = rows.types[numero];
    coefficients.resize(3 * tx::bandCount);
    types.resize(tx::bandCount);
    for (int i = 0; i < 3 * tx::bandCount; ++i)
        coefficients[i] = query.value(1 + i).toDouble();
    for (int band = 0; band < tx::bandCount; ++band)
        // Read as Qt reads a number as an int: a stored 2.6 is type 3.
        types[band] = tx::storedFitType(query.value(1 + 3 * tx::bandCount + band).toInt(), tx::FitTypeRule::int32);
}

// A number without a row leaves both arrays as the caller had them. Otherwise they must have room
// for 3 * bandCount doubles and bandCount chars.
void copyCoefficients(const CoefficientRows &rows, int numero, double *coefficients, char *types)
{
    const auto found = rows.coefficients.constFind(numero);
    if (found == rows.coefficients.constEnd())
        return;
    std::copy(found->cbegin(), found->cend(), coefficients);
    // On a const QHash the [] operator returns a copy and inserts nothing; the const reference
    // keeps that copy alive for the next statement.
    const QVector<char> &fitTypes = rows.types[numero];
    std::copy(fitTypes.cbegin(), fitTypes.cend(), types);
}

} // namespace

// DISTINCT is needed because a file has one row per colorant. Without an ORDER BY, the order of
// the result is not guaranteed.
QStringList TxSql::colorantFiles()
{
    return firstColumn(QStringLiteral("SELECT DISTINCT fichier FROM MATIERES"), {});
}

QStringList TxSql::colorantNames(const QString &file)
{
    return firstColumn(QStringLiteral("SELECT DISTINCT nom FROM MATIERES WHERE fichier = ?"), {file});
}

QStringList TxSql::spectralFiles()
{
    return firstColumn(QStringLiteral("SELECT DISTINCT fichier FROM SPECTRES"), {});
}

QStringList TxSql::spectrumNames(const QString &file)
{
    return firstColumn(QStringLiteral("SELECT DISTINCT nom FROM SPECTRES WHERE fichier = ?"), {file});
}

// The table name becomes part of the statement, so it is first brought to the schema's spelling
// and checked; an unknown table gives an empty list.
QStringList TxSql::files(const QString &table)
{
    const QString name = ColourSchema::table(table);
    if (!tableHas(name, {QStringLiteral("fichier")}))
        return {};
    return firstColumn(QStringLiteral("SELECT DISTINCT fichier FROM %1").arg(name), {});
}

// Has no DISTINCT, unlike colorantNames and spectrumNames: a name stored twice in the file is
// listed twice.
QStringList TxSql::names(const QString &table, const QString &file)
{
    const QString name = ColourSchema::table(table);
    if (!tableHas(name, {QStringLiteral("fichier"), QStringLiteral("nom")}))
        return {};
    return firstColumn(QStringLiteral("SELECT nom FROM %1 WHERE fichier = ?").arg(name), {file});
}

// One file's rows of a list table; files and K1s stay empty where the order does not read them.
struct TxSql::ListRows
{
    QStringList files;
    // Names and numeros grow together, one entry per row, so the same index in both belongs to one
    // record.
    QStringList names;
    QVector<int> numeros;
    QVector<double> k1s;
};

// The common reader behind namesAndNumeros, fileContents and recordList. The order picks the
// statement and with it the columns, and rowid settles ties between equal numeros. The table goes
// into the SQL text, so callers pass a checked name or an empty one.
TxSql::ListRows TxSql::readList(const QString &table, const QString &file, ListOrder order,
                                Connection connection, Failure failure)
{
    ListRows rows;
    // Connection::Opens may open the database here; the other mode reads only if it is already
    // open. A refusal and a closed connection both end in empty lists.
    if (table.isEmpty() || !(connection == Connection::Opens ? ensureOpen() : database.isOpen()))
        return rows;
    const bool byNumero = order != ListOrder::AsStored;
    const bool withK1 = order == ListOrder::ByNumeroWithK1;
    // The arguments go by marker number, not by place: %1 is the table although %2 comes first in
    // the text. With K1, MATIERES is read as "SELECT FICHIER, NOM, NUMERO, K1 FROM MATIERES ...".
    const QString statement =
        byNumero ? QStringLiteral("SELECT FICHIER, NOM, NUMERO%2 FROM %1 WHERE FICHIER = ? ORDER BY NUMERO, rowid")
                       .arg(table, withK1 ? QStringLiteral(", K1") : QString())
                 : QStringLiteral("SELECT nom, numero FROM %1 WHERE fichier = ?").arg(table);
    // The ordered statement has the file in front, so the name is at 1, the numero at 2 and K1 at
    // 3. The plain one starts with the name at 0 and the numero at 1.
    const int nameColumn = byNumero ? 1 : 0;
    QSqlQuery query(database);
    if (!run(query, statement, {file}, failure))
        return rows;
    while (query.next()) {
        if (byNumero)
            rows.files << query.value(0).toString();
        rows.names << query.value(nameColumn).toString();
        rows.numeros << query.value(nameColumn + 1).toInt();
        if (withK1)
            rows.k1s << query.value(3).toDouble();
    }
    return rows;
}

// Both outputs are replaced even when nothing could be read, so old contents do not survive a
// failed call.
void TxSql::namesAndNumeros(const QString &table, const QString &file, QStringList &names,
                            QVector<int> &numeros)
{
    const ListRows rows =
        readList(listTable(table), file, ListOrder::AsStored, Connection::Opens, Failure::Ends);
    names = rows.names;
    numeros = rows.numeros;
}

// Reads through the connection as it stands and does not open it. All four lists are replaced; k1s
// has entries only for the colorant table, where it runs parallel to the others.
void TxSql::fileContents(const QString &table, const QString &file, QStringList &files,
                         QStringList &names, QVector<int> &numeros, QVector<double> &k1s)
{
    // Must be called on the GUI thread.
    assertGuiThread();
    // Cleared before the read, so that nothing recorded by an earlier call outlasts this one.
    m_passingFailure.clear();
    // The name is compared as given, without the schema's respelling. A table other than these two
    // is passed on as an empty name, which makes readList return nothing.
    const bool colorants = table == matieres;
    const ListRows rows =
        readList(colorants || table == spectres ? table : QString(), file,
                 colorants ? ListOrder::ByNumeroWithK1 : ListOrder::ByNumero, Connection::AsItIs, Failure::Quiet);
    files = rows.files;
    names = rows.names;
    numeros = rows.numeros;
    k1s = rows.k1s;
}

// When several rows share the file and the name, the one with the highest rowid is read. An empty
// vector stands for an unknown table, a failed query or no match; otherwise there are bandCount
// values.
QVector<double> TxSql::reflectance(const QString &table, const QString &file, const QString &name)
{
    const QString schemaTable = ColourSchema::table(table);
    // The check covers the spectrum columns too, since a table without them could not answer the
    // SELECT below.
    if (!tableHas(schemaTable, QStringList{"fichier", "nom"} + spectrumColumns()) || !ensureOpen())
        return {};
    QSqlQuery query(database);
    const QString statement = QStringLiteral("SELECT %1 FROM %2 WHERE fichier = ? AND nom = ? "
                                             "ORDER BY rowid DESC LIMIT 1")
                                  .arg(joined(spectrumColumns()), schemaTable);
    if (!run(query, statement, {file, name}) || !query.next())
        return {};
    QVector<double> spectrum(tx::bandCount);
    for (int band = 0; band < tx::bandCount; ++band)
        spectrum[band] = query.value(band).toDouble();
    return spectrum;
}

// Takes K1 from the colorant with the lowest numero, not from the row stored first. The fallback
// 0.001 is returned when the connection does not open, the query fails or the file has no
// colorant; a NULL K1 in a found row reads as 0 instead.
double TxSql::firstK1(const QString &file)
{
    const double noColorant = 0.001;
    if (!ensureOpen())
        return noColorant;
    QSqlQuery query(database);
    const QString statement =
        QStringLiteral("SELECT K1 FROM MATIERES WHERE fichier = ? ORDER BY numero, rowid LIMIT 1");
    if (!run(query, statement, {file}) || !query.next())
        return noColorant;
    return query.value(0).toDouble();
}

// Returns four values or an empty vector, so the caller must check the size before indexing.
QVector<double> TxSql::coefK2()
{
    if (!ensureOpen())
        return {};
    QSqlQuery query(database);
    if (!run(query, QStringLiteral("SELECT * FROM COEFK2 WHERE MODESOFT = 0 ORDER BY rowid LIMIT 1"), {})
        || !query.next()) {
        return {};
    }
    // SELECT * makes these positions depend on the column order of the table in the file: the
    // second to fifth columns are taken and the first is skipped.
    return {query.value(1).toDouble(), query.value(2).toDouble(), query.value(3).toDouble(),
            query.value(4).toDouble()};
}

// Maps each name of the file to its numero with one query. It does not open the connection, so
// callers run ensureOpen first.
bool TxSql::readColorantNumbers(const QString &file, QHash<QString, int> &numbers)
{
    QSqlQuery query(database);
    if (!run(query, QStringLiteral("SELECT nom, numero FROM MATIERES WHERE fichier = ? ORDER BY rowid"), {file}))
        return false;
    while (query.next()) {
        const QString name = query.value(0).toString();
        // Rows come in rowid order and the first one of a name is kept, which agrees with
        // colorantNumero and its ORDER BY rowid LIMIT 1.
        if (!numbers.contains(name))
            numbers.insert(name, query.value(1).toInt());
    }
    return true;
}

// The table name is used without a check, so it must be one of the two coefficient tables, as it
// is in both callers here. Reading in rowid order is what makes the later row of a number win in
// readCoefficientRow.
bool TxSql::readCoefficients(const QString &table, const QString &file, CoefficientRows &rows)
{
    // The coefficient and fit columns follow the keys fichier and numero.
    const QString statement = QStringLiteral("SELECT numero, %1 FROM %2 WHERE fichier = ? ORDER BY rowid")
                                  .arg(joined(ColourSchema::columns(table).mid(2)), table);
    QSqlQuery query(database);
    if (!run(query, statement, {file}))
        return false;
    while (query.next())
        readCoefficientRow(query, rows);
    return true;
}

// Appends to the caller's vector, one record per requested name and in the same order, so results
// can be matched by position. If one of the three reads fails, nothing is appended.
void TxSql::colorants(const QString &file, const QStringList &names, QVector<tx::colorant> &colorants)
{
    if (!ensureOpen())
        return;
    // Three statements for the whole file rather than three per colorant.
    QHash<QString, int> numbers;
    CoefficientRows absorption;
    CoefficientRows scattering;
    if (!readColorantNumbers(file, numbers) || !readCoefficients(QStringLiteral("COEFK"), file, absorption)
        || !readCoefficients(QStringLiteral("COEFS"), file, scattering)) {
        return;
    }
    colorants.reserve(colorants.size() + names.size());
    for (const QString &name : names) {
        // An unknown name gets -1, for which copyCoefficients normally finds no row; the record
        // then stays as constructed but is still appended, to keep the positions aligned.
        const int numero = numbers.value(name, -1);
        tx::colorant record;
        copyCoefficients(absorption, numero, record.coefK, record.typek);
        copyCoefficients(scattering, numero, record.coefS, record.typeS);
        qDebug() << name << numero << record;
        colorants << record;
    }
}

// Evaluates one colorant into letdown.K_2 and letdown.S_2. Unlike colorants, an unknown name ends
// the call and leaves the letdown unchanged, as does a failed read.
void TxSql::colorant(const QString &file, const QString &name, tx::letdown &letdown)
{
    if (!ensureOpen())
        return;
    QHash<QString, int> numbers;
    CoefficientRows absorption;
    CoefficientRows scattering;
    if (!readColorantNumbers(file, numbers) || !numbers.contains(name)
        || !readCoefficients(QStringLiteral("COEFK"), file, absorption)
        || !readCoefficients(QStringLiteral("COEFS"), file, scattering)) {
        return;
    }
    tx::colorant record;
    copyCoefficients(absorption, numbers.value(name), record.coefK, record.typek);
    copyCoefficients(scattering, numbers.value(name), record.coefS, record.typeS);
    // The concentration is the complement of letdown.cc: a cc of 0.25 evaluates this colorant at
    // 0.75, the share that storeLetdownRow writes as concentration2.
    tx::evaluateColorantArray(record.coefK, record.coefS, record.typek, record.typeS, 1.0 - letdown.cc,
                              letdown.K_2, letdown.S_2);
}

// One more than the highest numero of the file, so gaps are not filled: 1, 2 and 7 give 8. An
// empty file gives 1, and so do an unknown table, a connection that does not open and a failed
// query.
int TxSql::nextNumero(const QString &table, const QString &file)
{
    const QString name = ColourSchema::table(table);
    if (!tableHas(name, {QStringLiteral("fichier"), QStringLiteral("numero")}) || !ensureOpen())
        return 1;
    QSqlQuery query(database);
    const QString statement =
        QStringLiteral("SELECT numero FROM %1 WHERE fichier = ? ORDER BY numero DESC LIMIT 1").arg(name);
    if (!run(query, statement, {file}) || !query.next())
        return 1;
    return query.value(0).toInt() + 1;
}

// Returns 0 when nothing is found or the read fails. If the name occurs more than once in the
// file, the row with the lowest rowid decides.
int TxSql::colorantNumero(const QString &file, const QString &name)
{
    if (!ensureOpen())
        return 0;
    QSqlQuery query(database);
    const QString statement = QStringLiteral(
        "SELECT numero FROM MATIERES WHERE nom = ? AND fichier = ? ORDER BY rowid LIMIT 1");
    if (!run(query, statement, {name, file}) || !query.next())
        return 0;
    return query.value(0).toInt();
}

// The result -1 means that no formula was read, which keeps it apart from a row whose count is 0
// or NULL, both read as 0.
int TxSql::formulaColorantCount(const QString &file, int numero)
{
    if (!ensureOpen())
        return -1;
    QSqlQuery query(database);
    const QString statement = QStringLiteral("SELECT nbMatieresConstituantes FROM FORMULES "
                                             "WHERE FICHIER = ? AND NUMERO = ? ORDER BY rowid LIMIT 1");
    if (!run(query, statement, {file, numero}) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// Works like namesAndNumeros but sorts by numero, with rowid settling ties, and runs the query
// with Failure::Quiet.
void TxSql::recordList(const QString &table, const QString &file, QVector<QString> &names,
                       QVector<int> &numeros)
{
    const ListRows rows =
        readList(listTable(table), file, ListOrder::ByNumero, Connection::Opens, Failure::Quiet);
    names = rows.names.toVector();
    numeros = rows.numeros;
}

// Joins the bands of all matching rows into one flat vector: two rows with the same numero give 64
// values, the first 32 from the lower rowid. The length divided by bandCount is the number of
// rows.
QVector<double> TxSql::reflectanceByNumero(const QString &table, const QString &file, int numero)
{
    QVector<double> spectra;
    const QString name = ColourSchema::table(table);
    if (!tableHas(name, QStringList{"fichier", "numero"} + spectrumColumns()) || !ensureOpen())
        return spectra;
    QSqlQuery query(database);
    const QString statement =
        QStringLiteral("SELECT * FROM %1 WHERE FICHIER = ? AND NUMERO = ? ORDER BY rowid").arg(name);
    if (!run(query, statement, {file, numero}, Failure::Quiet))
        return spectra;
    // SELECT * returns the columns in the file's own order, so the bands are located by name,
    // once, before the loop.
    const QVector<int> bands = positions(query.record(), spectrumColumns());
    while (query.next())
        spectra << doubles(query, bands);
    return spectra;
}

// The three outputs are parallel: index i in each belongs to the same row. They are cleared first,
// so an early return leaves them empty rather than stale.
void TxSql::allReflectances(const QString &table, const QString &file, QVector<QVector<double>> &spectra,
                            QVector<int> &numeros, QVector<QString> &names)
{
    spectra.clear();
    numeros.clear();
    names.clear();
    const QString name = ColourSchema::table(table);
    if (!tableHas(name, QStringList{"fichier", "numero", "nom"} + spectrumColumns()) || !ensureOpen())
        return;
    QSqlQuery query(database);
    const QString statement =
        QStringLiteral("SELECT * FROM %1 WHERE FICHIER = ? ORDER BY NUMERO, rowid").arg(name);
    if (!run(query, statement, {file}, Failure::Quiet))
        return;
    // The statement selects *, so numero, name and bands are found by column name instead of by
    // fixed positions.
    const QSqlRecord record = query.record();
    const int numeroColumn = record.indexOf(QStringLiteral("numero"));
    const int nameColumn = record.indexOf(QStringLiteral("nom"));
    const QVector<int> bands = positions(record, spectrumColumns());
    while (query.next()) {
        numeros << query.value(numeroColumn).toInt();
        names << query.value(nameColumn).toString();
        // Here the outer vector receives one spectrum per row, whereas reflectanceByNumero runs
        // the values of all rows together.
        spectra << doubles(query, bands);
    }
}

// Each output is flat, with the bands of one row after those of the previous one. Two matching
// rows give 64 flags and, for an exact table name, 64 values in each of c1, c2 and c3.
void TxSql::coefficients(const QString &table, const QString &file, int numero, QVector<double> &flags,
                         QVector<double> &c1, QVector<double> &c2, QVector<double> &c3)
{
    flags.clear();
    c1.clear();
    c2.clear();
    c3.clear();
    const QString name = ColourSchema::table(table);
    if (!tableHas(name, QStringList{"fichier", "numero"} + ColourSchema::bandColumns("FlagLissage_%1"))
        || !ensureOpen()) {
        return;
    }
    QSqlQuery query(database);
    const QString statement =
        QStringLiteral("SELECT * FROM %1 WHERE FICHIER = ? AND NUMERO = ? ORDER BY rowid").arg(name);
    if (!run(query, statement, {file, numero}, Failure::Quiet))
        return;
    // Only the exact names fill the coefficients; any other spelling gives the fit types alone.
    const QString prefix = table == QLatin1String("COEFK") ? QStringLiteral("COEFK")
                           : table == QLatin1String("COEFS") ? QStringLiteral("COEFS")
                                                             : QString();
    const QSqlRecord record = query.record();
    const QVector<int> types = positions(record, ColourSchema::bandColumns("FLAGLISSAGE_%1"));
    // The digit after the prefix is the power and %1 the band: COEFK gives the pattern
    // "COEFK1_%1". With an empty prefix the three lists are built but not used, because the loop
    // skips them.
    const QVector<int> first = positions(record, ColourSchema::bandColumns(prefix + "1_%1"));
    const QVector<int> second = positions(record, ColourSchema::bandColumns(prefix + "2_%1"));
    const QVector<int> third = positions(record, ColourSchema::bandColumns(prefix + "3_%1"));
    while (query.next()) {
        flags << doubles(query, types);
        // The fit types are already stored at this point, so a table without a prefix still fills
        // flags while c1 to c3 stay empty.
        if (prefix.isEmpty())
            continue;
        c1 << doubles(query, first);
        c2 << doubles(query, second);
        c3 << doubles(query, third);
    }
}

// Turns rows into columns: result[i] collects the values of columns[i], one per row in statement
// order. False means either a failure or no row at all, so the return value alone does not tell
// them apart.
bool TxSql::selectColumns(const QString &statement, const QVariantList &values,
                          const QStringList &columns, QVector<QList<QVariant>> &result)
{
    // A single name outside the schema refuses the whole request before the database is touched.
    for (const QString &column : columns) {
        if (!ColourSchema::isColumn(column))
            return false;
    }
    if (!ensureOpen())
        return false;
    QSqlQuery query(database);
    if (!run(query, statement, values, Failure::Quiet))
        return false;
    // Replaced only once the query has run, so earlier failures leave the caller's result alone.
    // With no rows it holds one empty list per column and the call returns false.
    result = QVector<QList<QVariant>>(columns.size());
    const QVector<int> found = positions(query.record(), columns);
    bool hasRows = false;
    while (query.next()) {
        hasRows = true;
        for (int i = 0; i < found.size(); ++i)
            result[i] << query.value(found[i]);
    }
    return hasRows;
}

// The composition is reset first, so a missing formula or a failed read leaves a default one.
// Among formulas of the same name in the file, the lowest rowid is read.
void TxSql::formulaComposition(const QString &file, const QString &name, FormulaComposition &composition)
{
    composition = FormulaComposition();
    if (!ensureOpen())
        return;
    QStringList columns{QStringLiteral("nbMatieresConstituantes")};
    for (int i = 1; i <= 10; ++i)
        columns << QStringLiteral("numMatiere%1").arg(i);
    for (int i = 1; i <= 10; ++i)
        columns << QStringLiteral("concentration%1").arg(i);
    QSqlQuery query(database);
    const QString statement = QStringLiteral("SELECT %1 FROM FORMULES WHERE nom = ? AND fichier = ? "
                                             "ORDER BY rowid LIMIT 1")
                                  .arg(joined(columns));
    if (!run(query, statement, {name, file}) || !query.next())
        return;
    QVector<int> numeros;
    QVector<double> concentrations;
    // Position 0 holds the count, 1 to 10 the colorant numbers and 11 to 20 the concentrations:
    // colorant 3 is read from 3 and 13.
    for (int i = 1; i <= 10; ++i) {
        numeros << query.value(i).toInt();
        concentrations << query.value(10 + i).toDouble();
    }
    // All ten slots are handed over together with the stored count, without trimming;
    // storedRecipe, by contrast, reads only as many slots as the count allows.
    composition = FormulaComposition(query.value(0).toInt(), numeros, concentrations);
}

// Records by row ---------------------------------------------------------------------------

namespace {

// The order is fixed: storedRecord reads these four by position, and storedSpectra expects the
// bands right after them.
const QString recordColumns = QStringLiteral("rowid, fichier, numero, nom");

StoredRecord storedRecord(const QSqlQuery &query)
{
    StoredRecord record;
    record.rowid = query.value(0).toLongLong();
    record.file = query.value(1).toString();
    record.numero = query.value(2).toInt();
    record.name = query.value(3).toString();
    return record;
}

// A row still holds the record when it has the file and the name it was listed with; IS
// also matches a NULL that was read as a null string.
const QString sameRecord = QStringLiteral("rowid = ? AND fichier IS ? AND nom IS ?");

// The order must match the placeholders of sameRecord: rowid, file, name. The numero is not
// compared, so a renumbered row still matches while a renamed one does not.
QVariantList sameRecordValues(const StoredRecord &record)
{
    return {record.rowid, record.file, record.name};
}

// The bands must be bandCount neighbouring columns starting at first, as they are when a statement
// lists spectrumColumns() without a break.
QVector<double> spectrumAt(const QSqlQuery &query, int first)
{
    QVector<double> spectrum(tx::bandCount);
    for (int band = 0; band < tx::bandCount; ++band)
        spectrum[band] = query.value(first + band).toDouble();
    return spectrum;
}

} // namespace

// The statement must select recordColumns first, since storedRecord reads by position. An empty
// result means a failure as well as no match.
QVector<StoredRecord> TxSql::readStoredRecords(const QString &statement, const QVariantList &values)
{
    QVector<StoredRecord> records;
    if (!ensureOpen())
        return records;
    QSqlQuery query(database);
    if (!run(query, statement, values))
        return records;
    while (query.next())
        records << storedRecord(query);
    return records;
}

// Lists in rowid order, including rows that share a name or a numero; the rowid in each record is
// what later identifies its row.
QVector<StoredRecord> TxSql::storedRecords(const QString &table, const QString &file)
{
    const QString name = ColourSchema::table(table);
    if (!isRecordTable(name))
        return {};
    return readStoredRecords(
        QStringLiteral("SELECT %1 FROM %2 WHERE fichier = ? ORDER BY rowid").arg(recordColumns, name), {file});
}

// The pattern follows SQL LIKE: % stands for a run of characters and _ for exactly one. The caller
// supplies the wildcards; a pattern without them has to match the whole name.
QVector<StoredRecord> TxSql::matchingRecords(const QString &table, const QString &file, const QString &pattern)
{
    const QString name = ColourSchema::table(table);
    if (!isRecordTable(name))
        return {};
    return readStoredRecords(QStringLiteral("SELECT %1 FROM %2 WHERE fichier = ? AND nom LIKE ? ORDER BY rowid")
                                 .arg(recordColumns, name),
                             {file, pattern});
}

// Reads the spectrum of exactly the listed row. If that row has since been deleted, renamed or
// moved to another file, the result is empty instead of another record's spectrum.
QVector<double> TxSql::storedReflectance(const QString &table, const StoredRecord &record)
{
    const QString name = ColourSchema::table(table);
    if (!isSpectrumTable(name) || !ensureOpen())
        return {};
    QSqlQuery query(database);
    const QString statement =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(joined(spectrumColumns()), name, sameRecord);
    if (!run(query, statement, sameRecordValues(record)) || !query.next())
        return {};
    return spectrumAt(query, 0);
}

// Records and spectra are parallel and come from one statement, which saves a query per record.
// Both are cleared first, so a refused table or a failed read leaves them empty.
void TxSql::storedSpectra(const QString &table, const QString &file, QVector<StoredRecord> &records,
                          QVector<QVector<double>> &spectra)
{
    records.clear();
    spectra.clear();
    const QString name = ColourSchema::table(table);
    if (!isSpectrumTable(name) || !ensureOpen())
        return;
    QSqlQuery query(database);
    const QString statement = QStringLiteral("SELECT %1, %2 FROM %3 WHERE fichier = ? ORDER BY rowid")
                                  .arg(recordColumns, joined(spectrumColumns()), name);
    if (!run(query, statement, {file}))
        return;
    while (query.next()) {
        records << storedRecord(query);
        // The first four columns are recordColumns, so the bands start at 4.
        spectra << spectrumAt(query, 4);
    }
}

// Fetches recipe and spectrum with one statement, under the same row check as storedReflectance.
// Both outputs are written only after the row has been found, so a false result leaves them
// unchanged.
bool TxSql::storedRecipe(const StoredRecord &record, QVector<double> &spectrum, Composition &composition)
{
    if (!ensureOpen())
        return false;
    QStringList columns{QStringLiteral("nbMatieresConstituantes")};
    for (int i = 1; i <= maximumFormulaColorants; ++i)
        columns << QStringLiteral("numMatiere%1").arg(i);
    for (int i = 1; i <= maximumFormulaColorants; ++i)
        columns << QStringLiteral("concentration%1").arg(i);
    QSqlQuery query(database);
    const QString statement = QStringLiteral("SELECT %1, %2 FROM FORMULES WHERE %3")
                                  .arg(joined(columns), joined(spectrumColumns()), sameRecord);
    if (!run(query, statement, sameRecordValues(record)) || !query.next())
        return false;
    // A row has room for ten colorants, whatever its count claims.
    const int count = qBound(0, query.value(0).toInt(), maximumFormulaColorants);
    // The numbers go into first and the concentrations into second, at equal indexes. A stored
    // count of 12 is held to ten entries, and a negative one gives an empty composition.
    composition = Composition();
    for (int i = 1; i <= count; ++i) {
        composition.first << query.value(i).toInt();
        // The concentrations follow all the number columns, whatever the count: with ten slots,
        // concentration3 is at position 13. They are narrowed to float here.
        composition.second << float(query.value(maximumFormulaColorants + i).toDouble());
    }
    // One count plus ten numbers and ten concentrations make 21 columns, so the first band is at
    // position 21.
    spectrum = spectrumAt(query, columns.size());
    return true;
}

// Reports failure through its return value, where nextNumero answers 1. It does not open the
// connection itself, so that has to be done before the call.
bool TxSql::highestNumero(const QString &table, const QString &file, int &numero)
{
    const QString name = ColourSchema::table(table);
    if (!tableHas(name, {QStringLiteral("fichier"), QStringLiteral("numero")})) {
        m_lastError = QStringLiteral("%1: not a table of numbered records").arg(table);
        return false;
    }
    QSqlQuery query(database);
    // The cast makes the comparison numeric even for values held as text: '9' and '10' give 10,
    // where a text comparison would give '9'.
    const QString statement =
        QStringLiteral("SELECT max(CAST(numero AS INTEGER)) FROM %1 WHERE fichier = ?").arg(name);
    if (!run(query, statement, {file}, Failure::Quiet))
        return false;
    // For a file without rows, max() still returns one row holding NULL, which reads as 0; adding
    // 1 then gives the first numero.
    numero = query.next() ? query.value(0).toInt() : 0;
    return true;
}

// The rows are cleared first, then a true result with no rows means that the colorant has no
// letdown, while false means that the query failed. The connection must already be open.
bool TxSql::letdownRows(const QString &file, int colorantNumero, QVector<StoredRecord> &rows)
{
    rows.clear();
    QSqlQuery query(database);
    const QString statement = QStringLiteral("SELECT %1 FROM FORMULES WHERE %2").arg(recordColumns, letdownCondition);
    // The condition takes three values, with the file bound twice and the colorant's numero last;
    // letdownRecords binds the same three.
    if (!run(query, statement, {file, file, colorantNumero}, Failure::Quiet))
        return false;
    while (query.next())
        rows << storedRecord(query);
    return true;
}

// Several rows with the same numero are all returned, in rowid order, so each list in result may
// hold more than one value. False also covers a colorant that does not exist.
bool TxSql::colorantRecord(const QString &file, int numero, const QStringList &columns,
                           QVector<QList<QVariant>> &result)
{
    return selectColumns(QStringLiteral("SELECT * FROM MATIERES WHERE fichier = ? AND numero = ? ORDER BY rowid"),
                         {file, numero}, columns, result);
}

// Uses the same condition as letdownRows, but returns the chosen columns through selectColumns,
// which opens the connection if needed and treats no match as false.
bool TxSql::letdownRecords(const QString &file, int colorantNumero, const QStringList &columns,
                           QVector<QList<QVariant>> &result)
{
    return selectColumns(QStringLiteral("SELECT * FROM FORMULES WHERE %1").arg(letdownCondition),
                         {file, file, colorantNumero}, columns, result);
}

// KS rows are keyed by the formula's file and numero, the pair that storeLetdownKS writes, and not
// by those of the colorant.
bool TxSql::ksRecord(const QString &file, int numero, const QStringList &columns,
                     QVector<QList<QVariant>> &result)
{
    return selectColumns(QStringLiteral("SELECT * FROM KS WHERE fichFormule = ? AND numFormule = ? ORDER BY rowid"),
                         {file, numero}, columns, result);
}

} // namespace kq
