#include "ColorantLibrary.h"
#include "DatabaseFixture.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QtTest>

#include <cstring>

namespace {

// Coefficients that tell colorants and bands apart: 1000 which + i, fit types which.
tx::colorant numbered(int which)
{
    tx::colorant colorant;
    for (int i = 0; i < 3 * tx::bandCount; ++i) {
        colorant.coefK[i] = 1000.0 * which + i;
        colorant.coefS[i] = -1000.0 * which - i;
    }
    for (int band = 0; band < tx::bandCount; ++band) {
        colorant.typek[band] = char(which % 4);
        colorant.typeS[band] = char((which + 1) % 4);
    }
    return colorant;
}

bool sameCoefficients(const tx::colorant &a, const tx::colorant &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

QStringList namesOf(const tx::ColorantSet &set)
{
    QStringList names;
    for (const tx::SearchColorant &colorant : set.colorants)
        names << colorant.name;
    return names;
}

} // namespace

// The library as one run of automatic colour matching reads it: on a connection of its
// own, in a fixed number of statements, with the rules of the per-colorant reads.
class TestColorantLibrary : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void filesNamesAndFirstRows();
    void fitTypesKeepTheirIntegerPart();
    void missingCoefficientRowIsNamed_data();
    void missingCoefficientRowIsNamed();
    void failedColorantReadSkipsTheNames();
    void connectionIsRemovedOnEveryPath();

private:
    std::unique_ptr<DatabaseFixture> m_fixture;
};

void TestColorantLibrary::init()
{
    m_fixture = std::make_unique<DatabaseFixture>();
}

void TestColorantLibrary::cleanup()
{
    m_fixture.reset();
}

// Rows written out of number order, a name twice under two numbers, two names under one
// number, quotes and Chinese letters, a second coefficient row that comes too late.
void TestColorantLibrary::filesNamesAndFirstRows()
{
    QVERIFY(m_fixture->insertColorant("Paints", 5, "Blue", numbered(1), 0.05));
    QVERIFY(m_fixture->insertColorant("Inks", 2, "Black", numbered(2), 0.02));
    QVERIFY(m_fixture->insertColorant("Paints", 3, "O'Brien \"钛白\"", numbered(3), 0.03));
    QVERIFY(m_fixture->insertColorant("Paints", 7, "Blue", numbered(4), 0.07));
    QVERIFY(m_fixture->insertColorant("Paints", 5, "Azure", numbered(5), 0.055));
    QVERIFY(m_fixture->exec("INSERT INTO MATIERES (numero, nom, fichier, K1) VALUES (9, NULL, 'Paints', 0.09)"));
    const kq::ColorantLibrary library = kq::readColorantLibrary(m_fixture->path());

    QVERIFY(library.complete);
    QCOMPARE(library.sets.size(), 2);
    const tx::ColorantSet &paints = library.sets[0];
    QCOMPARE(paints.file, QStringLiteral("Paints"));
    QCOMPARE(namesOf(paints), (QStringList{"Blue", "O'Brien \"钛白\"", "Azure"}));
    QCOMPARE(paints.k1, 0.03);
    QCOMPARE(paints.colorants[0].numero, 5);
    QVERIFY(sameCoefficients(paints.colorants[0].coefficients, numbered(1)));
    QCOMPARE(paints.colorants[1].numero, 3);
    QVERIFY(sameCoefficients(paints.colorants[1].coefficients, numbered(3)));
    // Number 5 has two rows in each table; the first is Blue's.
    QCOMPARE(paints.colorants[2].numero, 5);
    QVERIFY(sameCoefficients(paints.colorants[2].coefficients, numbered(1)));
    const tx::ColorantSet &inks = library.sets[1];
    QCOMPARE(inks.file, QStringLiteral("Inks"));
    QCOMPARE(namesOf(inks), QStringList{"Black"});
    QCOMPARE(inks.k1, 0.02);
    QVERIFY(sameCoefficients(inks.colorants[0].coefficients, numbered(2)));
}

// Stored as reals, truncated toward zero and kept in eight bits.
void TestColorantLibrary::fitTypesKeepTheirIntegerPart()
{
    QVERIFY(m_fixture->insertColorant("Paints", 1, "White", numbered(0)));
    QVERIFY(m_fixture->exec("UPDATE COEFK SET FlagLissage_400 = 2.7, FlagLissage_410 = -1.5, FlagLissage_420 = 300, "
                            "FlagLissage_430 = '3', FlagLissage_440 = 1e300"));
    const kq::ColorantLibrary library = kq::readColorantLibrary(m_fixture->path());
    const tx::colorant &read = library.sets[0].colorants[0].coefficients;
    QCOMPARE(int(read.typek[0]), 2);
    QCOMPARE(int(read.typek[1]), -1);
    QCOMPARE(int(read.typek[2]), 300 - 256);
    QCOMPARE(int(read.typek[3]), 3);
    QCOMPARE(int(read.typek[4]), 0);
    QCOMPARE(int(read.typek[5]), 0);
}

void TestColorantLibrary::missingCoefficientRowIsNamed_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("COEFK") << "COEFK";
    QTest::newRow("COEFS") << "COEFS";
}

// The first colorant without its row, in file and then name order.
void TestColorantLibrary::missingCoefficientRowIsNamed()
{
    QFETCH(QString, table);
    QVERIFY(m_fixture->insertColorant("Paints", 1, "White", numbered(0)));
    QVERIFY(m_fixture->insertColorant("Inks", 4, "Cyan", numbered(1)));
    QVERIFY(m_fixture->insertColorant("Inks", 3, "Magenta", numbered(2)));
    QVERIFY(m_fixture->insertColorant("Inks", 2, "Yellow", numbered(3)));
    QVERIFY(m_fixture->exec(QStringLiteral("DELETE FROM %1 WHERE fichier = 'Inks' AND numero IN (2, 3)").arg(table)));
    const kq::ColorantLibrary library = kq::readColorantLibrary(m_fixture->path());
    QVERIFY(!library.complete);
    QCOMPARE(library.incompleteColorant, QStringLiteral("Magenta"));
    QCOMPARE(library.incompleteFile, QStringLiteral("Inks"));
}

// The error goes to the trace; the files are there, without colorants, at the default K1.
void TestColorantLibrary::failedColorantReadSkipsTheNames()
{
    QVERIFY(m_fixture->exec("DROP TABLE MATIERES"));
    QVERIFY(m_fixture->exec("CREATE TABLE MATIERES (nom TEXT, fichier TEXT, K1 REAL)"));
    QVERIFY(m_fixture->exec("INSERT INTO MATIERES VALUES ('White', 'Paints', 0.04)"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("colorant library: .*numero.*"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("colorant library: .*numero.*"));
    const kq::ColorantLibrary library = kq::readColorantLibrary(m_fixture->path());
    QVERIFY(library.complete);
    QCOMPARE(library.sets.size(), 1);
    QCOMPARE(library.sets[0].file, QStringLiteral("Paints"));
    QVERIFY(library.sets[0].colorants.isEmpty());
    QCOMPARE(library.sets[0].k1, 0.001);
}

// Read-only: a missing file stays missing; no connection is left registered.
void TestColorantLibrary::connectionIsRemovedOnEveryPath()
{
    QVERIFY(m_fixture->insertColorant("Paints", 1, "White", numbered(0)));
    const QStringList before = QSqlDatabase::connectionNames();
    QCOMPARE(kq::readColorantLibrary(m_fixture->path()).sets.size(), 1);
    QCOMPARE(QSqlDatabase::connectionNames(), before);
    const QString missing = m_fixture->databasePath(QStringLiteral("Missing.sqlite"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("colorant library: .*Missing.sqlite"));
    QVERIFY(kq::readColorantLibrary(missing).sets.isEmpty());
    QCOMPARE(QSqlDatabase::connectionNames(), before);
    QVERIFY(!QFileInfo::exists(missing));
}

QTEST_MAIN(TestColorantLibrary)
#include "TestColorantLibrary.moc"
