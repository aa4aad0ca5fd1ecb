/*
 * Runs the read methods of kq::TxSql on a fresh set of rows and compares what they return with
 * values worked out from those rows. init() stores five colorants and four spectra, and single
 * tests add coefficient rows where they need them. The rows are built so that a wrong order, a
 * mixed-up file or a wrong band changes the result. After each test cleanup() also demands that no
 * fatal stop was reported, so a read that finds nothing has to stay quiet.
 */
#include "DatabaseFixture.h"
#include "FatalStopFixture.h"
#include "TxSql.h"

#include <QtTest>

// The read queries on a small database whose rows were written in an order that differs
// from their numbers, with duplicate names, a second file and missing names.
class TestTxSqlRead : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileLists_data();
    void fileLists();
    void namesKeepDuplicates();
    void namesAndNumerosPairUp();
    void reflectanceOfLastMatch();
    void outsideNamesRunNothing_data();
    void outsideNamesRunNothing();
    void fileContents();
    void fileContentsNeverOpens();
    void firstK1();
    void coefK2();
    void colorantsOnePerName();
    void colorantAtRemainingConcentration();

private:
    void insertColorant(const QString &file, int numero, const QString &name, double k1);
    // K coefficients 1000 n + band (+100, +200 for the second and third), fit types n.
    void insertCoefficients(const QString &table, const QString &file, int numero, double offset, int type);

    std::unique_ptr<DatabaseFixture> m_fixture;
    std::unique_ptr<FatalStopFixture> m_failures;
};

// The colorants of Pigments are stored in the order 2, 10, 1, 3, which tells table order from
// numeric order. "Red" occurs twice, and numero 1 exists in both files, so a query that forgets
// the file or the second Red shows up. The last argument of insertSpectrum() is the value at 400
// nm, and each further band adds 1.
void TestTxSqlRead::init()
{
    m_fixture = std::make_unique<DatabaseFixture>();
    m_failures = std::make_unique<FatalStopFixture>();
    insertColorant("Pigments", 2, "Red", 0.07);
    insertColorant("Pigments", 10, "Blue", 0.09);
    insertColorant("Pigments", 1, "White", 0.05);
    insertColorant("Other", 1, "Black", 0.02);
    insertColorant("Pigments", 3, "Red", 0.08);
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "A", 10));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 2, "B", 20));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 3, "A", 30));
    QVERIFY(m_fixture->insertSpectrum("STANDARD", "Targets", 1, "T", 40));
}

void TestTxSqlRead::cleanup()
{
    // This check covers every test of the class, so the tests do not repeat it.
    QVERIFY(m_failures->messages().isEmpty());
    m_fixture.reset();
    m_failures.reset();
}

void TestTxSqlRead::insertColorant(const QString &file, int numero, const QString &name, double k1)
{
    QVERIFY(m_fixture->exec("INSERT INTO MATIERES (numero, nom, fichier, K1, prix, nature) VALUES (?, ?, ?, ?, 1.5, 0)",
                            {numero, name, file, k1}));
}

// Writes one row of 130 columns: file, number and four for each of the 32 bands. Names and values
// are appended in the same order and must stay in step, since they are paired by position. With
// offset 1000, band 5 gives coefk1_450 = 1005, coefk2_450 = 1105 and coefk3_450 = 1205.
void TestTxSqlRead::insertCoefficients(const QString &table, const QString &file, int numero, double offset,
                                       int type)
{
    const QString prefix = table.toLower();
    QStringList columns{"fichier", "numero"};
    QVariantList values{file, numero};
    for (int band = 0; band < 32; ++band) {
        // Band 0 is 400 nm and band 31 is 710 nm.
        const int nm = 400 + 10 * band;
        columns << QStringLiteral("%1%2_%3").arg(prefix).arg(1).arg(nm) << QStringLiteral("%1%2_%3").arg(prefix).arg(2).arg(nm)
                << QStringLiteral("%1%2_%3").arg(prefix).arg(3).arg(nm) << QStringLiteral("FlagLissage_%1").arg(nm);
        values << offset + band << offset + 100 + band << offset + 200 + band << type;
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << "?";
    // Table and column names cannot be bound as parameters, so they go into the text of the
    // statement; the values are bound.
    QVERIFY(m_fixture->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(','), marks.join(',')),
                            values));
}

void TestTxSqlRead::fileLists_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("colorant files") << "colorantFiles" << QStringList{"Other", "Pigments"};
    QTest::newRow("spectral files") << "spectralFiles" << QStringList{"Batch"};
    QTest::newRow("files of a table") << "files STANDARD" << QStringList{"Targets"};
    // files() accepts a table name in any letter case, whereas fileContents() does not.
    QTest::newRow("table in lower case") << "files matieres" << QStringList{"Other", "Pigments"};
    QTest::newRow("empty table") << "files FORMULES" << QStringList{};
    // "Red" is stored under 2 and 3 but listed once; names() would keep both.
    QTest::newRow("colorant names, each once") << "colorantNames" << QStringList{"Blue", "Red", "White"};
    QTest::newRow("spectrum names, each once") << "spectrumNames" << QStringList{"A", "B"};
}

// The query column selects the method. Any text not named in the branches goes to files() with
// what follows the first space, so "files STANDARD" asks for the table STANDARD.
void TestTxSqlRead::fileLists()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    kq::TxSql &sql = kq::TxSql::instance();
    QStringList result;
    if (query == "colorantFiles")
        result = sql.colorantFiles();
    else if (query == "spectralFiles")
        result = sql.spectralFiles();
    else if (query == "colorantNames")
        result = sql.colorantNames("Pigments");
    else if (query == "spectrumNames")
        result = sql.spectrumNames("Batch");
    else
        result = sql.files(query.section(' ', 1));
    // No order is asked for: the database returns them as it scans.
    result.sort();
    QCOMPARE(result, expected);
}

// The names come one per row in stored order, so "A" appears for spectra 1 and 3.
void TestTxSqlRead::namesKeepDuplicates()
{
    kq::TxSql &sql = kq::TxSql::instance();
    QCOMPARE(sql.names("SPECTRES", "Batch"), (QStringList{"A", "B", "A"}));
    QVERIFY(sql.names("SPECTRES", "Nothing").isEmpty());
    QVERIFY(sql.colorantNames("Nothing").isEmpty());
}

// Both lists are replaced, not extended, and entry i of one belongs to entry i of the other. The
// rows come as stored, 2, 10, 1, 3, without sorting by number. The second call shows that lists
// filled before are emptied when the file is unknown.
void TestTxSqlRead::namesAndNumerosPairUp()
{
    QStringList names{"stale"};
    QVector<int> numeros{99};
    kq::TxSql::instance().namesAndNumeros("MATIERES", "Pigments", names, numeros);
    QCOMPARE(names, (QStringList{"Red", "Blue", "White", "Red"}));
    QCOMPARE(numeros, (QVector<int>{2, 10, 1, 3}));
    kq::TxSql::instance().namesAndNumeros("MATIERES", "Nothing", names, numeros);
    QVERIFY(names.isEmpty() && numeros.isEmpty());
}

// "A" names spectrum 1, which starts at 10, and spectrum 3, which starts at 30. The result holds
// the 32 values of the later one, not both joined. Name and file must both match, or the result is
// empty.
void TestTxSqlRead::reflectanceOfLastMatch()
{
    kq::TxSql &sql = kq::TxSql::instance();
    QVector<double> expected;
    for (int band = 0; band < 32; ++band)
        expected << 30 + band;
    QCOMPARE(sql.reflectance("SPECTRES", "Batch", "A"), expected);
    QVERIFY(sql.reflectance("SPECTRES", "Batch", "Z").isEmpty());
    QVERIFY(sql.reflectance("SPECTRES", "Other", "A").isEmpty());

    // An empty cell reads as 0.
    QVERIFY(m_fixture->exec("UPDATE STANDARD SET ref550 = NULL"));
    // ref550 is band (550 - 400) / 10 = 15. Its neighbour, band 16, still holds 40 + 16 = 56, so
    // an empty cell does not shift the bands after it.
    const QVector<double> standard = sql.reflectance("standard", "Targets", "T");
    QCOMPARE(standard.size(), 32);
    QCOMPARE(standard[15], 0.0);
    QCOMPARE(standard[16], 56.0);
}

// A table name becomes part of the statement, so it is accepted only when it is a known table with
// the columns the query needs. COEFK2 is a real table but is refused for lack of such columns.
void TestTxSqlRead::outsideNamesRunNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("statement") << "SPECTRES; DROP TABLE SPECTRES";
    QTest::newRow("system table") << "sqlite_master";
    QTest::newRow("unknown") << "COLOURS";
    QTest::newRow("table without the columns") << "COEFK2";
}

void TestTxSqlRead::outsideNamesRunNothing()
{
    QFETCH(QString, table);
    kq::TxSql &sql = kq::TxSql::instance();
    QVERIFY(sql.files(table).isEmpty());
    QVERIFY(sql.names(table, "Batch").isEmpty());
    QVERIFY(sql.reflectance(table, "Batch", "A").isEmpty());
    QStringList names{"stale"};
    QVector<int> numeros{1};
    sql.namesAndNumeros(table, "Batch", names, numeros);
    // A refused table still empties the lists, so old entries cannot be taken for a result.
    QVERIFY(names.isEmpty() && numeros.isEmpty());
    // The three spectra from init() are still there, so the DROP TABLE inside the table name did
    // not run.
    QCOMPARE(m_fixture->value("SELECT count(*) FROM SPECTRES").toInt(), 3);
}

// The rows come sorted by number as an integer: 10 follows 3, although it was stored second. The
// four lists run in parallel; each K1 stays with its colorant.
void TestTxSqlRead::fileContents()
{
    kq::TxSql &sql = kq::TxSql::instance();
    // fileContents() does not open the database by itself, so the test has to.
    sql.open();
    QStringList files{"stale"}, names;
    QVector<int> numeros;
    QVector<double> k1s{9};
    sql.fileContents("MATIERES", "Pigments", files, names, numeros, k1s);
    QCOMPARE(numeros, (QVector<int>{1, 2, 3, 10}));
    QCOMPARE(names, (QStringList{"White", "Red", "Red", "Blue"}));
    QCOMPARE(files, (QStringList{"Pigments", "Pigments", "Pigments", "Pigments"}));
    QCOMPARE(k1s, (QVector<double>{0.05, 0.07, 0.08, 0.09}));

    sql.fileContents("SPECTRES", "Batch", files, names, numeros, k1s);
    QCOMPARE(numeros, (QVector<int>{1, 2, 3}));
    // K1 is filled for MATIERES; for SPECTRES the values of the previous call are removed.
    QVERIFY(k1s.isEmpty());

    // The table name is compared with its letter case.
    sql.fileContents("matieres", "Pigments", files, names, numeros, k1s);
    QVERIFY(files.isEmpty() && names.isEmpty() && numeros.isEmpty() && k1s.isEmpty());
}

// On a closed database the method returns empty lists and leaves the connection closed.
void TestTxSqlRead::fileContentsNeverOpens()
{
    kq::TxSql &sql = kq::TxSql::instance();
    sql.close();
    QStringList files, names;
    QVector<int> numeros;
    QVector<double> k1s;
    sql.fileContents("MATIERES", "Pigments", files, names, numeros, k1s);
    QVERIFY(files.isEmpty());
    QVERIFY(!sql.database.isOpen());
}

// 0.05 belongs to numero 1, although the row with 0.07 was stored first. A file without colorants
// gives 0.001 rather than 0.
void TestTxSqlRead::firstK1()
{
    kq::TxSql &sql = kq::TxSql::instance();
    QCOMPARE(sql.firstK1("Pigments"), 0.05);
    QCOMPARE(sql.firstK1("Other"), 0.02);
    QCOMPARE(sql.firstK1("Nothing"), 0.001);
}

// A row counts only when MODESOFT is 0, so the first insert leaves the result empty. Of two such
// rows the one stored first is returned, as ka2, kb2, kc2, kd2.
void TestTxSqlRead::coefK2()
{
    kq::TxSql &sql = kq::TxSql::instance();
    QVERIFY(sql.coefK2().isEmpty());
    const QString insert = "INSERT INTO COEFK2 (MODESOFT, ka2, kb2, kc2, kd2) VALUES (?, ?, ?, ?, ?)";
    QVERIFY(m_fixture->exec(insert, {1, 9.0, 9.0, 9.0, 9.0}));
    QVERIFY(sql.coefK2().isEmpty());
    QVERIFY(m_fixture->exec(insert, {0, 0.65, 0.06, 1.0, 0.4}));
    QVERIFY(m_fixture->exec(insert, {0, 0.5, 0.5, 0.5, 0.5}));
    QCOMPARE(sql.coefK2(), (QVector<double>{0.65, 0.06, 1.0, 0.4}));
}

// One entry is added for each requested name, in the order of the names. Coefficients are looked
// up by file and number: the row of Other with number 2 holds 7000 and must not appear in Red.
void TestTxSqlRead::colorantsOnePerName()
{
    insertCoefficients("COEFK", "Pigments", 2, 1000, 3);
    insertCoefficients("COEFS", "Pigments", 2, 2000, 4);
    insertCoefficients("COEFK", "Pigments", 1, 5000, 1);
    insertCoefficients("COEFK", "Other", 2, 7000, 2); // same number, another file
    // The list already has one entry. The results are appended behind it, so three names make 4
    // entries and the first result is at index 1.
    QVector<tx::colorant> colorants(1);
    kq::TxSql::instance().colorants("Pigments", {"Red", "Nobody", "White"}, colorants);
    QCOMPARE(colorants.size(), 4);

    // "Red" is number 2, its first row; a later Red (number 3) has no coefficients.
    const tx::colorant &red = colorants[1];
    QCOMPARE(red.coefK[0], 1000.0);
    QCOMPARE(red.coefK[31], 1031.0);
    // coefK holds three blocks of 32: the first coefficients at 0, the second at 32, the third at
    // 64. Index 32 + 5 is therefore the second coefficient of band 5, 1000 + 100 + 5 = 1105.
    QCOMPARE(red.coefK[32 + 5], 1105.0);
    QCOMPARE(red.coefK[64 + 31], 1231.0);
    QCOMPARE(int(red.typek[7]), 3);
    QCOMPARE(red.coefS[64], 2200.0);
    QCOMPARE(int(red.typeS[0]), 4);
    // The price in MATIERES is 1.5; this method does not read it.
    QCOMPARE(red.price, 0.0);

    // An unknown name still takes its place, with all values 0, so the results stay in line with
    // the names.
    const tx::colorant &nobody = colorants[2];
    QVERIFY(std::all_of(nobody.coefK, nobody.coefK + 96, [](double v) { return v == 0.0; }));
    QVERIFY(std::all_of(nobody.typek, nobody.typek + 32, [](char v) { return v == 0; }));

    const tx::colorant &white = colorants[3];
    QCOMPARE(white.coefK[1], 5001.0);
    QCOMPARE(white.coefS[1], 0.0); // no COEFS row
}

// The concentration used is what cc leaves of 1: 1 - 0.25 = 0.75. Results go to K_2 and S_2, and K
// keeps its 0. An unknown colorant leaves the letdown as it was.
void TestTxSqlRead::colorantAtRemainingConcentration()
{
    QVERIFY(m_fixture->exec("INSERT INTO COEFK (fichier, numero) VALUES ('Pigments', 1)"));
    QVERIFY(m_fixture->exec("INSERT INTO COEFS (fichier, numero) VALUES ('Pigments', 1)"));
    QStringList k, s;
    for (int band = 0; band < 32; ++band) {
        const int nm = 400 + 10 * band;
        // arg() replaces each %1, so 400 nm gives "coefk1_400 = 2, FlagLissage_400 = 0". The
        // scattering row uses flag 1 together with a second coefficient, which brings in the
        // squared term.
        k << QStringLiteral("coefk1_%1 = 2, FlagLissage_%1 = 0").arg(nm);
        s << QStringLiteral("coefs1_%1 = 1, coefs2_%1 = 2, FlagLissage_%1 = 1").arg(nm);
    }
    // There is no WHERE because the table holds just the row inserted above.
    QVERIFY(m_fixture->exec("UPDATE COEFK SET " + k.join(", ")));
    QVERIFY(m_fixture->exec("UPDATE COEFS SET " + s.join(", ")));

    tx::letdown letdown;
    letdown.cc = 0.25;
    kq::TxSql::instance().colorant("Pigments", "White", letdown);
    // At c = 0.75: K = 2 c = 1.5, S = c + 2 c^2 = 1.875.
    QCOMPARE(letdown.K_2[0], 1.5);
    QCOMPARE(letdown.S_2[31], 1.875);
    QCOMPARE(letdown.K[0], 0.0);

    tx::letdown untouched;
    untouched.cc = 0.25;
    kq::TxSql::instance().colorant("Pigments", "Nobody", untouched);
    QCOMPARE(untouched.K_2[0], 0.0);
}

QTEST_MAIN(TestTxSqlRead)
#include "TestTxSqlRead.moc"
