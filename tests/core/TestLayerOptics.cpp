/*
 * Checks the layer optics in tx against known values, round trips and numeric derivatives. Apart
 * from the arcCoth test, the tests fill per-band arrays, call tx functions that write their
 * results into the letdowns passed in, and compare bands within a relative tolerance. The forward
 * model, reflectanceOverBackground, is first held to a table of expected values. It then supplies
 * the input for the hidingKS tests and the reference for hidingDerivatives, so an error there can
 * surface in several tests at once.
 */
#include "KubelkaMunk.h"
#include "LayerOptics.h"

#include <QtTest>

#include <cmath>

// Qt Test calls the private slots as tests. A slot ending in _data builds the table for the slot
// of the same name, which then runs once per row and reads its columns with QFETCH.
class TestLayerOptics : public QObject
{
    Q_OBJECT

private slots:
    void arcCoth_data();
    void arcCoth();
    void beerLambert_data();
    void beerLambert();
    void reflectanceOverBackground_data();
    void reflectanceOverBackground();
    void thickLayerHidesBackground();
    void hidingKSRecoversLayer();
    void hidingKSGuards();
    void hidingDerivativesMatchDifferences_data();
    void hidingDerivativesMatchDifferences();
};

namespace {

// The tolerance scales with the expected value. For an expected 0 it shrinks to practically
// nothing, so the result has to be 0 as well. A NaN result fails because the comparison is false.
bool near(double actual, double expected, double relative)
{
    return std::fabs(actual - expected) <= relative * qMax(std::fabs(expected), 1e-300);
}

void fill(double *values, double value)
{
    std::fill(values, values + tx::bandCount, value);
}

back backgroundOf(double rint)
{
    back background;
    fill(background.rint, rint);
    return background;
}

} // namespace

void TestLayerOptics::arcCoth_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");

    QTest::newRow("3") << 3.0 << 0.34657359027997264;
    QTest::newRow("-3") << -3.0 << -0.34657359027997264;
    // Within [-1, 1] there is no finite real result, so these rows expect 1e38 with the sign of x,
    // and 0 counts as positive. Outside, 3 gives 0.5 * ln((3 + 1) / (3 - 1)) = 0.5 * ln 2 =
    // 0.3466.
    QTest::newRow("0.5") << 0.5 << 1e38;
    QTest::newRow("-0.5") << -0.5 << -1e38;
    QTest::newRow("1") << 1.0 << 1e38;
    QTest::newRow("0") << 0.0 << 1e38;
    QTest::newRow("-1") << -1.0 << -1e38;
}

void TestLayerOptics::arcCoth()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    QVERIFY(near(tx::arcCoth(x), expected, 1e-15));
}

void TestLayerOptics::beerLambert_data()
{
    QTest::addColumn<double>("transmittance");
    QTest::addColumn<double>("cc");
    QTest::addColumn<double>("K");

    // K is -log10(transmittance) / cc, here 1 / 2 = 0.5. Zero and negative transmittances have no
    // real logarithm, and a K of -1 marks them.
    QTest::newRow("a tenth at 2") << 0.1 << 2.0 << 0.5;
    QTest::newRow("clear") << 1.0 << 0.3 << 0.0;
    QTest::newRow("opaque") << 0.0 << 2.0 << -1.0;
    QTest::newRow("negative") << -0.1 << 2.0 << -1.0;
}

void TestLayerOptics::beerLambert()
{
    QFETCH(double, transmittance);
    QFETCH(double, cc);
    QFETCH(double, K);
    tx::letdown record;
    record.cc = cc;
    fill(record.rint, transmittance);
    tx::absorptionFromTransmission(record);
    QVERIFY(near(record.K[12], K, 1e-15) || record.K[12] == K);
    if (transmittance > 0) {
        // Clearing rint ensures that the value checked below was computed from K and is not the
        // input left over. For the first row that is 10^(-0.5 * 2) = 0.1.
        fill(record.rint, 0.0);
        tx::transmissionFromAbsorption(record);
        QVERIFY(near(record.rint[12], transmittance, 1e-15));
    }
}

void TestLayerOptics::reflectanceOverBackground_data()
{
    QTest::addColumn<double>("K");
    QTest::addColumn<double>("S");
    QTest::addColumn<double>("background");
    QTest::addColumn<double>("thickness");
    QTest::addColumn<double>("R");

    // Kubelka's R = (1 - g (a - b coth(bSX))) / (a - g + b coth(bSX)), evaluated apart.
    QTest::newRow("thin scattering layer") << 0.3 << 2.0 << 0.1 << 0.4 << 0.4270660447018552;
    QTest::newRow("absorbing layer on white") << 1.5 << 0.7 << 0.8 << 1.2 << 0.16810752911309246;
    QTest::newRow("faint layer on white") << 0.05 << 3.0 << 0.9 << 0.2 << 0.8888271286027274;
    QTest::newRow("no absorption or scattering") << 0.0 << 0.0 << 0.3 << 1.0 << 1.0;
}

void TestLayerOptics::reflectanceOverBackground()
{
    QFETCH(double, K);
    QFETCH(double, S);
    QFETCH(double, background);
    QFETCH(double, thickness);
    QFETCH(double, R);
    tx::letdown layer;
    fill(layer.K, K);
    fill(layer.S, S);
    layer.thick = thickness;
    tx::reflectanceOverBackground(layer, backgroundOf(background));
    for (int b = 0; b < tx::bandCount; ++b)
        QVERIFY(near(layer.rint[b], R, 1e-13));
}

void TestLayerOptics::thickLayerHidesBackground()
{
    tx::letdown layer;
    for (int b = 0; b < tx::bandCount; ++b) {
        layer.K[b] = 0.01 + 0.1 * b;
        layer.S[b] = 1.0;
    }
    // At this thickness bSX is huge, about 1.4e5 in band 0, so coth is 1 and the background drops
    // out of the formula, leaving R = a - b. Band 0 has a = 1 + K / S = 1.01 and b = sqrt(a * a -
    // 1) = 0.142, hence R = 0.868.
    layer.thick = 1e6;
    tx::letdown opaque = layer;
    tx::reflectanceOverBackground(layer, backgroundOf(0.5));
    tx::rintFromKS(opaque);
    for (int b = 0; b < tx::bandCount; ++b)
        QVERIFY(near(layer.rint[b], opaque.rint[b], 1e-12));
}

void TestLayerOptics::hidingKSRecoversLayer()
{
    tx::letdown layer;
    for (int b = 0; b < tx::bandCount; ++b) {
        layer.K[b] = 0.05 + 0.05 * b;
        layer.S[b] = 3.0 - 0.08 * b;
    }
    layer.thick = 0.3;
    const back black = backgroundOf(0.02), white = backgroundOf(0.9);
    tx::letdown overWhite = layer;
    tx::reflectanceOverBackground(layer, black);
    tx::reflectanceOverBackground(overWhite, white);

    // This letdown gets the two reflectances and the thickness but not K and S, so hidingKS has to
    // derive both. rint belongs to the first background passed and rint_2 to the second.
    tx::letdown measured;
    std::copy(layer.rint, layer.rint + tx::bandCount, measured.rint);
    std::copy(overWhite.rint, overWhite.rint + tx::bandCount, measured.rint_2);
    measured.thick = layer.thick;
    tx::hidingKS(measured, black, white);
    for (int b = 0; b < tx::bandCount; ++b) {
        QVERIFY(near(measured.K[b], layer.K[b], 1e-9));
        QVERIFY(near(measured.S[b], layer.S[b], 1e-9));
    }
}

void TestLayerOptics::hidingKSGuards()
{
    tx::letdown measured;
    measured.thick = 1.0;
    // Starting K and S at 5 proves that the zeros expected below are written by hidingKS.
    fill(measured.K, 5.0);
    fill(measured.S, 5.0);
    fill(measured.rint, 0.4);
    fill(measured.rint_2, 0.6);
    // Band 0 reads as its first background; band 1 is a layer that hardly absorbs.
    measured.rint[0] = 0.02;
    const back black = backgroundOf(0.02), white = backgroundOf(0.9);
    tx::letdown faint, faintOverWhite;
    fill(faint.K, 1e-6);
    fill(faint.S, 2.0);
    faint.thick = 1.0;
    faintOverWhite = faint;
    tx::reflectanceOverBackground(faint, black);
    tx::reflectanceOverBackground(faintOverWhite, white);
    measured.rint[1] = faint.rint[1];
    measured.rint_2[1] = faintOverWhite.rint[1];
    tx::hidingKS(measured, black, white);
    // Band 0 yields K and S of 0, and band 1 an S of 0 although its layer was built with S = 2.
    // Band 2, reading 0.4 and 0.6, shows that an ordinary band is still solved beside them.
    QCOMPARE(measured.K[0], 0.0);
    QCOMPARE(measured.S[0], 0.0);
    QCOMPARE(measured.S[1], 0.0);
    QVERIFY(measured.S[2] > 0.0);
}

void TestLayerOptics::hidingDerivativesMatchDifferences_data()
{
    QTest::addColumn<bool>("applyFactor");
    QTest::newRow("plain") << false;
    QTest::newRow("batch factor") << true;
}

void TestLayerOptics::hidingDerivativesMatchDifferences()
{
    QFETCH(bool, applyFactor);
    constexpr int n = 2;
    tx::colorant colorants[n];
    for (int b = 0; b < tx::bandCount; ++b) {
        colorants[0].coefK[b] = 0.1 + 0.01 * b;
        colorants[0].coefK[32 + b] = 0.2;
        colorants[0].coefS[b] = 4.0;
        colorants[0].typek[b] = 1;
        colorants[1].coefK[b] = 2.0 - 0.05 * b;
        colorants[1].coefS[b] = 0.5;
        colorants[1].coefS[32 + b] = 0.3;
        colorants[1].typeS[b] = 2;
    }
    tx::ksFactor factor;
    for (int b = 0; b < tx::bandCount; ++b)
        factor.factor[b] = 0.9 + 0.01 * b;
    const back background = backgroundOf(0.3);

    // mixColorants leaves the combined K and S in element 0, which is why the thickness is set
    // there and the reflectance is computed from it. Each call builds its own mixture, so no
    // result leaks into the next.
    const auto reflectance = [&](double c0, double c1) {
        tx::letdown mixture[n];
        mixture[0].cc = c0;
        mixture[1].cc = c1;
        mixture[0].thick = 0.5;
        tx::mixColorants(colorants, mixture, n, factor, applyFactor);
        tx::reflectanceOverBackground(mixture[0], background);
        return mixture[0];
    };

    tx::letdown mixture[n];
    mixture[0].cc = 0.6;
    mixture[1].cc = 0.4;
    mixture[0].thick = 0.5;
    tx::mixColorants(colorants, mixture, n, factor, applyFactor);
    // Afterwards the rint of each element holds the slope of the mixture's reflectance with
    // respect to that element's cc, not a reflectance.
    tx::hidingDerivatives(colorants, mixture, n, background, factor, applyFactor);

    // The central difference (R(c + h) - R(c - h)) / 2h has an error of the order of h * h =
    // 1e-12, plus rounding of roughly 1e-16 / 1e-6 = 1e-10. Both lie far below the 1e-5 tolerance.
    constexpr double h = 1e-6;
    const tx::letdown up0 = reflectance(0.6 + h, 0.4), down0 = reflectance(0.6 - h, 0.4);
    const tx::letdown up1 = reflectance(0.6, 0.4 + h), down1 = reflectance(0.6, 0.4 - h);
    for (int b = 0; b < tx::bandCount; ++b) {
        QVERIFY(near(mixture[0].rint[b], (up0.rint[b] - down0.rint[b]) / (2 * h), 1e-5));
        QVERIFY(near(mixture[1].rint[b], (up1.rint[b] - down1.rint[b]) / (2 * h), 1e-5));
    }
}

QTEST_APPLESS_MAIN(TestLayerOptics)

#include "TestLayerOptics.moc"
