/*
 * Makes new databases from a template's table layout and reads the rows of an open database as
 * text. createDatabase checks the name and lists the template's tables before it creates a file,
 * then fills that file over a second connection with the template attached, and deletes it if
 * filling fails. The readers share `database`, which they neither open nor close, and pass the
 * table names they are given through ColourSchema before quoting them into a statement.
 */
#include "Sqlite.h"

#include "AppFolder.h"
#include "ColourSchema.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <memory>

namespace kq {

namespace {

const char templateName[] = "Demo.sqlite";

struct ConnectionCloser
{
    // sqlite3_close refuses a connection that still has unfinalized statements, so a Statement
    // must be declared after its Connection and thus be destroyed first.
    void operator()(sqlite3 *connection) const { sqlite3_close(connection); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Opens an existing file only: a missing file is an error, never a new empty database.
Connection openExisting(const QString &path, const char *mode, int flags)
{
    sqlite3 *handle = nullptr;
    const int result = sqlite3_open_v2(Sqlite::uri(path, mode).constData(), &handle,
                                       flags | SQLITE_OPEN_URI, nullptr);
    // SQLite usually hands back a handle even when opening fails, and it must still be closed;
    // taking ownership before the result is tested ensures that.
    Connection connection(handle);
    if (result != SQLITE_OK)
        connection.reset();
    return connection;
}

Statement prepare(sqlite3 *connection, const QByteArray &text)
{
    sqlite3_stmt *handle = nullptr;
    if (sqlite3_prepare_v2(connection, text.constData(), -1, &handle, nullptr) != SQLITE_OK) {
        sqlite3_finalize(handle);
        return Statement();
    }
    return Statement(handle);
}

bool run(sqlite3 *connection, const QByteArray &text)
{
    return sqlite3_exec(connection, text.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Doubling the inner quotes keeps the whole name one identifier: a"b becomes "a""b". Needed
// because names, unlike values, cannot be bound as parameters.
QByteArray quotedIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

// The schema's tables that the template holds, in byte order of their names. False when
// the template cannot be read as a database.
bool templateTables(const QString &path, QStringList &tables)
{
    Connection connection = openExisting(path, "ro", SQLITE_OPEN_READONLY);
    if (!connection)
        return false;
    Statement listing = prepare(connection.get(),
                                "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    if (!listing)
        return false;
    int result;
    while ((result = sqlite3_step(listing.get())) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(listing.get(), 0)));
        if (!ColourSchema::table(name).isEmpty())
            tables << name;
    }
    // The loop also ends on an error, and only SQLITE_DONE proves the list complete. After false,
    // tables may hold part of the names.
    return result == SQLITE_DONE;
}

// The new connection was opened with SQLITE_OPEN_URI, so the attached name is read as a URI too
// and its mode=ro keeps the template from being written.
bool attachTemplate(sqlite3 *connection, const QString &templatePath)
{
    Statement attach = prepare(connection, "ATTACH DATABASE ?1 AS T1");
    const QByteArray templateUri = Sqlite::uri(templatePath, "ro");
    return attach
           && sqlite3_bind_text(attach.get(), 1, templateUri.constData(), templateUri.size(),
                                SQLITE_TRANSIENT) == SQLITE_OK
           && sqlite3_step(attach.get()) == SQLITE_DONE;
}

// Empty copies of the template's tables, all or none.
bool copyTables(sqlite3 *connection, const QStringList &tables)
{
    if (!run(connection, "BEGIN"))
        return false;
    for (const QString &table : tables) {
        const QByteArray name = quotedIdentifier(table);
        // WHERE 0 selects no rows, so only the columns arrive. CREATE TABLE AS takes over column
        // names and type affinities, but no keys, defaults or indexes.
        if (!run(connection, "CREATE TABLE main." + name + " AS SELECT * FROM T1." + name + " WHERE 0")) {
            run(connection, "ROLLBACK");
            return false;
        }
    }
    return run(connection, "COMMIT");
}

bool fillFromTemplate(const QString &path, const QString &templatePath, const QStringList &tables)
{
    Connection connection = openExisting(path, "rw", SQLITE_OPEN_READWRITE);
    if (!connection || !attachTemplate(connection.get(), templatePath))
        return false;
    // SQLite neither attaches nor detaches inside a transaction, so copyTables begins and ends its
    // own between the two.
    const bool copied = copyTables(connection.get(), tables);
    const bool detached = run(connection.get(), "DETACH DATABASE T1");
    return copied && detached;
}

QStringList rowTexts(sqlite3_stmt *statement)
{
    QStringList values;
    const int count = sqlite3_column_count(statement);
    for (int column = 0; column < count; ++column) {
        // Numbers come back converted to text, and NULL as a null QString. The text is copied here
        // because SQLite's buffer lasts only until the next step.
        values << QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
    }
    return values;
}

// The pointer must be null or a live connection; null is answered without calling SQLite.
bool isOpen(sqlite3 *connection)
{
    return connection && sqlite3_db_filename(connection, "main");
}

} // namespace

Sqlite::Sqlite(QObject *parent)
    : QObject(parent)
{
}

bool Sqlite::isPlainFileName(const QString &name)
{
    // The leading dot test also refuses "." and "..", while a dot further in, as in "a.b", is
    // accepted.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar character : name) {
        if (character == QLatin1Char('/') || character == QLatin1Char('\\')
            || character.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

QByteArray Sqlite::uri(const QString &path, const char *mode)
{
    // The slash is exempt from encoding so that the path keeps its folders: "/d/a?b.sqlite" with
    // "ro" gives "file:/d/a%3Fb.sqlite?mode=ro".
    return "file:" + QUrl::toPercentEncoding(path, "/") + "?mode=" + mode;
}

bool Sqlite::createDatabase(const QString &name)
{
    const QDir folder(tx::applicationFolder() + QStringLiteral("/Databases"));
    const QString fileName = name + QStringLiteral(".sqlite");
    // The listing includes folders, so a folder of that name refuses it as well. The name "Demo"
    // is refused too, since the template itself must exist.
    if (!isPlainFileName(name) || !folder.exists()
        || folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).contains(fileName)) {
        return false;
    }
    QStringList tables;
    const QString templatePath = folder.absoluteFilePath(QLatin1String(templateName));
    if (!QFileInfo(templatePath).isFile() || !templateTables(templatePath, tables))
        return false;

    // Created exclusively, so a file that appeared since the listing is never touched.
    const QString path = folder.absoluteFilePath(fileName);
    QFile file(path);
    // The file is left at zero bytes, which SQLite accepts as an empty database; it has to exist
    // because fillFromTemplate opens with mode=rw.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    if (fillFromTemplate(path, templatePath, tables))
        return true;
    // Only a file this call created gets here, and fillFromTemplate has closed its connection by
    // now. A rollback journal may remain beside it after a failed write.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    return false;
}

QStringList Sqlite::tables() const
{
    QStringList names;
    if (!isOpen(database))
        return names;
    // In LIKE a bare underscore matches any character, so it is escaped: SQLite's own
    // "sqlite_sequence" is left out, but a table named "sqliteX" stays.
    Statement listing = prepare(database, "SELECT name FROM sqlite_master WHERE type='table' "
                                          "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    while (listing && sqlite3_step(listing.get()) == SQLITE_ROW)
        names << rowTexts(listing.get()).value(0);
    return names;
}

QStringList Sqlite::columnNames(const QString &table) const
{
    QStringList names;
    const QString schemaTable = ColourSchema::table(table);
    if (!isOpen(database) || schemaTable.isEmpty())
        return names;
    Statement pragma = prepare(database, "PRAGMA table_info(" + quotedIdentifier(schemaTable) + ")");
    if (!pragma) {
        qDebug() << "table_info" << schemaTable << sqlite3_errmsg(database);
        return names;
    }
    // Each table_info row describes one column, with its position in field 0 and its name in field
    // 1.
    while (sqlite3_step(pragma.get()) == SQLITE_ROW)
        names << rowTexts(pragma.get()).value(1);
    return names;
}

QList<QStringList> Sqlite::selectAll(const QString &table) const
{
    QList<QStringList> rows;
    const QString schemaTable = ColourSchema::table(table);
    if (!isOpen(database) || schemaTable.isEmpty())
        return rows;
    // Without ORDER BY the row order is not guaranteed; rowid makes it repeatable.
    Statement select = prepare(database, "SELECT * FROM " + quotedIdentifier(schemaTable) + " ORDER BY rowid");
    if (!select) {
        qDebug() << "select" << schemaTable << sqlite3_errmsg(database);
        return rows;
    }
    while (sqlite3_step(select.get()) == SQLITE_ROW)
        rows << rowTexts(select.get());
    return rows;
}

void Sqlite::selectOrdered(const QString &table, const QString &column, bool ascending,
                           QList<QStringList> &rows) const
{
    // Cleared before the checks, so a refused name leaves no rows of an earlier call.
    rows.clear();
    const QString schemaTable = ColourSchema::table(table);
    if (!isOpen(database) || !ColourSchema::hasColumn(schemaTable, column))
        return;
    // Ties go by ascending rowid in both directions: values 5, 7, 5 in rows 1, 2, 3 come
    // descending as rows 2, 1, 3.
    Statement select = prepare(database, "SELECT * FROM " + quotedIdentifier(schemaTable)
                                             + " ORDER BY " + quotedIdentifier(column)
                                             + (ascending ? " ASC" : " DESC") + ", rowid");
    while (select && sqlite3_step(select.get()) == SQLITE_ROW)
        rows << rowTexts(select.get());
}

} // namespace kq
