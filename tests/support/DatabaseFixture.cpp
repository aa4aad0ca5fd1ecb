/*
 * Builds a colour database on disk for tests and brings it into states the program has to cope
 * with: filled rows, a full file, a locked file and a write-protected one. DatabaseFixture opens
 * short-lived SQLite connections for its own SQL, so nothing stays open between calls. The insert
 * helpers compose statements for exec(), and value() and integrity() read through rows().
 * DatabaseLock and WriteProtection instead hold their state from construction until release(),
 * which their destructors call as well.
 */
#include "DatabaseFixture.h"

#include "ColourSchema.h"
#include "MessageBox.h"
#include "Settings.h"
#include "TxSql.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>

#include <sqlite3.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {

struct Closer
{
    void operator()(sqlite3 *connection) const { sqlite3_close(connection); }
};

// The handle is owned even when opening fails, since SQLite usually allocates one then too and it
// still has to be closed. Callers learn of a failed open from their first statement.
std::unique_ptr<sqlite3, Closer> connect(const QString &path, int flags)
{
    sqlite3 *handle = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr);
    return std::unique_ptr<sqlite3, Closer>(handle);
}

// SQLite numbers parameters from 1, hence i + 1. More values than placeholders makes the bind fail
// and returns false; placeholders left without a value stay NULL.
bool bind(sqlite3_stmt *statement, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values[i];
        int result;
        if (value.isNull()) {
            result = sqlite3_bind_null(statement, i + 1);
        } else if (value.type() == QVariant::Int || value.type() == QVariant::LongLong) {
            result = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else if (value.type() == QVariant::Double) {
            result = sqlite3_bind_double(statement, i + 1, value.toDouble());
        } else {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because text is destroyed at the end
            // of this block, before the statement runs.
            result = sqlite3_bind_text(statement, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
        }
        if (result != SQLITE_OK)
            return false;
    }
    return true;
}

QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_NULL: return QVariant();
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column))));
    }
}

} // namespace

DatabaseFixture::DatabaseFixture(const QString &name)
    : m_name(name)
{
    // SQLite creates a missing file but not a missing folder, so this comes before
    // createDatabase().
    QDir().mkpath(databasesFolder());
    createDatabase(name);
    chooseDatabase(name);
}

DatabaseFixture::~DatabaseFixture()
{
    // The body runs before the members are destroyed, so the program's connection is closed before
    // m_folder removes the file beneath it.
    kq::TxSql::instance().close();
}

QString DatabaseFixture::schemaText()
{
    QFile file(QStringLiteral(TINTRIX_SCHEMA_FILE));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool DatabaseFixture::createDatabase(const QString &name) const
{
    auto connection = connect(databasePath(name), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    return connection
           && sqlite3_exec(connection.get(), schemaText().toUtf8().constData(), nullptr, nullptr, nullptr)
                  == SQLITE_OK;
}

void DatabaseFixture::chooseDatabase(const QString &name) const
{
    // The temporary QSettings writes its changes out when it is destroyed at the end of this
    // statement. The file that exec() and rows() use does not change with it; setCurrent() does
    // that.
    QSettings(configFilePath(), QSettings::IniFormat).setValue(QStringLiteral("Database/dbName"), name);
}

bool DatabaseFixture::copyDemoDatabase() const
{
    // QFile::copy() refuses to overwrite an existing file. It also carries over the source's
    // permissions, so write access is set explicitly afterwards.
    QFile::remove(path());
    return QFile::copy(QStringLiteral(TINTRIX_DEMO_DATABASE), path())
           && QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
}

// True only when the first step finishes the statement, so one that returns a row counts as not
// done. Only the first statement of the text is run.
bool DatabaseFixture::exec(const QString &statement, const QVariantList &values) const
{
    auto connection = connect(path(), SQLITE_OPEN_READWRITE);
    sqlite3_stmt *prepared = nullptr;
    bool done = sqlite3_prepare_v2(connection.get(), statement.toUtf8().constData(), -1, &prepared, nullptr)
                    == SQLITE_OK
                && bind(prepared, values) && sqlite3_step(prepared) == SQLITE_DONE;
    // Finalized before connection goes out of scope, as sqlite3_close() refuses to close while a
    // statement is outstanding. After a failed prepare the pointer is null and this does nothing.
    sqlite3_finalize(prepared);
    return done;
}

// An empty list means either no matching rows or a failure to open, prepare or bind.
QList<QVariantList> DatabaseFixture::rows(const QString &statement, const QVariantList &values) const
{
    QList<QVariantList> result;
    auto connection = connect(path(), SQLITE_OPEN_READONLY);
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v2(connection.get(), statement.toUtf8().constData(), -1, &prepared, nullptr) == SQLITE_OK
        && bind(prepared, values)) {
        while (sqlite3_step(prepared) == SQLITE_ROW) {
            QVariantList row;
            for (int column = 0; column < sqlite3_column_count(prepared); ++column)
                row << columnValue(prepared, column);
            result << row;
        }
    }
    sqlite3_finalize(prepared);
    return result;
}

QVariant DatabaseFixture::value(const QString &statement, const QVariantList &values) const
{
    const QList<QVariantList> result = rows(statement, values);
    return result.isEmpty() || result.first().isEmpty() ? QVariant() : result.first().first();
}

bool DatabaseFixture::insertSpectrum(const QString &table, const QString &file, int numero,
                                     const QString &name, double first) const
{
    QStringList columns{"fichier", "numero", "nom", "modemesure", "uv"};
    QStringList marks{"?", "?", "?", "?", "?"};
    QVariantList values{file, numero, name, 1, 0};
    // Columns run from ref400 to ref710; with first = 20, ref400 holds 20 and ref710 holds 51.
    for (int band = 0; band < 32; ++band) {
        columns << QStringLiteral("ref%1").arg(400 + 10 * band);
        marks << QStringLiteral("?");
        values << first + band;
    }
    return exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(','), marks.join(',')),
                values);
}


bool DatabaseFixture::insertColorant(const QString &file, int numero, const QString &name,
                                     const tx::colorant &coefficients, double k1) const
{
    auto insert = [this](const QString &table, const QStringList &columns, const QVariantList &values) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        return exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(','), marks.join(',')),
                    values);
    };
    // The order of the values, file and number, then the coefficients, then one type per band, has
    // to match the column order that ColourSchema gives for COEFK and COEFS.
    auto coefficientRow = [&](const double *values, const char *types) {
        QVariantList row{file, numero};
        for (int i = 0; i < 3 * tx::bandCount; ++i)
            row << values[i];
        for (int band = 0; band < tx::bandCount; ++band)
            row << int(types[band]);
        return row;
    };
    // Each insert commits by itself, so when a later one fails the earlier rows remain.
    return insert(QStringLiteral("MATIERES"), {"numero", "nom", "fichier", "K1", "prix", "nature"},
                  {numero, name, file, k1, 0.0, 0})
           && insert(QStringLiteral("COEFK"), kq::ColourSchema::columns(QStringLiteral("COEFK")),
                     coefficientRow(coefficients.coefK, coefficients.typek))
           && insert(QStringLiteral("COEFS"), kq::ColourSchema::columns(QStringLiteral("COEFS")),
                     coefficientRow(coefficients.coefS, coefficients.typeS));
}

int DatabaseFixture::fillToPageLimit() const
{
    auto connection = connect(path(), SQLITE_OPEN_READWRITE);
    const int pages = value(QStringLiteral("PRAGMA page_count")).toInt();
    const QByteArray limit = QStringLiteral("PRAGMA max_page_count = %1").arg(pages).toUtf8();
    if (!connection || pages < 1 || sqlite3_exec(connection.get(), limit.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return 0;
    // Each table has pages of its own with room left in them, so filling one does not fill the
    // others. The row cap ends the loop if the limit never takes effect; result is then still
    // SQLITE_OK and the method returns 0.
    for (const QString &table : kq::ColourSchema::tables()) {
        const QByteArray insert = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table).toUtf8();
        int result = SQLITE_OK;
        for (int rows = 0; rows < 100000 && result == SQLITE_OK; ++rows)
            result = sqlite3_exec(connection.get(), insert.constData(), nullptr, nullptr, nullptr);
        if (result != SQLITE_FULL)
            return 0;
    }
    return pages;
}

QString DatabaseFixture::integrity() const
{
    return value(QStringLiteral("PRAGMA integrity_check")).toString();
}

DatabaseLock::DatabaseLock(const QString &path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_connection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return;
    // Waits for a reader of the program to finish its statement, as another program would.
    sqlite3_busy_timeout(m_connection, 10000);
    // EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first read or
    // write.
    m_held = sqlite3_exec(m_connection, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

DatabaseLock::~DatabaseLock()
{
    release();
    sqlite3_close(m_connection);
}

void DatabaseLock::release()
{
    if (m_held)
        sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
    m_held = false;
}

namespace {

// Sets or clears the effective bits of the two capabilities for the calling thread only:
// the raw system call acts on one thread, where libcap's wrappers may act on the process.
bool setFileOverride(bool effective)
{
    // A pid of 0 means the calling thread. Version 3 of the interface passes two 32-bit words per
    // set, and both capabilities lie in the first.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const __u32 bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    // Only permitted bits can be made effective. With bits = 6, a thread permitted both gains 6,
    // while an ordinary user's thread gains 0 and the call still succeeds. The other capabilities
    // keep the values capget returned.
    data[0].effective = effective ? data[0].effective | (data[0].permitted & bits) : data[0].effective & ~bits;
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

WriteProtection::WriteProtection(const QString &path)
    : m_path(path)
{
    m_held = ::chmod(QFile::encodeName(path).constData(), 0444) == 0 && setFileOverride(false);
}

WriteProtection::~WriteProtection()
{
    release();
}

bool WriteProtection::isProtected() const
{
    // Tries a real open without O_CREAT, so the file is neither created nor changed. Opening a
    // missing file fails too, which is why m_held is also required.
    const int file = ::open(QFile::encodeName(m_path).constData(), O_RDWR);
    if (file >= 0)
        ::close(file);
    return m_held && file < 0;
}

// Has to run on the thread that constructed the object, because the capabilities are restored for
// the calling thread only. A second call does nothing.
void WriteProtection::release()
{
    if (!m_held)
        return;
    ::chmod(QFile::encodeName(m_path).constData(), 0644);
    setFileOverride(true);
    m_held = false;
}
