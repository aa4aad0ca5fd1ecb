/*
 * Checks the colour difference formulas in two forms, as plain functions on numbers and as
 * functions that fill tx::sample records, against expected values written into the tests. A record
 * carries one result set per illuminant, res1 to res3: slots 0 to 2 hold the coordinates, 3 to 5
 * the component differences as sample against standard, 6 the total and 7 the metamerism index,
 * while the spectral comparison goes to meta. The record tests start from tristimulus values or
 * from a spectrum put through computeXYZ, since coordinates and differences build on X, Y, Z. Odd
 * values planted in result slots show which of them a call leaves alone.
 */
#include "ColorDifference.h"
#include "ColorFixtures.h"
#include "Colorimetry.h"
#include "ColorSystem.h"
#include "NearlyEqual.h"
#include "Settings.h"
#include "illuminant.h"
#include "observer.h"

#include <QtTest>

#include <cstring>

using namespace colorFixtures;

namespace {

// Plain carrier for one colour, so that a test row can hold a standard and a sample as one cell
// each.
struct Lab
{
    double L, a, b;
};

// Inverts L*, a*, b* to X, Y, Z under d65White, so the record functions have to find the
// coordinates again themselves. That round trip adds rounding, which is why record results are
// compared to 1e-9 where the plain functions are held to 1e-12.
tx::sample fromLab(const Lab &lab)
{
    double X = 0.0, Y = 0.0, Z = 0.0;
    labToXYZ(lab.L, lab.a, lab.b, d65White.Xn, d65White.Yn, d65White.Zn, X, Y, Z);
    return withTristimulus(X, Y, Z);
}

// Only CieLuvCh selects the CIELUV inverse; any other system value is read as L*, C*ab, hab. The
// system passed here has to be the one the difference is later taken in, or the chroma and hue
// found again would not be those given.
tx::sample fromLch(int system, double L, double C, double h)
{
    double X = 0.0, Y = 0.0, Z = 0.0;
    if (system == CieLuvCh)
        luvChToXYZ(L, C, h, d65White.Xn, d65White.Yn, d65White.Zn, X, Y, Z);
    else
        labChToXYZ(L, C, h, d65White.Xn, d65White.Yn, d65White.Zn, X, Y, Z);
    return withTristimulus(X, Y, Z);
}

} // namespace

// The macro specialises a Qt template, so it stands at global scope, outside the unnamed
// namespace, and ahead of the addColumn<Lab> and QFETCH(Lab, ...) that depend on it.
Q_DECLARE_METATYPE(Lab)

class TestColorDifference : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test ties slots together by name: the one ending in _data runs first and fills the rows,
    // then its partner runs once per row. Renaming one without the other leaves the test with no
    // data to fetch.
    void publishedPairs_data();
    void publishedPairs();
    void cmcHueWeight_data();
    void cmcHueWeight();
    void cie94Weights();
    void components();
    void parametricFactors();
    void hueAcrossZero_data();
    void hueAcrossZero();
    void xyzAndYxyTotalIsCielab();
    void fmc2AndNbs();
    void identicalSample_data();
    void identicalSample();
    void pairsOutsideTheTableChangeNothing_data();
    void pairsOutsideTheTableChangeNothing();
    void metamerismIndex();
    void correlation_data();
    void correlation();
    void evaluationMatchesTheOneRecordSteps_data();
    void evaluationMatchesTheOneRecordSteps();
};

void TestColorDifference::publishedPairs_data()
{
    QTest::addColumn<Lab>("standard");
    QTest::addColumn<Lab>("sample");
    QTest::addColumn<double>("cie94");
    QTest::addColumn<double>("cmc");

    // The Lab pairs of the CIEDE2000 test set (Sharma, Wu and Dalal, Color Res. Appl. 30,
    // 2005), the first of each pair taken as the standard. The totals were computed apart
    // from this code from the published CIE94 (kL = kC = kH = 1) and CMC (1:1) formulas, with
    // ΔH = 2·√(C1·C2)·sin(Δh/2).
    QTest::newRow("pair 1") << Lab{50.0000, 2.6772, -79.7751} << Lab{50.0000, 0.0000, -82.7485} << 1.395038867858726 << 1.7387361057261401;
    QTest::newRow("pair 2") << Lab{50.0000, 3.1571, -77.2803} << Lab{50.0000, 0.0000, -82.7485} << 1.934100551629724 << 2.4966084392214842;
    QTest::newRow("pair 3") << Lab{50.0000, 2.8361, -74.0200} << Lab{50.0000, 0.0000, -82.7485} << 2.45433566498226 << 3.3049450059471526;
    QTest::newRow("pair 4") << Lab{50.0000, -1.3802, -84.2814} << Lab{50.0000, 0.0000, -82.7485} << 0.684491865138072 << 0.8573557583636733;
    QTest::newRow("pair 5") << Lab{50.0000, -1.1848, -84.8006} << Lab{50.0000, 0.0000, -82.7485} << 0.6695626981987102 << 0.8833292683548117;
    QTest::newRow("pair 6") << Lab{50.0000, -0.9009, -85.5211} << Lab{50.0000, 0.0000, -82.7485} << 0.6919452749877333 << 0.9782269160004471;
    // Pairs 7 and 8 are the same two colours with the roles swapped. With a neutral standard the
    // CIE94 weights are 1 and the total is √(1² + 2²) = 2.2361; with C* = 2.2361 as standard, SC
    // is 1.1006 and the total falls to 2.0316. An implementation that weighted by the sample, or
    // by a mean of both, would fail here.
    QTest::newRow("pair 7") << Lab{50.0000, 0.0000, 0.0000} << Lab{50.0000, -1.0000, 2.0000} << 2.23606797749979 << 3.50480874216268;
    QTest::newRow("pair 8") << Lab{50.0000, -1.0000, 2.0000} << Lab{50.0000, 0.0000, 0.0000} << 2.0316383154436566 << 2.8793003178961936;
    // In pairs 9 to 12 the hues lie almost 180° apart and b* moves by 0.0001 a row, through the
    // point where the short way round changes side. ΔH may change sign there, but its square may
    // not jump: 2·2.49·sin 90° over SH = 1.03735 stays at 4.8007.
    QTest::newRow("pair 9") << Lab{50.0000, 2.4900, -0.0010} << Lab{50.0000, -2.4900, 0.0009} << 4.800694411712405 << 6.578380696018087;
    QTest::newRow("pair 10") << Lab{50.0000, 2.4900, -0.0010} << Lab{50.0000, -2.4900, 0.0010} << 4.800694449459186 << 6.578380747742416;
    QTest::newRow("pair 11") << Lab{50.0000, 2.4900, -0.0010} << Lab{50.0000, -2.4900, 0.0011} << 4.800694489141699 << 6.578380802119272;
    QTest::newRow("pair 12") << Lab{50.0000, 2.4900, -0.0010} << Lab{50.0000, -2.4900, 0.0012} << 4.800694530759945 << 6.578380859148662;
    // Pairs 13 to 15 repeat pairs 9 to 11 turned to a hue near 90°. The CIE94 totals are the same
    // because its weights depend on chroma alone, while the CMC totals move since its hue weight
    // depends on the standard's hue.
    QTest::newRow("pair 13") << Lab{50.0000, -0.0010, 2.4900} << Lab{50.0000, 0.0009, -2.4900} << 4.800694411712405 << 6.67492320672679;
    QTest::newRow("pair 14") << Lab{50.0000, -0.0010, 2.4900} << Lab{50.0000, 0.0010, -2.4900} << 4.800694449459186 << 6.674923259210211;
    QTest::newRow("pair 15") << Lab{50.0000, -0.0010, 2.4900} << Lab{50.0000, 0.0011, -2.4900} << 4.800694489141699 << 6.6749233143850875;
    QTest::newRow("pair 16") << Lab{50.0000, 2.5000, 0.0000} << Lab{50.0000, 0.0000, -2.5000} << 3.40774352379059 << 4.668529970717511;
    QTest::newRow("pair 17") << Lab{50.0000, 2.5000, 0.0000} << Lab{73.0000, 25.0000, -18.0000} << 34.68916319804271 << 42.10875484558739;
    QTest::newRow("pair 18") << Lab{50.0000, 2.5000, 0.0000} << Lab{61.0000, -5.0000, 29.0000} << 29.441373277787235 << 39.458890643655465;
    QTest::newRow("pair 19") << Lab{50.0000, 2.5000, 0.0000} << Lab{56.0000, -27.0000, -3.0000} << 27.914087807065137 << 38.36005919207737;
    QTest::newRow("pair 20") << Lab{50.0000, 2.5000, 0.0000} << Lab{58.0000, 24.0000, 15.0000} << 24.937660823159632 << 33.93663806739496;
    QTest::newRow("pair 21") << Lab{50.0000, 2.5000, 0.0000} << Lab{50.0000, 3.1736, 0.5854} << 0.8221316296606851 << 1.1440016792747918;
    // Hue and lightness agree in this pair, so the CIE94 total is the chroma term alone: 0.7972 /
    // (1 + 0.045·2.5) = 0.7166.
    QTest::newRow("pair 22") << Lab{50.0000, 2.5000, 0.0000} << Lab{50.0000, 3.2972, 0.0000} << 0.7165842696629214 << 1.0060041947984746;
    QTest::newRow("pair 23") << Lab{50.0000, 2.5000, 0.0000} << Lab{50.0000, 1.8634, 0.5757} << 0.8048753030728256 << 1.1130254740884828;
    QTest::newRow("pair 24") << Lab{50.0000, 2.5000, 0.0000} << Lab{50.0000, 3.2592, 0.3350} << 0.7528439369501395 << 1.0533532771968364;
    QTest::newRow("pair 25") << Lab{60.2574, -34.0099, 36.2677} << Lab{60.4626, -34.1751, 39.4387} << 1.3909947094745156 << 1.4282295092998252;
    QTest::newRow("pair 26") << Lab{63.0109, -31.0961, -5.8663} << Lab{62.8187, -29.7946, -4.0864} << 1.2480892887226744 << 1.254814302699569;
    QTest::newRow("pair 27") << Lab{61.2901, 3.7196, -5.3901} << Lab{61.4292, 2.2480, -4.9620} << 1.2979578686637894 << 1.768380607739622;
    QTest::newRow("pair 28") << Lab{35.0831, -44.1164, 3.7933} << Lab{35.0232, -40.0716, 1.5901} << 1.820450882751858 << 2.025833672300842;
    QTest::newRow("pair 29") << Lab{22.7233, 20.0904, -46.6940} << Lab{23.0331, 14.9730, -42.5619} << 2.5561330875664043 << 3.086955079314599;
    QTest::newRow("pair 30") << Lab{36.4612, 47.8580, 18.3852} << Lab{36.2715, 50.5065, 21.2231} << 1.4249130278895645 << 1.7489353251517485;
    QTest::newRow("pair 31") << Lab{90.8027, -2.0831, 1.4410} << Lab{91.1528, -1.6435, 0.0447} << 1.4194526106557421 << 1.9009516450547213;
    QTest::newRow("pair 32") << Lab{90.9257, -0.5406, -0.9208} << Lab{88.6381, -0.8985, -0.7239} << 2.322568503297643 << 1.702581481913081;
    // The last two standards are darker than L* = 16, where the CMC lightness weight is the
    // constant 0.511. Here ΔL* is -0.9033, which gives 1.768 of the 1.803 total.
    QTest::newRow("pair 33") << Lab{6.7747, -0.2908, -2.4247} << Lab{5.8714, -0.0985, -2.2286} << 0.9385330841032812 << 1.8031720665941906;
    QTest::newRow("pair 34") << Lab{2.0776, 0.0795, -1.1350} << Lab{0.9033, -0.0636, -0.5514} << 1.3065446379746524 << 2.4493441744916757;
}

void TestColorDifference::publishedPairs()
{
    QFETCH(Lab, standard);
    QFETCH(Lab, sample);
    QFETCH(double, cie94);
    QFETCH(double, cmc);

    double C = 0.0, h = 0.0, stdC = 0.0, stdh = 0.0, dL = 0.0, dC = 0.0, dH = 0.0, dE = 0.0;
    chromaHue(sample.a, sample.b, C, h);
    chromaHue(standard.a, standard.b, stdC, stdh);
    // The sample's L*, C*, h come first and the standard's second. The order matters for the total
    // too, not just for the signs, because the weights are taken from the standard.
    cie94Difference(sample.L, C, h, standard.L, stdC, stdh, 1.0, 1.0, 1.0, dL, dC, dH, dE);
    TX_COMPARE_NEAR(dE, cie94, 1e-12);
    cmcDifference(sample.L, C, h, standard.L, stdC, stdh, 1.0, 1.0, 1.0, dL, dC, dH, dE);
    TX_COMPARE_NEAR(dE, cmc, 1e-12);

    // The same through the records, from X, Y, Z under illuminant 1.
    tx::sample sampleRecord = fromLab(sample);
    tx::sample standardRecord = fromLab(standard);
    // Only the first table is given, so only res1 may be filled. The records arrive with X, Y, Z
    // alone, so the call must also work out L*, C*, h for both of them before it can take a
    // difference.
    computeDifferences(&sampleRecord, &standardRecord, &d65White, nullptr, nullptr, 1, 1, 1, 1, 1,
                       1, CieLabCh, DiffLabCh94);
    TX_COMPARE_NEAR(sampleRecord.res1[6], cie94, 1e-9);
    computeDifferences(&sampleRecord, &standardRecord, &d65White, nullptr, nullptr, 1, 1, 1, 1, 1,
                       1, CieLabCh, DiffCmc);
    TX_COMPARE_NEAR(sampleRecord.res1[6], cmc, 1e-9);
    // The standard is written to as well: its coordinates land in its own res1, which is why
    // computeDifferences needs both records modifiable.
    TX_COMPARE_NEAR(standardRecord.res1[0], standard.L, 1e-9);
    TX_COMPARE_NEAR(standardRecord.res1[1], stdC, 1e-9);
    // The second table was null, so the second result set must still hold its initial zero.
    QCOMPARE(sampleRecord.res2[6], 0.0);
}

void TestColorDifference::cmcHueWeight_data()
{
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("weightedHue");
    QTest::addColumn<double>("total");

    // Standard L*, C*, h = 50, 30, hue; sample 52, 33, hue + 4. T is 0.7581 at 200° and
    // 0.6428 at 10°; 164° and 345° still take the 0.56 branch.
    QTest::newRow("200") << 200.0 << 1.4393745316227529 << 2.7698690579433305;
    QTest::newRow("10") << 10.0 << 1.6968711300220507 << 2.912000547350561;
    // The two branches nearly meet at the limits, so a wrong comparison would be easy to miss. At
    // 164° the 0.56 branch gives T = 0.56 + 0.2·|cos 332°| = 0.7366 and the other 0.36 + 0.4·|cos
    // 199°| = 0.7382. That moves ΔH in the third decimal, far beyond the 1e-12 allowed.
    QTest::newRow("164") << 164.0 << 1.4812510252810065 << 2.791859623219564;
    QTest::newRow("345") << 345.0 << 1.4780219939503942 << 2.7901477685722584;
    // A tenth of a degree outside either limit the 0.36 branch applies. Together with the two rows
    // before, this pins both ends of the range as inclusive.
    QTest::newRow("163.9") << 163.9 << 1.4775566913811269 << 2.78990131225332;
    QTest::newRow("345.1") << 345.1 << 1.483164518956163 << 2.792875318763464;
}

void TestColorDifference::cmcHueWeight()
{
    QFETCH(double, hue);
    QFETCH(double, weightedHue);
    QFETCH(double, total);
    double dL = 0.0, dC = 0.0, dH = 0.0, dE = 0.0;
    // Chroma and lightness are the same in each row and the sample stays 4° ahead, so the
    // unweighted ΔH = 2·√(30·33)·sin 2° = 2.1962 is constant and the rows differ only through the
    // hue weight.
    cmcDifference(52.0, 33.0, hue + 4.0, 50.0, 30.0, hue, 1.0, 1.0, 1.0, dL, dC, dH, dE);
    TX_COMPARE_NEAR(dH, weightedHue, 1e-12);
    TX_COMPARE_NEAR(dE, total, 1e-12);
    // Hue enters neither of these weights, so one pair of numbers serves every row: 2 / 1.0883 for
    // lightness and 3 / 2.0120 for chroma.
    TX_COMPARE_NEAR(dL, 1.8377059182428308, 1e-12);
    TX_COMPARE_NEAR(dC, 1.4910441019376082, 1e-12);
}

void TestColorDifference::cie94Weights()
{
    // C*std = 30: SC = 2.35, SH = 1.45.
    double dL = 0.0, dC = 0.0, dH = 0.0, dE = 0.0;
    // The sample's chroma exceeds the standard's by exactly SC, so the weighted ΔC must come out
    // as 2.35 / 2.35 = 1. With equal hues nothing may leak into ΔH.
    cie94Difference(50.0, 32.35, 90.0, 50.0, 30.0, 90.0, 1.0, 1.0, 1.0, dL, dC, dH, dE);
    TX_COMPARE_NEAR(dC, 1.0, 1e-12);
    TX_COMPARE_NEAR(dH, 0.0, 1e-12);
    // ΔH = 2·30·sin(1.45°/2) at equal chroma, so that ΔH/SH is 2·30·sin(0.725°)/1.45.
    cie94Difference(50.0, 30.0, 91.45, 50.0, 30.0, 90.0, 1.0, 1.0, 1.0, dL, dC, dH, dE);
    TX_COMPARE_NEAR(dH, 60.0 * std::sin(0.725 * M_PI / 180.0) / 1.45, 1e-9);
}

void TestColorDifference::components()
{
    // Pair 25 of the published set, worked by hand.
    tx::sample sample = fromLab({60.4626, -34.1751, 39.4387});
    tx::sample standard = fromLab({60.2574, -34.0099, 36.2677});
    // The same white is passed for the first and second tables, so both result sets must agree;
    // the comparison of res2[5] with res1[5] below relies on it.
    differenceLabCh76(&sample, &standard, &d65White, &d65White, nullptr);
    TX_COMPARE_NEAR(sample.res1[3], 0.20520000000000493, 1e-9);
    TX_COMPARE_NEAR(sample.res1[4], 2.4663055309226536, 1e-9);
    // The sign carries the direction of the hue shift: the sample lies at about 130.9° and the
    // standard at 133.2°, so ΔH is negative. The unweighted components combine to the total as
    // √(0.2052² + 2.4663² + 2.0000²) = 3.1819.
    TX_COMPARE_NEAR(sample.res1[5], -1.9999672667672204, 1e-9);
    TX_COMPARE_NEAR(sample.res1[6], 3.181923801727505, 1e-9);
    QCOMPARE(sample.res2[5], sample.res1[5]);

    // The same records are used again, so each formula has to overwrite slots 3 to 6 in full. Here
    // C*std = 49.72 gives SC = 3.237 and SH = 1.746, which turn 2.4663 into 0.7618 and -2.0000
    // into -1.1456.
    differenceCie94(&sample, &standard, &d65White, nullptr, nullptr, 1, 1, 1);
    TX_COMPARE_NEAR(sample.res1[3], 0.20520000000000493, 1e-9);
    TX_COMPARE_NEAR(sample.res1[4], 0.7618230322769097, 1e-9);
    TX_COMPARE_NEAR(sample.res1[5], -1.145593692928913, 1e-9);
    TX_COMPARE_NEAR(sample.res1[6], 1.3909947094745156, 1e-9);

    differenceCmc(&sample, &standard, &d65White, nullptr, nullptr, 1, 1, 1);
    // In CMC the lightness is weighted too: SL is 1.1965 at L* = 60.2574, so 0.2052 becomes
    // 0.1715, where CIE94 leaves it as it is.
    TX_COMPARE_NEAR(sample.res1[3], 0.17149898409162512, 1e-9);
    TX_COMPARE_NEAR(sample.res1[4], 0.9637989028313773, 1e-9);
    TX_COMPARE_NEAR(sample.res1[5], -1.0399612034068355, 1e-9);
    TX_COMPARE_NEAR(sample.res1[6], 1.4282295092998252, 1e-9);

    // The standard now holds L*, C*ab, hab; its differences and meta are left alone.
    TX_COMPARE_NEAR(standard.res1[1], std::hypot(-34.0099, 36.2677), 1e-9);
    // With a* negative and b* positive atan gives -46.84°, a quadrant off; adding 180° brings it
    // to the 133.16° that hab must hold.
    TX_COMPARE_NEAR(standard.res1[2], 180.0 + std::atan(36.2677 / -34.0099) * 180.0 / M_PI, 1e-9);
    QCOMPARE(standard.res1[6], 0.0);

    // CIELUV of X, Y, Z 31, 32.5, 34 against 30, 32, 35, worked by hand.
    sample = withTristimulus(31.0, 32.5, 34.0);
    standard = withTristimulus(30.0, 32.0, 35.0);
    differenceLuvCh(&sample, &standard, &d65White, nullptr, nullptr);
    TX_COMPARE_NEAR(sample.res1[3], 0.41111036450143956, 1e-12);
    TX_COMPARE_NEAR(sample.res1[4], 0.7894294371198822, 1e-12);
    TX_COMPARE_NEAR(sample.res1[5], -4.599172283560762, 1e-9);
    TX_COMPARE_NEAR(sample.res1[6], 4.684505978421357, 1e-9);
    TX_COMPARE_NEAR(standard.res1[2], 180.91947898834846, 1e-12);
}

void TestColorDifference::parametricFactors()
{
    // kL, kC, kH enter the CIE94 total and the plain components; l and c the CMC
    // components; cf divides the CMC total.
    const double L = 60.4626, C = std::hypot(-34.1751, 39.4387);
    // Both colours have a negative a*, so adding 180° to atan is the right quadrant correction for
    // each of them.
    const double h = 180.0 + std::atan(39.4387 / -34.1751) * 180.0 / M_PI;
    const double stdL = 60.2574, stdC = std::hypot(-34.0099, 36.2677);
    const double stdh = 180.0 + std::atan(36.2677 / -34.0099) * 180.0 / M_PI;
    double dL = 0.0, dC = 0.0, dH = 0.0, dE = 0.0;
    cie94Difference(L, C, h, stdL, stdC, stdh, 2.0, 1.0, 1.0, dL, dC, dH, dE);
    // The plain function divides the component itself by kL, so 0.2052 comes back as 0.1026, and
    // the total drops from 1.3910 to 1.3796.
    TX_COMPARE_NEAR(dL, 0.20520000000000493 / 2.0, 1e-12);
    TX_COMPARE_NEAR(dE, 1.3795963184156772, 1e-12);

    tx::sample sample = fromLab({L, -34.1751, 39.4387});
    tx::sample standard = fromLab({stdL, -34.0099, 36.2677});
    differenceCie94(&sample, &standard, &d65White, nullptr, nullptr, 2.0, 1.0, 1.0);
    // Unlike the plain function, the record form stores ΔL free of kL: slot 3 still holds 0.2052
    // although the total in slot 6 was taken with kL = 2. The components of a CIE94 record
    // therefore combine to its total only when the factors are 1.
    TX_COMPARE_NEAR(sample.res1[3], 0.20520000000000493, 1e-9);
    TX_COMPARE_NEAR(sample.res1[6], 1.3795963184156772, 1e-9);

    // The factors are l = 2, c = 1 and cf = 2. The first halves ΔL from 0.1715 to 0.0857; the last
    // divides the total alone, from 1.4205 to 0.7102, and leaves the components as they are.
    cmcDifference(L, C, h, stdL, stdC, stdh, 2.0, 1.0, 2.0, dL, dC, dH, dE);
    TX_COMPARE_NEAR(dL, 0.08574949204581256, 1e-12);
    TX_COMPARE_NEAR(dE, 1.420486045364922 / 2.0, 1e-12);
    differenceCmc(&sample, &standard, &d65White, nullptr, nullptr, 2.0, 1.0, 2.0);
    // For CMC the record keeps the component already divided by l, so plain and record forms agree
    // here, which they do not for CIE94.
    TX_COMPARE_NEAR(sample.res1[3], 0.08574949204581256, 1e-9);
    TX_COMPARE_NEAR(sample.res1[6], 1.420486045364922 / 2.0, 1e-9);
}

void TestColorDifference::hueAcrossZero_data()
{
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("formula");
    QTest::addColumn<double>("standardHue");
    QTest::addColumn<double>("sampleHue");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<double>("hueDifference"); // 0 when only the sign is checked

    // L* = 50 and C* = 20 on both sides: ΔH = 2·20·sin(Δh/2), Δh taken the short way round.
    const double twoDegrees = -0.6980962574913405;
    // One row per formula. The weighted value belongs to a standard at 1° only, because the CMC
    // weight changes with the standard's hue. For CIE94 it is -0.6981 / (1 + 0.015·20) = -0.5370.
    const struct
    {
        const char *name;
        int system;
        int formula;
        double weighted; // ΔH over SH for C*std = 20 and h = 1°
    } formulas[] = {
        {"LabCh 76", CieLabCh, DiffDefault, twoDegrees},
        {"LuvCh", CieLuvCh, DiffDefault, twoDegrees},
        {"CIE94", CieLabCh, DiffLabCh94, -0.536997121147185},
        {"CMC", CieLabCh, DiffCmc, -0.6175645063199889},
    };
    for (const auto &row : formulas) {
        // Subtracting the hues gives +358°, yet the short way round is -2°, so ΔH must be negative
        // and small.
        QTest::addRow("%s, 1 to 359", row.name)
                << row.system << row.formula << 1.0 << 359.0 << true << row.weighted;
        QTest::addRow("%s, 359 to 1", row.name)
                << row.system << row.formula << 359.0 << 1.0 << false << 0.0;
        // Subtracting gives -340° while the sample is really 20° further on, so the sign must be
        // positive; the row after is the mirror case.
        QTest::addRow("%s, 350 to 10", row.name)
                << row.system << row.formula << 350.0 << 10.0 << false << 0.0;
        QTest::addRow("%s, 10 to 350", row.name)
                << row.system << row.formula << 10.0 << 350.0 << true << 0.0;
        // These hues lie on either side of 180°, where subtracting them is already the short way.
        // A correction applied too eagerly would turn the sign here.
        QTest::addRow("%s, 190 to 170", row.name)
                << row.system << row.formula << 190.0 << 170.0 << true << 0.0;
        QTest::addRow("%s, 170 to 190", row.name)
                << row.system << row.formula << 170.0 << 190.0 << false << 0.0;
    }
}

void TestColorDifference::hueAcrossZero()
{
    QFETCH(int, system);
    QFETCH(int, formula);
    QFETCH(double, standardHue);
    QFETCH(double, sampleHue);
    QFETCH(bool, negative);
    QFETCH(double, hueDifference);

    // Both colours are built in the system under test, so equal lightness and chroma survive the
    // conversion and only the hue differs.
    tx::sample sample = fromLch(system, 50.0, 20.0, sampleHue);
    tx::sample standard = fromLch(system, 50.0, 20.0, standardHue);
    computeDifferences(&sample, &standard, &d65White, nullptr, nullptr, 1, 1, 1, 1, 1, 1, system,
                       formula);
    QCOMPARE(sample.res1[5] < 0.0, negative);
    // Zero in the column means that no value was given, not that ΔH should be 0.
    if (hueDifference != 0.0)
        TX_COMPARE_NEAR(sample.res1[5], hueDifference, 1e-9);

    double dL = 0.0, dC = 0.0, dH = 0.0, dE = 0.0;
    // The plain functions take the hues directly, so all three are checked for sign on every row,
    // whatever system and formula the row names.
    lchDifference(50.0, 20.0, sampleHue, 50.0, 20.0, standardHue, dL, dC, dH, dE);
    QCOMPARE(dH < 0.0, negative);
    cie94Difference(50.0, 20.0, sampleHue, 50.0, 20.0, standardHue, 1, 1, 1, dL, dC, dH, dE);
    QCOMPARE(dH < 0.0, negative);
    cmcDifference(50.0, 20.0, sampleHue, 50.0, 20.0, standardHue, 1, 1, 1, dL, dC, dH, dE);
    QCOMPARE(dH < 0.0, negative);
}

void TestColorDifference::xyzAndYxyTotalIsCielab()
{
    const tx::sample sampleXyz = withTristimulus(31.0, 32.5, 34.0);
    const tx::sample standardXyz = withTristimulus(30.0, 32.0, 35.0);
    const double deltaEab = 2.855300917357184; // worked by hand

    // The reference total comes by the CIELAB route: coordinates by computeLab in both records,
    // then differenceEuclidean. The XYZ and Yxy totals are compared with this result.
    tx::sample labSample = sampleXyz, labStandard = standardXyz;
    computeLab(&labSample, &d65White, nullptr, nullptr);
    computeLab(&labStandard, &d65White, nullptr, nullptr);
    differenceEuclidean(&labSample, &labStandard, &d65White, nullptr, nullptr);
    TX_COMPARE_NEAR(labSample.res1[6], deltaEab, 1e-12);

    tx::sample sample = sampleXyz, standard = standardXyz;
    computeDifferences(&sample, &standard, &d65White, nullptr, nullptr, 1, 1, 1, 1, 1, 1, CieXyz,
                       DiffDefault);
    // The total is a CIELAB one, but slots 3 to 5 hold plain differences of X, Y, Z: 31 - 30, 32.5
    // - 32 and 34 - 35. The three components therefore do not combine to the total.
    QCOMPARE(sample.res1[6], labSample.res1[6]);
    QCOMPARE(sample.res1[3], 1.0);
    QCOMPARE(sample.res1[4], 0.5);
    QCOMPARE(sample.res1[5], -1.0);
    QCOMPARE(sample.res1[0], 31.0);
    QCOMPARE(standard.res1[2], 35.0);

    double dX = 0.0, dY = 0.0, dZ = 0.0, dE = 0.0;
    // The white is passed as three numbers and has to match d65White, or the total would part from
    // the one the records gave.
    xyzDifference(31.0, 32.5, 34.0, 30.0, 32.0, 35.0, 95.047, 100.0, 108.883, dX, dY, dZ, dE);
    QCOMPARE(dE, labSample.res1[6]);
    QCOMPARE(dZ, -1.0);

    sample = sampleXyz;
    standard = standardXyz;
    computeDifferences(&sample, &standard, &d65White, nullptr, nullptr, 1, 1, 1, 1, 1, 1, CieYxy,
                       DiffDefault);
    QCOMPARE(sample.res1[6], labSample.res1[6]);
    // For Yxy the slots run Y, x, y. The sample's x is 31 / 97.5 = 0.31795 and the standard's 30 /
    // 97 = 0.30928.
    QCOMPARE(sample.res1[3], 0.5);
    TX_COMPARE_NEAR(sample.res1[4], 0.31794871794871793 - 0.30927835051546393, 1e-15);
    TX_COMPARE_NEAR(sample.res1[5], 0.3333333333333333 - 0.32989690721649484, 1e-15);
    TX_COMPARE_NEAR(standard.res1[1], 0.30927835051546393, 1e-15);

    double dx = 0.0, dy = 0.0;
    // This total starts from Y, x, y, so rounding on the way back to X, Y, Z can differ from the
    // direct route; it is therefore compared within 1e-12.
    yxyDifference(32.5, 0.31794871794871793, 0.3333333333333333, 32.0, 0.30927835051546393,
                  0.32989690721649484, 95.047, 100.0, 108.883, dY, dx, dy, dE);
    TX_COMPARE_NEAR(dE, deltaEab, 1e-12);
    QCOMPARE(dY, 0.5);
}

void TestColorDifference::fmc2AndNbs()
{
    // X, Y, Z 31, 32.5, 34 against 30, 32, 35, worked by hand from the published formulas.
    tx::sample sample = withTristimulus(31.0, 32.5, 34.0);
    tx::sample standard = withTristimulus(30.0, 32.0, 35.0);
    // Planted so that the check on slot 0 below can tell whether FMC-2 writes coordinates. It must
    // fill only the difference slots.
    sample.res1[0] = -5.0;
    computeDifferences(&sample, &standard, &d65White, nullptr, nullptr, 1, 1, 1, 1, 1, 1, CieXyz,
                       DiffFmc2);
    TX_COMPARE_NEAR(sample.res1[3], 1.0775559447867549, 1e-12);
    TX_COMPARE_NEAR(sample.res1[4], 8.589576147608094, 1e-12);
    TX_COMPARE_NEAR(sample.res1[5], 3.313715685453411, 1e-12);
    // The total is the root of the summed squares: √(1.0776² + 8.5896² + 3.3137²) = 9.2694.
    TX_COMPARE_NEAR(sample.res1[6], 9.26944749452324, 1e-12);
    QCOMPARE(sample.res1[0], -5.0);

    double dL = 0.0, dCrg = 0.0, dCyb = 0.0, dE = 0.0;
    fmc2Difference(31.0, 32.5, 34.0, 30.0, 32.0, 35.0, dL, dCrg, dCyb, dE);
    QCOMPARE(dE, sample.res1[6]);
    // A standard with X = Y = Z = 0 has no defined difference. The result is NaN, which compares
    // unequal even to itself, so a caller has to test for it explicitly.
    fmc2Difference(1.0, 1.0, 1.0, 0.0, 0.0, 0.0, dL, dCrg, dCyb, dE);
    QVERIFY(qIsNaN(dE));

    // Both records are brought to Y, x, y first, which also replaces the planted -5.0. The plain
    // call further down reads x and y out of slots 1 and 2.
    computeCoordinates(&sample, &d65White, nullptr, nullptr, CieYxy);
    computeCoordinates(&standard, &d65White, nullptr, nullptr, CieYxy);
    computeDifferences(&sample, &standard, &d65White, nullptr, nullptr, 1, 1, 1, 1, 1, 1, CieYxy,
                       DiffNbs);
    // Slot 3 is the bare difference in Y and takes no part in the total; that is √(0.4402² +
    // 4.5583²) = 4.5795, from slots 4 and 5.
    QCOMPARE(sample.res1[3], 0.5);
    TX_COMPARE_NEAR(sample.res1[4], 0.4402287600330901, 1e-12);
    TX_COMPARE_NEAR(sample.res1[5], 4.558258184738408, 1e-12);
    TX_COMPARE_NEAR(sample.res1[6], 4.579467113092413, 1e-12);

    double lightness = 0.0, chromaticness = 0.0;
    nbsDifference(32.5, sample.res1[1], sample.res1[2], 32.0, standard.res1[1], standard.res1[2],
                  lightness, chromaticness, dE);
    QCOMPARE(chromaticness, sample.res1[5]);
}

void TestColorDifference::identicalSample_data()
{
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("formula");
    const int pairs[][2] = {{CieLab, 0}, {CieLabCh, DiffDefault}, {CieLabCh, DiffLabCh94},
                            {CieLabCh, DiffCmc}, {HunterLab, 0}, {CieLuv, 0}, {CieLuvCh, 0},
                            {Ucs64, 0}, {CieXyz, DiffDefault}, {CieXyz, DiffFmc2},
                            {CieYxy, DiffDefault}, {CieYxy, DiffNbs}};
    for (const auto &pair : pairs) {
        // The string behind qPrintable is a temporary that lives until the end of the whole
        // statement, so it must stay inside the addRow call and not be kept in a pointer.
        QTest::addRow("%s, formula %d", qPrintable(colorSystemNames().value(pair[0])), pair[1])
                << pair[0] << pair[1];
    }
}

void TestColorDifference::identicalSample()
{
    QFETCH(int, system);
    QFETCH(int, formula);
    const tx::illuminant d65 = builtTable(IlluminantD65, 1);
    const tx::illuminant a = builtTable(IlluminantA, 1);
    const tx::illuminant tl84 = builtTable(IlluminantTL84, 1);
    tx::sample standard = withSpectrum(peakedSpectrum);
    computeXYZ(&standard, &d65, &a, &tl84);
    computeCoordinates(&standard, &d65, &a, &tl84, system);
    // Copied after the coordinates are in place, so the two records are equal and anything other
    // than 0 can only come from the formulas.
    tx::sample sample = standard;

    computeDifferences(&sample, &standard, &d65, &a, &tl84, 1, 1, 1, 1, 1, 1, system, formula);
    computeMetamerismIndex(&sample, &standard, &d65, &a, &tl84);
    computeMeta(&sample, &standard);
    // QCOMPARE on doubles is relative, so against 0.0 it accepts nothing but zero. Even a rounding
    // residue under a square root would fail, in any of the three result sets.
    for (const double *res : {sample.res1, sample.res2, sample.res3}) {
        for (int slot = 3; slot <= 6; ++slot)
            QCOMPARE(res[slot], 0.0);
    }
    // The index compares under the test illuminant, so a match is 0 there too.
    TX_COMPARE_NEAR(sample.res2[7], 0.0, 1e-12);
    TX_COMPARE_NEAR(sample.res3[7], 0.0, 1e-12);
    // The first table is the reference for the index, so its own slot 7 is not written.
    QCOMPARE(sample.res1[7], 0.0);
    TX_COMPARE_NEAR(sample.meta, 0.0, 1e-12);
}

void TestColorDifference::pairsOutsideTheTableChangeNothing_data()
{
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("formula");
    // QTest checks the type of each cell against its column, so the constant is cast to the int
    // that addColumn declared.
    QTest::newRow("LabCh, formula 3") << int(CieLabCh) << 3;
    QTest::newRow("LabCh, formula -1") << int(CieLabCh) << -1;
    QTest::newRow("XYZ, formula 2") << int(CieXyz) << 2;
    QTest::newRow("Yxy, formula 2") << int(CieYxy) << 2;
    // System numbers past the end and below zero must be turned away before they are used as an
    // index.
    QTest::newRow("system 8") << 8 << 0;
    QTest::newRow("system -1") << -1 << 0;
}

void TestColorDifference::pairsOutsideTheTableChangeNothing()
{
    QFETCH(int, system);
    QFETCH(int, formula);
    // The colours differ by 2 in each coordinate, so if a formula did run its result could not be
    // mistaken for nothing.
    tx::sample sample = fromLab({50.0, 10.0, 10.0});
    tx::sample standard = fromLab({52.0, 8.0, 12.0});
    // Filled with a value other than 0, so that a call that merely cleared the results would show
    // as well.
    std::fill(std::begin(sample.res1), std::end(sample.res1), 3.0);
    const tx::sample sampleBefore = sample, standardBefore = standard;
    computeDifferences(&sample, &standard, &d65White, &d65White, &d65White, 1, 1, 1, 1, 1, 1,
                       system, formula);
    // Comparing the bytes covers the complete record, including fields that no test here names.
    QCOMPARE(std::memcmp(&sample, &sampleBefore, sizeof sample), 0);
    QCOMPARE(std::memcmp(&standard, &standardBefore, sizeof standard), 0);
}

void TestColorDifference::metamerismIndex()
{
    // Reference D65, test illuminants A and TL84, 10°; worked by hand from the printed tables.
    const tx::illuminant d65 = builtTable(IlluminantD65, 1);
    const tx::illuminant a = builtTable(IlluminantA, 1);
    tx::illuminant tl84 = builtTable(IlluminantTL84, 1);
    tx::sample standard = withSpectrum(peakedSpectrum);
    tx::sample sample = withSpectrum(shiftedSpectrum);
    computeXYZ(&standard, &d65, &a, &tl84);
    computeXYZ(&sample, &d65, &a, &tl84);
    // A marker in the reference illuminant's slot, which the index must leave alone.
    sample.res1[7] = 9.0;

    computeMetamerismIndex(&sample, &standard, &d65, &a, &tl84);
    TX_COMPARE_NEAR(sample.res2[7], 3.1641715272352537, 1e-12);
    TX_COMPARE_NEAR(sample.res3[7], 3.8139289718852725, 1e-12);
    QCOMPARE(sample.res1[7], 9.0);

    sample.res3[7] = 9.0;
    // Taking the table out of use must keep the old 9.0 in slot 7, neither clearing nor
    // recomputing it. A null table, tried next, is treated the same way.
    tl84.flag_use = 0;
    computeMetamerismIndex(&sample, &standard, &d65, &a, &tl84);
    QCOMPARE(sample.res3[7], 9.0);
    computeMetamerismIndex(&sample, &standard, &d65, nullptr, nullptr);
    QCOMPARE(sample.res3[7], 9.0);

    const double sampleReference[3] = {30.0, 32.0, 35.0};
    const double sampleTest[3] = {33.0, 31.0, 20.0};
    const double standardReference[3] = {29.0, 31.5, 36.0};
    const double standardTest[3] = {31.0, 30.0, 22.0};
    const double white[3] = {109.85, 100.0, 35.58};
    // The leading :: is needed because this test method has the same name and would hide the free
    // function. The sample is first scaled by standard over sample under the reference: 33·29/30 =
    // 31.9, 31·31.5/32 = 30.52 and 20·36/35 = 20.57. The CIELAB difference of that from 31, 30, 22
    // under the given white is about 4.72.
    TX_COMPARE_NEAR(::metamerismIndex(sampleReference, sampleTest, standardReference, standardTest,
                                      white),
                    4.720029442963861, 1e-12);
    const double black[3] = {0.0, 0.0, 0.0};
    // A sample that is black under the reference puts zero in the divisor of that scaling, so the
    // index is undefined and comes back as NaN.
    QVERIFY(qIsNaN(::metamerismIndex(black, sampleTest, standardReference, standardTest, white)));
}

void TestColorDifference::correlation_data()
{
    QTest::addColumn<QVector<double>>("sample");
    QTest::addColumn<QVector<double>>("standard");
    QTest::addColumn<bool>("sampleHasSpectrum");
    QTest::addColumn<double>("meta");

    const QVector<double> peaked(std::begin(peakedSpectrum), std::end(peakedSpectrum));
    const QVector<double> shifted(std::begin(shiftedSpectrum), std::end(shiftedSpectrum));
    QVector<double> mirrored;
    for (double value : peaked)
        mirrored << 100.0 - value;

    QTest::newRow("two curves") << shifted << peaked << true << 0.10625544665199871;
    QTest::newRow("identical") << peaked << peaked << true << 0.0;
    // The value is 1 minus the correlation, so it runs from 0 for curves of the same shape to 2
    // for opposite ones: 100 - value correlates at -1, and 1 - (-1) = 2.
    QTest::newRow("mirrored") << mirrored << peaked << true << 2.0;
    // The sums of a flat curve at 37.3 do not cancel exactly; it still counts as flat.
    QTest::newRow("flat sample") << QVector<double>(32, 37.3) << peaked << true << 0.0;
    // A flat curve has no variance to divide by, so the correlation is undefined and 0 is returned
    // by rule, whichever of the two is flat.
    QTest::newRow("flat standard") << shifted << QVector<double>(32, 50.0) << true << 0.0;
    // -1 lies outside the range 0 to 2 and marks that no comparison could be made.
    QTest::newRow("no spectrum") << shifted << peaked << false << -1.0;
}

void TestColorDifference::correlation()
{
    QFETCH(QVector<double>, sample);
    QFETCH(QVector<double>, standard);
    QFETCH(bool, sampleHasSpectrum);
    QFETCH(double, meta);

    tx::sample sampleRecord = withSpectrum(sample.constData());
    tx::sample standardRecord = withSpectrum(standard.constData());
    // The curve itself stays in the record; the flag alone decides whether it counts.
    sampleRecord.flag_spec = sampleHasSpectrum ? 1 : 0;
    computeMeta(&sampleRecord, &standardRecord);
    TX_COMPARE_NEAR(sampleRecord.meta, meta, 1e-12);
    if (sampleHasSpectrum) {
        // The plain function gets bare arrays and knows nothing of the flag, so it is compared
        // only where both spectra count.
        QCOMPARE(correlationValue(sample.constData(), standard.constData()), sampleRecord.meta);
    } else {
        // The roles are exchanged: a standard without a spectrum is enough to give -1 too.
        sampleRecord.flag_spec = 1;
        standardRecord.flag_spec = 0;
        computeMeta(&sampleRecord, &standardRecord);
        QCOMPARE(sampleRecord.meta, -1.0);
    }
}

// No application object is created, which is enough because the tests only call functions and
// compare results.
QTEST_APPLESS_MAIN(TestColorDifference)
// evaluateColor against its twin, the steps one by one, bit for bit in both records: every
// system and formula, with a table out of use or missing, with and without a standard.
void TestColorDifference::evaluationMatchesTheOneRecordSteps_data()
{
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("formula");
    QTest::addColumn<int>("tables");
    QTest::addColumn<bool>("hasStandard");
    // CieLabCh with formula 3 is kept in on purpose: it is outside the table, and evaluateColor
    // has to pass over it just as computeDifferences does. With three table states and two
    // standard states the 13 pairs give 78 rows.
    const int pairs[][2] = {{CieLab, 0}, {CieLabCh, DiffDefault}, {CieLabCh, DiffLabCh94},
                            {CieLabCh, DiffCmc}, {CieLabCh, 3}, {HunterLab, 0}, {CieLuv, 0},
                            {CieLuvCh, 0}, {Ucs64, 0}, {CieXyz, DiffDefault},
                            {CieXyz, DiffFmc2}, {CieYxy, DiffDefault}, {CieYxy, DiffNbs}};
    const char *tableNames[] = {"three tables", "second out of use", "no third"};
    for (const auto &pair : pairs) {
        for (int tables = 0; tables < 3; ++tables) {
            for (bool hasStandard : {true, false}) {
                QTest::addRow("%s, formula %d, %s%s",
                              qPrintable(colorSystemNames().value(pair[0])), pair[1],
                              tableNames[tables], hasStandard ? "" : ", no standard")
                        << pair[0] << pair[1] << tables << hasStandard;
            }
        }
    }
}

void TestColorDifference::evaluationMatchesTheOneRecordSteps()
{
    QFETCH(int, system);
    QFETCH(int, formula);
    QFETCH(int, tables);
    QFETCH(bool, hasStandard);
    const tx::illuminant d65 = builtTable(IlluminantD65, 1);
    tx::illuminant a = builtTable(IlluminantA, 1);
    const tx::illuminant tl84 = builtTable(IlluminantTL84, 1);
    // Set before any computeXYZ call, so the records are prepared under the same tables they are
    // later evaluated with.
    a.flag_use = tables == 1 ? 0 : 1;
    const tx::illuminant *w3 = tables == 2 ? nullptr : &tl84;
    tx::sample standard = withSpectrum(peakedSpectrum);
    computeXYZ(&standard, &d65, &a, w3);
    // The standard starts with CIELAB coordinates whatever the row's system is. Both routes must
    // therefore bring it to the requested system themselves, and leftovers from CIELAB would show
    // as a difference.
    computeCoordinates(&standard, &d65, &a, w3, CieLab);
    tx::sample sample = withSpectrum(shiftedSpectrum);
    computeXYZ(&sample, &d65, &a, w3);
    // With 7.0 in each slot, a slot that one route writes and the other leaves alone cannot match
    // by both being zero.
    std::fill(std::begin(sample.res1), std::end(sample.res1), 7.0);
    // Parametric factors away from 1, so that a slip between them shows.
    const double factors[6] = {1.5, 1.25, 0.75, 2.0, 1.5, 1.25};

    // Copied only after the filling, so both routes start from identical bytes.
    tx::sample stepSample = sample, stepStandard = standard;
    computeCoordinates(&stepSample, &d65, &a, w3, system);
    computeDisplayColors(&stepSample, &d65, &a, w3);
    // Without a standard the steps end at coordinates and display colours, so the difference slots
    // keep their 7.0, and evaluateColor must leave them so.
    if (hasStandard) {
        computeDifferences(&stepSample, &stepStandard, &d65, &a, w3, factors[0], factors[1],
                           factors[2], factors[3], factors[4], factors[5], system, formula);
        computeMetamerismIndex(&stepSample, &stepStandard, &d65, &a, w3);
        computeMeta(&stepSample, &stepStandard);
    }
    evaluateColor(&sample, hasStandard ? &standard : nullptr, &d65, &a, w3, factors[0],
                  factors[1], factors[2], factors[3], factors[4], factors[5], system, formula);
    // A byte comparison is stricter than comparing numbers: it tells 0.0 from -0.0 and catches a
    // change in the last bit, so evaluateColor has to do the same arithmetic in the same order.
    QCOMPARE(std::memcmp(&sample, &stepSample, sizeof sample), 0);
    QCOMPARE(std::memcmp(&standard, &stepStandard, sizeof standard), 0);
}

#include "TestColorDifference.moc"
