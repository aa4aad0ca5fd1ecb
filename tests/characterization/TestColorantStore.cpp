/*
 * Saves a sample colorant set through ColorantStore, then inspects the tables and what load()
 * gives back. QtTest calls init() and cleanup() around every test function and data row, so each
 * run starts on a new database fixture with one material and one spectrum. workingSet() builds a
 * set that save() accepts, and the tests alter that set or the database to reach the outcomes
 * Stored, Failed and Refused. rows() counts what a save left behind, while m_failures shows
 * whether a fatal stop was recorded on the way.
 */
#include "ColorantStore.h"
#include "DatabaseFixture.h"
#include "FatalStopFixture.h"
#include "TxSql.h"

#include <QtTest>

#include <limits>

// The colorant store on real SQLite files, without the window: what a save writes reads back
// the same, a save stores all its rows or none, and the values it refuses.
class TestColorantStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void savedSetLoadsBack();
    void secondSaveRewritesInPlace();
    void failedSaveStoresNothing();
    void lockedDatabaseIsAFailureWithItsReason();
    void refusals_data();
    void refusals();

private:
    // Colorant Blue of Paints with two letdowns of Tints mixed with White (numero 1).
    ColorantWorkingSet workingSet() const;
    int rows(const char *table) const;

    std::unique_ptr<DatabaseFixture> m_database;
    std::unique_ptr<FatalStopFixture> m_failures;
};

namespace {

// K1, ka2..kd2: the surface reflection the internal reflectances are computed with.
const QVector<double> saunderson{0.04, 0.6, 0.06, 1.0, 0.4};

} // namespace

void TestColorantStore::init()
{
    m_database = std::make_unique<DatabaseFixture>();
    m_failures = std::make_unique<FatalStopFixture>();
    // White takes numero 1 of Paints, so a colorant saved into the same file gets 2. It is also
    // the single MATIERES row that must remain after a failed or refused save. If this check
    // fails, QtTest skips the test function that follows.
    QVERIFY(m_database->exec("INSERT INTO MATIERES (fichier, numero, nom, K1) VALUES ('Paints', 1, 'White', 0.04)"));
    // The spectrum starts at 20.0 and rises by 1 per band, which is why band 3 reads 23.0 later.
    QVERIFY(m_database->insertSpectrum("SPECTRES", "Tints", 7, "Blue 10%", 20.0));
}

void TestColorantStore::cleanup()
{
    m_database.reset();
    m_failures.reset();
}

ColorantWorkingSet TestColorantStore::workingSet() const
{
    ColorantWorkingSet set;
    set.identity.clear();
    set.identity.setFile(QStringLiteral("Paints"));
    set.identity.setName(QStringLiteral("Blue"));
    set.k1 = 0.04;
    set.price = 12.5;
    set.nature = 2;
    // Three blocks of bandCount coefficients follow one another in the same array. The K values
    // drop below zero after index 50 (index 64 holds -0.14), so the sign has to survive the round
    // trip as well.
    for (int i = 0; i < 3 * tx::bandCount; ++i) {
        set.coefficients.coefK[i] = 0.5 - 0.01 * i;
        set.coefficients.coefS[i] = 1.0 + 0.001 * i;
    }
    for (int band = 0; band < tx::bandCount; ++band) {
        set.coefficients.typek[band] = 3;
        // The type cycles through 0, 1, 2, 3, so a column read for the wrong band gives a
        // different number.
        set.coefficients.typeS[band] = char(band % 4);
    }
    for (int i = 0; i < 2; ++i) {
        tx::letdown letdown;
        letdown.cc = 0.1 * (i + 1);
        for (int band = 0; band < tx::bandCount; ++band) {
            letdown.reflectance[band] = 0.2 + 0.01 * band + 0.1 * i;
            letdown.K[band] = 0.3 * (i + 1) + 0.002 * band;
            letdown.S[band] = 1.0 - 0.003 * band;
            // The K and S flags follow different patterns, which makes a swap of the two visible:
            // at band 5 K is used and S is not.
            letdown.flag_use_K[band] = band % 2;
            letdown.flag_use_S[band] = band % 5 != 0;
        }
        // The letdowns, their identities and their origins are three lists matched by index, so
        // one entry goes into each per pass.
        set.letdowns << letdown;
        kq::ColorantIdentity curve;
        curve.clear();
        curve.setName(QStringLiteral("Blue %1%").arg(10 * (i + 1)));
        curve.setMixNumero(1);
        set.letdownIdentities << curve;
        set.letdownOrigins << kq::LetdownSource(QStringLiteral("Tints"), 7 + i);
    }
    return set;
}

int TestColorantStore::rows(const char *table) const
{
    return m_database->value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

void TestColorantStore::savedSetLoadsBack()
{
    const ColorantWorkingSet set = workingSet();
    int numero = 0;
    QString error;
    QCOMPARE(ColorantStore::save(set, numero, &error), ColorantStore::Saved::Stored);
    // The numero is an output: Paints already holds 1, so the new colorant gets the next one.
    QCOMPARE(numero, 2);

    tx::colorant coefficients;
    StoredColorant stored;
    QVERIFY(ColorantStore::load(QStringLiteral("Paints"), numero, saunderson, coefficients, stored));
    QVERIFY(stored.hasColorantRow);
    QCOMPARE(stored.price, 12.5);
    QCOMPARE(stored.nature, 2);
    for (int band = 0; band < tx::bandCount; ++band) {
        // With 32 bands from 400 to 710, index 64 starts the third block. Comparing there shows
        // that the blocks beyond the first are stored too.
        QCOMPARE(coefficients.coefK[64 + band], set.coefficients.coefK[64 + band]);
        QCOMPARE(int(coefficients.typeS[band]), band % 4);
        QCOMPARE(coefficients.coefS[band], set.coefficients.coefS[band]);
    }
    QCOMPARE(stored.letdowns.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const tx::letdown &loaded = stored.letdowns[i].letdown;
        const tx::letdown &saved = set.letdowns[i];
        QCOMPARE(loaded.cc, saved.cc);
        for (int band = 0; band < tx::bandCount; ++band) {
            // Reflectances are compared with an absolute tolerance, whereas QCOMPARE on the other
            // doubles allows a relative difference of about one part in 10^12.
            QVERIFY(qAbs(loaded.reflectance[band] - saved.reflectance[band]) < 1e-12);
            QCOMPARE(loaded.K[band], saved.K[band]);
            QCOMPARE(loaded.S[band], saved.S[band]);
            QCOMPARE(loaded.flag_use_K[band], saved.flag_use_K[band]);
            QCOMPARE(loaded.flag_use_S[band], saved.flag_use_S[band]);
            // workingSet() leaves rint alone, so a positive value has to come from load(), which
            // is given saunderson for it.
            QVERIFY(loaded.rint[band] > 0.0);
        }
        QCOMPARE(stored.letdowns[i].identity.name(), set.letdownIdentities[i].name());
        QCOMPARE(stored.letdowns[i].identity.mixNumero(), 1);
        QCOMPARE(stored.letdowns[i].source, set.letdownOrigins[i]);
    }
    const QVector<kq::SampleEx> spectra =
        ColorantStore::sourceSpectra({stored.letdowns[0].source, stored.letdowns[1].source});
    QCOMPARE(spectra.size(), 1); // Tints 8 was never stored
    QCOMPARE(spectra[0].sample().reflectance[3], 23.0);
    QVERIFY(m_failures->messages().isEmpty());
}

// A stored colorant saved with one letdown fewer: its rows in place, the surplus row gone.
void TestColorantStore::secondSaveRewritesInPlace()
{
    ColorantWorkingSet set = workingSet();
    int numero = 0;
    QCOMPARE(ColorantStore::save(set, numero, nullptr), ColorantStore::Saved::Stored);
    // With the numero from the first save in its identity, the set addresses the stored colorant;
    // the row counts below show that no second one appears.
    set.identity.setNumero(numero);
    // The shorter letdown list decides how many rows remain; the identity and origin lists still
    // hold two entries.
    set.letdowns.removeLast();
    set.letdowns[0].K[0] = 9.0;
    QCOMPARE(ColorantStore::save(set, numero, nullptr), ColorantStore::Saved::Stored);
    QCOMPARE(rows("MATIERES"), 2);
    QCOMPARE(rows("COEFK"), 1);
    QCOMPARE(m_database->rows("SELECT numero FROM FORMULES"), (QList<QVariantList>{{1}}));
    QCOMPARE(m_database->rows("SELECT numFormule, K_400 FROM KS"), (QList<QVariantList>{{1, 9.0}}));
}

// The letdowns' FORMULES rows come last: when they fail, the colorant, coefficient and KS rows
// written before go too, and the numero stays unset.
void TestColorantStore::failedSaveStoresNothing()
{
    // In SQLite, ABORT undoes the failing statement and leaves earlier ones of the same
    // transaction in place. Empty tables afterwards therefore need a rollback of the whole save.
    QVERIFY(m_database->exec("CREATE TRIGGER stop BEFORE INSERT ON FORMULES BEGIN SELECT RAISE(ABORT, 'no letdown'); END"));
    // A start value that is neither 0 nor a real numero tells an untouched output from one that
    // was reset.
    int numero = -1;
    QString error;
    QCOMPARE(ColorantStore::save(workingSet(), numero, &error), ColorantStore::Saved::Failed);
    QVERIFY2(error.contains("no letdown"), qPrintable(error));
    QCOMPARE(numero, -1);
    for (const char *table : {"COEFK", "COEFS", "FORMULES", "KS"})
        QCOMPARE(rows(table), 0);
    QCOMPARE(rows("MATIERES"), 1);
    QVERIFY(m_failures->messages().isEmpty());
}

void TestColorantStore::lockedDatabaseIsAFailureWithItsReason()
{
    // This read succeeds before the lock is taken, so the failures below belong to the lock.
    QCOMPARE(kq::TxSql::instance().colorantFiles(), QStringList{"Paints"});
    {
        // The lock lasts until the end of this block. The row count after it needs the database
        // readable again.
        DatabaseLock lock(m_database->path());
        QVERIFY(lock.isHeld());
        int numero = 0;
        QString error;
        QCOMPARE(ColorantStore::save(workingSet(), numero, &error), ColorantStore::Saved::Failed);
        QVERIFY2(error.contains("database is locked") && error.contains(m_database->path()), qPrintable(error));
        tx::colorant coefficients;
        StoredColorant stored;
        QVERIFY(!ColorantStore::load(QStringLiteral("Paints"), 1, saunderson, coefficients, stored));
        // A false result from load() does not say why it failed; the reason has to be found here.
        QVERIFY(kq::TxSql::instance().passingFailure().contains("database is locked"));
    }
    QCOMPARE(rows("MATIERES"), 1);
    QVERIFY(m_failures->messages().isEmpty());
}

void TestColorantStore::refusals_data()
{
    // Comparisons with NaN are false, so a range check written as "below the minimum or above the
    // maximum" would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QString>("change");
    // The value is ignored by the three text changes. The last column is a piece of text the error
    // must contain.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("field");
    QTest::newRow("name blank") << "name" << 0.0 << "colorant name";
    QTest::newRow("file blank") << "file" << 0.0 << "colorant file";
    QTest::newRow("name with NUL") << "nul" << 0.0 << "colorant name holds a NUL";
    QTest::newRow("K1 nan") << "k1" << nan << "K1";
    QTest::newRow("K1 above 1") << "k1" << 2.0 << "K1";
    QTest::newRow("price below 0") << "price" << -1.0 << "prix";
    QTest::newRow("coefficient infinite") << "coefK" << std::numeric_limits<double>::infinity() << "coefk2_400";
    QTest::newRow("concentration above 1") << "cc" << 1.01 << "concentration1 of the letdown Blue 20%";
    QTest::newRow("reflectance above 200 %") << "reflectance" << 2.5 << "ref710 of the letdown Blue 20%";
    QTest::newRow("reflectance below 0") << "reflectance" << -0.01 << "ref710 of the letdown Blue 20%";
    // This number is finite, so a test for infinity and NaN alone would not refuse it.
    QTest::newRow("K absurd") << "K" << 1e300 << "K_710 of the letdown Blue 20%";
    QTest::newRow("S nan") << "S" << nan << "S_710 of the letdown Blue 20%";
}

void TestColorantStore::refusals()
{
    QFETCH(QString, change);
    QFETCH(double, value);
    QFETCH(QString, field);
    ColorantWorkingSet set = workingSet();
    tx::letdown &letdown = set.letdowns[1];
    const int last = tx::bandCount - 1;
    // Each row changes one field of an otherwise accepted set, so the refusal can be traced to it.
    // Letdown changes go to the second letdown at the last band, and the error must name exactly
    // those: index 31 is 710 nm. Index bandCount of coefK is the second block at its first band,
    // hence coefk2_400.
    if (change == "name")
        set.identity.setName(QStringLiteral(" \t "));
    else if (change == "file")
        set.identity.setFile(QStringLiteral("  "));
    else if (change == "nul")
        set.identity.setName(QStringLiteral("Bl") + QChar(0) + QStringLiteral("ue"));
    else if (change == "k1")
        set.k1 = value;
    else if (change == "price")
        set.price = value;
    else if (change == "coefK")
        set.coefficients.coefK[tx::bandCount] = value;
    else if (change == "cc")
        letdown.cc = value;
    else if (change == "reflectance")
        letdown.reflectance[last] = value;
    else if (change == "K")
        letdown.K[last] = value;
    else if (change == "S")
        letdown.S[last] = value;
    int numero = 0;
    QString error;
    // Refused is kept apart from Failed: the values are at fault here, not the database.
    QCOMPARE(ColorantStore::save(set, numero, &error), ColorantStore::Saved::Refused);
    QVERIFY2(error.contains(field), qPrintable(error));
    QCOMPARE(numero, 0);
    for (const char *table : {"COEFK", "COEFS", "FORMULES", "KS"})
        QCOMPARE(rows(table), 0);
    QCOMPARE(rows("MATIERES"), 1);
}

// The Q_OBJECT class is defined in a .cpp file, so its moc code has to be included after it for
// the program to link.
QTEST_MAIN(TestColorantStore)
#include "TestColorantStore.moc"
