/*
 * Checks tx::computeIndexValue, which turns a record into one whiteness, yellowness or brightness
 * number or refuses with a reason. Each test fills a tx::IndexInput with a record, colour system,
 * observer and shown illuminant, presets the value and then compares both the refusal and the
 * value. The preset matters: a refused or unknown request must leave it as it was. The records
 * carry different numbers in the shown block and in the other two, so reading the wrong block
 * changes the result.
 */
#include "ColorFixtures.h"
#include "ColorSystem.h"
#include "IndexFormulas.h"
#include "NearlyEqual.h"
#include "Settings.h"

#include <QtTest>

#include <algorithm>
#include <iterator>

using namespace colorFixtures;

namespace {

// Values a, b, c in slots 0..2 of the block of illuminant k (X, Y, Z or Y, x, y by the
// system), 1, 1, 1 in the other blocks, and X1, Y1, Z1 = 1.
tx::sample withResults(int shown, double a, double b, double c)
{
    // X1, Y1 and Z1 must not be zero here, because an entry with zeros in these three counts as
    // having no tristimulus values and its CIE whiteness is 0.
    tx::sample record = withTristimulus(1.0, 1.0, 1.0);
    // The ones make a wrong block visible: read from there, WI E313 would be 3.388 - 3 = 0.388 and
    // not 68.8.
    for (double *results : {record.res1, record.res2, record.res3})
        std::fill(results, results + 3, 1.0);
    double *block = shown == 0 ? record.res1 : shown == 1 ? record.res2 : record.res3;
    block[0] = a;
    block[1] = b;
    block[2] = c;
    return record;
}

// Reflectance 10 + i in band i.
tx::sample risingSpectrum()
{
    tx::sample record;
    for (int band = 0; band < tx::bandCount; ++band)
        record.reflectance[band] = 10.0 + band;
    return record;
}

} // namespace

// Qt Test stores column values as QVariant, so the enum has to be known to the meta-type system
// before addColumn and QFETCH use it. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(tx::IndexRefusal)

// The index value behind the main window's index actions: which block and which record it
// reads, and when it refuses.
class TestIndexFormulas : public QObject
{
    Q_OBJECT

private slots:
    void tristimulusIndices_data();
    void tristimulusIndices();
    void brightnessReadsTheRowRecord();
    void cieWhitenessAgainstThePerfectWhite_data();
    void cieWhitenessAgainstThePerfectWhite();
    void entryWithoutTristimulusHasNoWhiteness();
    void unknownKindLeavesTheValue();
};

void TestIndexFormulas::tristimulusIndices_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("observer");
    QTest::addColumn<int>("shown");
    QTest::addColumn<tx::IndexRefusal>("refusal");
    QTest::addColumn<double>("expected");
    const auto none = tx::IndexRefusal::None;
    const auto xyzOnly = tx::IndexRefusal::NeedsXyzTwoDegree;
    // X, Y, Z = 85, 90, 100: 3.388 · 100 - 3 · 90; 100 (1 - 84.7 / 90); 100 (108.8 - 106) / 90.
    QTest::newRow("WI E313") << int(tx::IndexWIE313) << int(CieXyz) << 0 << 0 << none << 68.8;
    QTest::newRow("YI E313") << int(tx::IndexYI313) << int(CieXyz) << 0 << 0 << none << 100.0 * (1.0 - 84.7 / 90.0);
    QTest::newRow("YI D1925") << int(tx::IndexYID1925) << int(CieXyz) << 0 << 0 << none << 280.0 / 90.0;
    QTest::newRow("the block shown") << int(tx::IndexWIE313) << int(CieXyz) << 0 << 2 << none << 68.8;
    // These three indices accept only CIE XYZ with observer 0. A refusal must not touch the value,
    // so the rows expect the -1 that the test presets.
    QTest::newRow("WI E313 in CIE Lab") << int(tx::IndexWIE313) << int(CieLab) << 0 << 0 << xyzOnly << -1.0;
    QTest::newRow("YI E313 with 10°") << int(tx::IndexYI313) << int(CieXyz) << 1 << 0 << xyzOnly << -1.0;
    QTest::newRow("YI D1925 in CIE Yxy") << int(tx::IndexYID1925) << int(CieYxy) << 0 << 1 << xyzOnly << -1.0;
}

void TestIndexFormulas::tristimulusIndices()
{
    QFETCH(int, kind);
    QFETCH(int, system);
    QFETCH(int, observer);
    QFETCH(int, shown);
    QFETCH(tx::IndexRefusal, refusal);
    QFETCH(double, expected);
    const tx::sample record = withResults(shown, 85.0, 90.0, 100.0);
    tx::IndexInput input;
    // Both pointers lead to the same record, so this test does not show which one is read;
    // brightnessReadsTheRowRecord separates them.
    input.record = &record;
    input.rowRecord = &record;
    input.system = system;
    input.observer = observer;
    input.shownIlluminant = shown;
    double value = -1.0;
    QCOMPARE(tx::computeIndexValue(&value, kind, input), refusal);
    TX_COMPARE_NEAR(value, expected, 1e-12);
}

// R457 reads the spectrum of the row, not the standard's, in any system and observer.
// 10 + i in band i: Σ (10 + i)·w_i / 100 over the published weights is 15.71441.
void TestIndexFormulas::brightnessReadsTheRowRecord()
{
    const tx::sample standard = withResults(0, 85.0, 90.0, 100.0);
    const tx::sample row = risingSpectrum();
    tx::IndexInput input;
    input.record = &standard;
    input.rowRecord = &row;
    // CIE Luv with observer 1 would make the tristimulus indices refuse, so None here shows that
    // R457 is free of that condition.
    input.system = CieLuv;
    input.observer = 1;
    double value = 0.0;
    QCOMPARE(tx::computeIndexValue(&value, tx::IndexR457, input), tx::IndexRefusal::None);
    TX_COMPARE_NEAR(value, 15.71441, 1e-6);
}

void TestIndexFormulas::cieWhitenessAgainstThePerfectWhite_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("system");
    QTest::addColumn<double>("Y");
    QTest::addColumn<double>("xOffset");
    QTest::addColumn<double>("yOffset");
    QTest::addColumn<tx::IndexRefusal>("refusal");
    QTest::addColumn<double>("expected");
    // The accepted range runs from 40 to 5 Y - 280. For Y = 85 the upper limit is 145, so 101.5
    // passes. For Y = 60 it is 20, so W = 60 becomes 0. Out-of-range results are 0 with no
    // refusal, unlike a wrong colour system.
    const auto none = tx::IndexRefusal::None;
    // W = Y + 800 (xn - x) + 1700 (yn - y): 85 + 8 + 8.5.
    QTest::newRow("A in slot 1") << 0 << int(CieYxy) << 85.0 << -0.01 << -0.005 << none << 101.5;
    QTest::newRow("D65 in slot 2") << 1 << int(CieYxy) << 85.0 << -0.01 << -0.005 << none << 101.5;
    QTest::newRow("TL84 in slot 3") << 2 << int(CieYxy) << 85.0 << -0.01 << -0.005 << none << 101.5;
    // 90 - 80 is below 40; 60 is above 5 · 60 - 280.
    QTest::newRow("below 40") << 1 << int(CieYxy) << 90.0 << 0.1 << 0.0 << none << 0.0;
    QTest::newRow("above 5 Y - 280") << 1 << int(CieYxy) << 60.0 << 0.0 << 0.0 << none << 0.0;
    QTest::newRow("in CIE XYZ") << 0 << int(CieXyz) << 85.0 << 0.0 << 0.0 << tx::IndexRefusal::NeedsYxy << -1.0;
}

void TestIndexFormulas::cieWhitenessAgainstThePerfectWhite()
{
    QFETCH(int, shown);
    QFETCH(int, system);
    QFETCH(double, Y);
    QFETCH(double, xOffset);
    QFETCH(double, yOffset);
    QFETCH(tx::IndexRefusal, refusal);
    QFETCH(double, expected);
    // The table order must match w1, w2, w3 and the slot numbers. The three whites differ in
    // chromaticity, so using the table of another slot would shift the result.
    const tx::illuminant tables[3] = {builtTable(IlluminantA, 0), builtTable(IlluminantD65, 0),
                                      builtTable(IlluminantTL84, 0)};
    const tx::illuminant &table = tables[shown];
    const double sum = table.Xn + table.Yn + table.Zn;
    // The offsets are added to the white's own x and y, so xn - x is the negated offset: -0.01
    // contributes +8.
    const tx::sample record = withResults(shown, Y, table.Xn / sum + xOffset, table.Yn / sum + yOffset);
    tx::IndexInput input;
    input.record = &record;
    input.rowRecord = &record;
    input.system = system;
    input.observer = 1;
    input.shownIlluminant = shown;
    input.w1 = &tables[0];
    input.w2 = &tables[1];
    input.w3 = &tables[2];
    double value = -1.0;
    QCOMPARE(tx::computeIndexValue(&value, tx::IndexWICIE, input), refusal);
    TX_COMPARE_NEAR(value, expected, 1e-9);
}

// Without X1, Y1, Z1 the whiteness is 0 in any colour system, with no tables needed.
void TestIndexFormulas::entryWithoutTristimulusHasNoWhiteness()
{
    tx::sample record = withResults(0, 85.0, 0.3, 0.3);
    record.X1 = record.Y1 = record.Z1 = 0.0;
    tx::IndexInput input;
    input.record = &record;
    input.rowRecord = &record;
    // With tristimulus values present, a system other than Yxy is refused. None here means that
    // the check for an empty entry takes precedence. The white tables are left unset on purpose.
    input.system = CieLab;
    double value = -1.0;
    QCOMPARE(tx::computeIndexValue(&value, tx::IndexWICIE, input), tx::IndexRefusal::None);
    QCOMPARE(value, 0.0);
}

void TestIndexFormulas::unknownKindLeavesTheValue()
{
    const tx::sample record = withResults(0, 85.0, 90.0, 100.0);
    tx::IndexInput input;
    input.record = &record;
    input.rowRecord = &record;
    double value = 42.0;
    // An unknown kind also answers None, so the return value alone does not tell a caller that a
    // value was written.
    for (int kind : {-1, 5, 99})
        QCOMPARE(tx::computeIndexValue(&value, kind, input), tx::IndexRefusal::None);
    QCOMPARE(value, 42.0);
}

QTEST_GUILESS_MAIN(TestIndexFormulas)
#include "TestIndexFormulas.moc"
