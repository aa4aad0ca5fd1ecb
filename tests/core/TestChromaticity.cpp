/*
 * Checks the colour calculations for the perfect white, the spectral locus and the colour of a
 * single wavelength against exact identities, published coordinates and precomputed values. The
 * tests get their illuminant tables from builtTable(), which takes an illuminant and an observer,
 * 0 or 1. perfectWhite() fills one sample with results for three illuminant slots, while
 * computeSpectralLocus() takes the same three tables and an index that picks one of them. One test
 * joins the two by requiring the same white point from both. The wavelength colours need no table
 * at all.
 */
#include "Chromaticity.h"
#include "ColorFixtures.h"
#include "ColorSystem.h"
#include "NearlyEqual.h"
#include "Settings.h"
#include "illuminant.h"

#include <QtTest>

#include <algorithm>
#include <iterator>

using namespace colorFixtures;

// The perfect white and the spectral locus that the index actions and the chromaticity
// diagram share.
class TestChromaticity : public QObject
{
    Q_OBJECT

private slots:
    void perfectWhiteUnderEveryIlluminant_data();
    void perfectWhiteUnderEveryIlluminant();
    void perfectWhiteOfD65();
    void perfectWhiteReplacesTheRecord();
    void locusOfSingleBands_data();
    void locusOfSingleBands();
    void locusAtPublishedWavelengths_data();
    void locusAtPublishedWavelengths();
    void splineRunsThroughTheBands();
    void locusWhiteIsThePerfectWhite();
    void wavelengthColors_data();
    void wavelengthColors();
};

void TestChromaticity::perfectWhiteUnderEveryIlluminant_data()
{
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<int>("observer");
    const QList<QByteArray> &names = IlluminantTables::instance().names();
    // One row for each illuminant with each observer, so an illuminant added to the tables is
    // covered without a change here.
    for (int observer = 0; observer < 2; ++observer) {
        for (int illuminant = 0; illuminant < int(IlluminantTables::count); ++illuminant)
            QTest::addRow("%s %d", names.at(illuminant).constData(), observer) << illuminant << observer;
    }
}

// L* = 116 (Y / Yn)^(1/3) - 16 with Y = Yn, and a white against itself has no chroma.
void TestChromaticity::perfectWhiteUnderEveryIlluminant()
{
    QFETCH(int, illuminant);
    QFETCH(int, observer);
    const tx::illuminant table = builtTable(illuminant, observer);
    // The partner table always differs from the tested one, because it uses the opposite observer
    // even if the shifted index wraps round to the same illuminant.
    const tx::illuminant other = builtTable((illuminant + 5) % int(IlluminantTables::count), 1 - observer);

    tx::sample white;
    for (int shown = 0; shown < 3; ++shown) {
        // The tested table moves through the three slots while the partner fills the other two. A
        // slot that measured its colour against another slot's white would move away from 100, 0,
        // 0.
        const tx::illuminant *tables[3] = {&other, &other, &other};
        tables[shown] = &table;
        tx::perfectWhite(&white, tables[0], tables[1], tables[2], CieLab);
        const double *results[3] = {white.res1, white.res2, white.res3};
        TX_COMPARE_NEAR(results[shown][0], 100.0, 1e-9);
        TX_COMPARE_NEAR(results[shown][1], 0.0, 1e-9);
        TX_COMPARE_NEAR(results[shown][2], 0.0, 1e-9);
    }
    QCOMPARE(white.flag_spec, 1);
    // After the last round the first slot holds the partner table, whose Y must be 100 as well.
    TX_COMPARE_NEAR(white.Y1, 100.0, 1e-12);
}

// CIE D65 with the 2° observer: x = 0.3127, y = 0.3290 from the 1 nm tables; summing 10 nm
// bands from 400 to 710 nm moves them by less than 0.002.
void TestChromaticity::perfectWhiteOfD65()
{
    const tx::illuminant d65 = builtTable(IlluminantD65, 0);
    tx::sample white;
    tx::perfectWhite(&white, &d65, &d65, &d65, CieYxy);
    // In this colour space the results are ordered Y, x, y. Y is scaled to 100 and can be checked
    // tightly; x and y carry the error of the 10 nm sum and get the wider tolerance.
    TX_COMPARE_NEAR(white.res2[0], 100.0, 1e-12);
    TX_COMPARE_NEAR(white.res2[1], 0.3127, 2e-3);
    TX_COMPARE_NEAR(white.res2[2], 0.3290, 2e-3);
}

void TestChromaticity::perfectWhiteReplacesTheRecord()
{
    const tx::illuminant a = builtTable(IlluminantA, 0);
    tx::sample white;
    // The record is filled with values that are not zero first, so the zeros checked below show
    // that perfectWhite() resets old content and does not merely leave it alone.
    std::fill(std::begin(white.gloss), std::end(white.gloss), 7.0);
    white.meta = 0.5;
    white.visible = 1;
    // Null tables are allowed for the second and third slot. Their results stay empty, which the
    // check of Y2 confirms.
    tx::perfectWhite(&white, &a, nullptr, nullptr, CieXyz);
    QCOMPARE(white.gloss[3], 0.0);
    QCOMPARE(white.meta, 0.0);
    QCOMPARE(white.visible, 0);
    QCOMPARE(white.reflectance[31], 100.0);
    // A reflectance of 100 % in every band returns the illuminant's own white, so X must equal Xn.
    QCOMPARE(white.res1[0], a.Xn);
    QVERIFY(white.rgb1 != 0);
    QCOMPARE(white.Y2, 0.0);
}

// The band index is (wavelength - 400) / 10, so 520 nm is band 12 and 710 nm is band 31. The
// number after the comma in a row's name is the observer.
void TestChromaticity::locusOfSingleBands_data()
{
    QTest::addColumn<int>("observer");
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // Printed by spectral_locus.py from the published observer tables.
    QTest::addRow("400 nm, 0") << 0 << 0 << 0.173123486682809 << 0.00484261501210654;
    QTest::addRow("450 nm, 0") << 0 << 5 << 0.156641662395751 << 0.0177048874807809;
    QTest::addRow("500 nm, 0") << 0 << 10 << 0.00816802800466744 << 0.538423070511752;
    QTest::addRow("520 nm, 0") << 0 << 12 << 0.0743394010569583 << 0.833822665883735;
    QTest::addRow("550 nm, 0") << 0 << 15 << 0.301579569967295 << 0.692366571567741;
    QTest::addRow("600 nm, 0") << 0 << 20 << 0.627036599763872 << 0.372491145218418;
    QTest::addRow("650 nm, 0") << 0 << 25 << 0.725992317541613 << 0.274007682458387;
    QTest::addRow("710 nm, 0") << 0 << 31 << 0.734177215189873 << 0.265822784810127;
    QTest::addRow("400 nm, 1") << 1 << 0 << 0.178338001867414 << 0.0186741363211951;
    QTest::addRow("450 nm, 1") << 1 << 5 << 0.150997963340122 << 0.0364562118126273;
    QTest::addRow("500 nm, 1") << 1 << 10 << 0.00556287512809252 << 0.674571805006588;
    QTest::addRow("520 nm, 1") << 1 << 12 << 0.125186130610508 << 0.810253137630291;
    QTest::addRow("550 nm, 1") << 1 << 15 << 0.347273203985317 << 0.650104876769795;
    QTest::addRow("600 nm, 1") << 1 << 20 << 0.63064579475958 << 0.36935420524042;
    QTest::addRow("650 nm, 1") << 1 << 25 << 0.713753657887736 << 0.286246342112264;
    // Here x + y = 1, which means Z is zero at the red end. The same holds for the 650 nm and 710
    // nm rows of both observers.
    QTest::addRow("710 nm, 1") << 1 << 31 << 0.71875 << 0.28125;
}

// The illuminant's power cancels in a single band's chromaticity, so every illuminant in
// every slot gives the observer's locus.
void TestChromaticity::locusOfSingleBands()
{
    QFETCH(int, observer);
    QFETCH(int, band);
    QFETCH(double, x);
    QFETCH(double, y);
    // All three tables must share one observer: the illuminant's power cancels out of the
    // coordinates, but the observer's curves do not.
    const tx::illuminant a = builtTable(IlluminantA, observer);
    const tx::illuminant d65 = builtTable(IlluminantD65, observer);
    const tx::illuminant tl84 = builtTable(IlluminantTL84, observer);
    tx::SpectralLocus locus;
    for (int shown = 0; shown < 3; ++shown) {
        tx::computeSpectralLocus(&locus, &a, &d65, &tl84, shown);
        TX_COMPARE_NEAR(locus.locusX[band], x, 1e-12);
        TX_COMPARE_NEAR(locus.locusY[band], y, 1e-12);
        QCOMPARE(locus.wavelengths[band], 400.0 + 10.0 * band);
    }
}

void TestChromaticity::locusAtPublishedWavelengths_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // Chromaticity coordinates of the CIE 1931 spectrum locus, from the 1 nm tables.
    QTest::newRow("450 nm") << 5 << 0.1566 << 0.0177;
    QTest::newRow("500 nm") << 10 << 0.0082 << 0.5384;
    QTest::newRow("520 nm") << 12 << 0.0743 << 0.8338;
    QTest::newRow("550 nm") << 15 << 0.3016 << 0.6923;
    QTest::newRow("600 nm") << 20 << 0.6270 << 0.3725;
    QTest::newRow("650 nm") << 25 << 0.7260 << 0.2740;
}

// The tolerance has to be wider than the rounding of the printed values. At 550 nm the computed y
// is 0.69237 against a printed 0.6923, already 0.00007 apart.
void TestChromaticity::locusAtPublishedWavelengths()
{
    QFETCH(int, band);
    QFETCH(double, x);
    QFETCH(double, y);
    const tx::illuminant d65 = builtTable(IlluminantD65, 0);
    tx::SpectralLocus locus;
    tx::computeSpectralLocus(&locus, &d65, &d65, &d65, 0);
    TX_COMPARE_NEAR(locus.locusX[band], x, 5e-4);
    TX_COMPARE_NEAR(locus.locusY[band], y, 5e-4);
}

// The last of an interval's steps lands on the next band, and the steps between stay
// close to the chord of a 10 nm interval.
void TestChromaticity::splineRunsThroughTheBands()
{
    const tx::illuminant d65 = builtTable(IlluminantD65, 0);
    tx::SpectralLocus locus;
    tx::computeSpectralLocus(&locus, &d65, &d65, &d65, 0);
    // Entry j + 1 holds the distance from band j to band j + 1. Nothing comes before the first
    // band, so its entry is 0, and the others are 10 nm.
    QCOMPARE(locus.locusXSteps[0], 0.0);
    // The second derivatives are zero at the ends, as in a natural cubic spline. One end is
    // checked on x and the other on y.
    QCOMPARE(locus.locusXSecond[0], 0.0);
    QCOMPARE(locus.locusYSecond[tx::bandCount - 1], 0.0);
    // There is one interval fewer than there are bands, and j + 1 is read below, so the loop stops
    // before the last band.
    for (int j = 0; j < tx::bandCount - 1; ++j) {
        QCOMPARE(locus.locusXSteps[j + 1], 10.0);
        const QPointF end = tx::spectralLocusPoint(locus, j, 40, 40);
        TX_COMPARE_NEAR(end.x(), locus.locusX[j + 1], 1e-12);
        TX_COMPARE_NEAR(end.y(), locus.locusY[j + 1], 1e-12);
        // Step 20 of 40 is the middle of the interval, so it is compared with the mean of the two
        // neighbouring bands. The curve may bend away from that chord by less than 0.02.
        const QPointF middle = tx::spectralLocusPoint(locus, j, 20, 40);
        const double chordX = (locus.locusX[j] + locus.locusX[j + 1]) / 2;
        const double chordY = (locus.locusY[j] + locus.locusY[j + 1]) / 2;
        QVERIFY(std::hypot(middle.x() - chordX, middle.y() - chordY) < 0.02);
    }
}

void TestChromaticity::locusWhiteIsThePerfectWhite()
{
    const tx::illuminant a = builtTable(IlluminantA, 1);
    const tx::illuminant d65 = builtTable(IlluminantD65, 1);
    const tx::illuminant f12 = builtTable(IlluminantF12, 1);
    tx::sample white;
    tx::perfectWhite(&white, &a, &d65, &f12, CieYxy);
    tx::SpectralLocus locus;
    // Index 2 picks the third table, so the result must agree with res3 and rgb3. The three
    // illuminants differ, which makes a wrong slot show up.
    tx::computeSpectralLocus(&locus, &a, &d65, &f12, 2);
    QCOMPARE(locus.whiteX, white.res3[1]);
    QCOMPARE(locus.whiteY, white.res3[2]);
    QCOMPARE(locus.whiteColor, white.rgb3);
    // 520 nm at full lightness is a saturated green: green is the strongest channel.
    const qint32 green = locus.bandColors[12];
    // Green is the middle byte of the packed colour. It is compared with both outer bytes, so the
    // test does not depend on which of them is red.
    QVERIFY(((green >> 8) & 0xff) > (green & 0xff));
    QVERIFY(((green >> 8) & 0xff) > ((green >> 16) & 0xff));
}

void TestChromaticity::wavelengthColors_data()
{
    QTest::addColumn<double>("nanometres");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    // Channel = 255 (hue · intensity)^0.8: 255 · 0.3^0.8 = 97.33, 255 · 0.5^0.8 = 146.46,
    // 255 · 0.65^0.8 = 180.66, 255 · 0.30875^0.8 = 99.59.
    QTest::newRow("380 nm, violet at 30 %") << 380.0 << 97 << 0 << 97;
    QTest::newRow("440 nm, blue") << 440.0 << 0 << 0 << 255;
    QTest::newRow("490 nm, cyan") << 490.0 << 0 << 255 << 255;
    QTest::newRow("500 nm, half blue") << 500.0 << 0 << 255 << 146;
    QTest::newRow("580 nm, yellow") << 580.0 << 255 << 255 << 0;
    QTest::newRow("645 nm, red") << 645.0 << 255 << 0 << 0;
    // The intensity fits a straight fall from 1 at 700 nm to 0.3 at 780 nm: 0.3 + 0.7 · 40 / 80 =
    // 0.65 here, and 0.3 + 0.7 · 1 / 80 = 0.30875 at 779 nm. Channels are rounded, not cut off:
    // 180.66 gives 181 and 99.59 gives 100.
    QTest::newRow("740 nm, red at 65 %") << 740.0 << 181 << 0 << 0;
    QTest::newRow("779 nm") << 779.0 << 100 << 0 << 0;
    // The range includes 380 nm but not 780 nm. Outside it the colour is black, without an error.
    QTest::newRow("780 nm, past the end") << 780.0 << 0 << 0 << 0;
    QTest::newRow("379 nm, before the start") << 379.0 << 0 << 0 << 0;
}

void TestChromaticity::wavelengthColors()
{
    QFETCH(double, nanometres);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    const tx::DisplayChannels colour = tx::wavelengthColor(nanometres);
    QCOMPARE(colour.red, red);
    QCOMPARE(colour.green, green);
    QCOMPARE(colour.blue, blue);
}

// These tests create no widgets or windows, so the variant that starts only a QCoreApplication is
// enough and no display is needed.
QTEST_GUILESS_MAIN(TestChromaticity)
#include "TestChromaticity.moc"
