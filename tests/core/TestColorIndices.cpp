/*
 * Checks the whiteness, yellowness and colour strength functions against known numbers, including
 * their results where a divisor is zero. QtTest calls a slot once per row of the table that its
 * _data twin fills. The strength tests pass curves of 32 bands in percent and look at both the
 * returned value and the array that receives one strength per band. Slots share no state, so their
 * order is free.
 */
#include "ColorFixtures.h"
#include "ColorIndices.h"
#include "NearlyEqual.h"

#include <QtTest>

#include <algorithm>

using namespace colorFixtures;

class TestColorIndices : public QObject
{
    Q_OBJECT

private slots:
    void indices_data();
    void indices();
    void indicesOfZeroLuminance();
    void identicalCurvesHaveFullStrength();
    void strengthOfTwoCurves();
    void unusableStrengthBands_data();
    void unusableStrengthBands();
    void bandWithoutReflectance();
    void relativeStrengthIsPercent();
};

void TestColorIndices::indices_data()
{
    QTest::addColumn<double>("X");
    QTest::addColumn<double>("Y");
    QTest::addColumn<double>("Z");
    QTest::addColumn<double>("berger");
    QTest::addColumn<double>("stensby");
    QTest::addColumn<double>("yellowness");

    // Worked by hand from the index formulas.
    QTest::newRow("equal-energy white") << 100.0 << 100.0 << 100.0 << 50.5 << 110.48 << 12.57;
    QTest::newRow("bluish white") << 80.5 << 85.2 << 95.1 << 95.0217 << 94.54104429224917
                                  << -4.373626760563357;
}

void TestColorIndices::indices()
{
    QFETCH(double, X);
    QFETCH(double, Y);
    QFETCH(double, Z);
    QFETCH(double, berger);
    QFETCH(double, stensby);
    QFETCH(double, yellowness);
    TX_COMPARE_NEAR(whitenessBerger(X, Y, Z), berger, 1e-12);
    TX_COMPARE_NEAR(whitenessStensby(X, Y, Z), stensby, 1e-12);
    // The fetched column is named yellowness too and hides the free function, hence the :: in the
    // call.
    TX_COMPARE_NEAR(::yellowness(X, Y, Z), yellowness, 1e-12);
}

void TestColorIndices::indicesOfZeroLuminance()
{
    // Stensby and yellowness divide by a term that vanishes with Y, so Y = 0 gives an infinity, or
    // NaN for 0/0.
    QVERIFY(qIsInf(whitenessStensby(1.0, 0.0, 1.0)));
    QVERIFY(qIsInf(yellowness(1.0, 0.0, 1.0)));
    QVERIFY(qIsNaN(yellowness(0.0, 0.0, 0.0)));
    QCOMPARE(whitenessBerger(0.0, 0.0, 0.0), 0.0);
}

void TestColorIndices::identicalCurvesHaveFullStrength()
{
    double strength[32];
    // -1 is no possible strength, so a band that colorStrength leaves unwritten fails the loop
    // below.
    std::fill(std::begin(strength), std::end(strength), -1.0);
    QCOMPARE(colorStrength(peakedSpectrum, peakedSpectrum, strength), 100.0);
    for (double band : strength)
        QCOMPARE(band, 100.0);
}

void TestColorIndices::unusableStrengthBands_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("standardValue");
    QTest::addColumn<double>("sampleValue");
    QTest::addColumn<int>("expected");
    // -1 means that no band is bad; 0.001 and 99.999 lie just inside the limits 0 and 100, which
    // are themselves unusable.
    QTest::newRow("every band usable") << 3 << 0.001 << 99.999 << -1;
    QTest::newRow("standard 0 %") << 3 << 0.0 << 50.0 << 3;
    QTest::newRow("sample 0 %") << 0 << 50.0 << 0.0 << 0;
    QTest::newRow("standard 100 %") << 31 << 100.0 << 50.0 << 31;
    QTest::newRow("sample 100 %") << 12 << 50.0 << 100.0 << 12;
    QTest::newRow("negative") << 9 << 50.0 << -0.5 << 9;
    // Comparisons with NaN are false, so a check for values <= 0 or >= 100 alone would let it
    // through.
    QTest::newRow("not a number") << 20 << qQNaN() << 50.0 << 20;
}

void TestColorIndices::unusableStrengthBands()
{
    QFETCH(int, band);
    QFETCH(double, standardValue);
    QFETCH(double, sampleValue);
    QFETCH(int, expected);
    double standard[32];
    double sample[32];
    std::fill(std::begin(standard), std::end(standard), 50.0);
    std::fill(std::begin(sample), std::end(sample), 40.0);
    standard[band] = standardValue;
    sample[band] = sampleValue;
    QCOMPARE(unusableStrengthBand(standard, sample), expected);
}

void TestColorIndices::strengthOfTwoCurves()
{
    // K/S = (1 - R)²/(2R) per band, worked by hand.
    double strength[32];
    // For example, a standard of 50 % gives K/S = 0.25 and a sample of 40 % gives 0.45, a strength
    // of 180 %.
    TX_COMPARE_NEAR(colorStrength(peakedSpectrum, shiftedSpectrum, strength), 210.87922931428315,
                    1e-12);
    // Less reflectance in the sample (more colorant) is more strength.
    TX_COMPARE_NEAR(strength[0], 116.73611111111111, 1e-12);
    TX_COMPARE_NEAR(strength[20], 512.3300330033006, 1e-12);
    QVERIFY(strength[14] < 100.0); // 44.4 % against 42.1 %
}

void TestColorIndices::bandWithoutReflectance()
{
    double sample[32];
    std::copy(std::begin(shiftedSpectrum), std::end(shiftedSpectrum), sample);
    sample[3] = 0.0;
    double strength[32];
    // K/S divides by R, so a sample reflectance of 0 makes its band infinite and with it the
    // returned value; band 0 keeps its result.
    QVERIFY(qIsInf(colorStrength(peakedSpectrum, sample, strength)));
    QVERIFY(qIsInf(strength[3]));
    TX_COMPARE_NEAR(strength[0], 116.73611111111111, 1e-12);
}

void TestColorIndices::relativeStrengthIsPercent()
{
    // The second argument is divided by the first: 100 · 5 / 4 = 125.
    QCOMPARE(relativeStrength(4.0, 5.0), 125.0);
}

QTEST_APPLESS_MAIN(TestColorIndices)
#include "TestColorIndices.moc"
