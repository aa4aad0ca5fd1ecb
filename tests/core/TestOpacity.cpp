/*
 * Takes the opacity measurement through its clicks: a measurement in a given state, a sample and
 * an illuminant table go into takeOpacityStep, and the returned step is checked together with the
 * state, reference and opacity left behind. State 1 waits for the white, 2 for the black and 3 is
 * finished; the opacity is 100 times the black's Y over the white's Y kept as reference. Single
 * clicks come from a data table with a new measurement per row, while whiteThenBlack carries one
 * measurement through successive clicks.
 */
#include "ColorFixtures.h"
#include "NearlyEqual.h"
#include "Opacity.h"
#include "Settings.h"

#include <QtTest>

#include <algorithm>
#include <iterator>

using namespace colorFixtures;

namespace {

// A flat spectrum at that level has Y equal to the level under every table.
tx::sample flat(double level, bool hasSpectrum = true)
{
    tx::sample record;
    std::fill(std::begin(record.reflectance), std::end(record.reflectance), level);
    // The reflectances stay filled when the flag is off, so the NoSpectrum rows show that the flag
    // decides and not the data.
    record.flag_spec = hasSpectrum ? 1 : 0;
    return record;
}

} // namespace

Q_DECLARE_METATYPE(tx::OpacityStep)
Q_DECLARE_METATYPE(tx::sample)

// One click of the two-click opacity measurement: the step taken, or why none was.
class TestOpacity : public QObject
{
    Q_OBJECT

private slots:
    void oneClick_data();
    void oneClick();
    void whiteThenBlack();
    void yUnderTheFirstTableOnly();
};

void TestOpacity::oneClick_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("reference");
    QTest::addColumn<tx::sample>("entry");
    QTest::addColumn<tx::OpacityStep>("step");
    QTest::addColumn<int>("nextState");
    QTest::addColumn<double>("nextReference");
    QTest::addColumn<double>("opacity");

    QTest::newRow("white taken") << 1 << 0.0 << flat(80.0) << tx::OpacityStep::WhiteTaken << 2 << 80.0 << 0.0;
    QTest::newRow("black taken: 72 / 80") << 2 << 80.0 << flat(72.0) << tx::OpacityStep::BlackTaken << 3 << 80.0
                                          << 90.0;
    QTest::newRow("the same entry twice") << 2 << 80.0 << flat(80.0) << tx::OpacityStep::BlackTaken << 3 << 80.0
                                          << 100.0;
    QTest::newRow("a black over 0 % is 0 %") << 2 << 50.0 << flat(0.0) << tx::OpacityStep::BlackTaken << 3 << 50.0
                                             << 0.0;
    QTest::newRow("idle") << 0 << 0.0 << flat(80.0) << tx::OpacityStep::Nothing << 0 << 0.0 << 0.0;
    QTest::newRow("done") << 3 << 80.0 << flat(40.0) << tx::OpacityStep::Nothing << 3 << 80.0 << 0.0;
    QTest::newRow("white without spectrum") << 1 << 0.0 << flat(80.0, false) << tx::OpacityStep::NoSpectrum << 1
                                            << 0.0 << 0.0;
    QTest::newRow("black without spectrum") << 2 << 80.0 << flat(80.0, false) << tx::OpacityStep::NoSpectrum << 2
                                            << 80.0 << 0.0;
    // This Y would become the divisor of black over white, so it is refused, while a black of Y 0
    // is a valid 0 %. Starting from 5.0 shows that the old reference survives.
    QTest::newRow("white of Y 0") << 1 << 5.0 << flat(0.0) << tx::OpacityStep::DarkWhite << 1 << 5.0 << 0.0;
}

void TestOpacity::oneClick()
{
    QFETCH(int, state);
    QFETCH(double, reference);
    QFETCH(tx::sample, entry);
    QFETCH(tx::OpacityStep, step);
    QFETCH(int, nextState);
    QFETCH(double, nextReference);
    QFETCH(double, opacity);
    const tx::illuminant d65 = builtTable(IlluminantD65, 0);
    // Only state and reference are given; opacity starts at its default, and the rows that take no
    // black expect it to be 0 still.
    tx::OpacityMeasurement measurement{state, reference};
    QCOMPARE(tx::takeOpacityStep(&measurement, entry, &d65), step);
    QCOMPARE(measurement.state, nextState);
    TX_COMPARE_NEAR(measurement.reference, nextReference, 1e-12);
    TX_COMPARE_NEAR(measurement.opacity, opacity, 1e-12);
}

void TestOpacity::whiteThenBlack()
{
    const tx::illuminant a = builtTable(IlluminantA, 1);
    tx::OpacityMeasurement measurement{1, 0.0};
    QCOMPARE(tx::takeOpacityStep(&measurement, flat(60.0), &a), tx::OpacityStep::WhiteTaken);
    QCOMPARE(tx::takeOpacityStep(&measurement, flat(45.0), &a), tx::OpacityStep::BlackTaken);
    TX_COMPARE_NEAR(measurement.opacity, 75.0, 1e-12);
    // 45 / 60 gave 75 %. A third click, in state 3, must leave that result standing.
    QCOMPARE(tx::takeOpacityStep(&measurement, flat(30.0), &a), tx::OpacityStep::Nothing);
    TX_COMPARE_NEAR(measurement.opacity, 75.0, 1e-12);
}

// The stored X, Y, Z of the entry play no part: Y comes from the spectrum under the table
// given. 50 % below 550 nm and 100 % above: Y is the share of ybar·S above, plus half the
// rest.
void TestOpacity::yUnderTheFirstTableOnly()
{
    const tx::illuminant d65 = builtTable(IlluminantD65, 0);
    tx::sample entry = flat(50.0);
    std::fill(entry.reflectance + 15, entry.reflectance + tx::bandCount, 100.0);
    // A decoy: were the stored value read, the reference would be 1.
    entry.Y1 = 1.0;
    double above = 0.0;
    for (int band = 15; band < tx::bandCount; ++band)
        above += d65.ys[band];
    // The weights sum to 100, so the bands below 550 nm hold 100 - above and count half: with
    // above at 60 the result would be 60 + 20 = 80.
    const double expected = above + (100.0 - above) / 2;
    tx::OpacityMeasurement measurement{1, 0.0};
    QCOMPARE(tx::takeOpacityStep(&measurement, entry, &d65), tx::OpacityStep::WhiteTaken);
    TX_COMPARE_NEAR(measurement.reference, expected, 1e-12);
}

QTEST_GUILESS_MAIN(TestOpacity)
#include "TestOpacity.moc"
