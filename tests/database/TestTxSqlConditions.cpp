/*
 * Puts kq::TxSql, one instance shared by the tests, before a locked, full or read-only SQLite file
 * and before values out of range, then checks the returned result, the reason text and the rows in
 * the file. init() builds a new database and lets the instance connect to it, so that a
 * DatabaseLock meets a connection already open. FatalStopFixture collects the failures that would
 * end the program: for passing conditions its list has to stay empty, and the test that provokes a
 * failure on purpose calls expect() first.
 */
#include "DatabaseFixture.h"
#include "FatalStopFixture.h"
#include "FormulaEx.h"
#include "QualityControlEx.h"
#include "TxSql.h"

#include <QSqlQuery>
#include <QtTest>

#include <limits>

// A database that another program holds, that is full or that refuses writes costs the
// statement, never the program; values that cannot be meant are refused before any
// statement runs. Another connection of SQLite's own holds the locks.
class TestTxSqlConditions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lockedRecipeSaveCostsOnlyTheSave();
    void lockedReadersGiveTheirEmptyResult();
    void fullDatabaseStoresNoRecipe();
    void fullDatabaseStoresNoCorrectedRecipe();
    void readOnlyDatabaseStoresNoRecipe();
    void writeProtectedFileIsWrittenOnceWritable();
    void heldDatabaseIsWaitedForOncePerTurn();
    void otherFailuresStillEndTheProgram();
    void recipeValuesRefused_data();
    void recipeValuesRefused();
    void correctedRecipeValuesRefused_data();
    void correctedRecipeValuesRefused();

private:
    kq::FormulaEx recipe(const QVector<kq::FormulaColorant> &colorants, double reflectance = 40.0) const;
    int recipeRows() const;
    // The reason a failed call gave names the file and SQLite's words for it.
    void verifyReason(const QString &error, const char *sqliteText) const;
    // How long the program's connection waits for a file another program holds.
    static int busyWait();

    std::unique_ptr<DatabaseFixture> m_fixture;
    std::unique_ptr<FatalStopFixture> m_failures;
};

void TestTxSqlConditions::init()
{
    m_fixture = std::make_unique<DatabaseFixture>();
    m_failures = std::make_unique<FatalStopFixture>();
    QVERIFY(m_fixture->exec("INSERT INTO MATIERES (numero, nom, fichier) VALUES (1, 'Red', 'Pigments')"));
    // The connection is open before the other program takes the file.
    QCOMPARE(kq::TxSql::instance().colorantFiles(), QStringList{"Pigments"});
}

void TestTxSqlConditions::cleanup()
{
    m_fixture.reset();
    m_failures.reset();
}

kq::FormulaEx TestTxSqlConditions::recipe(const QVector<kq::FormulaColorant> &colorants, double reflectance) const
{
    tx::sample predicted;
    // With the same value in the 32 bands, a bad reflectance is met in the first of them; the
    // refusal tests rely on this when they expect ref400.
    for (int band = 0; band < 32; ++band)
        predicted.reflectance[band] = reflectance;
    return kq::FormulaEx(predicted, colorants, 0.5, "Pigments", 0, false);
}

int TestTxSqlConditions::recipeRows() const
{
    return m_fixture->value("SELECT count(*) FROM FORMULES WHERE fichier = 'Recipes'").toInt();
}

// A failed check returns only from this helper: the test is marked failed, but the caller goes on
// with its next line.
void TestTxSqlConditions::verifyReason(const QString &error, const char *sqliteText) const
{
    QVERIFY2(error.contains(QLatin1String(sqliteText)), qPrintable(error));
    QVERIFY2(error.contains(m_fixture->path()), qPrintable(error));
}

void TestTxSqlConditions::lockedRecipeSaveCostsOnlyTheSave()
{
    kq::TxSql &sql = kq::TxSql::instance();
    {
        DatabaseLock lock(m_fixture->path());
        QVERIFY(lock.isHeld());
        QString error;
        QVERIFY(!sql.saveFormula("Pigments", "Recipes", "Rose", recipe({{"Red", 25}}), &error));
        verifyReason(error, "database is locked");
    }
    QVERIFY(m_failures->messages().isEmpty());
    // Counted after the lock is gone, since reads fail too while it is held. The same save then
    // succeeds and gets number 1, so the failed attempt left nothing behind.
    QCOMPARE(recipeRows(), 0);
    QString error;
    QVERIFY(sql.saveFormula("Pigments", "Recipes", "Rose", recipe({{"Red", 25}}), &error));
    QCOMPARE(m_fixture->rows("SELECT numero, nom, numMatiere1 FROM FORMULES"), (QList<QVariantList>{{1, "Rose", 1}}));
}

void TestTxSqlConditions::lockedReadersGiveTheirEmptyResult()
{
    kq::TxSql &sql = kq::TxSql::instance();
    DatabaseLock lock(m_fixture->path());
    QVERIFY(lock.isHeld());
    QVERIFY(sql.colorantFiles().isEmpty());
    verifyReason(sql.passingFailure(), "database is locked");
    // While the file cannot be read, firstK1() answers with this value instead of an error;
    // passingFailure() is what tells the caller that the read failed.
    QCOMPARE(sql.firstK1("Pigments"), 0.001);
    QVERIFY(m_failures->messages().isEmpty());
    lock.release();
    QCOMPARE(sql.colorantFiles(), QStringList{"Pigments"});
    // A later read that succeeds clears the reason, so it has to be asked for before the next
    // call.
    QVERIFY(sql.passingFailure().isEmpty());
}

int TestTxSqlConditions::busyWait()
{
    QSqlQuery query(kq::TxSql::instance().database);
    return query.exec(QStringLiteral("PRAGMA busy_timeout")) && query.next() ? query.value(0).toInt() : -1;
}

// A turn of the event loop is one operation of a window: the first statement that finds the
// file held waits, the rest of the turn gives up at once, and the next turn waits again.
void TestTxSqlConditions::heldDatabaseIsWaitedForOncePerTurn()
{
    kq::TxSql &sql = kq::TxSql::instance();
    // An earlier test may have left the wait at 0 on the shared instance. QTRY_COMPARE processes
    // events, and the turn this brings restores it.
    QTRY_COMPARE(busyWait(), kq::TxSql::busyWaitMilliseconds);
    DatabaseLock lock(m_fixture->path());
    QVERIFY(lock.isHeld());
    QVERIFY(sql.colorantFiles().isEmpty());
    verifyReason(sql.passingFailure(), "database is locked");
    // No events may be processed between the first failed read and here, or a new turn would bring
    // the wait back. The next read then gives up at once but still reports its reason.
    QCOMPARE(busyWait(), 0);
    QCOMPARE(sql.firstK1("Pigments"), 0.001);
    verifyReason(sql.passingFailure(), "database is locked");
    QTRY_COMPARE(busyWait(), kq::TxSql::busyWaitMilliseconds);
    lock.release();
    QCOMPARE(sql.colorantFiles(), QStringList{"Pigments"});
    QVERIFY(m_failures->messages().isEmpty());
}

void TestTxSqlConditions::fullDatabaseStoresNoRecipe()
{
    kq::TxSql &sql = kq::TxSql::instance();
    const int pages = m_fixture->fillToPageLimit();
    QVERIFY(pages > 0);
    // The limit belongs to one connection, so it is set through TxSql and not through the fixture.
    // With the file already at that many pages, a write that needs another page fails as on a full
    // disk.
    QVERIFY(sql.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    QString error;
    QVERIFY(!sql.saveFormula("Pigments", "Recipes", "Rose", recipe({{"Red", 25}}), &error));
    verifyReason(error, "database or disk is full");
    QVERIFY(m_failures->messages().isEmpty());
    QCOMPARE(recipeRows(), 0);
    sql.close();
    QCOMPARE(m_fixture->integrity(), QStringLiteral("ok"));
}

void TestTxSqlConditions::fullDatabaseStoresNoCorrectedRecipe()
{
    kq::TxSql &sql = kq::TxSql::instance();
    const int pages = m_fixture->fillToPageLimit();
    QVERIFY(pages > 0);
    // Taken after the filling, which may add rows of its own. The failed call must leave neither a
    // recipe nor a row in ENR.
    const int productions = m_fixture->value("SELECT count(*) FROM ENR").toInt();
    QVERIFY(sql.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    QString error;
    QVERIFY(!sql.storeCorrectedRecipe("Recipes", "Rose", "Pigments", "2026-01-01 T 10:00:00.000",
                                      {{1, "Red", 0.25}}, &error));
    verifyReason(error, "database or disk is full");
    QVERIFY(m_failures->messages().isEmpty());
    QCOMPARE(recipeRows(), 0);
    QCOMPARE(m_fixture->value("SELECT count(*) FROM ENR").toInt(), productions);
    sql.close();
    QCOMPARE(m_fixture->integrity(), QStringLiteral("ok"));
}

void TestTxSqlConditions::readOnlyDatabaseStoresNoRecipe()
{
    kq::TxSql &sql = kq::TxSql::instance();
    QVERIFY(sql.execute(QStringLiteral("PRAGMA query_only = 1")));
    QString error;
    QVERIFY(!sql.saveFormula("Pigments", "Recipes", "Rose", recipe({{"Red", 25}}), &error));
    QVERIFY2(error.contains(m_fixture->path()), qPrintable(error));
    QVERIFY(m_failures->messages().isEmpty());
    // The setting stays with the connection until it is turned off, and the save after it shows
    // that the instance can store again.
    QVERIFY(sql.execute(QStringLiteral("PRAGMA query_only = 0")));
    QVERIFY(sql.saveFormula("Pigments", "Recipes", "Rose", recipe({{"Red", 25}}), &error));
    QCOMPARE(recipeRows(), 1);
}

// A file that is no colour database is no condition that passes.
// SQLite opens a file that refuses open(O_RDWR) read-only and keeps the connection so; the
// first save once the file is writable again stores, after reads in between as well.
void TestTxSqlConditions::writeProtectedFileIsWrittenOnceWritable()
{
    kq::TxSql &sql = kq::TxSql::instance();
    // File permissions count when a file is opened, so a connection from before the protection
    // would still be able to write.
    sql.close();
    QString error;
    {
        WriteProtection protection(m_fixture->path());
        QVERIFY(protection.isProtected());
        QVERIFY(!sql.saveFormula("Pigments", "Recipes", "Rose", recipe({{"Red", 25}}), &error));
        verifyReason(error, "readonly database");
        QCOMPARE(sql.colorantFiles(), QStringList{"Pigments"});
        QVERIFY(!sql.saveFormula("Pigments", "Recipes", "Rose", recipe({{"Red", 25}}), &error));
        verifyReason(error, "readonly database");
        // Reading succeeds on the read-only connection and keeps it in use up to the end of the
        // protection. The save after the block has no close() before it, so TxSql must get write
        // access by itself.
        QCOMPARE(sql.colorantFiles(), QStringList{"Pigments"});
    }
    QVERIFY2(sql.saveFormula("Pigments", "Recipes", "Rose", recipe({{"Red", 25}}), &error), qPrintable(error));
    QCOMPARE(recipeRows(), 1);
    QVERIFY(m_failures->messages().isEmpty());
}

void TestTxSqlConditions::otherFailuresStillEndTheProgram()
{
    QVERIFY(m_fixture->exec("DROP TABLE FORMULES"));
    kq::TxSql::instance().close();
    // Must come before the save: the stop is then recorded as a message and the call returns, so
    // its result can be checked.
    m_failures->expect();
    QVERIFY(!kq::TxSql::instance().saveFormula("Pigments", "Recipes", "Rose", recipe({{"Red", 25}})));
    QCOMPARE(m_failures->messages().size(), 1);
    QVERIFY2(m_failures->messages().at(0).contains("FORMULES"), qPrintable(m_failures->messages().at(0)));
}

void TestTxSqlConditions::recipeValuesRefused_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("reflectance");
    QTest::addColumn<QString>("field");
    // NaN compares false with any number, so a plain test for below 0 or above a limit lets it
    // through.
    QTest::newRow("amount nan") << "Rose" << nan << 40.0 << "concentration1";
    QTest::newRow("amount below 0") << "Rose" << -1.0 << 40.0 << "concentration1";
    QTest::newRow("amount above the whole") << "Rose" << 150.0 << 40.0 << "concentration1";
    // Finite, so it passes a check for infinity and NaN and has to be caught by a range.
    QTest::newRow("amount absurd") << "Rose" << 1e300 << 40.0 << "concentration1";
    QTest::newRow("reflectance infinite") << "Rose" << 25.0 << infinity << "ref400";
    QTest::newRow("reflectance below 0") << "Rose" << 25.0 << -0.5 << "ref400";
    QTest::newRow("reflectance absurd") << "Rose" << 25.0 << 1e300 << "ref400";
    QTest::newRow("name of spaces") << "   " << 25.0 << 40.0 << "recipe name";
    QTest::newRow("name with NUL") << QString("Ro") + QChar(0) + "se" << 25.0 << 40.0 << "recipe name";
}

void TestTxSqlConditions::recipeValuesRefused()
{
    QFETCH(QString, name);
    QFETCH(double, amount);
    QFETCH(double, reflectance);
    QFETCH(QString, field);
    QString error;
    QVERIFY(!kq::TxSql::instance().saveFormula("Pigments", "Recipes", name, recipe({{"Red", amount}}, reflectance),
                                               &error));
    QVERIFY2(error.contains(field), qPrintable(error));
    QCOMPARE(m_fixture->value("SELECT count(*) FROM FORMULES").toInt(), 0);
    QVERIFY(m_failures->messages().isEmpty());
}

void TestTxSqlConditions::correctedRecipeValuesRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("field");
    QTest::newRow("share nan") << "Rose" << std::numeric_limits<double>::quiet_NaN() << "concentration1";
    QTest::newRow("share below 0") << "Rose" << -0.25 << "concentration1";
    // The share may not exceed 1 here; the amounts for saveFormula() run on a larger scale, where
    // 25 is accepted and 150 refused.
    QTest::newRow("share above 1") << "Rose" << 1.5 << "concentration1";
    QTest::newRow("name of spaces") << " " << 0.25 << "recipe name";
    QTest::newRow("name with NUL") << QString("Ro") + QChar(0) << 0.25 << "recipe name";
}

void TestTxSqlConditions::correctedRecipeValuesRefused()
{
    QFETCH(QString, name);
    QFETCH(double, fraction);
    QFETCH(QString, field);
    QString error;
    QVERIFY(!kq::TxSql::instance().storeCorrectedRecipe("Recipes", name, "Pigments", "2026-01-01 T 10:00:00.000",
                                                        {{1, "Red", fraction}}, &error));
    QVERIFY2(error.contains(field), qPrintable(error));
    QCOMPARE(m_fixture->value("SELECT count(*) FROM FORMULES").toInt(), 0);
    // ENR is checked as well because storeCorrectedRecipe() must not leave a row there for a
    // recipe that was refused.
    QCOMPARE(m_fixture->value("SELECT count(*) FROM ENR").toInt(), 0);
}

QTEST_MAIN(TestTxSqlConditions)
#include "TestTxSqlConditions.moc"
