/*
 * Checks the fitting of curves a1 c + a2 c^2 + a3 c^3, with c a concentration, from the single fit
 * up to the whole colorant. A data table drives five curve fits through runFit. Hand-built
 * letdowns then go through tx::fitColorant, which picks the value a pinned curve must take at c =
 * 1 and deals with bands that have no flagged letdown. The last two tests hold the array form and
 * the one-band form to what tx::fitColorant gives for the same data. The tests share no state, so
 * their order does not matter.
 */
#include "CurveFitting.h"
#include "KubelkaMunk.h"

#include <QtTest>

#include <cmath>

class TestCurveFitting : public QObject
{
    Q_OBJECT

private slots:
    void fits_data();
    void fits();
    void pinnedValuesOfColorantFit();
    void highestConcentrationPinsKAndLastFullStrengthPinsS();
    void bandWithoutFlagsGetsZeros();
    void unknownFitTypeStoresZeros();
    void arrayFormFollowsTheSameRules();
    void oneBandFitMatchesTheWholeFit_data();
    void oneBandFitMatchesTheWholeFit();
};

namespace {

// Only picks the branch in runFit. The data rows cast it to int because the "fit" column is
// declared as int, and Qt Test requires a streamed value to have the type of its column.
enum Fit { Linear, Quadratic, QuadraticPinned, Cubic, CubicPinned };

using Points = QVector<double>;
using Coefficients = QVector<double>;

// Returns just the terms the chosen fit writes, so the size check in fits() also covers the number
// of coefficients. x and y must be equally long, as only x gives the count. v, the value of the
// curve at c = 1, matters to the two pinned kinds only. CubicPinned is reached through default, so
// a new kind without its own case would run as a pinned cubic.
Coefficients runFit(int fit, const Points &x, const Points &y, double v, int fallback)
{
    // Sentinels show an output the fit forgot to write.
    double a1 = 99, a2 = 99, a3 = 99;
    const int n = x.size();
    switch (fit) {
    case Linear: tx::fitLinear(x.constData(), y.constData(), n, a1); return {a1};
    case Quadratic: tx::fitQuadratic(x.constData(), y.constData(), n, a1, a2, fallback); return {a1, a2};
    case QuadraticPinned:
        tx::fitQuadraticPinned(x.constData(), y.constData(), n, v, a1, a2, fallback);
        return {a1, a2};
    case Cubic: tx::fitCubic(x.constData(), y.constData(), n, a1, a2, a3, fallback); return {a1, a2, a3};
    default:
        tx::fitCubicPinned(x.constData(), y.constData(), n, v, a1, a2, a3, fallback);
        return {a1, a2, a3};
    }
}

// Gives noise-free values, so a fit of matching degree must return the same coefficients. With 2,
// 3, 0 the concentration 0.5 gives 1 + 0.75 = 1.75.
Points sampled(const Points &x, double a1, double a2, double a3)
{
    Points y;
    for (double c : x)
        y << a1 * c + a2 * c * c + a3 * c * c * c;
    return y;
}

// The tolerance is absolute up to an expected size of 1 and relative above it. An expected 0 can
// therefore be met by a result with rounding error of up to 1e-9, while 5.71 allows about 5.7e-9.
bool near(double actual, double expected, double tolerance = 1e-9)
{
    return std::fabs(actual - expected) <= tolerance * qMax(1.0, std::fabs(expected));
}

// Fills the bands alike, so a test may look at any one of them, or clear single flags afterwards
// to set a band apart.
tx::letdown letdownAt(double cc, double K, double S, bool useK, bool useS)
{
    tx::letdown record;
    record.cc = cc;
    for (int b = 0; b < tx::bandCount; ++b) {
        record.K[b] = K;
        record.S[b] = S;
        record.flag_use_K[b] = useK;
        record.flag_use_S[b] = useS;
    }
    return record;
}

// Coefficients are stored term by term: with 32 bands, a1 takes elements 0 to 31, a2 32 to 63 and
// a3 64 to 95. Band 7 at index 2 is element 71.
double run(const double *coefficients, int band, int index)
{
    return coefficients[index * tx::bandCount + band];
}

} // namespace

void TestCurveFitting::fits_data()
{
    QTest::addColumn<int>("fit");
    QTest::addColumn<Points>("x");
    QTest::addColumn<Points>("y");
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<Coefficients>("expected");

    const Points grid3 = {0.1, 0.5, 1.0};
    const Points twoThree = sampled(grid3, 2, 3, 0);
    // -c + 2c^2 = c (2c - 1) is zero at 0.5 and gives y = -0.125, 0.375 and 1. With fallback on,
    // that root inside the range rules the curve out and a line is expected instead: 1.25 / 2 =
    // 0.625.
    const Points dip = {0.25, 0.75, 1.0};
    const Points dipY = sampled(dip, -1, 2, 0);
    const Points cube = {0.2, 0.5, 1.0};
    const Points cubeY = sampled(cube, 1, 1, 1);
    // c - 2.5c^2 + c^3 = c (c - 0.5)(c - 2) has a root inside the range. The weighted quadratic of
    // the same points, 0.6125c - 1.15c^2, has one as well, near 0.53. That is why the fallback row
    // expects the plain line, -0.625 / 2.5 = -0.25, and no quadratic term.
    const Points wave = {0.25, 0.5, 0.75, 1.0};
    const Points waveY = sampled(wave, 1, -2.5, 1);
    // Weighted moment solutions of these points, solved exactly in rational arithmetic.
    const Points noisyX = {0.05, 0.1, 0.2, 0.4, 0.7, 1.0};
    const Points noisyY = {0.31, 0.58, 1.22, 2.31, 3.95, 5.62};

    // The linear fit is the ratio of the sums, 3 / 0.3 = 10, which is least squares with squared
    // errors weighted by 1/c. The noisy row is 13.99 / 2.45 in the same way. Concentrations that
    // sum to 0 must give 0, not a division by zero.
    QTest::newRow("linear") << int(Linear) << Points{0.1, 0.2} << Points{1, 2} << 0.0 << 0 << Coefficients{10};
    QTest::newRow("linear, concentrations sum to 0") << int(Linear) << Points{-0.1, 0.1} << Points{1, 2} << 0.0 << 0 << Coefficients{0};
    QTest::newRow("linear, no points") << int(Linear) << Points{} << Points{} << 0.0 << 0 << Coefficients{0};
    QTest::newRow("linear, noisy") << int(Linear) << noisyX << noisyY << 0.0 << 0 << Coefficients{5.710204081632653};

    QTest::newRow("quadratic") << int(Quadratic) << grid3 << twoThree << 0.0 << 0 << Coefficients{2, 3};
    // 2c + 3c^2 has its other root at -2/3, outside the range, so switching the fallback on must
    // not change the result.
    QTest::newRow("quadratic, root outside") << int(Quadratic) << grid3 << twoThree << 0.0 << 1 << Coefficients{2, 3};
    QTest::newRow("quadratic, root 0.5") << int(Quadratic) << dip << dipY << 0.0 << 0 << Coefficients{-1, 2};
    QTest::newRow("quadratic, root 0.5, fallback") << int(Quadratic) << dip << dipY << 0.0 << 1 << Coefficients{0.625, 0};
    // One point cannot fix two terms, so the fit drops to a line, 2 / 0.5 = 4. A single point at 0
    // gives 0. Repeated points at one concentration make the equations singular, and then zeros
    // are expected rather than a line.
    QTest::newRow("quadratic, one point") << int(Quadratic) << Points{0.5} << Points{2} << 0.0 << 1 << Coefficients{4, 0};
    QTest::newRow("quadratic, one point at 0") << int(Quadratic) << Points{0} << Points{2} << 0.0 << 0 << Coefficients{0, 0};
    QTest::newRow("quadratic, equal concentrations") << int(Quadratic) << Points{0.5, 0.5, 0.5} << Points{1, 2, 3} << 0.0 << 0 << Coefficients{0, 0};
    QTest::newRow("quadratic, noisy") << int(Quadratic) << noisyX << noisyY << 0.0 << 1 << Coefficients{5.9938222416812605, -0.40814360770577934};

    // Pinning means a1 + a2 = v, which leaves one unknown: a1 sum(c - c^2) = sum(y) - v sum(c^2).
    // The fallback line keeps the pin, so it has a1 = v = 1 and not the 0.625 of the free fit.
    QTest::newRow("pinned quadratic") << int(QuadraticPinned) << dip << dipY << 1.0 << 0 << Coefficients{-1, 2};
    QTest::newRow("pinned quadratic, fallback") << int(QuadraticPinned) << dip << dipY << 1.0 << 1 << Coefficients{1, 0};
    QTest::newRow("pinned quadratic, v = 5") << int(QuadraticPinned) << grid3 << twoThree << 5.0 << 1 << Coefficients{2, 3};
    QTest::newRow("pinned quadratic, one point") << int(QuadraticPinned) << Points{0.3} << Points{7} << 4.5 << 0 << Coefficients{4.5, 0};
    // At c = 1 the factor c - c^2 is 0, so these points say nothing about a1 and the result is
    // zeros.
    QTest::newRow("pinned quadratic, all at 1") << int(QuadraticPinned) << Points{1, 1} << Points{2, 3} << 4.5 << 0 << Coefficients{0, 0};
    QTest::newRow("pinned quadratic, noisy") << int(QuadraticPinned) << noisyX << noisyY << 5.6 << 1 << Coefficients{5.961204013377927, -0.3612040133779264};

    QTest::newRow("cubic") << int(Cubic) << cube << cubeY << 0.0 << 1 << Coefficients{1, 1, 1};
    QTest::newRow("cubic, root 0.5") << int(Cubic) << wave << waveY << 0.0 << 0 << Coefficients{1, -2.5, 1};
    QTest::newRow("cubic, root 0.5, falls to linear") << int(Cubic) << wave << waveY << 0.0 << 1 << Coefficients{-0.25, 0, 0};
    QTest::newRow("cubic, two points") << int(Cubic) << Points{0.25, 0.75} << sampled({0.25, 0.75}, -1, 2, 0) << 0.0 << 0 << Coefficients{-1, 2, 0};
    QTest::newRow("cubic, two points, fallback") << int(Cubic) << Points{0.25, 0.75} << sampled({0.25, 0.75}, -1, 2, 0) << 0.0 << 1 << Coefficients{0.25, 0, 0};
    QTest::newRow("cubic, one point at 0") << int(Cubic) << Points{0} << Points{3} << 0.0 << 0 << Coefficients{0, 0, 0};
    QTest::newRow("cubic, one point") << int(Cubic) << Points{0.5} << Points{3} << 0.0 << 0 << Coefficients{6, 0, 0};
    QTest::newRow("cubic, no points") << int(Cubic) << Points{} << Points{} << 0.0 << 1 << Coefficients{0, 0, 0};
    QTest::newRow("cubic, equal concentrations") << int(Cubic) << Points{0.5, 0.5, 0.5} << Points{1, 2, 3} << 0.0 << 0 << Coefficients{0, 0, 0};
    QTest::newRow("cubic, noisy") << int(Cubic) << noisyX << noisyY << 0.0 << 1 << Coefficients{6.160375548737992, -1.1670587416717937, 0.6242368528824414};

    QTest::newRow("pinned cubic") << int(CubicPinned) << cube << cubeY << 3.0 << 1 << Coefficients{1, 1, 1};
    QTest::newRow("pinned cubic, root 0.5") << int(CubicPinned) << wave << waveY << -0.5 << 0 << Coefficients{1, -2.5, 1};
    QTest::newRow("pinned cubic, root 0.5, falls to line") << int(CubicPinned) << wave << waveY << -0.5 << 1 << Coefficients{-0.5, 0, 0};
    // The pinned cubic steps down too: two points give the pinned quadratic, one point the line a1
    // = v. The measured 9 of the next row has no effect on its result.
    QTest::newRow("pinned cubic, two points") << int(CubicPinned) << Points{0.1, 0.5} << sampled({0.1, 0.5}, 2, 3, 0) << 5.0 << 0 << Coefficients{2, 3, 0};
    QTest::newRow("pinned cubic, one point") << int(CubicPinned) << Points{0.2} << Points{9} << 2.5 << 0 << Coefficients{2.5, 0, 0};
    QTest::newRow("pinned cubic, noisy") << int(CubicPinned) << noisyX << noisyY << 5.6 << 1 << Coefficients{6.068654208091643, -0.7491221977852375, 0.2804679896935945};
}

void TestCurveFitting::fits()
{
    QFETCH(int, fit);
    QFETCH(Points, x);
    QFETCH(Points, y);
    QFETCH(double, v);
    QFETCH(int, fallback);
    QFETCH(Coefficients, expected);

    const Coefficients actual = runFit(fit, x, y, v, fallback);
    // Compared first because the loop indexes expected by the length of actual.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        QVERIFY2(near(actual[i], expected[i]),
                 qPrintable(QStringLiteral("a%1 = %2, expected %3").arg(i + 1).arg(actual[i], 0, 'g', 17).arg(expected[i])));
}

void TestCurveFitting::pinnedValuesOfColorantFit()
{
    // Letdowns at 0.2 and 0.5 on K = 2c + 3c^2 and S = c + c^2; the one at full
    // strength takes part in neither fit but still fixes S(1).
    tx::letdown letdowns[3] = {letdownAt(0.2, 0.52, 0.24, true, true),
                               letdownAt(0.5, 1.75, 0.75, true, true),
                               letdownAt(1.0, 50.0, 2.0, false, false)};
    tx::colorant colorant;
    // Type 2 is the pinned quadratic. K takes its pin from the highest flagged concentration, here
    // 0.5, whereas S takes it from the full-strength letdown even though its flag is off. The K of
    // 50 must leave no trace.
    tx::fitColorant(colorant, letdowns, 3, 2, 2, 0);

    for (int b = 0; b < tx::bandCount; ++b) {
        QCOMPARE(int(colorant.typek[b]), 2);
        QCOMPARE(int(colorant.typeS[b]), 2);
        // K(1) pinned to 1.75, the K at cc 0.5: a1 (0.2 - 0.04 + 0.5 - 0.25) = 2.27 - 1.75 * 0.29.
        QVERIFY(near(run(colorant.coefK, b, 0) + run(colorant.coefK, b, 1), 1.75));
        QVERIFY(near(run(colorant.coefK, b, 0), (2.27 - 1.75 * 0.29) / 0.41));
        // S(1) pinned to 2 passes through both points: S = c + c^2 exactly.
        QVERIFY(near(run(colorant.coefS, b, 0), 1.0));
        QVERIFY(near(run(colorant.coefS, b, 1), 1.0));
        QCOMPARE(run(colorant.coefK, b, 2), 0.0);
        QCOMPARE(run(colorant.coefS, b, 2), 0.0);
    }
}

void TestCurveFitting::highestConcentrationPinsKAndLastFullStrengthPinsS()
{
    // Two letdowns tie at the highest concentration: K is pinned to the first of them, 3, and S to
    // the last one at 1.0, 5. The letdown at 0.8 stands at the end so that simply taking the last
    // entry would give 4 and fail.
    tx::letdown letdowns[4] = {letdownAt(0.5, 1.0, 1.0, true, true),
                               letdownAt(1.0, 3.0, 3.0, true, true),
                               letdownAt(1.0, 5.0, 5.0, true, true),
                               letdownAt(0.8, 4.0, 4.0, true, true)};
    tx::colorant colorant;
    tx::fitColorant(colorant, letdowns, 4, 2, 2, 0);
    QVERIFY(near(run(colorant.coefK, 7, 0) + run(colorant.coefK, 7, 1), 3.0));
    QVERIFY(near(run(colorant.coefS, 7, 0) + run(colorant.coefS, 7, 1), 5.0));

    tx::fitColorant(colorant, letdowns, 4, 4, 4, 0);
    QVERIFY(near(run(colorant.coefK, 7, 0) + run(colorant.coefK, 7, 1) + run(colorant.coefK, 7, 2), 3.0));
    QVERIFY(near(run(colorant.coefS, 7, 0) + run(colorant.coefS, 7, 1) + run(colorant.coefS, 7, 2), 5.0));
}

void TestCurveFitting::bandWithoutFlagsGetsZeros()
{
    tx::letdown letdowns[2] = {letdownAt(0.3, 1.0, 2.0, true, true), letdownAt(1.0, 3.0, 4.0, true, true)};
    // K and S are gated separately, so band 5 loses only K and band 9 only S. The 7.0 planted
    // below shows that zeros are written and not just left over; the fit type is still stored for
    // such bands.
    letdowns[0].flag_use_K[5] = letdowns[1].flag_use_K[5] = 0;
    letdowns[0].flag_use_S[9] = letdowns[1].flag_use_S[9] = 0;
    tx::colorant colorant;
    colorant.coefK[5] = colorant.coefS[9] = 7.0;
    tx::fitColorant(colorant, letdowns, 2, 4, 4, 1);

    for (int i = 0; i < 3; ++i) {
        QCOMPARE(run(colorant.coefK, 5, i), 0.0);
        QCOMPARE(run(colorant.coefS, 9, i), 0.0);
    }
    QCOMPARE(int(colorant.typek[5]), 4);
    QCOMPARE(int(colorant.typeS[9]), 4);
    QVERIFY(run(colorant.coefK, 9, 0) != 0.0);
}

void TestCurveFitting::unknownFitTypeStoresZeros()
{
    tx::letdown letdowns[2] = {letdownAt(0.3, 1.0, 2.0, true, true), letdownAt(1.0, 3.0, 4.0, true, true)};
    tx::colorant colorant;
    std::fill(std::begin(colorant.coefK), std::end(colorant.coefK), 7.0);
    // Type 5 is unknown and applies to K alone. S has type 0 in the same call and is still fitted,
    // as (2 + 4) / (0.3 + 1.0).
    tx::fitColorant(colorant, letdowns, 2, 5, 0, 0);
    QCOMPARE(int(colorant.typek[0]), 5);
    QCOMPARE(run(colorant.coefK, 31, 0), 0.0);
    QVERIFY(near(run(colorant.coefS, 31, 0), 6.0 / 1.3));

    // Evaluation leaves K alone for such a type.
    tx::letdown probe;
    probe.cc = 0.5;
    probe.K[3] = 0.125;
    tx::evaluateColorant(colorant, probe);
    QCOMPARE(probe.K[3], 0.125);
}

void TestCurveFitting::arrayFormFollowsTheSameRules()
{
    constexpr int n = 5;
    const double concentrations[n] = {0.1, 0.25, 1.0, 0.6, 1.0};
    tx::letdown letdowns[n];
    double K[n * tx::bandCount], S[n * tx::bandCount];
    char useK[n * tx::bandCount], useS[n * tx::bandCount];
    for (int j = 0; j < n; ++j) {
        letdowns[j].cc = concentrations[j];
        for (int b = 0; b < tx::bandCount; ++b) {
            // The arrays hold one letdown after another, 32 bands each, so band 3 of letdown 2 is
            // element 67.
            const int i = j * tx::bandCount + b;
            K[i] = letdowns[j].K[b] = concentrations[j] * (1 + 0.1 * b) + 0.01 * ((i * 7) % 5);
            S[i] = letdowns[j].S[b] = concentrations[j] * (2 - 0.03 * b) + 0.02 * ((i * 3) % 4);
            useK[i] = letdowns[j].flag_use_K[b] = (i * 5) % 3 != 0;
            // As 32 is a multiple of 4, i % 4 equals b % 4 and bands 3, 7, 11 and so on have no S
            // flag in any letdown. The K pattern shifts from one letdown to the next.
            useS[i] = letdowns[j].flag_use_S[b] = (i * 11) % 4 != 1;
        }
    }
    for (char type = 0; type <= 4; ++type) {
        tx::colorant fromRecords;
        tx::fitColorant(fromRecords, letdowns, n, type, char(4 - type), 1);
        double coefK[96], coefS[96];
        char typesK[32], typesS[32];
        tx::fitColorantArrays(K, S, concentrations, useK, useS, n, type, char(4 - type), 1, coefK,
                              coefS, typesK, typesS);
        // Compared without a tolerance: both forms must arrive at equal doubles, so their
        // arithmetic has to stay in step.
        QVERIFY(std::equal(coefK, coefK + 96, fromRecords.coefK));
        QVERIFY(std::equal(coefS, coefS + 96, fromRecords.coefS));
        QVERIFY(std::equal(typesK, typesK + 32, fromRecords.typek));
        QVERIFY(std::equal(typesS, typesS + 32, fromRecords.typeS));
    }
}

void TestCurveFitting::oneBandFitMatchesTheWholeFit_data()
{
    QTest::addColumn<int>("typeK");
    QTest::addColumn<int>("typeS");
    for (int type = 0; type <= 4; ++type)
        QTest::addRow("types %d and %d", type, 4 - type) << type << 4 - type;
    QTest::addRow("unknown type") << 9 << 3;
}

// Every band on its own against the whole fit: letdowns flagged unevenly, the full-strength
// letdown unflagged for S at some bands, and one band with no flag at all.
void TestCurveFitting::oneBandFitMatchesTheWholeFit()
{
    QFETCH(int, typeK);
    QFETCH(int, typeS);
    const double concentrations[] = {0.1, 0.3, 0.3, 0.6, 1.0};
    tx::letdown letdowns[5];
    for (int j = 0; j < 5; ++j) {
        letdowns[j].cc = concentrations[j];
        for (int b = 0; b < tx::bandCount; ++b) {
            const double c = concentrations[j];
            letdowns[j].K[b] = (0.5 + 0.1 * b) * c + 0.2 * c * c * ((b + j) % 3) - 0.05 * c * c * c;
            letdowns[j].S[b] = 0.3 * c + 0.01 * b * c * c + 0.02 * j;
            // Band 7 is the one without any flag. The last letdown, at c = 1, loses its S flag
            // where 3b + 4 is a multiple of 5, for instance at bands 2 and 12.
            letdowns[j].flag_use_K[b] = b == 7 ? 0 : ((b + j) % 4 != 0);
            letdowns[j].flag_use_S[b] = b == 7 ? 0 : ((b * 3 + j) % 5 != 0);
        }
    }
    tx::colorant whole;
    tx::fitColorant(whole, letdowns, 5, char(typeK), char(typeS), 1);
    for (int band = 0; band < tx::bandCount; ++band) {
        tx::colorant one;
        // 99 marks the cells a one-band fit must leave alone. The types of the other bands are
        // expected to keep the 0 they start with.
        std::fill(std::begin(one.coefK), std::end(one.coefK), 99.0);
        std::fill(std::begin(one.coefS), std::end(one.coefS), 99.0);
        tx::fitKSAtWavelength(&one, letdowns, 5, typeK, typeS, true, band);
        for (int b = 0; b < tx::bandCount; ++b) {
            for (int term = 0; term < 3; ++term) {
                const int at = term * tx::bandCount + b;
                const double k = b == band ? whole.coefK[at] : 99.0;
                const double s = b == band ? whole.coefS[at] : 99.0;
                QCOMPARE(one.coefK[at], k);
                QCOMPARE(one.coefS[at], s);
            }
            QCOMPARE(int(one.typek[b]), b == band ? typeK : 0);
            QCOMPARE(int(one.typeS[b]), b == band ? typeS : 0);
        }
    }
    for (int term = 0; term < 3; ++term) {
        QCOMPARE(whole.coefK[term * tx::bandCount + 7], 0.0);
        QCOMPARE(whole.coefS[term * tx::bandCount + 7], 0.0);
    }
}

// The moc output is included after the class because Q_OBJECT is used in a .cpp file, and the
// generated code needs the class definition.
QTEST_APPLESS_MAIN(TestCurveFitting)

#include "TestCurveFitting.moc"
