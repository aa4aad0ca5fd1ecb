#include "TxSql.h"

#include "AppFolder.h"
#include "ColourSchema.h"
#include "FatalStop.h"
#include "Settings.h"
#include "Sqlite.h"
#include "TxSqlShared.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

namespace kq {

using namespace txsql;

namespace {

const QString connectionName = QStringLiteral("QSQLITE");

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

} // namespace

namespace txsql {

void assertGuiThread()
{
    Q_ASSERT_X(!QCoreApplication::instance()
                   || QThread::currentThread() == QCoreApplication::instance()->thread(),
               "kq::TxSql", "the connection belongs to the GUI thread");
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

bool isRecordTable(const QString &table)
{
    return tableHas(table, {QStringLiteral("fichier"), QStringLiteral("numero"), QStringLiteral("nom")});
}

bool isSpectrumTable(const QString &table)
{
    return isRecordTable(table) && tableHas(table, spectrumColumns());
}

} // namespace txsql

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

// Write and generic queries ---------------------------------------------------------------

bool TxSql::refused(const char *writer, const QString &refusal, QString *error)
{
    if (refusal.isEmpty())
        return false;
    qWarning().noquote() << writer << refusal;
    if (error)
        *error = refusal;
    return true;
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

} // namespace kq
