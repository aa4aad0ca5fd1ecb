#include "TxSql.h"

#include "AppFolder.h"
#include "ColorantIdentity.h"
#include "ColourSchema.h"
#include "FatalStop.h"
#include "FormulaComposition.h"
#include "FormulaEx.h"
#include "KubelkaMunk.h"
#include "QualityControlEx.h"
#include "Settings.h"
#include "Sqlite.h"
#include "StoredCoefficients.h"
#include "StoredValueCheck.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kq {

// The coefficient rows (COEFK or COEFS) of one colorant file; a later row of a number
// replaces an earlier one.
struct CoefficientRows
{
    QHash<int, QVector<double>> coefficients; // 96 values by colorant number
    QHash<int, QVector<char>> types;          // 32 fit types by colorant number
};

namespace {

const QString connectionName = QStringLiteral("QSQLITE");
const QString matieres = QStringLiteral("MATIERES");
const QString spectres = QStringLiteral("SPECTRES");
const QString formules = QStringLiteral("FORMULES");
// A FORMULES row has ten colorant and ten concentration columns.
constexpr int maximumFormulaColorants = 10;
// The letdown rows of a colorant, bound to the file twice and the colorant's number, in the
// order they are its letdowns.
const QString letdownCondition = QStringLiteral("fichier = ? AND fichMatiere = ? AND estCoupage = 1 "
                                                "AND numMatiere1 = ? ORDER BY numero, rowid");

// Failures that pass: a database that another connection holds, that has no room left or that
// may not be written. The operation can be tried again once that has passed.
enum class Passing { No, Held, Full, ReadOnly };

// SQLite's primary result codes; extended codes carry the primary one in the low byte.
Passing passingCode(int code)
{
    switch (code & 0xff) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return Passing::Held;
    case 8: // SQLITE_READONLY
        return Passing::ReadOnly;
    case 13: // SQLITE_FULL
        return Passing::Full;
    default:
        return Passing::No;
    }
}

// Qt wraps a failed COMMIT or BEGIN in its own text; SQLite's words stay in databaseText.
Passing passingKind(const QSqlError &error)
{
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber);
    if (isNumber && passingCode(code) != Passing::No)
        return passingCode(code);
    const QString text = error.databaseText();
    if (text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("database table is locked")))
        return Passing::Held;
    if (text.contains(QLatin1String("database or disk is full")))
        return Passing::Full;
    if (text.contains(QLatin1String("readonly database")))
        return Passing::ReadOnly;
    return Passing::No;
}

QString connectOptions(int busyWait)
{
    return QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyWait);
}

} // namespace

bool TxSql::isPassingFailure(const QSqlError &error)
{
    return passingKind(error) != Passing::No;
}

namespace {

void assertGuiThread()
{
    Q_ASSERT_X(!QCoreApplication::instance()
                   || QThread::currentThread() == QCoreApplication::instance()->thread(),
               "kq::TxSql", "the connection belongs to the GUI thread");
}

// The chosen file: Database/dbName when Databases/ holds exactly that name, else the first
// file of the list, else nothing.
QString chosenDatabaseFile()
{
    const QString wanted = tx::readSetting(tx::Setting::DatabaseName).toString();
    const QStringList candidates = databaseFiles();
    if (candidates.contains(wanted, Qt::CaseSensitive))
        return wanted;
    return candidates.value(0);
}

QString joined(const QStringList &columns)
{
    return columns.join(QStringLiteral(", "));
}

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return joined(marks);
}

// Positions of columns in a result, found without regard to letter case.
QVector<int> positions(const QSqlRecord &record, const QStringList &columns)
{
    QVector<int> found;
    found.reserve(columns.size());
    for (const QString &column : columns)
        found << record.indexOf(column);
    return found;
}

QVector<double> doubles(const QSqlQuery &query, const QVector<int> &columns)
{
    QVector<double> values;
    values.reserve(columns.size());
    for (int column : columns)
        values << query.value(column).toDouble();
    return values;
}

bool tableHas(const QString &table, const QStringList &columns)
{
    for (const QString &column : columns) {
        if (!ColourSchema::hasColumn(table, column))
            return false;
    }
    return !table.isEmpty();
}

QStringList spectrumColumns()
{
    return ColourSchema::bandColumns(QStringLiteral("ref%1"));
}

// The schema's spelling of a table that lists files, names and numeros; empty for any other.
QString listTable(const QString &table)
{
    const QString name = ColourSchema::table(table);
    return tableHas(name, {QStringLiteral("fichier"), QStringLiteral("nom"), QStringLiteral("numero")}) ? name
                                                                                                       : QString();
}

void readCoefficientRow(const QSqlQuery &query, CoefficientRows &rows)
{
    const int numero = query.value(0).toInt();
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

void copyCoefficients(const CoefficientRows &rows, int numero, double *coefficients, char *types)
{
    const auto found = rows.coefficients.constFind(numero);
    if (found == rows.coefficients.constEnd())
        return;
    std::copy(found->cbegin(), found->cend(), coefficients);
    const QVector<char> &fitTypes = rows.types[numero];
    std::copy(fitTypes.cbegin(), fitTypes.cend(), types);
}

QVariantList reals(const double *values, int count)
{
    QVariantList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << ColourSchema::storedReal(values[i]);
    return list;
}

QVariantList integers(const char *values, int count)
{
    QVariantList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << int(values[i]);
    return list;
}

} // namespace

TxSql &TxSql::instance()
{
    static TxSql object;
    return object;
}

TxSql::TxSql()
    : QObject(nullptr)
{
    m_releaseWatch.setInterval(releaseWatchMilliseconds);
    connect(&m_releaseWatch, &QTimer::timeout, this, &TxSql::watchRelease);
}

TxSql::~TxSql()
{
    database.close();
}

void TxSql::open()
{
    assertGuiThread();
    const QString chosen = chosenDatabaseFile();
    qDebug() << chosen;
    database.close();
    // One registration for the life of the program: table models of other windows hold
    // this connection and stay valid when it moves to another file.
    if (QSqlDatabase::contains(connectionName))
        database = QSqlDatabase::database(connectionName, false);
    else
        database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // mode=rw: a missing file is an error, never a new empty database.
    const QString path = tx::applicationFolder() + QStringLiteral("/Databases/") + chosen;
    database.setConnectOptions(connectOptions(busyWait()));
    database.setDatabaseName(QString::fromUtf8(Sqlite::uri(path, "rw")));
    m_databasePath = path;
    m_reopenWritable = false;
    QString error;
    bool passes = false;
    if (!database.open()) {
        error = database.lastError().text();
    } else {
        // SQLite reads a file only at the first statement; a file that is not a database
        // must fail here, not in some later query.
        QSqlQuery probe(database);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            error = probe.lastError().text();
            passes = notePassingFailure(probe.lastError(), path);
        }
    }
    if (!error.isNull()) {
        database.close();
        // Another program holding the file is no reason to end: the next call opens again,
        // and the file stays the one chosen.
        if (!passes) {
            m_databasePath.clear();
            endProgram(QStringLiteral("OPen sql failed!\r\n%1").arg(error));
        }
        return;
    }
    qDebug() << "open sql success!";
}

void TxSql::close()
{
    assertGuiThread();
    database.close();
}

QString TxSql::databasePath()
{
    return ensureOpen() ? m_databasePath : QString();
}

bool TxSql::ensureOpen()
{
    assertGuiThread();
    m_passingFailure.clear();
    if (!database.isOpen())
        open();
    return database.isOpen();
}

void TxSql::reopenRefusedConnection()
{
    assertGuiThread();
    if (!m_reopenWritable)
        return;
    m_reopenWritable = false;
    database.close();
    // A file gone meanwhile stays closed here; the caller's open reports it.
    database.open();
}

void TxSql::applyBusyWait()
{
    if (!database.isValid())
        return;
    database.setConnectOptions(connectOptions(busyWait()));
    if (database.isOpen()) {
        QSqlQuery query(database);
        query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyWait()));
    }
}

void TxSql::endOfTurn()
{
    m_waitSpent = false;
    applyBusyWait();
}

// SQLite tells nobody when another program lets go of a file, so a file found held is tried
// again, without waiting, until it can be read. The connection is left open only once read.
void TxSql::watchRelease()
{
    if (!database.isValid()) {
        m_releaseWatch.stop();
        return;
    }
    const bool spent = m_waitSpent;
    m_waitSpent = true;
    applyBusyWait();
    const bool wasOpen = database.isOpen();
    bool readable = wasOpen || database.open();
    QSqlError error = database.lastError();
    if (readable) {
        QSqlQuery probe(database);
        readable = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        error = probe.lastError();
    }
    m_waitSpent = spent;
    if (!readable && !wasOpen)
        database.close();
    applyBusyWait();
    if (readable) {
        m_releaseWatch.stop();
        emit databaseReleased();
    } else if (!isPassingFailure(error)) {
        // Some other fault: the next operation opens the file and reports it.
        database.close();
        m_releaseWatch.stop();
    }
}

QString TxSql::failureText(const QSqlError &error)
{
    assertGuiThread();
    m_passingFailure.clear();
    return notePassingFailure(error, m_databasePath) ? m_passingFailure : error.text();
}

bool TxSql::run(QSqlQuery &query, const QString &statement, const QVariantList &values,
                Failure failure)
{
    query.setForwardOnly(true);
    bool done = query.prepare(statement);
    if (done) {
        for (const QVariant &value : values)
            query.addBindValue(value);
        done = query.exec();
    }
    if (done)
        return true;
    m_lastError = query.lastError().text();
    m_lastFailure = QStringLiteral("%1 %2").arg(m_lastError, statement);
    if (notePassingFailure(query.lastError(), m_databasePath)) {
        qWarning().noquote() << m_lastFailure;
        return false;
    }
    if (failure == Failure::Ends)
        endProgram(m_lastFailure);
    return false;
}

bool TxSql::notePassingFailure(const QSqlError &error, const QString &path)
{
    const Passing kind = passingKind(error);
    if (kind == Passing::No)
        return false;
    m_passingFailure = tr("The colour database %1 could not be used: %2. Nothing was changed; try again later.")
                           .arg(path, error.databaseText());
    m_lastError = m_passingFailure;
    if (kind == Passing::ReadOnly)
        m_reopenWritable = true;
    if (kind == Passing::Held) {
        if (!m_waitSpent) {
            m_waitSpent = true;
            applyBusyWait();
            QTimer::singleShot(0, this, &TxSql::endOfTurn);
            emit databaseHeld(m_passingFailure);
        }
        if (!m_releaseWatch.isActive())
            m_releaseWatch.start();
    }
    return true;
}

void TxSql::endProgram(const QString &message)
{
    qWarning().noquote() << message;
    tx::fatalStop(message);
}

bool TxSql::inTransaction(const std::function<bool()> &writes)
{
    m_lastFailure.clear();
    reopenRefusedConnection();
    if (!database.transaction()) {
        if (!notePassingFailure(database.lastError(), m_databasePath))
            endProgram(QStringLiteral("%1 %2").arg(database.lastError().text(), QStringLiteral("BEGIN")));
        return false;
    }
    if (writes() && database.commit())
        return true;
    if (m_lastFailure.isEmpty()) {
        m_lastFailure = QStringLiteral("%1 %2").arg(database.lastError().text(), QStringLiteral("COMMIT"));
        notePassingFailure(database.lastError(), m_databasePath);
    }
    database.rollback();
    if (m_passingFailure.isEmpty())
        endProgram(m_lastFailure);
    return false;
}

bool TxSql::insertRow(const QString &table, const QStringList &columns, const QVariantList &values,
                      Failure failure)
{
    if (!tableHas(table, columns)) {
        qWarning() << "insert into" << table << ": a column outside the schema";
        m_lastFailure = QStringLiteral("%1: a column outside the schema").arg(table);
        m_lastError = m_lastFailure;
        return false;
    }
    QSqlQuery query(database);
    const QString statement = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, joined(columns), placeholders(columns.size()));
    return run(query, statement, values, failure);
}

QStringList TxSql::firstColumn(const QString &statement, const QVariantList &values)
{
    QStringList result;
    if (!ensureOpen())
        return result;
    QSqlQuery query(database);
    if (!run(query, statement, values))
        return result;
    while (query.next())
        result << query.value(0).toString();
    return result;
}

// Read queries ----------------------------------------------------------------------------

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

QStringList TxSql::files(const QString &table)
{
    const QString name = ColourSchema::table(table);
    if (!tableHas(name, {QStringLiteral("fichier")}))
        return {};
    return firstColumn(QStringLiteral("SELECT DISTINCT fichier FROM %1").arg(name), {});
}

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
    QStringList names;
    QVector<int> numeros;
    QVector<double> k1s;
};

TxSql::ListRows TxSql::readList(const QString &table, const QString &file, ListOrder order,
                                Connection connection, Failure failure)
{
    ListRows rows;
    if (table.isEmpty() || !(connection == Connection::Opens ? ensureOpen() : database.isOpen()))
        return rows;
    const bool byNumero = order != ListOrder::AsStored;
    const bool withK1 = order == ListOrder::ByNumeroWithK1;
    const QString statement =
        byNumero ? QStringLiteral("SELECT FICHIER, NOM, NUMERO%2 FROM %1 WHERE FICHIER = ? ORDER BY NUMERO, rowid")
                       .arg(table, withK1 ? QStringLiteral(", K1") : QString())
                 : QStringLiteral("SELECT nom, numero FROM %1 WHERE fichier = ?").arg(table);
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

void TxSql::namesAndNumeros(const QString &table, const QString &file, QStringList &names,
                            QVector<int> &numeros)
{
    const ListRows rows =
        readList(listTable(table), file, ListOrder::AsStored, Connection::Opens, Failure::Ends);
    names = rows.names;
    numeros = rows.numeros;
}

void TxSql::fileContents(const QString &table, const QString &file, QStringList &files,
                         QStringList &names, QVector<int> &numeros, QVector<double> &k1s)
{
    assertGuiThread();
    m_passingFailure.clear();
    const bool colorants = table == matieres;
    const ListRows rows =
        readList(colorants || table == spectres ? table : QString(), file,
                 colorants ? ListOrder::ByNumeroWithK1 : ListOrder::ByNumero, Connection::AsItIs, Failure::Quiet);
    files = rows.files;
    names = rows.names;
    numeros = rows.numeros;
    k1s = rows.k1s;
}

QVector<double> TxSql::reflectance(const QString &table, const QString &file, const QString &name)
{
    const QString schemaTable = ColourSchema::table(table);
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

QVector<double> TxSql::coefK2()
{
    if (!ensureOpen())
        return {};
    QSqlQuery query(database);
    if (!run(query, QStringLiteral("SELECT * FROM COEFK2 WHERE MODESOFT = 0 ORDER BY rowid LIMIT 1"), {})
        || !query.next()) {
        return {};
    }
    return {query.value(1).toDouble(), query.value(2).toDouble(), query.value(3).toDouble(),
            query.value(4).toDouble()};
}

bool TxSql::readColorantNumbers(const QString &file, QHash<QString, int> &numbers)
{
    QSqlQuery query(database);
    if (!run(query, QStringLiteral("SELECT nom, numero FROM MATIERES WHERE fichier = ? ORDER BY rowid"), {file}))
        return false;
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (!numbers.contains(name))
            numbers.insert(name, query.value(1).toInt());
    }
    return true;
}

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
        const int numero = numbers.value(name, -1);
        tx::colorant record;
        copyCoefficients(absorption, numero, record.coefK, record.typek);
        copyCoefficients(scattering, numero, record.coefS, record.typeS);
        qDebug() << name << numero << record;
        colorants << record;
    }
}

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
    tx::evaluateColorantArray(record.coefK, record.coefS, record.typek, record.typeS, 1.0 - letdown.cc,
                              letdown.K_2, letdown.S_2);
}

// Write and generic queries ---------------------------------------------------------------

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

// The values of a recipe row, checked before anything is written.
QString TxSql::formulaRefusal(const QString &formulaFile, const QString &name, const FormulaEx &formula,
                              double quantity)
{
    const QVector<FormulaColorant> recipe = formula.colorants();
    if (recipe.size() > maximumFormulaColorants)
        return tr("A recipe of %1 colorants cannot be saved: a recipe holds at most %2.")
            .arg(recipe.size())
            .arg(maximumFormulaColorants);
    if (!(quantity > 0.0) || !std::isfinite(quantity))
        return tr("The quantity for formulation must be above 0 to save a recipe.");
    StoredValueCheck check;
    check.name(tr("recipe name"), name);
    check.name(tr("formula file"), formulaFile);
    for (int i = 0; i < recipe.size(); ++i)
        check.value(QStringLiteral("concentration%1").arg(i + 1), recipe[i].quantity() / quantity,
                    storedRange::recipeShare);
    check.bands(QStringLiteral("ref%1"), formula.sample().reflectance, storedRange::reflectancePercent);
    return check.error();
}

// The values of spectrum rows, checked before anything is written: the file, and each
// entry's name and reflectances in percent.
QString TxSql::spectraRefusal(const QString &file, const QVector<SampleEx> &entries)
{
    StoredValueCheck check;
    check.name(tr("file name"), file);
    for (int i = 0; i < entries.size() && check.passed(); ++i) {
        const QString name = entries[i].name(0);
        check.name(tr("name of entry %1").arg(i + 1), name);
        check.bands(tr("%1 of %2").arg(QStringLiteral("ref%1"), name), entries[i].sample().reflectance,
                    storedRange::reflectancePercent);
    }
    return check.error();
}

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
    for (int power = 1; power <= 3; ++power) {
        const int first = (power - 1) * tx::bandCount;
        check.bands(QStringLiteral("coefk%1_%2").arg(power).arg(QStringLiteral("%1")), colorant.coefK + first,
                    storedRange::coefficient);
        check.bands(QStringLiteral("coefs%1_%2").arg(power).arg(QStringLiteral("%1")), colorant.coefS + first,
                    storedRange::coefficient);
    }
    return check.error();
}

bool TxSql::refused(const char *writer, const QString &refusal, QString *error)
{
    if (refusal.isEmpty())
        return false;
    qWarning().noquote() << writer << refusal;
    if (error)
        *error = refusal;
    return true;
}

bool TxSql::saveFormula(const QString &colorantFile, const QString &formulaFile, const QString &name,
                        const FormulaEx &formula, QString *error)
{
    const QVector<FormulaColorant> recipe = formula.colorants();
    const double quantity = QualityControlEx::quantityForFormulation();
    if (refused("saveFormula:", formulaRefusal(formulaFile, name, formula, quantity), error))
        return false;
    QStringList columns{"nom", "fichier", "numero", "fichMatiere", "nbMatieresConstituantes",
                        "epaisseur", "epaisseurN", "quantiteTotale"};
    columns << spectrumColumns();
    for (int i = 0; i < recipe.size(); ++i)
        columns << QStringLiteral("numMatiere%1").arg(i + 1);
    for (int i = 0; i < recipe.size(); ++i)
        columns << QStringLiteral("concentration%1").arg(i + 1);
    // The number and the row in one transaction: a second program cannot take the number
    // in between, and a failure leaves nothing.
    return quietTransaction([&]() {
        QSqlQuery highest(database);
        const QString statement =
            QStringLiteral("SELECT numero FROM FORMULES WHERE fichier = ? ORDER BY numero DESC LIMIT 1");
        QHash<QString, int> numbers;
        if (!run(highest, statement, {formulaFile}) || !readColorantNumbers(colorantFile, numbers))
            return false;
        const int numero = highest.next() ? highest.value(0).toInt() + 1 : 1;
        highest.finish();
        QVariantList values{name, formulaFile, numero, colorantFile, recipe.size(), 1, 1,
                            ColourSchema::storedReal(quantity)};
        values << reals(formula.sample().reflectance, tx::bandCount);
        for (const FormulaColorant &colorant : recipe)
            values << numbers.value(colorant.colorant(), 0);
        for (const FormulaColorant &colorant : recipe)
            values << ColourSchema::storedReal(colorant.quantity() / quantity);
        return insertRow(formules, columns, values, Failure::Ends);
    }, error);
}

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

void TxSql::recordList(const QString &table, const QString &file, QVector<QString> &names,
                       QVector<int> &numeros)
{
    const ListRows rows =
        readList(listTable(table), file, ListOrder::ByNumero, Connection::Opens, Failure::Quiet);
    names = rows.names.toVector();
    numeros = rows.numeros;
}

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
    const QVector<int> bands = positions(query.record(), spectrumColumns());
    while (query.next())
        spectra << doubles(query, bands);
    return spectra;
}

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
    const QSqlRecord record = query.record();
    const int numeroColumn = record.indexOf(QStringLiteral("numero"));
    const int nameColumn = record.indexOf(QStringLiteral("nom"));
    const QVector<int> bands = positions(record, spectrumColumns());
    while (query.next()) {
        numeros << query.value(numeroColumn).toInt();
        names << query.value(nameColumn).toString();
        spectra << doubles(query, bands);
    }
}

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
    const QVector<int> first = positions(record, ColourSchema::bandColumns(prefix + "1_%1"));
    const QVector<int> second = positions(record, ColourSchema::bandColumns(prefix + "2_%1"));
    const QVector<int> third = positions(record, ColourSchema::bandColumns(prefix + "3_%1"));
    while (query.next()) {
        flags << doubles(query, types);
        if (prefix.isEmpty())
            continue;
        c1 << doubles(query, first);
        c2 << doubles(query, second);
        c3 << doubles(query, third);
    }
}

bool TxSql::selectColumns(const QString &statement, const QVariantList &values,
                          const QStringList &columns, QVector<QList<QVariant>> &result)
{
    for (const QString &column : columns) {
        if (!ColourSchema::isColumn(column))
            return false;
    }
    if (!ensureOpen())
        return false;
    QSqlQuery query(database);
    if (!run(query, statement, values, Failure::Quiet))
        return false;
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
    for (int i = 1; i <= 10; ++i) {
        numeros << query.value(i).toInt();
        concentrations << query.value(10 + i).toDouble();
    }
    composition = FormulaComposition(query.value(0).toInt(), numeros, concentrations);
}

bool TxSql::insertSpectrum(const QString &table, const QString &file, int numero, const QString &name,
                           const tx::sample &sample)
{
    const QStringList columns = QStringList{"nom", "fichier", "numero", "modemesure", "uv"} + spectrumColumns();
    const QVariantList values = QVariantList{name, file, numero, 1, 0} + reals(sample.reflectance, tx::bandCount);
    return insertRow(table, columns, values, Failure::Quiet);
}

bool TxSql::insertSamples(int type, const QVector<int> &rows, const QString &file)
{
    QualityControlEx &model = *QualityControlEx::instance();
    const bool standard = type == 1;
    if ((type != 0 && !standard) || rows.isEmpty() || (standard && !model.hasStandarSample()))
        return false;
    for (int row : rows) {
        if (!standard && (row < 0 || row >= model.samples().size()))
            return false;
    }
    QVector<SampleEx> entries;
    for (int row : rows)
        entries << (standard ? model.standarSamples().at(0) : model.samples().at(row));
    if (refused("insertSamples:", spectraRefusal(file, entries), nullptr) || !ensureOpen())
        return false;
    const QString table = standard ? QStringLiteral("STANDARD") : spectres;
    int numero = nextNumero(table, file);
    const bool stored = inTransaction([&]() {
        for (const SampleEx &entry : entries) {
            if (!insertSpectrum(table, file, numero++, entry.name(0), entry.sample()))
                return false;
        }
        return true;
    });
    if (stored)
        qDebug() << "insert success";
    return stored;
}

void TxSql::insertColorant(int numero, const ColorantIdentity &identity, double k1, double price, int nature)
{
    if (refused("insertColorant:", colorantRefusal(identity, k1, price), nullptr) || !ensureOpen())
        return;
    insertRow(matieres, {"numero", "nom", "fichier", "K1", "prix", "nature"},
              {numero, identity.name(), identity.file(), ColourSchema::storedReal(k1), ColourSchema::storedReal(price), nature},
              Failure::Ends);
}

void TxSql::insertCoefficients(int numero, const ColorantIdentity &identity, const tx::colorant &colorant)
{
    if (refused("insertCoefficients:", coefficientRefusal(identity.file(), colorant), nullptr) || !ensureOpen())
        return;
    const QVariantList keyValues{identity.file(), numero};
    const QStringList absorption = ColourSchema::columns(QStringLiteral("COEFK"));
    const QStringList scattering = ColourSchema::columns(QStringLiteral("COEFS"));
    QTextStream(stdout) << QStringLiteral("INSERT INTO COEFK (%1) VALUES (%2)")
                               .arg(joined(absorption), placeholders(absorption.size()))
                        << Qt::endl;
    inTransaction([&]() {
        return insertRow(QStringLiteral("COEFK"), absorption,
                         keyValues + reals(colorant.coefK, 3 * tx::bandCount) + integers(colorant.typek, tx::bandCount),
                         Failure::Quiet)
               && insertRow(QStringLiteral("COEFS"), scattering,
                            keyValues + reals(colorant.coefS, 3 * tx::bandCount) + integers(colorant.typeS, tx::bandCount),
                            Failure::Quiet);
    });
}

int TxSql::rowCount(const QString &statement, const QVariantList &values)
{
    if (!ensureOpen())
        return 0;
    QSqlQuery query(database);
    if (!run(query, statement, values, Failure::Quiet))
        return 0;
    int count = 0;
    while (query.next())
        ++count;
    return count;
}

bool TxSql::execute(const QString &statement, const QVariantList &values)
{
    if (!ensureOpen())
        return false;
    QSqlQuery query(database);
    return run(query, statement, values, Failure::Quiet);
}

// Records by row ---------------------------------------------------------------------------

namespace {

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

QVariantList sameRecordValues(const StoredRecord &record)
{
    return {record.rowid, record.file, record.name};
}

QVector<double> spectrumAt(const QSqlQuery &query, int first)
{
    QVector<double> spectrum(tx::bandCount);
    for (int band = 0; band < tx::bandCount; ++band)
        spectrum[band] = query.value(first + band).toDouble();
    return spectrum;
}

bool isRecordTable(const QString &table)
{
    return tableHas(table, {QStringLiteral("fichier"), QStringLiteral("numero"), QStringLiteral("nom")});
}

bool isSpectrumTable(const QString &table)
{
    return isRecordTable(table) && tableHas(table, spectrumColumns());
}

} // namespace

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

QVector<StoredRecord> TxSql::storedRecords(const QString &table, const QString &file)
{
    const QString name = ColourSchema::table(table);
    if (!isRecordTable(name))
        return {};
    return readStoredRecords(
        QStringLiteral("SELECT %1 FROM %2 WHERE fichier = ? ORDER BY rowid").arg(recordColumns, name), {file});
}

QVector<StoredRecord> TxSql::matchingRecords(const QString &table, const QString &file, const QString &pattern)
{
    const QString name = ColourSchema::table(table);
    if (!isRecordTable(name))
        return {};
    return readStoredRecords(QStringLiteral("SELECT %1 FROM %2 WHERE fichier = ? AND nom LIKE ? ORDER BY rowid")
                                 .arg(recordColumns, name),
                             {file, pattern});
}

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
        spectra << spectrumAt(query, 4);
    }
}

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
    composition = Composition();
    for (int i = 1; i <= count; ++i) {
        composition.first << query.value(i).toInt();
        composition.second << float(query.value(maximumFormulaColorants + i).toDouble());
    }
    spectrum = spectrumAt(query, columns.size());
    return true;
}

bool TxSql::quietTransaction(const std::function<bool()> &writes, QString *error)
{
    m_lastError.clear();
    reopenRefusedConnection();
    if (!ensureOpen()) {
        if (m_passingFailure.isEmpty())
            m_lastError = database.lastError().text();
    } else if (database.transaction()) {
        if (writes() && database.commit())
            return true;
        if (m_lastError.isEmpty() && !notePassingFailure(database.lastError(), m_databasePath))
            m_lastError = database.lastError().text();
        database.rollback();
    } else if (!notePassingFailure(database.lastError(), m_databasePath)) {
        m_lastError = database.lastError().text();
    }
    qWarning().noquote() << "nothing stored:" << m_lastError;
    if (error)
        *error = m_lastError;
    return false;
}

bool TxSql::storeCorrectedRecipe(const QString &formulaFile, const QString &name, const QString &colorantFile,
                                 const QString &dateTime, const QVector<CorrectedColorant> &colorants,
                                 QString *error)
{
    constexpr int rows = 6;
    const int count = std::min(int(colorants.size()), rows);
    StoredValueCheck check;
    check.name(tr("recipe name"), name);
    check.name(tr("formula file"), formulaFile);
    for (int k = 0; k < count; ++k)
        check.value(QStringLiteral("concentration%1").arg(k + 1), colorants[k].fraction, storedRange::recipeShare);
    if (refused("storeCorrectedRecipe:", check.error(), error))
        return false;
    QStringList numeroColumns, shareColumns, numbers, shares, names;
    QVariantList numeroValues, shareValues, nameValues;
    for (int k = 0; k < rows; ++k) {
        const bool chosen = k < count;
        numeroColumns << QStringLiteral("numMatiere%1").arg(k + 1);
        shareColumns << QStringLiteral("concentration%1").arg(k + 1);
        numbers << QStringLiteral("N%1").arg(k + 1);
        names << QStringLiteral("E%1").arg(k + 1);
        shares << QStringLiteral("Q%1").arg(k + 1);
        numeroValues << (chosen ? colorants[k].numero : 0);
        shareValues << (chosen ? QVariant(colorants[k].fraction) : QVariant(0));
        nameValues << (chosen ? colorants[k].name : QString(""));
    }
    QStringList zeroColumns = ColourSchema::bandColumns(QStringLiteral("ref%1"));
    zeroColumns << ColourSchema::bandColumns(QStringLiteral("refN%1"));
    QVariantList zeros;
    for (int i = 0; i < zeroColumns.size(); ++i)
        zeros << 0;
    const QStringList formulaColumns = QStringList{"numero", "nom", "fichier", "fichMatiere", "dateHeure", "operateur",
                                                   "nbMatieresConstituantes"}
                                       + numeroColumns + shareColumns + zeroColumns;
    QStringList productionZeros = ColourSchema::bandColumns(QStringLiteral("Ref%1"));
    productionZeros << ColourSchema::bandColumns(QStringLiteral("RefN%1"));
    const QStringList productionColumns = QStringList{"NomForm", "NomProduit", "NomFile", "Ficmatiere", "dat", "Nombre"}
                                          + numbers + names + shares + productionZeros;
    const QVariantList productionValues = QVariantList{name, formulaFile, formulaFile, formulaFile, dateTime, count}
                                          + numeroValues + nameValues + shareValues + zeros;
    return quietTransaction([&]() {
        int numero = 0;
        if (!highestNumero(formules, formulaFile, numero))
            return false;
        const QVariantList formulaValues =
            QVariantList{numero + 1, name, formulaFile, colorantFile, dateTime, QStringLiteral("BDD"), count}
            + numeroValues + shareValues + zeros;
        return insertRow(formules, formulaColumns, formulaValues, Failure::Quiet)
               && insertRow(QStringLiteral("ENR"), productionColumns, productionValues, Failure::Quiet);
    }, error);
}

bool TxSql::storeSpectra(const QString &table, const QString &file, const QVector<SampleEx> &entries,
                         QString *error)
{
    if (refused("storeSpectra:", spectraRefusal(file, entries), error))
        return false;
    const QString name = ColourSchema::table(table);
    if (!isSpectrumTable(name) || !ensureOpen()) {
        if (error)
            *error = database.isOpen() ? QStringLiteral("%1: not a table of records").arg(table)
                                       : database.lastError().text();
        return false;
    }
    const QStringList columns = QStringList{"nom", "fichier", "numero", "modemesure", "uv"} + spectrumColumns();
    return quietTransaction([&]() {
        QSqlQuery highest(database);
        const QString statement =
            QStringLiteral("SELECT numero FROM %1 WHERE fichier = ? ORDER BY numero DESC LIMIT 1").arg(name);
        if (!run(highest, statement, {file}, Failure::Quiet))
            return false;
        int numero = highest.next() ? highest.value(0).toInt() + 1 : 1;
        highest.finish();
        for (const SampleEx &entry : entries) {
            QVariantList values{entry.name(0), file, numero++, 1, 0};
            for (double value : entry.sample().reflectance)
                values << value;
            if (!insertRow(name, columns, values, Failure::Quiet))
                return false;
        }
        return true;
    }, error);
}

bool TxSql::takeRows(const QString &table, const QString &condition, const QVariantList &values,
                     QList<QSqlRecord> &taken)
{
    QSqlQuery query(database);
    if (!run(query, QStringLiteral("SELECT rowid, * FROM %1 WHERE %2").arg(table, condition), values,
             Failure::Quiet)) {
        return false;
    }
    QVector<qint64> rowids;
    QList<QSqlRecord> rows;
    while (query.next()) {
        rowids << query.value(0).toLongLong();
        QSqlRecord row = query.record();
        row.remove(0);
        rows << row;
    }
    query.finish();
    for (int i = rows.size() - 1; i >= 0; --i) {
        QSqlQuery remove(database);
        if (!run(remove, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table), {rowids[i]}, Failure::Quiet))
            return false;
        taken << rows[i];
    }
    return true;
}

TxSql::Removal TxSql::removeColorant(const QString &file, const QString &name, QVector<RemovedRows> &removed,
                                     QString *error)
{
    removed.clear();
    if (!ensureOpen()) {
        if (error)
            *error = database.lastError().text();
        return Removal::Failed;
    }
    QVector<RemovedRows> taken;
    bool found = false;
    const auto takeInto = [&](const QString &table, const QString &condition, const QVariantList &values) {
        RemovedRows entry{table, {}};
        if (!takeRows(table, condition, values, entry.rows))
            return false;
        if (!entry.rows.isEmpty())
            taken << entry;
        return true;
    };
    const bool done = quietTransaction([&]() {
        if (!takeInto(matieres, QStringLiteral("fichier = ? AND nom = ? ORDER BY rowid LIMIT 1"), {file, name}))
            return false;
        found = !taken.isEmpty();
        if (!found)
            return true;
        const QVariant numero = taken.first().rows.first().value(QStringLiteral("numero"));
        const QString byColorant = QStringLiteral("fichier = ? AND numero = ? ORDER BY rowid");
        if (!takeInto(QStringLiteral("COEFK"), byColorant, {file, numero})
            || !takeInto(QStringLiteral("COEFS"), byColorant, {file, numero})) {
            return false;
        }
        RemovedRows letdowns{formules, {}};
        if (!takeRows(formules, letdownCondition, {file, file, numero}, letdowns.rows))
            return false;
        if (letdowns.rows.isEmpty())
            return true;
        taken << letdowns;
        // Highest letdown number first, the order the letdowns were taken in.
        RemovedRows ks{QStringLiteral("KS"), {}};
        for (const QSqlRecord &letdown : letdowns.rows) {
            if (!takeRows(ks.table, QStringLiteral("fichFormule = ? AND numFormule = ? ORDER BY rowid"),
                          {file, letdown.value(QStringLiteral("numero"))}, ks.rows)) {
                return false;
            }
        }
        if (!ks.rows.isEmpty())
            taken << ks;
        return true;
    }, error);
    if (!done)
        return Removal::Failed;
    removed = taken;
    return found ? Removal::Removed : Removal::NotFound;
}

bool TxSql::insertRecord(const QString &table, const QSqlRecord &row)
{
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < row.count(); ++i) {
        columns << database.driver()->escapeIdentifier(row.fieldName(i), QSqlDriver::FieldName);
        values << row.value(i);
    }
    QSqlQuery query(database);
    const QString statement =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, joined(columns), placeholders(columns.size()));
    return run(query, statement, values, Failure::Quiet);
}

bool TxSql::restoreRows(const QVector<RemovedRows> &removed, QString *error)
{
    if (!ensureOpen()) {
        if (error)
            *error = database.lastError().text();
        return false;
    }
    return quietTransaction([&]() {
        for (const RemovedRows &entry : removed) {
            // The table names come from the removal; the column names are the table's own.
            const QString table = ColourSchema::table(entry.table);
            if (table.isEmpty()) {
                m_lastError = QStringLiteral("%1: not a table of the colour database").arg(entry.table);
                return false;
            }
            for (const QSqlRecord &row : entry.rows) {
                if (!insertRecord(table, row))
                    return false;
            }
        }
        return true;
    }, error);
}

bool TxSql::storeFileK1(const QString &file, double k1, QString *error)
{
    StoredValueCheck check;
    check.value(QStringLiteral("K1"), k1, storedRange::surfaceReflection);
    if (refused("storeFileK1:", check.error(), error))
        return false;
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

// A characterized colorant -------------------------------------------------------------------

namespace {

QVariantList storedValues(const double *values, int count)
{
    QVariantList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << values[i];
    return list;
}

QString assignments(const QStringList &columns)
{
    QStringList set;
    for (const QString &column : columns)
        set << QStringLiteral("%1 = ?").arg(column);
    return joined(set);
}

QString keyCondition(const QStringList &keys)
{
    QStringList conditions;
    for (const QString &key : keys)
        conditions << QStringLiteral("%1 = ?").arg(key);
    return conditions.join(QStringLiteral(" AND "));
}

} // namespace

bool TxSql::highestNumero(const QString &table, const QString &file, int &numero)
{
    const QString name = ColourSchema::table(table);
    if (!tableHas(name, {QStringLiteral("fichier"), QStringLiteral("numero")})) {
        m_lastError = QStringLiteral("%1: not a table of numbered records").arg(table);
        return false;
    }
    QSqlQuery query(database);
    const QString statement =
        QStringLiteral("SELECT max(CAST(numero AS INTEGER)) FROM %1 WHERE fichier = ?").arg(name);
    if (!run(query, statement, {file}, Failure::Quiet))
        return false;
    numero = query.next() ? query.value(0).toInt() : 0;
    return true;
}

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

bool TxSql::writeRow(const QString &table, qint64 rowid, const QStringList &created,
                     const QVariantList &createdValues, const QStringList &columns, const QVariantList &values)
{
    const QStringList named = rowid == 0 ? created + columns : columns;
    const QVariantList given = rowid == 0 ? createdValues + values : values;
    if (!tableHas(table, named)) {
        m_lastError = QStringLiteral("%1: a column outside the schema").arg(table);
        return false;
    }
    // A file made by an older program may lack a column; its value is not stored.
    const QSqlRecord present = database.record(table);
    QStringList kept;
    QVariantList bound;
    for (int i = 0; i < named.size(); ++i) {
        if (present.indexOf(named[i]) >= 0) {
            kept << named[i];
            bound << given[i];
        }
    }
    if (kept.isEmpty())
        return true;
    QSqlQuery query(database);
    if (rowid != 0) {
        bound << rowid;
        return run(query, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, assignments(kept)), bound,
                   Failure::Quiet);
    }
    return run(query,
               QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, joined(kept), placeholders(kept.size())),
               bound, Failure::Quiet);
}

bool TxSql::writeFirstRow(const QString &table, const QStringList &keys, const QVariantList &keyValues,
                          const QStringList &columns, const QVariantList &values)
{
    qint64 rowid = 0;
    return firstRowid(table, keys, keyValues, rowid) && writeRow(table, rowid, keys, keyValues, columns, values);
}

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
    if (name != QLatin1String("COEFK") && name != QLatin1String("COEFS")) {
        m_lastError = QStringLiteral("%1: not a table of coefficients").arg(table);
        return false;
    }
    // The schema lists the coefficient and fit-type columns after the keys fichier and numero.
    return writeFirstRow(name, {"fichier", "numero"}, {file, numero}, ColourSchema::columns(name).mid(2),
                         storedValues(coefficients, 3 * tx::bandCount) + integers(types, tx::bandCount));
}

bool TxSql::letdownRows(const QString &file, int colorantNumero, QVector<StoredRecord> &rows)
{
    rows.clear();
    QSqlQuery query(database);
    const QString statement = QStringLiteral("SELECT %1 FROM FORMULES WHERE %2").arg(recordColumns, letdownCondition);
    if (!run(query, statement, {file, file, colorantNumero}, Failure::Quiet))
        return false;
    while (query.next())
        rows << storedRecord(query);
    return true;
}

bool TxSql::storeLetdownRow(const LetdownRow &row, const tx::letdown &letdown)
{
    QVariantList reflectance;
    reflectance.reserve(tx::bandCount);
    for (double value : letdown.reflectance)
        reflectance << value * 100;
    const QStringList columns = QStringList{"nom", "estCoupage"} + spectrumColumns()
                                + QStringList{"fichMatiere", "nbMatieresConstituantes", "numMatiere1",
                                              "concentration1", "numMatiere2", "concentration2", "operateur",
                                              "dateHeure", "spectresNumero", "spectresFichier"};
    const StoredRecord &record = row.record;
    const QVariantList values = QVariantList{record.name, 1} + reflectance
                                + QVariantList{record.file, 2, row.colorantNumero, letdown.cc, row.mixNumero,
                                               1 - letdown.cc, QStringLiteral("K&S"), row.savedAt,
                                               row.spectrumNumero, row.spectralFile};
    return writeRow(formules, record.rowid, {"fichier", "numero"}, {record.file, record.numero}, columns, values);
}

bool TxSql::storeLetdownKS(const QString &file, int numero, const tx::letdown &letdown)
{
    const QStringList columns = ColourSchema::bandColumns(QStringLiteral("K_%1"))
                                + ColourSchema::bandColumns(QStringLiteral("K_%1_Ok"))
                                + ColourSchema::bandColumns(QStringLiteral("S_%1"))
                                + ColourSchema::bandColumns(QStringLiteral("S_%1_Ok"));
    const QVariantList values = storedValues(letdown.K, tx::bandCount) + integers(letdown.flag_use_K, tx::bandCount)
                                + storedValues(letdown.S, tx::bandCount) + integers(letdown.flag_use_S, tx::bandCount);
    return writeFirstRow(QStringLiteral("KS"), {"fichFormule", "numFormule"}, {file, numero}, columns, values);
}

bool TxSql::removeLetdownRow(const StoredRecord &row)
{
    QSqlQuery letdown(database);
    QSqlQuery ks(database);
    return run(letdown, QStringLiteral("DELETE FROM FORMULES WHERE rowid = ?"), {row.rowid}, Failure::Quiet)
           && run(ks, QStringLiteral("DELETE FROM KS WHERE fichFormule = ? AND numFormule = ?"),
                  {row.file, row.numero}, Failure::Quiet);
}

bool TxSql::colorantRecord(const QString &file, int numero, const QStringList &columns,
                           QVector<QList<QVariant>> &result)
{
    return selectColumns(QStringLiteral("SELECT * FROM MATIERES WHERE fichier = ? AND numero = ? ORDER BY rowid"),
                         {file, numero}, columns, result);
}

bool TxSql::letdownRecords(const QString &file, int colorantNumero, const QStringList &columns,
                           QVector<QList<QVariant>> &result)
{
    return selectColumns(QStringLiteral("SELECT * FROM FORMULES WHERE %1").arg(letdownCondition),
                         {file, file, colorantNumero}, columns, result);
}

bool TxSql::ksRecord(const QString &file, int numero, const QStringList &columns,
                     QVector<QList<QVariant>> &result)
{
    return selectColumns(QStringLiteral("SELECT * FROM KS WHERE fichFormule = ? AND numFormule = ? ORDER BY rowid"),
                         {file, numero}, columns, result);
}

} // namespace kq
