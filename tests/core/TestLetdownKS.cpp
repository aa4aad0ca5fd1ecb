#include "KubelkaMunk.h"
#include "LetdownKS.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr double saunderson[5] = {0.04, 0.65, 0.06, 1.0, 0.4};

void fill(char *flags, char value)
{
    std::fill(flags, flags + tx::bandCount, value);
}

void fill(double *values, double value)
{
    std::fill(values, values + tx::bandCount, value);
}

// Letdowns at the given concentrations with every own flag set and flat internal
// reflectances far apart, and pair tables with every flag set, as intake leaves them.
struct Set
{
    explicit Set(const QVector<double> &concentrations)
        : letdowns(concentrations.size()), tables(concentrations.size())
    {
        for (int i = 0; i < concentrations.size(); ++i) {
            tx::letdown &record = letdowns[i];
            record.cc = concentrations[i];
            fill(record.flag_use_K, 1);
            fill(record.flag_use_S, 1);
            fill(record.rint, 0.2 + 0.6 / (1 + i));
            for (tx::ks &pair : tables[i].tab_ld) {
                fill(pair.flag_use_K, 1);
                fill(pair.flag_use_S, 1);
            }
        }
    }

    int count() const { return int(letdowns.size()); }

    std::vector<tx::letdown> letdowns;
    std::vector<tx::letdownTable> tables;
};

// A colorant of absorption k and scattering s per unit concentration let down in a white of
// absorption kw and scattering sw: the internal reflectance of each tint, and the white's
// share as K_2 and S_2.
Set tints(const QVector<double> &concentrations, double k, double s, double kw, double sw)
{
    Set set(concentrations);
    for (tx::letdown &record : set.letdowns) {
        const double K = record.cc * k + (1 - record.cc) * kw;
        const double S = record.cc * s + (1 - record.cc) * sw;
        const double q = K / S;
        fill(record.rint, 1 + q - std::sqrt(q * q + 2 * q));
        fill(record.K_2, (1 - record.cc) * kw);
        fill(record.S_2, (1 - record.cc) * sw);
    }
    return set;
}

tx::KSFitSettings settings(bool sFromK)
{
    tx::KSFitSettings result;
    result.sFromK = sFromK;
    return result;
}

bool allFinite(const tx::colorant &coefficients)
{
    for (int i = 0; i < 3 * tx::bandCount; ++i) {
        if (!std::isfinite(coefficients.coefK[i]) || !std::isfinite(coefficients.coefS[i]))
            return false;
    }
    return true;
}

} // namespace

// K and S of a colorant from its letdowns: which bands and pairs take part, the outlier
// rules, the guards against values the model cannot give, and the predicted letdown.
class TestLetdownKS : public QObject
{
    Q_OBJECT

private slots:
    void referenceIsTheMostConcentratedUsedLetdown_data();
    void referenceIsTheMostConcentratedUsedLetdown();
    void kOutliersPerUnitConcentration_data();
    void kOutliersPerUnitConcentration();
    void sOutliersPerUnitConcentration_data();
    void sOutliersPerUnitConcentration();
    void weakTintsKeepTheirFlags();
    void referenceIsReadAsTheLetdownsStand();
    void equalInternalReflectances_data();
    void equalInternalReflectances();
    void unusableInternalReflectance_data();
    void unusableInternalReflectance();
    void nonFinitePairValueCountsAsNone_data();
    void nonFinitePairValueCountsAsNone();
    void refusedSets_data();
    void refusedSets();
    void fittingOnlyFitsAsTheyStand();
    void singleLetdown();
    void mixedComponentAtTheComplement();
    void predictionAddsTheMixedColorantBelowFullStrength();
};

void TestLetdownKS::referenceIsTheMostConcentratedUsedLetdown_data()
{
    QTest::addColumn<QVector<double>>("concentrations");
    QTest::addColumn<QVector<int>>("kFlags");
    QTest::addColumn<QVector<int>>("sFlags");
    QTest::addColumn<int>("kReference");
    QTest::addColumn<int>("sReference");
    QTest::newRow("highest used") << QVector<double>{0.1, 0.5, 0.25} << QVector<int>{1, 1, 1}
                                  << QVector<int>{1, 0, 1} << 1 << 2;
    QTest::newRow("earliest on ties") << QVector<double>{0.1, 0.5, 0.5} << QVector<int>{1, 1, 1}
                                      << QVector<int>{1, 1, 1} << 1 << 1;
    QTest::newRow("none used") << QVector<double>{0.1, 0.5, 0.25} << QVector<int>{0, 0, 0}
                               << QVector<int>{0, 0, 0} << 0 << 0;
    QTest::newRow("letdown 0 counts unused") << QVector<double>{0.5, 0.25, 0.1} << QVector<int>{0, 1, 1}
                                             << QVector<int>{0, 1, 0} << 0 << 0;
}

void TestLetdownKS::referenceIsTheMostConcentratedUsedLetdown()
{
    QFETCH(QVector<double>, concentrations);
    QFETCH(QVector<int>, kFlags);
    QFETCH(QVector<int>, sFlags);
    Set set(concentrations);
    for (int i = 0; i < set.count(); ++i) {
        set.letdowns[i].flag_use_K[9] = char(kFlags[i]);
        set.letdowns[i].flag_use_S[9] = char(sFlags[i]);
    }
    int kReference = -1, sReference = -1;
    tx::referenceLetdowns(set.letdowns.data(), set.count(), 9, kReference, sReference);
    QTEST(kReference, "kReference");
    QTEST(sReference, "sReference");
}

// Letdown 0 at cc 1 with K 2, letdown 1 at cc 0.5 with the given mean K: the reference's K
// per unit is 2, so the bounds are 1 and 3 per unit, 0.5 and 1.5 at cc 0.5, and exact.
void TestLetdownKS::kOutliersPerUnitConcentration_data()
{
    QTest::addColumn<double>("meanK");
    QTest::addColumn<int>("used");
    QTest::newRow("half") << 0.5 << 1;
    QTest::newRow("one and a half") << 1.5 << 1;
    QTest::newRow("below half") << 0.4999 << 0;
    QTest::newRow("above one and a half") << 1.5001 << 0;
    QTest::newRow("negative mean") << -1.0 << 0;
}

void TestLetdownKS::kOutliersPerUnitConcentration()
{
    QFETCH(double, meanK);
    Set set({1.0, 0.5});
    set.tables[0].tab_ld[0].K[4] = 2.0;
    set.tables[1].tab_ld[0].K[4] = meanK;
    tx::averageLetdownPairs(set.letdowns.data(), set.tables.data(), 2, true);
    QCOMPARE(set.letdowns[1].K[4], meanK);
    QTEST(int(set.letdowns[1].flag_use_K[4]), "used");
    QCOMPARE(int(set.letdowns[0].flag_use_K[4]), 1);
}

// The same set for S: judged only without S from K, and only upwards, at 3 times the
// reference's S per unit (6 per unit, 3 at cc 0.5).
void TestLetdownKS::sOutliersPerUnitConcentration_data()
{
    QTest::addColumn<double>("meanS");
    QTest::addColumn<bool>("sFromK");
    QTest::addColumn<int>("used");
    QTest::newRow("three times") << 3.0 << false << 1;
    QTest::newRow("above three times") << 3.0001 << false << 0;
    QTest::newRow("far below") << 0.001 << false << 1;
    QTest::newRow("negative mean") << -1.0 << false << 0;
    QTest::newRow("S from K: not judged here") << 3.0001 << true << 1;
    QTest::newRow("S from K: negative mean kept") << -1.0 << true << 1;
}

void TestLetdownKS::sOutliersPerUnitConcentration()
{
    QFETCH(double, meanS);
    QFETCH(bool, sFromK);
    Set set({1.0, 0.5});
    set.tables[0].tab_ld[0].S[4] = 2.0;
    set.tables[1].tab_ld[0].S[4] = meanS;
    tx::averageLetdownPairs(set.letdowns.data(), set.tables.data(), 2, sFromK);
    QCOMPARE(set.letdowns[1].S[4], meanS);
    QTEST(int(set.letdowns[1].flag_use_S[4]), "used");
}

// Tints of 1 to 25 %: compared in one unit, exact data keep every flag. Comparing K per unit
// with the reference's K at its concentration would drop all of them.
void TestLetdownKS::weakTintsKeepTheirFlags()
{
    Set set = tints({0.01, 0.05, 0.1, 0.25}, 0.8, 0.3, 0.01, 1.0);
    tx::colorant coefficients;
    QVERIFY(tx::characterizeLetdowns(coefficients, set.letdowns.data(), set.tables.data(), 4, settings(false)));
    for (const tx::letdown &record : set.letdowns) {
        QCOMPARE(int(record.flag_use_K[0]), 1);
        QCOMPARE(int(record.flag_use_S[0]), 1);
    }
    QVERIFY(std::fabs(coefficients.coefK[0] / 0.8 - 1) < 1e-9);
}

// Letdowns 0 and 1 are judged against letdown 2 while it still holds its last pair solution;
// letdown 2 against its own mean.
void TestLetdownKS::referenceIsReadAsTheLetdownsStand()
{
    Set set({0.2, 0.4, 0.8});
    const int band = 6;
    set.tables[0].tab_ld[0].K[band] = 0.2; // 1 per unit
    set.tables[0].tab_ld[1].K[band] = 0.2;
    set.tables[1].tab_ld[0].K[band] = 0.4; // 1 per unit
    set.tables[1].tab_ld[1].K[band] = 0.4;
    set.tables[2].tab_ld[0].K[band] = 0.8;
    set.tables[2].tab_ld[1].K[band] = 0.8;
    // Letdown 2's last pair solution: 10 per unit, so letdowns 0 and 1 fall outside.
    set.letdowns[2].K[band] = 8.0;
    tx::averageLetdownPairs(set.letdowns.data(), set.tables.data(), 3, true);
    QCOMPARE(int(set.letdowns[0].flag_use_K[band]), 0);
    QCOMPARE(int(set.letdowns[1].flag_use_K[band]), 0);
    QCOMPARE(int(set.letdowns[2].flag_use_K[band]), 1);
    QCOMPARE(set.letdowns[2].K[band], 0.8);
}

void TestLetdownKS::equalInternalReflectances_data()
{
    QTest::addColumn<bool>("sFromK");
    QTest::newRow("S values only") << true;
    QTest::newRow("S from pairs") << false;
}

// Two letdowns alike at band 7: no pair solution there, means of -1, own K flags cleared
// (own S flags only when S comes from the pairs). A second computation, with the band now
// solvable, keeps every flag the first cleared.
void TestLetdownKS::equalInternalReflectances()
{
    QFETCH(bool, sFromK);
    Set set = tints({0.5, 1.0}, 0.8, 0.3, 0.01, 1.0);
    const int band = 7;
    set.letdowns[1].rint[band] = set.letdowns[0].rint[band];
    tx::solveLetdownPairs(set.letdowns.data(), set.tables.data(), 2);
    tx::averageLetdownPairs(set.letdowns.data(), set.tables.data(), 2, sFromK);
    for (int i = 0; i < 2; ++i) {
        const tx::letdown &record = set.letdowns[i];
        const tx::letdownTable &table = set.tables[i];
        QCOMPARE(table.tab_ld[0].K[band], -1.0);
        QCOMPARE(table.tab_ld[0].S[band], -1.0);
        QCOMPARE(int(table.tab_ld[0].flag_use_K[band]), 0);
        QCOMPARE(int(table.tab_ld[0].flag_use_S[band]), 0);
        QCOMPARE(table.Kmoy[band], -1.0);
        QCOMPARE(table.Smoy[band], -1.0);
        QCOMPARE(int(record.flag_use_K[band]), 0);
        QCOMPARE(int(record.flag_use_S[band]), sFromK ? 1 : 0);
        QCOMPARE(int(record.flag_use_K[band + 1]), 1);
    }

    set.letdowns[1].rint[band] = set.letdowns[1].rint[band + 1];
    tx::colorant coefficients;
    QVERIFY(tx::characterizeLetdowns(coefficients, set.letdowns.data(), set.tables.data(), 2, settings(sFromK)));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(int(set.tables[i].tab_ld[0].flag_use_K[band]), 0);
        QCOMPARE(int(set.tables[i].tab_ld[0].flag_use_S[band]), 0);
        QCOMPARE(int(set.letdowns[i].flag_use_K[band]), 0);
        if (!sFromK)
            QCOMPARE(int(set.letdowns[i].flag_use_S[band]), 0);
    }
    QCOMPARE(coefficients.coefK[band], 0.0);
    QVERIFY(std::fabs(coefficients.coefK[band + 1] / 0.8 - 1) < 1e-9);
}

void TestLetdownKS::unusableInternalReflectance_data()
{
    QTest::addColumn<double>("rint");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative: at or below the surface reflection") << -0.02;
    QTest::newRow("one: 100 %") << 1.0;
    QTest::newRow("above one") << 1.01;
}

// Letdown 1 of three is unusable at band 3: its own flags there, its pairs and the other
// letdowns' pairs with it are cleared, the pair of letdowns 0 and 2 stays, its S is not
// derived from K there, and every coefficient is finite.
void TestLetdownKS::unusableInternalReflectance()
{
    QFETCH(double, rint);
    Set set = tints({0.2, 0.5, 1.0}, 0.8, 0.3, 0.01, 1.0);
    const int band = 3;
    set.letdowns[1].rint[band] = rint;
    tx::colorant coefficients;
    QVERIFY(tx::characterizeLetdowns(coefficients, set.letdowns.data(), set.tables.data(), 3, settings(true)));
    QVERIFY(allFinite(coefficients));
    const tx::letdown &unusable = set.letdowns[1];
    QCOMPARE(int(unusable.flag_use_K[band]), 0);
    QCOMPARE(int(unusable.flag_use_S[band]), 0);
    QCOMPARE(unusable.S[band], -1.0);
    for (int pair = 0; pair < 2; ++pair) {
        QCOMPARE(set.tables[1].tab_ld[pair].K[band], -1.0);
        QCOMPARE(int(set.tables[1].tab_ld[pair].flag_use_K[band]), 0);
        QCOMPARE(int(set.tables[1].tab_ld[pair].flag_use_S[band]), 0);
    }
    // Letdown 1 is pair 0 of letdown 0 and pair 1 of letdown 2.
    for (int owner : {0, 2}) {
        const tx::ks &withUnusable = set.tables[owner].tab_ld[owner == 0 ? 0 : 1];
        const tx::ks &withOther = set.tables[owner].tab_ld[owner == 0 ? 1 : 0];
        QCOMPARE(int(withUnusable.flag_use_K[band]), 0);
        QCOMPARE(int(withUnusable.flag_use_S[band]), 0);
        QCOMPARE(int(withOther.flag_use_K[band]), 1);
        QCOMPARE(int(withOther.flag_use_S[band]), 1);
        QCOMPARE(int(set.letdowns[owner].flag_use_K[band]), 1);
    }
    QVERIFY(std::fabs(coefficients.coefK[band] / 0.8 - 1) < 1e-9);
    QCOMPARE(int(unusable.flag_use_K[band + 1]), 1);
}

void TestLetdownKS::nonFinitePairValueCountsAsNone_data()
{
    QTest::addColumn<double>("mixed");
    QTest::newRow("infinite") << 0.1;
    QTest::newRow("not a number") << 0.0;
}

// Two internal reflectances one step apart whose K/S rounds to the same value: the pair
// solution divides by zero.
void TestLetdownKS::nonFinitePairValueCountsAsNone()
{
    QFETCH(double, mixed);
    const double first = 0.02834747652200631;
    const double second = std::nextafter(first, 1.0);
    QCOMPARE(tx::kubelkaMunk(first), tx::kubelkaMunk(second));
    Set set({0.5, 0.25});
    const int band = 12;
    set.letdowns[0].rint[band] = first;
    set.letdowns[1].rint[band] = second;
    for (tx::letdown &record : set.letdowns) {
        record.K_2[band] = mixed;
        record.S_2[band] = mixed;
    }
    tx::solveLetdownPairs(set.letdowns.data(), set.tables.data(), 2);
    for (int i = 0; i < 2; ++i) {
        const tx::ks &pair = set.tables[i].tab_ld[0];
        QCOMPARE(pair.K[band], -1.0);
        QCOMPARE(int(pair.flag_use_K[band]), 0);
        QVERIFY(std::isfinite(set.letdowns[i].K[band]) && std::isfinite(set.letdowns[i].S[band]));
        QVERIFY(std::isfinite(pair.S[band]));
    }
}

void TestLetdownKS::refusedSets_data()
{
    QTest::addColumn<QVector<double>>("concentrations");
    QTest::addColumn<int>("without");
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("zero") << QVector<double>{0.5, 0.0, 0.25} << 1;
    QTest::newRow("negative") << QVector<double>{-0.1, 0.5} << 0;
    QTest::newRow("above one") << QVector<double>{0.5, 1.0000001} << 1;
    QTest::newRow("not a number") << QVector<double>{0.5, notANumber} << 1;
    QTest::newRow("one letdown") << QVector<double>{0.5} << -1;
    QTest::newRow("22 letdowns") << QVector<double>(22, 0.5) << -1;
}

void TestLetdownKS::refusedSets()
{
    QFETCH(QVector<double>, concentrations);
    QFETCH(int, without);
    Set set(concentrations);
    const Set before = set;
    QCOMPARE(tx::letdownWithoutConcentration(set.letdowns.data(), set.count()), without);
    tx::colorant coefficients;
    coefficients.coefK[0] = 7.0;
    QVERIFY(!tx::characterizeLetdowns(coefficients, set.letdowns.data(), set.tables.data(), set.count(), settings(true)));
    QCOMPARE(coefficients.coefK[0], 7.0);
    QCOMPARE(std::memcmp(set.letdowns.data(), before.letdowns.data(), set.letdowns.size() * sizeof(tx::letdown)), 0);
    QCOMPARE(std::memcmp(set.tables.data(), before.tables.data(), set.tables.size() * sizeof(tx::letdownTable)), 0);
}

void TestLetdownKS::fittingOnlyFitsAsTheyStand()
{
    Set set({0.25, 0.5});
    fill(set.letdowns[0].K, 0.5);
    fill(set.letdowns[1].K, 1.0);
    const Set before = set;
    tx::KSFitSettings only = settings(true);
    only.fittingOnly = true;
    tx::colorant coefficients;
    QVERIFY(tx::characterizeLetdowns(coefficients, set.letdowns.data(), set.tables.data(), 2, only));
    QCOMPARE(coefficients.coefK[0], 2.0);
    QCOMPARE(std::memcmp(set.letdowns.data(), before.letdowns.data(), set.letdowns.size() * sizeof(tx::letdown)), 0);
}

void TestLetdownKS::singleLetdown()
{
    tx::letdown record;
    record.rint[0] = 0.25;
    record.rint[1] = 0.0;
    record.cc = 0.0;
    tx::colorant coefficients;
    coefficients.coefK[tx::bandCount] = 3.0;
    coefficients.typek[0] = 4;
    tx::characterizeSingleLetdown(coefficients, record);
    QCOMPARE(record.K[0], 0.75 * 0.75 / 0.5);
    QCOMPARE(record.K[1], 0.0);
    QCOMPARE(coefficients.coefK[0], 1.125);
    QCOMPARE(coefficients.coefS[31], 1.0);
    QCOMPARE(int(coefficients.typek[0]), 0);
    QCOMPARE(int(coefficients.typeS[0]), 0);
    QCOMPARE(coefficients.coefK[tx::bandCount], 3.0);
}

// A white of fit type 0 at 1 - cc; a band of unknown type keeps what the scratch held.
void TestLetdownKS::mixedComponentAtTheComplement()
{
    tx::colorant white;
    fill(white.coefK, 0.01);
    fill(white.coefS, 1.0);
    white.typek[2] = 9;
    tx::letdown scratch;
    scratch.K[2] = 0.125;
    tx::letdown record;
    record.cc = 0.25;
    tx::mixComponent(record, white, scratch);
    QCOMPARE(record.K_2[0], 0.01 * 0.75);
    QCOMPARE(record.S_2[31], 0.75);
    QCOMPARE(record.K_2[2], 0.125);
    QCOMPARE(record.cc, 0.25);
}

// At cc 1 the letdown is the colorant alone: K_2 and S_2 do not count, and a colorant
// whose coefficients are still zero predicts 100 %.
void TestLetdownKS::predictionAddsTheMixedColorantBelowFullStrength()
{
    tx::letdown alone;
    alone.cc = 1.0;
    fill(alone.K_2, 5.0);
    fill(alone.S_2, 0.5);
    tx::predictLetdown(alone, tx::colorant(), saunderson);
    QVERIFY(std::fabs(alone.reflectance[0] - 1.0) < 1e-15);

    tx::colorant colorant;
    fill(colorant.coefK, 0.6);
    fill(colorant.coefS, 0.2);
    tx::letdown tint;
    tint.cc = 0.5;
    fill(tint.K_2, 0.2);
    fill(tint.S_2, 0.4);
    tx::predictLetdown(tint, colorant, saunderson);
    // K/S = (0.3 + 0.2) / (0.1 + 0.4) = 1: rho = 2 - sqrt(3), then the surface.
    const double rho = 2 - std::sqrt(3.0);
    const double k2 = (0.65 + 0.06 * rho) / (1.0 + 0.4 * rho);
    const double expected = 0.04 + 0.96 * (1 - k2) * rho / (1 - k2 * rho);
    QVERIFY(std::fabs(tint.reflectance[0] - expected) < 1e-15);
}

QTEST_APPLESS_MAIN(TestLetdownKS)
#include "TestLetdownKS.moc"
