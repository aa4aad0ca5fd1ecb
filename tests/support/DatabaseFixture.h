#pragma once

#include "AppFolderFixture.h"
#include "Records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct sqlite3;

// A colour database in a fresh application folder, made from the checked-in schema, with
// SQLite access of its own (not through the program's connection) to set up and check rows.
class DatabaseFixture
{
public:
    // Databases/<name> made from the schema and chosen in config.ini.
    explicit DatabaseFixture(const QString &name = QStringLiteral("Test.sqlite"));
    ~DatabaseFixture();

    QString databasesFolder() const { return m_folder.filePath(QStringLiteral("Databases")); }
    QString databasePath(const QString &name) const { return databasesFolder() + '/' + name; }
    QString path() const { return databasePath(m_name); }
    const AppFolderFixture &folder() const { return m_folder; }

    // A database file from the schema, or an empty file when the schema is not wanted.
    bool createDatabase(const QString &name) const;
    void chooseDatabase(const QString &name) const;
    // The file that exec(), rows() and value() work on; the chosen one at first.
    void setCurrent(const QString &name) { m_name = name; }

    // Replaces the current file with a writable copy of the built demo database.
    bool copyDemoDatabase() const;

    bool exec(const QString &statement, const QVariantList &values = {}) const;
    QList<QVariantList> rows(const QString &statement, const QVariantList &values = {}) const;
    QVariant value(const QString &statement, const QVariantList &values = {}) const;

    // name, modemesure 1, uv 0 and a spectrum whose band i holds first + i.
    bool insertSpectrum(const QString &table, const QString &file, int numero, const QString &name,
                        double first) const;

    // A colorant of the file: its MATIERES row with K1, its COEFK and its COEFS row.
    bool insertColorant(const QString &file, int numero, const QString &name, const tx::colorant &coefficients,
                        double k1 = 0.04) const;

    static QString schemaText();

    // Fills every table of the current file until SQLite's page limit, set to the file's
    // size, is reached: a row of the smallest size no longer fits, so any new row needs a
    // page the file may not grow by. Returns that page count for the program's connection
    // (PRAGMA max_page_count is a limit of each connection); 0 on failure.
    int fillToPageLimit() const;
    // SQLite's own check of the current file: "ok" when it is sound.
    QString integrity() const;

private:
    AppFolderFixture m_folder;
    QString m_name;
};


// Another program holding the database: a connection of its own on the file that has begun
// an exclusive transaction, so that every other connection's read and write finds it
// locked, until release() or the end of the object.
class DatabaseLock
{
public:
    explicit DatabaseLock(const QString &path);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    bool isHeld() const { return m_held; }
    void release();

private:
    sqlite3 *m_connection = nullptr;
    bool m_held = false;
};


// A file that refuses to be opened for writing, as a write-protected file does, also when the
// suite runs as root: mode 0444, and the calling thread without CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH, the capabilities that let root open any file whatever its mode (they are
// kept in the permitted set and taken back). Capabilities belong to each thread, so only the
// test's own thread, where the program's connection opens, is affected. SQLite opens such a
// file read-only, as it does any file that open(O_RDWR) refuses. Until release() or the end of
// the object, which give the file its mode 0644 back.
class WriteProtection
{
public:
    explicit WriteProtection(const QString &path);
    ~WriteProtection();
    WriteProtection(const WriteProtection &) = delete;
    WriteProtection &operator=(const WriteProtection &) = delete;

    // The file cannot be opened for writing by this thread.
    bool isProtected() const;
    void release();

private:
    QString m_path;
    bool m_held = false;
};
