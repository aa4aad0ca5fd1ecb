/*
 * Creates databases with kq::Sqlite from a template and reads the outcome back through separate
 * read-only SQLite connections, so a mistake in the class under test cannot hide itself. The
 * creation tests start from a filled Demo.sqlite and compare table names, column affinities, row
 * counts, folder listings or raw file bytes. The last test instead opens Test.sqlite through the
 * public handle of kq::Sqlite and tries its readers on it.
 */
#include "ColourSchema.h"
#include "DatabaseFixture.h"
#include "Sqlite.h"

#include <QDir>
#include <QtTest>

#include <sqlite3.h>

// New databases are empty copies of the template's tables, made only inside Databases/.
class TestSqlite : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void copiesTablesWithoutRows_data();
    void copiesTablesWithoutRows();
    void refusesNames_data();
    void refusesNames();
    void existingFileStaysUntouched();
    void templateProblemsLeaveNoFile_data();
    void templateProblemsLeaveNoFile();
    void copiesOnlySchemaTables();
    void templateWithoutTables();
    void readersNeedConnectionAndSchemaNames();

private:
    // Demo.sqlite from the schema, one row in every table.
    void makeTemplate();
    QStringList tables(const QString &path) const;
    // name and type affinity of each column.
    QList<QStringList> columns(const QString &path, const QString &table) const;
    int rowCount(const QString &path, const QString &table) const;
    QStringList entries() const;

    std::unique_ptr<DatabaseFixture> m_fixture;
};

namespace {

// Affinity is found by substring, and the order of the checks decides: FLOATING POINT contains
// INT, so it is INTEGER before FLOA is looked for. Comparing affinities lets a copy spell a type
// differently: VARCHAR(20) and TEXT both give TEXT.
QString affinity(QString type)
{
    type = type.toUpper();
    if (type.contains("INT"))
        return "INTEGER";
    if (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"))
        return "TEXT";
    if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
        return "REAL";
    return type.isEmpty() ? "BLOB" : "NUMERIC";
}

struct Connection
{
    // Without the create flag a missing file stays missing, so looking at a path cannot itself
    // produce the database a test expects.
    explicit Connection(const QString &path) { sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr); }
    ~Connection() { sqlite3_close(handle); }
    // A statement that fails to prepare leaves the pointer null and gives an empty list, the same
    // as a query without rows, so callers need other checks to tell the two apart. NULL values
    // come back as null strings.
    QList<QStringList> rows(const QByteArray &text) const
    {
        QList<QStringList> result;
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(handle, text.constData(), -1, &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
            result << row;
        }
        sqlite3_finalize(statement);
        return result;
    }
    sqlite3 *handle = nullptr;
};

} // namespace

void TestSqlite::init()
{
    m_fixture = std::make_unique<DatabaseFixture>();
    makeTemplate();
}

void TestSqlite::cleanup()
{
    m_fixture.reset();
}

void TestSqlite::makeTemplate()
{
    QVERIFY(m_fixture->createDatabase("Demo.sqlite"));
    m_fixture->setCurrent("Demo.sqlite");
    for (const QString &table : kq::ColourSchema::tables()) {
        // One value is enough as long as the other columns accept a missing one. The row is what
        // gives the later check for 0 rows its meaning.
        const QString first = kq::ColourSchema::columns(table).first();
        QVERIFY(m_fixture->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (1)").arg(table, first)));
    }
    // Later fixture calls must not land in the template: readersNeedConnectionAndSchemaNames()
    // would otherwise find three rows in SPECTRES, this one and its own two.
    m_fixture->setCurrent("Test.sqlite");
}

QStringList TestSqlite::tables(const QString &path) const
{
    QStringList names;
    for (const QStringList &row : Connection(path).rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
        names << row[0];
    return names;
}

QList<QStringList> TestSqlite::columns(const QString &path, const QString &table) const
{
    QList<QStringList> result;
    for (const QStringList &row : Connection(path).rows("SELECT name, type FROM pragma_table_info('" + table.toUtf8() + "')"))
        result << QStringList{row[0], affinity(row[1])};
    return result;
}

// A missing table also counts as 0, because value() falls back to an empty list and an empty
// string. The zero therefore proves something only after the table lists were compared.
int TestSqlite::rowCount(const QString &path, const QString &table) const
{
    return Connection(path).rows("SELECT count(*) FROM " + table.toUtf8()).value(0).value(0).toInt();
}

QStringList TestSqlite::entries() const
{
    return QDir(m_fixture->databasesFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TestSqlite::copiesTablesWithoutRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Paint";
    QTest::newRow("quote") << "O'Neil";
    QTest::newRow("blank inside") << "Car paint";
    QTest::newRow("chinese") << "涂料";
    QTest::newRow("statement") << "x'); DROP TABLE SPECTRES;--";
    QTest::newRow("double quote") << "\"quoted\"";
    // Read as a URI this would be a file named a with a query and a fragment; the test expects the
    // characters literally in the file name.
    QTest::newRow("uri characters") << "a?mode=ro#b%41";
}

void TestSqlite::copiesTablesWithoutRows()
{
    QFETCH(QString, name);
    const QString templatePath = m_fixture->databasePath("Demo.sqlite");
    const QByteArray templateBytes = fileBytes(templatePath);
    kq::Sqlite sqlite;
    QVERIFY(sqlite.createDatabase(name));

    const QString path = m_fixture->databasePath(name + ".sqlite");
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(tables(path), tables(templatePath));
    for (const QString &table : kq::ColourSchema::tables()) {
        QCOMPARE(columns(path, table), columns(templatePath, table));
        QCOMPARE(rowCount(path, table), 0);
    }
    QCOMPARE(fileBytes(templatePath), templateBytes);
}

void TestSqlite::refusesNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("hidden") << ".hidden";
    QTest::newRow("parent") << "../x";
    QTest::newRow("sub-folder") << "a/b";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("line feed") << "a\nb";
    // Joined with QChar(0) because a plain literal would end at the NUL and leave the ordinary
    // name a.
    QTest::newRow("nul") << QString("a") + QChar(0) + "b";
}

void TestSqlite::refusesNames()
{
    QFETCH(QString, name);
    const QStringList before = entries();
    // A name such as ../x would land beside Databases/, where entries() does not look.
    const QStringList parentBefore = QDir(m_fixture->folder().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    kq::Sqlite sqlite;
    QVERIFY(!sqlite.createDatabase(name));
    QCOMPARE(entries(), before);
    QCOMPARE(QDir(m_fixture->folder().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), parentBefore);
}

void TestSqlite::existingFileStaysUntouched()
{
    const QString path = m_fixture->databasePath("Paint.sqlite");
    QVERIFY(m_fixture->folder().writeFile("Databases/Paint.sqlite", "not touched"));
    kq::Sqlite sqlite;
    QVERIFY(!sqlite.createDatabase("Paint"));
    QCOMPARE(fileBytes(path), QByteArray("not touched"));
    // The name is compared with its case: paint.sqlite is another file.
    QVERIFY(sqlite.createDatabase("paint"));
    QCOMPARE(fileBytes(path), QByteArray("not touched"));
}

void TestSqlite::templateProblemsLeaveNoFile_data()
{
    QTest::addColumn<QByteArray>("templateBytes");
    QTest::addColumn<bool>("folderMissing");
    QTest::newRow("no template") << QByteArray() << false;
    // SQLite opens such a file without complaint and reports the wrong header only at the first
    // read, when the new file may already exist.
    QTest::newRow("template is no database") << QByteArray(4096, 'x') << false;
    QTest::newRow("no Databases folder") << QByteArray() << true;
}

void TestSqlite::templateProblemsLeaveNoFile()
{
    QFETCH(QByteArray, templateBytes);
    QFETCH(bool, folderMissing);
    const QString templatePath = m_fixture->databasePath("Demo.sqlite");
    QVERIFY(QFile::remove(templatePath));
    if (!templateBytes.isEmpty())
        QVERIFY(m_fixture->folder().writeFile("Databases/Demo.sqlite", templateBytes));
    if (folderMissing)
        QVERIFY(QDir(m_fixture->databasesFolder()).removeRecursively());
    const QStringList before = entries();

    kq::Sqlite sqlite;
    QVERIFY(!sqlite.createDatabase("Paint"));
    QCOMPARE(entries(), before);
    if (!templateBytes.isEmpty())
        QCOMPARE(fileBytes(templatePath), templateBytes);
}

void TestSqlite::copiesOnlySchemaTables()
{
    m_fixture->setCurrent("Demo.sqlite");
    QVERIFY(m_fixture->exec("CREATE TABLE Notes (id INTEGER PRIMARY KEY AUTOINCREMENT, text TEXT)"));
    QVERIFY(m_fixture->exec("INSERT INTO Notes (text) VALUES ('kept out')"));
    // A schema table absent from the template is left out of the copy and is no error. The
    // schema's 9 tables become 8 here, and the two extra ones make the 10 checked next.
    QVERIFY(m_fixture->exec("DROP TABLE ENR"));
    QCOMPARE(tables(m_fixture->path()).size(), 10); // with Notes and sqlite_sequence

    kq::Sqlite sqlite;
    QVERIFY(sqlite.createDatabase("Paint"));
    QStringList expected = kq::ColourSchema::tables();
    expected.removeOne("ENR");
    expected.sort();
    QCOMPARE(tables(m_fixture->databasePath("Paint.sqlite")), expected);
}

void TestSqlite::templateWithoutTables()
{
    const QString templatePath = m_fixture->databasePath("Demo.sqlite");
    QVERIFY(QFile::remove(templatePath));
    // A file of zero bytes is a valid, empty SQLite database, so creation succeeds here, unlike
    // with the missing file in templateProblemsLeaveNoFile().
    QVERIFY(m_fixture->folder().writeFile("Databases/Demo.sqlite", QByteArray()));
    kq::Sqlite sqlite;
    QVERIFY(sqlite.createDatabase("Paint"));
    QVERIFY(tables(m_fixture->databasePath("Paint.sqlite")).isEmpty());
}

void TestSqlite::readersNeedConnectionAndSchemaNames()
{
    kq::Sqlite sqlite;
    QVERIFY(sqlite.tables().isEmpty());
    QVERIFY(sqlite.columnNames("SPECTRES").isEmpty());

    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "F", 2, "second", 20));
    // Number 2 goes in before number 1 so that insertion order and numeric order differ:
    // selectAll() starts with "second", the ascending selection with "first".
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "F", 1, "first", 10));
    QVERIFY(sqlite3_open(m_fixture->path().toUtf8().constData(), &sqlite.database) == SQLITE_OK);

    QStringList expectedTables = kq::ColourSchema::tables();
    expectedTables.sort();
    QCOMPARE(sqlite.tables(), expectedTables);
    QCOMPARE(sqlite.columnNames("spectres"), kq::ColourSchema::columns("SPECTRES"));
    QVERIFY(sqlite.columnNames("sqlite_master").isEmpty());

    const QList<QStringList> all = sqlite.selectAll("SPECTRES");
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].mid(0, 3), (QStringList{"F", "2", "second"}));
    QVERIFY(sqlite.selectAll("SPECTRES WHERE 1").isEmpty());

    // The old row must be replaced, not appended to: the size is 2 afterwards, where 3 would mean
    // it was kept.
    QList<QStringList> ordered{{"stale"}};
    sqlite.selectOrdered("SPECTRES", "numero", true, ordered);
    QCOMPARE(ordered.size(), 2);
    QCOMPARE(ordered[0][2], QString("first"));
    sqlite.selectOrdered("SPECTRES", "NUMERO", false, ordered);
    QCOMPARE(ordered[0][2], QString("second"));
    // An unknown column empties the list instead of leaving the previous result, and the count
    // below shows that the second statement did not run.
    sqlite.selectOrdered("SPECTRES", "numero; DROP TABLE SPECTRES", true, ordered);
    QVERIFY(ordered.isEmpty());
    QCOMPARE(sqlite.selectAll("SPECTRES").size(), 2);
    sqlite3_close(sqlite.database);
}

QTEST_GUILESS_MAIN(TestSqlite)
#include "TestSqlite.moc"
