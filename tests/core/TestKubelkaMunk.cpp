/*
 * Checks the Kubelka-Munk chain step by step and then end to end. On the way in, the Saunderson
 * correction turns reflectance into rint, pairs of letdowns give K and S, and a fit gives
 * coefficients. On the way out, coefficients give K and S, mixtures are summed, and K/S leads back
 * to reflectance. The steps pass data through fields of tx::letdown and overwrite some of them, so
 * tests copy what they need afterwards. Expected values are worked numbers or come from the
 * physics helpers, and derivatives are held against central differences.
 */
#include "CurveFitting.h"
#include "KubelkaMunk.h"

#include <QtTest>

#include <cmath>

class TestKubelkaMunk : public QObject
{
    Q_OBJECT

private slots:
    void singleConstant_data();
    void singleConstant();
    void rintFromKSInvertsKubelkaMunk();
    void rintFromKSWithoutScattering();
    void saunderson_data();
    void saunderson();
    void saundersonRoundTrip();
    void saundersonDerivative_data();
    void saundersonDerivative();
    void saundersonDerivativeMatchesDifferences_data();
    void saundersonDerivativeMatchesDifferences();
    void rintFromKSDerivativeMatchesDifferences();
    void twoConstantWorkedExample();
    void twoConstantEqualReflectancesMarkBand();
    void statistics_data();
    void statistics();
    void evaluateByFitType_data();
    void evaluateByFitType();
    void colorantSlopeByFitType_data();
    void colorantSlopeByFitType();
    void mixingSumsIntoFirstElement();
    void mixingFillsZeroBands();
    void batchFactorReproducesMeasuredRatio();
    void mixtureDerivativeMatchesDifferences_data();
    void mixtureDerivativeMatchesDifferences();
    void mixtureDerivativeOfZeroConcentrationStaysFinite();
    void mixtureDerivativeOfOneColorantRestoresItsOwnValues();
    void syntheticColorantIsRecovered();
    void oneBandFormsMatchTheWholeSpectrum();
};

namespace {

// Correction constants shared by the tests: k1 is the surface reflection, and the internal
// reflection is k2 = (ka2 + kb2 rho) / (kc2 + kd2 rho).
constexpr double k1 = 0.04, ka2 = 0.65, kb2 = 0.06, kc2 = 1.0, kd2 = 0.4;

// Purely relative, unlike an absolute tolerance: an expected 0 is met only by 0 or something
// vanishingly small. The floor of 1e-300 merely keeps the bound above zero.
bool near(double actual, double expected, double relative)
{
    return std::fabs(actual - expected) <= relative * qMax(std::fabs(expected), 1e-300);
}

// Seventeen significant digits are enough to tell any two doubles apart, so a failure by the last
// bit still shows up in the message.
QByteArray mismatch(int band, double actual, double expected)
{
    return QStringLiteral("band %1: %2, expected %3")
        .arg(band)
        .arg(actual, 0, 'g', 17)
        .arg(expected, 0, 'g', 17)
        .toUtf8();
}

void fill(double *values, double value)
{
    std::fill(values, values + tx::bandCount, value);
}

// The Kubelka-Munk function and its inverse, written out here from the physics.
double ratioOf(double rho)
{
    return (1 - rho) * (1 - rho) / (2 * rho);
}

// Solves (1 - rho)^2 / (2 rho) = ratio for the root between 0 and 1. A ratio of 0.25 gives 1.25 -
// sqrt(0.5625) = 0.5.
double opaqueReflectance(double ratio)
{
    return 1 + ratio - std::sqrt(ratio * ratio + 2 * ratio);
}

// Measured reflectance of an internal reflectance rho (surface reflection k1, internal
// reflection k2 depending on rho).
double measured(double rho, double a, double b, double c, double d, double external)
{
    // With the shared constants and rho = 0.5, k2 is 0.68 / 1.2 = 0.5667 and the result (0.04 +
    // 0.1967) / 0.7167 = 0.3302. The external reflection is the last parameter here but the first
    // constant in the tx functions.
    const double k2 = (a + b * rho) / (c + d * rho);
    return (external + rho * (1 - external - k2)) / (1 - rho * k2);
}

// A colorant of fit type 0 in every band: K = aK c, S = aS c.
tx::colorant linearColorant(double aK, double aS, double bandSlope)
{
    // The fit type is not set, so this relies on a new colorant starting with type 0. K changes
    // with b by bandSlope while S changes the opposite way at half the rate, so a mixed-up band or
    // a swap of K and S shows.
    tx::colorant colorant;
    for (int b = 0; b < tx::bandCount; ++b) {
        colorant.coefK[b] = aK * (1 + bandSlope * b);
        colorant.coefS[b] = aS * (1 + 0.5 * bandSlope * (tx::bandCount - b));
    }
    return colorant;
}

} // namespace

void TestKubelkaMunk::singleConstant_data()
{
    QTest::addColumn<double>("rint");
    QTest::addColumn<double>("K");

    QTest::newRow("0.5") << 0.5 << 0.25;
    QTest::newRow("0.2") << 0.2 << 1.6;
    QTest::newRow("1") << 1.0 << 0.0;
    // The formula would divide by 2 rint = 0; a band without reflectance is expected to get K = 0
    // instead.
    QTest::newRow("0 is not divided") << 0.0 << 0.0;
}

void TestKubelkaMunk::singleConstant()
{
    QFETCH(double, rint);
    QFETCH(double, K);
    tx::letdown record;
    fill(record.rint, rint);
    // Must come before computeKSRatio, which needs the K and S written here. With S fixed at 1,
    // the ratio equals K.
    tx::computeSingleConstantKS(record);
    tx::computeKSRatio(record);
    for (int b = 0; b < tx::bandCount; ++b) {
        QVERIFY2(near(record.K[b], K, 1e-15), mismatch(b, record.K[b], K));
        QCOMPARE(record.S[b], 1.0);
        QCOMPARE(record.K_by_S[b], record.K[b]);
    }
}

void TestKubelkaMunk::rintFromKSInvertsKubelkaMunk()
{
    // K/S from 1e-4 to 100, 32 bands per decade step, at two scattering levels.
    for (double scattering : {1.0, 0.37}) {
        // b / 31.0 runs from 0 to 1, so each record spans one full decade and neighbouring decades
        // meet at their ends. Scaling K and S together shows that only their ratio counts.
        for (int decade = -4; decade < 2; ++decade) {
            tx::letdown record;
            for (int b = 0; b < tx::bandCount; ++b) {
                record.S[b] = scattering;
                record.K[b] = scattering * std::pow(10.0, decade + b / 31.0);
            }
            tx::rintFromKS(record);
            for (int b = 0; b < tx::bandCount; ++b) {
                const double ratio = record.K[b] / record.S[b];
                // The tolerance leaves room for cancellation: at K/S = 100 the reflectance is 101
                // - sqrt(10200), about 0.005, which costs roughly four digits.
                QVERIFY2(near(ratioOf(record.rint[b]), ratio, 1e-9), mismatch(b, ratioOf(record.rint[b]), ratio));
            }
        }
    }
    tx::letdown half;
    fill(half.K, 0.25);
    fill(half.S, 1.0);
    tx::rintFromKS(half);
    QCOMPARE(half.rint[17], 0.5);
}

void TestKubelkaMunk::rintFromKSWithoutScattering()
{
    // S is left at its initial 0. K/S has no value there, and the expected reflectance is exp(-K):
    // 1 for K = 0 and exp(-2) = 0.1353 for K = 2.
    tx::letdown record;
    for (int b = 0; b < tx::bandCount; ++b)
        record.K[b] = 0.1 * b;
    record.K[31] = 2.0;
    tx::rintFromKS(record);
    QCOMPARE(record.rint[31], 0.1353352832366127);
    QCOMPARE(record.rint[0], 1.0);
    for (int b = 1; b < 31; ++b)
        QVERIFY(near(record.rint[b], std::exp(-0.1 * b), 1e-15));
}

void TestKubelkaMunk::saunderson_data()
{
    QTest::addColumn<double>("reflectance");
    QTest::addColumn<double>("rint");

    // Eight evaluations from k2 = 0.6, evaluated at 40 digits.
    QTest::newRow("surface only") << 0.04 << 0.0;
    // For reflectances 0.04 and 1 the result does not depend on k2, since rho = (R - k1) / (1 - k1
    // - k2 (1 - R)) is 0 and 1 whatever k2 is. The other rows depend on the number of evaluations.
    QTest::newRow("white") << 1.0 << 1.0;
    QTest::newRow("0.5") << 0.5 << 0.66883171603835138749;
    QTest::newRow("0.2") << 0.2 << 0.3288777716162350866;
    QTest::newRow("0.9") << 0.9 << 0.94637569709577455376;
}

void TestKubelkaMunk::saunderson()
{
    QFETCH(double, reflectance);
    QFETCH(double, rint);
    tx::letdown record;
    fill(record.reflectance, reflectance);
    tx::saundersonCorrection(record, k1, ka2, kb2, kc2, kd2);
    for (int b = 0; b < tx::bandCount; ++b)
        QVERIFY2(std::fabs(record.rint[b] - rint) <= 1e-15, mismatch(b, record.rint[b], rint));
    // Reflectance equal to k1 must give exactly 0, which the tolerance above would not insist on.
    QCOMPARE(rint == 0.0, record.rint[0] == 0.0);

    tx::letdown halfway;
    fill(halfway.rint, 0.5);
    tx::inverseSaunderson(halfway, k1, ka2, kb2, kc2, kd2);
    QVERIFY(near(halfway.reflectance[9], 0.33023255813953488372, 1e-15));
}

void TestKubelkaMunk::saundersonRoundTrip()
{
    // Eight evaluations do not reach the fixed point exactly; they come within 4e-10.
    for (int start = 0; start < 100; start += tx::bandCount) {
        tx::letdown record;
        for (int b = 0; b < tx::bandCount; ++b)
            record.reflectance[b] = qMin(0.01 * (1 + start + b), 1.0);
        const tx::letdown original = record;
        tx::saundersonCorrection(record, k1, ka2, kb2, kc2, kd2);
        tx::inverseSaunderson(record, k1, ka2, kb2, kc2, kd2);
        for (int b = 0; b < tx::bandCount; ++b)
            QVERIFY2(std::fabs(record.reflectance[b] - original.reflectance[b]) < 4e-10,
                     mismatch(b, record.reflectance[b], original.reflectance[b]));
    }
}

void TestKubelkaMunk::saundersonDerivative_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("derivative");

    // dR/drho at rho = 0.5 from the symbolic derivative of the inverse correction.
    QTest::newRow("default") << ka2 << kb2 << 0.87485127095727420227;
    QTest::newRow("constant part of k2 is 0") << 0.0 << kb2 << 0.94959141163275116167;
    QTest::newRow("slope of k2 is 0") << ka2 << 0.0 << 0.90906122448979591837;
    QTest::newRow("no internal reflection") << 0.0 << 0.0 << 0.96;
}

void TestKubelkaMunk::saundersonDerivative()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, derivative);
    tx::letdown record;
    fill(record.rint, 0.5);
    // The derivative replaces the reflectance field, while rint, the point at which it is taken,
    // must stay as it was. Without internal reflection R = k1 + rho (1 - k1), so the slope is
    // 0.96.
    tx::saundersonDerivative(record, k1, a, b, kc2, kd2);
    for (int band = 0; band < tx::bandCount; ++band)
        QVERIFY2(near(record.reflectance[band], derivative, 1e-14),
                 mismatch(band, record.reflectance[band], derivative));
    QCOMPARE(record.rint[0], 0.5);
}

void TestKubelkaMunk::saundersonDerivativeMatchesDifferences_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("c");
    QTest::addColumn<double>("d");

    QTest::newRow("default") << ka2 << kb2 << kc2 << kd2;
    QTest::newRow("ka2 = 0") << 0.0 << kb2 << kc2 << kd2;
    QTest::newRow("kb2 = 0") << ka2 << 0.0 << kc2 << kd2;
    QTest::newRow("ka2 = kb2 = 0") << 0.0 << 0.0 << kc2 << kd2;
    QTest::newRow("steep") << 0.3 << 0.5 << 0.8 << 0.2;
}

void TestKubelkaMunk::saundersonDerivativeMatchesDifferences()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, c);
    QFETCH(double, d);
    constexpr double h = 1e-6;
    tx::letdown record;
    for (int band = 0; band < tx::bandCount; ++band)
        record.rint[band] = 0.02 + 0.03 * band;
    // Kept because the call reuses the record for its output; the difference quotients need the
    // original rint.
    const tx::letdown original = record;
    tx::saundersonDerivative(record, k1, a, b, c, d);
    for (int band = 0; band < tx::bandCount; ++band) {
        const double rho = original.rint[band];
        const double difference = (measured(rho + h, a, b, c, d, k1) - measured(rho - h, a, b, c, d, k1)) / (2 * h);
        QVERIFY2(near(record.reflectance[band], difference, 1e-5), mismatch(band, record.reflectance[band], difference));
    }
}

void TestKubelkaMunk::rintFromKSDerivativeMatchesDifferences()
{
    tx::letdown half;
    fill(half.rint, 0.5);
    // Reads rint as a reflectance and overwrites it with d rho / d(K/S). At rho = 0.5 the ratio is
    // 0.25 and the slope 1 - 1.25 / 0.75 = -2/3.
    tx::rintFromKSDerivative(half);
    QVERIFY(near(half.rint[4], -2.0 / 3.0, 1e-15));

    tx::letdown record;
    for (int b = 0; b < tx::bandCount; ++b)
        record.rint[b] = opaqueReflectance(std::pow(10.0, -3 + 5 * b / 31.0));
    tx::rintFromKSDerivative(record);
    for (int b = 0; b < tx::bandCount; ++b) {
        const double ratio = std::pow(10.0, -3 + 5 * b / 31.0);
        // The step is scaled with the ratio, which runs from 0.001 to 100. That keeps ratio - h
        // positive and follows the curve where it is steep near 0.
        const double h = 1e-5 * ratio;
        const double difference = (opaqueReflectance(ratio + h) - opaqueReflectance(ratio - h)) / (2 * h);
        QVERIFY2(near(record.rint[b], difference, 1e-5), mismatch(b, record.rint[b], difference));
    }
}

void TestKubelkaMunk::twoConstantWorkedExample()
{
    // K/S of 1.009 and 5.005 for a colorant with k = 10, s = 1 over known bases.
    tx::letdown first, second;
    // At 0.1 the colorant adds K = 1 and S = 0.1 to the base, so K/S is 1.009 / 1.0. At 0.5 it
    // adds 5 and 0.5, giving 5.005 / 1.0. The two ratios fix both unknowns.
    first.cc = 0.1;
    second.cc = 0.5;
    fill(first.K_2, 0.009);
    fill(first.S_2, 0.9);
    fill(first.rint, 0.26656463534511565);
    fill(second.K_2, 0.005);
    fill(second.S_2, 0.5);
    fill(second.rint, 0.08384935168847463);
    const tx::letdown secondBefore = second;

    // The solution is stored in the first letdown, for its own concentration: K = 10 * 0.1 and S =
    // 1 * 0.1. The second one only supplies data, and its K must not change.
    tx::computeTwoConstantKS(first, second);
    for (int b = 0; b < tx::bandCount; ++b) {
        QVERIFY2(near(first.S[b], 0.1, 1e-12), mismatch(b, first.S[b], 0.1));
        QVERIFY2(near(first.K[b], 1.0, 1e-12), mismatch(b, first.K[b], 1.0));
    }
    QVERIFY(std::equal(second.K, second.K + tx::bandCount, secondBefore.K));

    // Clears the solved S so that computeSFromK has to rebuild it from K and the measured ratio:
    // 1.009 / 1.009 - 0.9 = 0.1.
    fill(first.S, 0.0);
    tx::computeSFromK(first);
    for (int b = 0; b < tx::bandCount; ++b)
        QVERIFY2(near(first.S[b], 0.1, 1e-12), mismatch(b, first.S[b], 0.1));
}

void TestKubelkaMunk::twoConstantEqualReflectancesMarkBand()
{
    tx::letdown first, second;
    first.cc = 0.1;
    second.cc = 0.5;
    fill(first.rint, 0.3);
    fill(second.rint, 0.2);
    fill(first.S_2, 1.0);
    fill(second.S_2, 1.0);
    // Equal reflectances mean equal K/S, and the two equations then have the same left side up to
    // a factor, so k and s cannot be told apart. Such a band is marked with -1 in both K and S.
    second.rint[6] = 0.3;
    tx::computeTwoConstantKS(first, second);
    QCOMPARE(first.K[6], -1.0);
    QCOMPARE(first.S[6], -1.0);
    QVERIFY(first.S[5] > 0.0 && first.S[7] > 0.0);
}

void TestKubelkaMunk::statistics_data()
{
    QTest::addColumn<QVector<double>>("S");
    QTest::addColumn<QVector<int>>("useS");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("deviation");

    // The deviation divides by the number of flagged entries, not by one less: the mean square is
    // 21 / 3 = 7, and 7 - 49 / 9 = 1.5556 has the root 1.2472.
    QTest::newRow("three flagged") << QVector<double>{1, 2, 4} << QVector<int>{1, 1, 1} << 7.0 / 3 << 1.247219128924647;
    QTest::newRow("unflagged left out") << QVector<double>{1, 9, 2, 4} << QVector<int>{1, 0, 1, 1} << 7.0 / 3 << 1.247219128924647;
    // The flag value 2 counts like 1: anything other than 0 includes the entry.
    QTest::newRow("one flagged") << QVector<double>{1, 2, 4} << QVector<int>{0, 2, 0} << 2.0 << 0.0;
    QTest::newRow("none flagged") << QVector<double>{1, 2, 4} << QVector<int>{0, 0, 0} << -1.0 << 0.0;
    QTest::newRow("no entries") << QVector<double>{} << QVector<int>{} << -1.0 << 0.0;
    // Summed in doubles, three times 1.7 gives a variance of about -4e-16.
    QTest::newRow("equal values") << QVector<double>{1.7, 1.7, 1.7} << QVector<int>{1, 1, 1} << 1.7 << 0.0;
}

void TestKubelkaMunk::statistics()
{
    QFETCH(QVector<double>, S);
    QFETCH(QVector<int>, useS);
    QFETCH(double, mean);
    QFETCH(double, deviation);

    tx::letdownTable table;
    for (int j = 0; j < S.size(); ++j) {
        fill(table.tab_ld[j].S, S[j]);
        fill(table.tab_ld[j].K, 10.0 * (j + 1));
        std::fill(table.tab_ld[j].flag_use_S, table.tab_ld[j].flag_use_S + tx::bandCount, char(useS[j]));
    }
    // K is flagged in the first entry only, and only in odd bands.
    for (int b = 1; b < tx::bandCount; b += 2)
        table.tab_ld[0].flag_use_K[b] = 1;
    // An entry beyond n, flagged everywhere, is never read.
    fill(table.tab_ld[S.size()].K, 1000);
    fill(table.tab_ld[S.size()].S, 1000);
    std::fill(table.tab_ld[S.size()].flag_use_K, table.tab_ld[S.size()].flag_use_K + tx::bandCount, 1);
    std::fill(table.tab_ld[S.size()].flag_use_S, table.tab_ld[S.size()].flag_use_S + tx::bandCount, 1);

    tx::computeLetdownStatistics(table, S.size());
    for (int b = 0; b < tx::bandCount; ++b) {
        QVERIFY2(near(table.Smoy[b], mean, 1e-15), mismatch(b, table.Smoy[b], mean));
        QVERIFY2(near(table.Sdiff[b], deviation, 1e-14) || (deviation == 0.0 && table.Sdiff[b] == 0.0),
                 mismatch(b, table.Sdiff[b], deviation));
        QCOMPARE(table.Kmoy[b], (b % 2 && !S.isEmpty()) ? 10.0 : -1.0);
    }
}

void TestKubelkaMunk::evaluateByFitType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("cc");
    QTest::addColumn<double>("K");

    // a1, a2, a3 = 2, 3, 4; a fit type above 4 leaves K at its previous -5.
    QTest::newRow("linear") << 0 << 0.5 << 1.0;
    QTest::newRow("quadratic") << 1 << 0.5 << 1.75;
    QTest::newRow("pinned quadratic") << 2 << 0.5 << 1.75;
    QTest::newRow("cubic") << 3 << 2.0 << 48.0;
    QTest::newRow("pinned cubic") << 4 << 0.5 << 2.25;
    QTest::newRow("unknown") << 7 << 0.5 << -5.0;
    // Where char is signed, 200 becomes -56. It must still count as unknown and not slip through a
    // test such as "at most 4".
    QTest::newRow("byte above 127") << 200 << 0.5 << -5.0;
}

void TestKubelkaMunk::evaluateByFitType()
{
    QFETCH(int, type);
    QFETCH(double, cc);
    QFETCH(double, K);

    tx::colorant colorant;
    for (int b = 0; b < tx::bandCount; ++b) {
        colorant.coefK[b] = 2;
        colorant.coefK[32 + b] = 3;
        colorant.coefK[64 + b] = 4;
        colorant.typek[b] = char(type);
        colorant.coefS[b] = colorant.coefS[32 + b] = colorant.coefS[64 + b] = 1;
        // S uses a known type throughout, so it must be evaluated even in the rows where K is left
        // alone.
        colorant.typeS[b] = 3;
    }
    tx::letdown record;
    record.cc = cc;
    fill(record.K, -5.0);
    tx::evaluateColorant(colorant, record);
    for (int b = 0; b < tx::bandCount; ++b) {
        QCOMPARE(record.K[b], K);
        QCOMPARE(record.S[b], cc + cc * cc + cc * cc * cc);
    }
}

void TestKubelkaMunk::colorantSlopeByFitType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("slope");

    // a1, a2, a3 = 2, 3, 4 at c = 0.5; unknown types keep the previous 9.
    QTest::newRow("linear") << 0 << 2.0;
    QTest::newRow("quadratic") << 1 << 5.0;
    QTest::newRow("pinned quadratic") << 2 << 5.0;
    QTest::newRow("cubic") << 3 << 8.0;
    QTest::newRow("pinned cubic") << 4 << 8.0;
    QTest::newRow("unknown") << 5 << 9.0;
}

void TestKubelkaMunk::colorantSlopeByFitType()
{
    QFETCH(int, type);
    QFETCH(double, slope);
    tx::colorant colorant;
    for (int b = 0; b < tx::bandCount; ++b) {
        colorant.coefK[b] = colorant.coefS[b] = 2;
        colorant.coefK[32 + b] = colorant.coefS[32 + b] = 3;
        colorant.coefK[64 + b] = colorant.coefS[64 + b] = 4;
        colorant.typek[b] = char(type);
        colorant.typeS[b] = 0;
    }
    tx::letdown record;
    record.cc = 0.5;
    // colorantDerivatives puts the slopes dK/dc and dS/dc into K_2 and S_2. The 9 shows that an
    // unknown type writes nothing; a cubic gives 2 + 6 * 0.5 + 12 * 0.25 = 8.
    fill(record.K_2, 9.0);
    tx::colorantDerivatives(colorant, record);
    QCOMPARE(record.K_2[0], slope);
    QCOMPARE(record.S_2[31], 2.0);

    // The slope is that of the evaluated curve.
    if (type < 5) {
        tx::letdown above = record, below = record;
        above.cc += 1e-6;
        below.cc -= 1e-6;
        tx::evaluateColorant(colorant, above);
        tx::evaluateColorant(colorant, below);
        QVERIFY(near((above.K[3] - below.K[3]) / 2e-6, slope, 1e-8));
    }
}

void TestKubelkaMunk::mixingSumsIntoFirstElement()
{
    const tx::colorant colorants[2] = {linearColorant(0.2, 1.0, 0.0), linearColorant(3.0, 0.5, 0.0)};
    tx::letdown mixture[2];
    mixture[0].cc = 0.75;
    mixture[1].cc = 0.25;
    tx::ksFactor factor;
    fill(factor.factor, 1.0);
    factor.factor[3] = 2.0;

    tx::mixColorants(colorants, mixture, 2, factor, false);
    // The first element ends up with the sums over the colorants, while the second keeps its own
    // share: 0.2 * 0.75 = 0.15 plus 3 * 0.25 = 0.75.
    QCOMPARE(mixture[0].K[10], 0.15 + 0.75);
    QCOMPARE(mixture[0].S[10], 0.75 + 0.125);
    QCOMPARE(mixture[1].K[10], 0.75);
    QCOMPARE(mixture[1].S[10], 0.125);

    // Run again on the same array: K and S are evaluated afresh, so the earlier sums do not pile
    // up. The factor scales the summed K only, neither S nor the share held in the second element.
    tx::mixColorants(colorants, mixture, 2, factor, true);
    QCOMPARE(mixture[0].K[3], 2 * (0.15 + 0.75));
    QCOMPARE(mixture[0].S[3], 0.75 + 0.125);
    QCOMPARE(mixture[0].K[4], 0.15 + 0.75);
    QCOMPARE(mixture[1].K[3], 0.75);
}

void TestKubelkaMunk::mixingFillsZeroBands()
{
    tx::colorant colorant = linearColorant(1.0, 1.0, 0.0);
    const double K[9] = {0, 1, 2, 3, 4, 0, 6, 0, 0};
    std::copy(K, K + 7, colorant.coefK);
    colorant.coefK[28] = 3;
    colorant.coefK[29] = 9;
    colorant.coefK[30] = colorant.coefK[31] = 0;
    colorant.coefS[31] = 0;
    colorant.coefS[28] = 2;
    // A run of zero bands fills from the left: each band from its filled left neighbour
    // and its still-zero right one. Bands whose neighbours stay zero stay zero.
    colorant.coefS[14] = colorant.coefS[15] = colorant.coefS[16] = 0;
    std::fill(colorant.coefS, colorant.coefS + 5, 0.0);
    tx::letdown mixture[1];
    mixture[0].cc = 1.0;
    tx::mixColorants(&colorant, mixture, 1, tx::ksFactor(), false);

    // An end band has one neighbour, so it takes the mean of the next three instead: (1 + 2 + 3) /
    // 3 = 2. An inner band takes the mean of both sides, (4 + 6) / 2 = 5 for band 5.
    QCOMPARE(mixture[0].K[0], 2.0);
    QCOMPARE(mixture[0].K[5], 5.0);
    QCOMPARE(mixture[0].K[30], 4.5);
    // Band 30 has to be filled first: it becomes (9 + 0) / 2 = 4.5, and band 31 then takes (3 + 9
    // + 4.5) / 3 = 5.5.
    QCOMPARE(mixture[0].K[31], 5.5);
    QCOMPARE(mixture[0].S[31], 4.0 / 3.0);
    QCOMPARE(mixture[0].S[14], 0.5);
    QCOMPARE(mixture[0].S[15], 0.25);
    QCOMPARE(mixture[0].S[16], 0.625);
    for (int b = 0; b < 4; ++b)
        QCOMPARE(mixture[0].S[b], 0.0);
    // Bands 0 to 3 find only zeros around them, but band 4 borders on band 5 with S = 1 and gets
    // (0 + 1) / 2.
    QCOMPARE(mixture[0].S[4], 0.5);
}

void TestKubelkaMunk::batchFactorReproducesMeasuredRatio()
{
    const tx::colorant colorants[2] = {linearColorant(0.2, 1.0, 0.03), linearColorant(3.0, 0.5, -0.01)};
    tx::letdown mixture[2];
    mixture[0].cc = 0.6;
    mixture[1].cc = 0.4;
    tx::ksFactor factor;
    tx::mixColorants(colorants, mixture, 2, factor, false);
    // The prediction stands in for the measurement, so the factor, measured K/S over predicted
    // K/S, must be 1.
    for (int b = 0; b < tx::bandCount; ++b)
        factor.K_by_S[b] = mixture[0].K[b] / mixture[0].S[b];
    tx::computeKSFactor(factor, mixture[0]);
    for (int b = 0; b < tx::bandCount; ++b)
        QCOMPARE(factor.factor[b], 1.0);

    for (int b = 0; b < tx::bandCount; ++b)
        factor.K_by_S[b] = 0.5 + 0.05 * b;
    // mixture[0] still holds sums mixed without a factor. They have to be plain here, because a
    // factor already applied would enter the new one.
    tx::computeKSFactor(factor, mixture[0]);
    tx::mixColorants(colorants, mixture, 2, factor, true);
    for (int b = 0; b < tx::bandCount; ++b)
        QVERIFY(near(mixture[0].K[b] / mixture[0].S[b], 0.5 + 0.05 * b, 1e-14));
}

void TestKubelkaMunk::mixtureDerivativeMatchesDifferences_data()
{
    QTest::addColumn<bool>("applyFactor");
    QTest::newRow("plain") << false;
    QTest::newRow("batch factor") << true;
}

void TestKubelkaMunk::mixtureDerivativeMatchesDifferences()
{
    QFETCH(bool, applyFactor);
    constexpr int n = 3;
    const tx::colorant colorants[n] = {linearColorant(0.05, 2.0, 0.02), linearColorant(1.5, 0.3, -0.02),
                                       linearColorant(0.7, 0.1, 0.05)};
    const double cc[n] = {0.5, 0.3, 0.2};
    tx::ksFactor factor;
    for (int b = 0; b < tx::bandCount; ++b)
        factor.factor[b] = 0.8 + 0.02 * b;

    // K/S of the mixture written out from the linear coefficients.
    const auto ratio = [&](const double *c, int b) {
        double K = 0.0, S = 0.0;
        for (int k = 0; k < n; ++k) {
            K += colorants[k].coefK[b] * c[k];
            S += colorants[k].coefS[b] * c[k];
        }
        return (applyFactor ? factor.factor[b] : 1.0) * K / S;
    };

    tx::letdown mixture[n];
    for (int k = 0; k < n; ++k)
        mixture[k].cc = cc[k];
    tx::mixColorants(colorants, mixture, n, factor, applyFactor);
    double intoStorage[(n - 1) * tx::bandCount];
    // Copied before the record form runs, because that call changes mixture[0]. The storage form
    // takes its records as const and writes n - 1 rows of 32 values, starting with colorant 1.
    const tx::letdown predicted[n] = {mixture[0], mixture[1], mixture[2]};
    tx::mixtureKSDerivatives(colorants, predicted, n, factor, applyFactor, intoStorage);
    tx::mixtureKSDerivatives(colorants, mixture, n, factor, applyFactor);

    constexpr double h = 1e-6;
    for (int j = 1; j < n; ++j) {
        for (int b = 0; b < tx::bandCount; ++b) {
            // Colorant j gains what colorant 0 loses, so the total concentration stays the same.
            // The derivative is therefore taken along this exchange and not for c[j] alone, and
            // colorant 0 has no row of its own.
            double up[n] = {cc[0] - h, cc[1], cc[2]}, down[n] = {cc[0] + h, cc[1], cc[2]};
            up[j] += h;
            down[j] -= h;
            const double difference = (ratio(up, b) - ratio(down, b)) / (2 * h);
            QVERIFY2(near(mixture[j].K_by_S[b], difference, 1e-5), mismatch(b, mixture[j].K_by_S[b], difference));
            QCOMPARE(intoStorage[(j - 1) * tx::bandCount + b], mixture[j].K_by_S[b]);
        }
    }
    // After the record form, mixture[0] no longer holds the mixture's sum but the first colorant's
    // own K. Call mixColorants again before using it as a mixture.
    QCOMPARE(mixture[0].K[5], colorants[0].coefK[5] * cc[0]);
}

void TestKubelkaMunk::mixtureDerivativeOfZeroConcentrationStaysFinite()
{
    // A share per unit concentration, K / c, would be 0 / 0 for an absent colorant, and the NaN
    // would spread to the whole band. Each of the two colorants takes a turn at concentration 0.
    const tx::colorant colorants[2] = {linearColorant(0.5, 2.0, 0.0), linearColorant(1.5, 0.5, 0.0)};
    tx::letdown mixture[2];
    mixture[0].cc = 1.0;
    mixture[1].cc = 0.0;
    tx::mixColorants(colorants, mixture, 2, tx::ksFactor(), false);
    tx::mixtureKSDerivatives(colorants, mixture, 2, tx::ksFactor(), false);
    // K1/c1 is 0 / 1e-7, so only colorant 0's share remains: (-0.5 + 0.25 * 2) / 2.
    for (int b = 0; b < tx::bandCount; ++b)
        QCOMPARE(mixture[1].K_by_S[b], 0.0);

    mixture[0].cc = 0.0;
    mixture[1].cc = 1.0;
    tx::mixColorants(colorants, mixture, 2, tx::ksFactor(), false);
    tx::mixtureKSDerivatives(colorants, mixture, 2, tx::ksFactor(), false);
    // K0/c0 is 0 / 1e-7: (1.5 - 3 * 0.5) / 0.5 = 0.
    for (int b = 0; b < tx::bandCount; ++b)
        QVERIFY(std::isfinite(mixture[1].K_by_S[b]));
    QCOMPARE(mixture[1].K_by_S[0], 0.0);
}

void TestKubelkaMunk::mixtureDerivativeOfOneColorantRestoresItsOwnValues()
{
    const tx::colorant colorant = linearColorant(0.5, 2.0, 0.01);
    tx::letdown mixture[2];
    mixture[0].cc = 0.4;
    // 7 and 8 do not belong to the colorant, so they show that K and S are evaluated anew from the
    // coefficients. With a single colorant there is no derivative to write, and the next record
    // must stay untouched.
    fill(mixture[0].K, 7.0);
    fill(mixture[0].S, 8.0);
    fill(mixture[1].K_by_S, 3.0);
    tx::letdown before = mixture[1];
    tx::mixtureKSDerivatives(&colorant, mixture, 1, tx::ksFactor(), false);
    for (int b = 0; b < tx::bandCount; ++b) {
        QCOMPARE(mixture[0].K[b], colorant.coefK[b] * 0.4);
        QCOMPARE(mixture[0].S[b], colorant.coefS[b] * 0.4);
    }
    QCOMPARE(mixture[1].K_by_S[9], before.K_by_S[9]);
}

void TestKubelkaMunk::syntheticColorantIsRecovered()
{
    // A colorant with k, s per unit concentration let down in a white of known K and S;
    // each tint's reflectance is written out from the physics, then measured back.
    constexpr int n = 4;
    const double concentrations[n] = {0.05, 0.1, 0.2, 0.4};
    double k[tx::bandCount], s[tx::bandCount];
    tx::letdown letdowns[n];
    for (int b = 0; b < tx::bandCount; ++b) {
        k[b] = 0.05 + 0.9 * (b % 8) / 7.0 + 0.01 * b;
        s[b] = 0.3 + 0.05 * (b % 5);
    }
    for (int j = 0; j < n; ++j) {
        tx::letdown &tint = letdowns[j];
        tint.cc = concentrations[j];
        for (int b = 0; b < tx::bandCount; ++b) {
            // The white fills what the tint leaves, hence the factor 1 - cc. K_2 and S_2 hold this
            // known base, which computeTwoConstantKS needs in order to separate the colorant from
            // it.
            tint.K_2[b] = (1 - tint.cc) * (0.01 + 0.001 * b);
            tint.S_2[b] = (1 - tint.cc) * (1.0 + 0.02 * b);
            const double ratio = (tint.cc * k[b] + tint.K_2[b]) / (tint.cc * s[b] + tint.S_2[b]);
            tint.reflectance[b] = measured(opaqueReflectance(ratio), ka2, kb2, kc2, kd2, k1);
        }
        tx::saundersonCorrection(tint, k1, ka2, kb2, kc2, kd2);
    }
    // Each tint paired with the next one.
    tx::letdown solved[n];
    // The modulo pairs the last tint with the first, so none is left without a partner. The
    // solving is done on copies because it writes into its first argument, and each letdown also
    // serves as the partner of another.
    for (int j = 0; j < n; ++j) {
        solved[j] = letdowns[j];
        tx::computeTwoConstantKS(solved[j], letdowns[(j + 1) % n]);
        std::fill(solved[j].flag_use_K, solved[j].flag_use_K + tx::bandCount, 1);
        std::fill(solved[j].flag_use_S, solved[j].flag_use_S + tx::bandCount, 1);
        for (int b = 0; b < tx::bandCount; ++b) {
            QVERIFY2(near(solved[j].K[b] / solved[j].cc, k[b], 1e-6), mismatch(b, solved[j].K[b] / solved[j].cc, k[b]));
            QVERIFY2(near(solved[j].S[b] / solved[j].cc, s[b], 1e-6), mismatch(b, solved[j].S[b] / solved[j].cc, s[b]));
        }
    }
    tx::colorant colorant;
    // K is fitted as a line and S as a quadratic. The data are proportional to concentration, so
    // the quadratic term must vanish. The 1e-6 tolerances leave room for the small remainder of
    // the iterated correction.
    tx::fitColorant(colorant, solved, n, 0, 1, 1);
    for (int b = 0; b < tx::bandCount; ++b) {
        QVERIFY2(near(colorant.coefK[b], k[b], 1e-6), mismatch(b, colorant.coefK[b], k[b]));
        QVERIFY2(near(colorant.coefS[b], s[b], 1e-6), mismatch(b, colorant.coefS[b], s[b]));
        QVERIFY(std::fabs(colorant.coefS[32 + b]) < 1e-6 * s[b]);
    }
}

// Each band on its own gives what the whole-spectrum form gives there and leaves every other
// band alone; the bands cover each fit type, an unknown one and S = 0.
void TestKubelkaMunk::oneBandFormsMatchTheWholeSpectrum()
{
    tx::colorant coefficients;
    for (int b = 0; b < tx::bandCount; ++b) {
        // Types run through 0 to 4 and the unknown 11. S is shifted by two bands against K, so a
        // band pairs different types and a mix-up between typek and typeS shows.
        coefficients.typek[b] = char(b % 6 == 5 ? 11 : b % 6);
        coefficients.typeS[b] = char((b + 2) % 6 == 5 ? 11 : (b + 2) % 6);
        for (int term = 0; term < 3; ++term) {
            coefficients.coefK[term * tx::bandCount + b] = 0.4 + 0.05 * b - 0.1 * term;
            coefficients.coefS[term * tx::bandCount + b] = b == 9 ? 0.0 : 0.3 + 0.02 * b + 0.05 * term;
        }
    }
    tx::letdown source;
    source.cc = 0.35;
    for (int b = 0; b < tx::bandCount; ++b) {
        source.K[b] = 0.7 + 0.01 * b; // kept at the unknown types
        source.S[b] = 0.2 + 0.02 * b;
    }
    const double c[] = {0.04, 0.65, 0.06, 1.0, 0.4};
    tx::letdown whole = source;
    // The order is fixed: K and S must exist before rint, and rint before the reflectance. The
    // one-band calls below follow the same order.
    tx::evaluateColorant(coefficients, whole);
    tx::rintFromKS(whole);
    tx::inverseSaunderson(whole, c[0], c[1], c[2], c[3], c[4]);
    for (int band = 0; band < tx::bandCount; ++band) {
        tx::letdown one = source;
        tx::evaluateColorantAtBand(&coefficients, &one, band);
        tx::rintFromKSAtBand(&one, band);
        tx::inverseSaundersonAtBand(&one, band, c[0], c[1], c[2], c[3], c[4]);
        for (int b = 0; b < tx::bandCount; ++b) {
            // Only the chosen band may match the whole-spectrum result; the others must still
            // equal the record the copy was made from, including rint and reflectance.
            const tx::letdown &expected = b == band ? whole : source;
            QCOMPARE(one.K[b], expected.K[b]);
            QCOMPARE(one.S[b], expected.S[b]);
            QCOMPARE(one.rint[b], expected.rint[b]);
            QCOMPARE(one.reflectance[b], expected.reflectance[b]);
        }
    }
}

QTEST_APPLESS_MAIN(TestKubelkaMunk)

#include "TestKubelkaMunk.moc"
