/*
 * Loads the schema text into an in-memory SQLite database and compares the tables, columns and
 * declared types found there with what kq::ColourSchema reports. initTestCase() fills one
 * connection, the test functions only read through it, and cleanupTestCase() closes it, so they do
 * not depend on each other's order. tableInfo() turns a table into name and type pairs for the
 * three tests that look at columns. The tests of table() and storedReal() need no database: they
 * check name lookup and the rounding of reals against fixed values.
 */
#include "ColourSchema.h"
#include "DatabaseFixture.h"

#include <QtTest>

#include <sqlite3.h>

// The checked-in schema and the names the program puts into statements must agree, or a
// query would name a column that no database has.
class TestColourSchema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void schemaFileMatchesNames();
    void columnCounts_data();
    void columnCounts();
    void declaredTypes_data();
    void declaredTypes();
    void namesAnyCase_data();
    void namesAnyCase();
    void storedReal_data();
    void storedReal();

private:
    QList<QStringList> tableInfo(const QString &table) const;
    // Opened once for the whole class and shared by the const helper and the tests; owned here and
    // closed in cleanupTestCase().
    sqlite3 *m_memory = nullptr;
};

// Qt Test runs this once before the first test, and a failure here skips the test functions, so
// they can rely on a filled database.
void TestColourSchema::initTestCase()
{
    QCOMPARE(sqlite3_open(":memory:", &m_memory), SQLITE_OK);
    // sqlite3_exec runs the statements one after another and stops at the first error, so
    // SQLITE_OK means that the whole schema text was accepted.
    QCOMPARE(sqlite3_exec(m_memory, DatabaseFixture::schemaText().toUtf8().constData(), nullptr, nullptr,
                          nullptr),
             SQLITE_OK);
}

void TestColourSchema::cleanupTestCase()
{
    // Works only once every statement is finalized: with one still open, sqlite3_close returns
    // SQLITE_BUSY and leaves the connection open.
    sqlite3_close(m_memory);
}

// name and declared type of each column, in column order.
QList<QStringList> TestColourSchema::tableInfo(const QString &table) const
{
    QList<QStringList> columns;
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = "SELECT name, type FROM pragma_table_info(?1)";
    sqlite3_prepare_v2(m_memory, text.constData(), -1, &statement, nullptr);
    const QByteArray name = table.toUtf8();
    // The length is in bytes, hence the size of the UTF-8 array; SQLITE_TRANSIENT makes SQLite
    // take its own copy.
    sqlite3_bind_text(statement, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // SQLite's text pointers are valid only until the next step, so both are turned into
        // QStrings at once.
        columns << QStringList{QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))),
                               QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)))};
    }
    sqlite3_finalize(statement);
    return columns;
}

void TestColourSchema::schemaFileMatchesNames()
{
    QStringList tables;
    sqlite3_stmt *statement = nullptr;
    // Rowid order in sqlite_master is the order of creation here, so tables() has to list the
    // tables in the order in which the schema creates them.
    sqlite3_prepare_v2(m_memory, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid", -1,
                       &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    QCOMPARE(tables, kq::ColourSchema::tables());

    for (const QString &table : tables) {
        QStringList names;
        for (const QStringList &column : tableInfo(table))
            names << column[0];
        // List comparison is exact in order, spelling and case: two swapped columns fail just as a
        // missing one does.
        QCOMPARE(names, kq::ColourSchema::columns(table));
    }
}

void TestColourSchema::columnCounts_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("MATIERES") << "MATIERES" << 6 << "numero" << "nature";
    // 130 is 2 + 4 x 32: fichier and numero, then three coefficients and one FlagLissage for each
    // of the 32 bands from 400 to 710 in steps of 10. KS reaches the same number with K, S and a
    // use flag for each.
    QTest::newRow("COEFK") << "COEFK" << 130 << "fichier" << "FlagLissage_710";
    QTest::newRow("COEFS") << "COEFS" << 130 << "fichier" << "FlagLissage_710";
    QTest::newRow("COEFK2") << "COEFK2" << 5 << "MODESOFT" << "kd2";
    QTest::newRow("SPECTRES") << "SPECTRES" << 37 << "fichier" << "ref710";
    QTest::newRow("STANDARD") << "STANDARD" << 37 << "fichier" << "ref710";
    QTest::newRow("FORMULES") << "FORMULES" << 97 << "fichier" << "spectresNumero";
    QTest::newRow("KS") << "KS" << 130 << "fichFormule" << "S_710_Ok";
    QTest::newRow("ENR") << "ENR" << 88 << "NomForm" << "RefN710";
}

// Compares with literal numbers, where schemaFileMatchesNames() compares two sources that could
// change together. A column added to both still fails here until its row is updated.
void TestColourSchema::columnCounts()
{
    QFETCH(QString, table);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const QList<QStringList> columns = tableInfo(table);
    // Has to come before first() and last(), which must not be called on an empty list; a missing
    // table gives 0 columns and ends the test here.
    QCOMPARE(columns.size(), count);
    QCOMPARE(columns.first()[0], first);
    QCOMPARE(columns.last()[0], last);
}

void TestColourSchema::declaredTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    QTest::newRow("colorant number") << "MATIERES" << "numero" << "INTEGER";
    QTest::newRow("nature") << "MATIERES" << "nature" << "INTEGER";
    QTest::newRow("K1") << "MATIERES" << "K1" << "REAL";
    QTest::newRow("price") << "MATIERES" << "prix" << "REAL";
    QTest::newRow("colorant name") << "MATIERES" << "nom" << "TEXT";
    QTest::newRow("K coefficient") << "COEFK" << "coefk3_710" << "REAL";
    QTest::newRow("fit type") << "COEFS" << "FlagLissage_400" << "INTEGER";
    QTest::newRow("MODESOFT first") << "COEFK2" << "MODESOFT" << "INTEGER";
    QTest::newRow("ka2") << "COEFK2" << "ka2" << "REAL";
    QTest::newRow("measurement mode") << "SPECTRES" << "modemesure" << "INTEGER";
    QTest::newRow("uv") << "STANDARD" << "uv" << "INTEGER";
    QTest::newRow("reflectance") << "STANDARD" << "ref550" << "REAL";
    QTest::newRow("colorant count") << "FORMULES" << "nbMatieresConstituantes" << "INTEGER";
    QTest::newRow("tenth colorant") << "FORMULES" << "numMatiere10" << "INTEGER";
    QTest::newRow("tenth share") << "FORMULES" << "concentration10" << "REAL";
    QTest::newRow("quantity") << "FORMULES" << "quantiteTotale" << "REAL";
    QTest::newRow("letdown flag") << "FORMULES" << "estCoupage" << "INTEGER";
    QTest::newRow("date") << "FORMULES" << "dateHeure" << "TEXT";
    QTest::newRow("spectrum number") << "FORMULES" << "spectresNumero" << "INTEGER";
    QTest::newRow("K") << "KS" << "K_400" << "REAL";
    QTest::newRow("use flag") << "KS" << "S_710_Ok" << "INTEGER";
    QTest::newRow("production colorant") << "ENR" << "N6" << "INTEGER";
    QTest::newRow("production name") << "ENR" << "E1" << "TEXT";
    QTest::newRow("production share") << "ENR" << "Q6" << "REAL";
    QTest::newRow("production count") << "ENR" << "Nombre" << "INTEGER";
}

void TestColourSchema::declaredTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);
    for (const QStringList &info : tableInfo(table)) {
        // Checked for each column of the table, not just the one in the data row, and the message
        // names the column that has no type.
        QVERIFY2(!info[1].isEmpty(), qPrintable(table + '.' + info[0] + " has no declared type"));
        if (info[0] == column)
            QCOMPARE(info[1], type);
    }
}

void TestColourSchema::namesAnyCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::newRow("lower") << "formules" << "FORMULES";
    QTest::newRow("mixed") << "Matieres" << "MATIERES";
    QTest::newRow("exact") << "COEFK2" << "COEFK2";
    QTest::newRow("system table") << "sqlite_master" << "";
    // The whole text has to be a table name: one that merely starts with SPECTRES gives an empty
    // result, as do SQLite's own tables, which the schema names do not include.
    QTest::newRow("statement") << "SPECTRES; DROP TABLE SPECTRES" << "";
    QTest::newRow("empty") << "" << "";
}

void TestColourSchema::namesAnyCase()
{
    QFETCH(QString, name);
    QFETCH(QString, table);
    QCOMPARE(kq::ColourSchema::table(name), table);
}

// Six significant digits are kept, whatever the magnitude: 12.3456789 becomes 12.3457, 1234567
// becomes 1234570, and -0.987654321 becomes -0.987654 because the seventh digit is a 3.
void TestColourSchema::storedReal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    QTest::newRow("rounded") << 12.3456789 << 12.3457;
    QTest::newRow("small") << 0.0000123456789 << 1.23457e-05;
    QTest::newRow("large") << 1234567.0 << 1.23457e+06;
    QTest::newRow("exact") << 0.25 << 0.25;
    QTest::newRow("negative") << -0.987654321 << -0.987654;
}

void TestColourSchema::storedReal()
{
    QFETCH(double, value);
    QFETCH(double, stored);
    // QCOMPARE allows doubles a relative difference of about 1e-12, far finer than the sixth
    // digit, so a value left unrounded still fails.
    QCOMPARE(kq::ColourSchema::storedReal(value), stored);
}

// Nothing here shows a window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestColourSchema)
#include "TestColourSchema.moc"
