/*
 * Checks the built-in illuminant and observer tables and the weighting tables computed from them.
 * Tables are fetched by position from two shared instances and hold 32 bands, where band i stands
 * for 400 + 10 * i nm. buildWeightingTable() combines the observer's x, y and z curves with an
 * illuminant's power into a tx::illuminant holding the weights and the white point. The tests
 * refer to tables by number, so they depend on the order checked in namesInOrder().
 */
#include "illuminant.h"
#include "observer.h"

#include <QtTest>

class TestTables : public QObject
{
    Q_OBJECT

private slots:
    void namesInOrder();
    void spotValues_data();
    void spotValues();
    void sameObjectOnEveryCall();
    void outOfRangePositionsGiveTheFirstTable();
    void whitePoints_data();
    void whitePoints();
    void weightsDoNotDependOnLevel();
};

// The position of a name is the index passed to get(), so inserting or moving a table changes the
// meaning of the numbers used in the other tests and by callers that use positions.
void TestTables::namesInOrder()
{
    const QList<QByteArray> expected = {"A", "B", "C", "CWF", "D50", "D65", "D75",
                                        "F", "F6", "F7", "F8", "F10", "F12", "TL84"};
    QCOMPARE(IlluminantTables::instance().names(), expected);
    // The degree sign is spelled as its two UTF-8 bytes. The last check confirms that they decode
    // to the same text as the literal character.
    const QList<QByteArray> observers = {QByteArray("2\xc2\xb0"), QByteArray("10\xc2\xb0")};
    QCOMPARE(ObserverTables::instance().names(), observers);
    QCOMPARE(QString::fromUtf8(observers.at(0)), QString::fromUtf8(u8"2°"));
}

// Samples single values across the tables to catch shifted or swapped entries. Row names give the
// wavelength, and the band follows from it: 490 nm is (490 - 400) / 10 = 9, and 710 nm is the last
// band, 31.
void TestTables::spotValues_data()
{
    QTest::addColumn<int>("table"); // 0 illuminant, 1..3 observer x, y, z
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("expected");

    QTest::newRow("D75 490") << 0 << 6 << 9 << 117.78;
    QTest::newRow("A 400") << 0 << 0 << 0 << 14.71;
    QTest::newRow("D65 560") << 0 << 5 << 16 << 100.0;
    QTest::newRow("TL84 610") << 0 << 13 << 21 << 55.27;
    QTest::newRow("F12 710") << 0 << 12 << 31 << 6.98;
    QTest::newRow("CWF 440") << 0 << 3 << 4 << 11.81;
    QTest::newRow("2 y 550") << 2 << 0 << 15 << 0.995;
    QTest::newRow("2 y 560") << 2 << 0 << 16 << 0.995;
    QTest::newRow("2 x 450") << 1 << 0 << 5 << 0.3362;
    QTest::newRow("2 z 400") << 3 << 0 << 0 << 0.0679;
    QTest::newRow("10 x 600") << 1 << 1 << 20 << 1.124;
    QTest::newRow("10 y 710") << 2 << 1 << 31 << 0.0018;
    QTest::newRow("10 z 550") << 3 << 1 << 15 << 0.004;
}

void TestTables::spotValues()
{
    QFETCH(int, table);
    QFETCH(int, position);
    QFETCH(int, band);
    QFETCH(double, expected);

    double value = 0.0;
    if (table == 0) {
        value = IlluminantTables::instance().get(position)[band];
    } else {
        const ObserverFunctions &functions = ObserverTables::instance().get(position);
        // Table codes 1, 2 and 3 pick the x, y and z curve of the observer. Code 0 was handled
        // above as an illuminant.
        value = (table == 1 ? functions.x : table == 2 ? functions.y : functions.z)[band];
    }
    QCOMPARE(value, expected);
}

// Compares addresses, not contents: get() must return a reference to one lasting object, so
// callers may keep it or take data() from it without a copy.
void TestTables::sameObjectOnEveryCall()
{
    for (unsigned int n = 0; n < IlluminantTables::count; ++n)
        QCOMPARE(&IlluminantTables::instance().get(n), &IlluminantTables::instance().get(n));
    QCOMPARE(&ObserverTables::instance().get(1), &ObserverTables::instance().get(1));
    QVERIFY(&ObserverTables::instance().get(0) != &ObserverTables::instance().get(1));
    const ObserverFunctions &tenDegree = ObserverTables::instance().get(1);
    // From band 16 (560 nm) upward the 10 degree z curve is exactly zero. The last non-zero value
    // checked in spotValues_data() is 0.004 at 550 nm, band 15.
    for (int band = 16; band < 32; ++band)
        QCOMPARE(tenDegree.z[band], 0.0);
}

// A bad position yields table 0 and a warning instead of an invalid reference. Valid illuminants
// are 0 to 13 and observers 0 to 1, so 14 and 2 are the first positions past the end.
void TestTables::outOfRangePositionsGiveTheFirstTable()
{
    // The expected warning has to be announced before the call that triggers it. Qt Test also
    // fails the test if the message never arrives, so this checks the warning as well as hiding
    // it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no illuminant at position 14"));
    QCOMPARE(&IlluminantTables::instance().get(14), &IlluminantTables::instance().get(0));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no illuminant at position"));
    // As an unsigned value, -1 becomes the largest possible position. A check for negative numbers
    // would not catch it, only one against the upper bound.
    QCOMPARE(&IlluminantTables::instance().get(unsigned(-1)), &IlluminantTables::instance().get(0));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no observer at position 2"));
    QCOMPARE(&ObserverTables::instance().get(2), &ObserverTables::instance().get(0));
}

// Covers the 14 illuminants with both observers, 28 rows in all. Yn has no column because
// normalisation makes it 100 in each case.
void TestTables::whitePoints_data()
{
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<int>("observer");
    QTest::addColumn<double>("Xn");
    QTest::addColumn<double>("Zn");

    // Summed independently over the printed tables at 400..710 nm with Y normalised to 100.
    QTest::newRow("A/2") << 0 << 0 << 109.757865793 << 35.530123329;
    QTest::newRow("B/2") << 1 << 0 << 99.024786974 << 85.164378909;
    QTest::newRow("C/2") << 2 << 0 << 97.999636072 << 118.007634932;
    QTest::newRow("CWF/2") << 3 << 0 << 98.804022030 << 55.774771729;
    QTest::newRow("D50/2") << 4 << 0 << 96.347719179 << 82.389868187;
    QTest::newRow("D65/2") << 5 << 0 << 94.968943574 << 108.703900382;
    QTest::newRow("D75/2") << 6 << 0 << 94.888042331 << 122.388489894;
    QTest::newRow("F/2") << 7 << 0 << 92.179981168 << 91.486581440;
    QTest::newRow("F6/2") << 8 << 0 << 96.988314784 << 49.151566268;
    QTest::newRow("F7/2") << 9 << 0 << 94.700007939 << 97.106121752;
    QTest::newRow("F8/2") << 10 << 0 << 96.642146635 << 72.491514253;
    QTest::newRow("F10/2") << 11 << 0 << 97.984549353 << 71.022905169;
    QTest::newRow("F12/2") << 12 << 0 << 110.927592307 << 26.785454198;
    QTest::newRow("TL84/2") << 13 << 0 << 103.124201912 << 51.526214140;
    QTest::newRow("A/10") << 0 << 1 << 111.112012128 << 35.193639367;
    QTest::newRow("B/10") << 1 << 1 << 99.181343018 << 84.329784131;
    QTest::newRow("C/10") << 2 << 1 << 97.273496982 << 116.104303037;
    QTest::newRow("CWF/10") << 3 << 1 << 102.794015844 << 56.725777028;
    QTest::newRow("D50/10") << 4 << 1 << 96.703570485 << 81.439828341;
    QTest::newRow("D65/10") << 5 << 1 << 94.800987205 << 107.348978085;
    QTest::newRow("D75/10") << 6 << 1 << 94.406475677 << 120.655660647;
    QTest::newRow("F/10") << 7 << 1 << 93.941989467 << 90.512382490;
    QTest::newRow("F6/10") << 8 << 1 << 101.738441410 << 50.276675290;
    QTest::newRow("F7/10") << 9 << 1 << 95.188992972 << 95.663110339;
    QTest::newRow("F8/10") << 10 << 1 << 97.040853985 << 70.798487622;
    QTest::newRow("F10/10") << 11 << 1 << 100.313248129 << 71.490575130;
    QTest::newRow("F12/10") << 12 << 1 << 114.026893850 << 27.014723931;
    QTest::newRow("TL84/10") << 13 << 1 << 105.760186931 << 52.108274200;
}

void TestTables::whitePoints()
{
    QFETCH(int, illuminant);
    QFETCH(int, observer);
    QFETCH(double, Xn);
    QFETCH(double, Zn);

    const ObserverFunctions &functions = ObserverTables::instance().get(observer);
    tx::illuminant table;
    // An arbitrary marker: the builder fills in weights and white point but must leave flag_use as
    // the caller set it, which is checked below.
    table.flag_use = 7;
    buildWeightingTable(&table, functions.x.data(), functions.y.data(), functions.z.data(),
                        IlluminantTables::instance().get(illuminant).data());
    QCOMPARE(table.Yn, 100.0);
    // The expected values carry nine decimals, so 1e-8 leaves room for rounding in the last digit
    // and in the summation, yet exposes a changed table entry.
    QVERIFY2(qAbs(table.Xn - Xn) < 1e-8, qPrintable(QString::number(table.Xn, 'g', 15)));
    QVERIFY2(qAbs(table.Zn - Zn) < 1e-8, qPrintable(QString::number(table.Zn, 'g', 15)));
    QCOMPARE(table.flag_use, 7);
    // The y weights must add up to Yn. A perfect reflector, with reflectance 1 in each band,
    // therefore gets Y = 100.
    double sum = 0.0;
    for (double weight : table.ys)
        sum += weight;
    QVERIFY(qAbs(sum - 100.0) < 1e-9);
}

// Only the shape of the illuminant's spectrum may matter. Doubling the power doubles the products
// and the sum they are divided by, so the factor of 2 cancels and the weights stay equal within
// rounding.
void TestTables::weightsDoNotDependOnLevel()
{
    const ObserverFunctions &functions = ObserverTables::instance().get(0);
    // Takes a copy, so the doubling below does not touch the shared table at position 5, D65.
    std::array<double, 32> doubled = IlluminantTables::instance().get(5);
    for (double &power : doubled)
        power *= 2.0;
    tx::illuminant plain;
    tx::illuminant scaled;
    buildWeightingTable(&plain, functions.x.data(), functions.y.data(), functions.z.data(),
                        IlluminantTables::instance().get(5).data());
    buildWeightingTable(&scaled, functions.x.data(), functions.y.data(), functions.z.data(), doubled.data());
    for (int i = 0; i < 32; ++i) {
        QVERIFY(qAbs(plain.xs[i] - scaled.xs[i]) < 1e-12);
        QVERIFY(qAbs(plain.ys[i] - scaled.ys[i]) < 1e-12);
        QVERIFY(qAbs(plain.zs[i] - scaled.zs[i]) < 1e-12);
    }
}

// The tables and calculations need no window system, so a main function without a GUI application
// is enough.
QTEST_GUILESS_MAIN(TestTables)
#include "TestTables.moc"
