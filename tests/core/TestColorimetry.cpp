/*
 * Checks the path from a reflectance curve to its colour values: weighting tables, tristimulus
 * values XYZ, the colour systems and display colours, along with helpers for hue, linear equations
 * and cube roots. computeXYZ fills X1 to Z3 and res1 to res3 of a sample; computeCoordinates then
 * overwrites the res arrays from XYZ, and coordinatesToXYZ goes back from res1 to X1, Y1 and Z1.
 * Each of the three groups in a sample belongs to one illuminant table. Expected numbers come from
 * hand calculation, a second function or the way back. Tests build their own samples, so their
 * order does not matter.
 */
#include "ColorFixtures.h"
#include "Colorimetry.h"
#include "ColorSystem.h"
#include "CubeRoot.h"
#include "NearlyEqual.h"
#include "Settings.h"
#include "illuminant.h"
#include "observer.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

using namespace colorFixtures;

namespace {

// Three numbers in one test column: XYZ, the coordinates of a system, or red, green and blue.
// Triple {} holds three zeros, which typedCoordinatesComeBack relies on.
struct Triple
{
    double v0, v1, v2;
};

// The colour functions' cube root against the library's: within one ulp of it or 1e-15 of
// it relatively; NaN and the infinities as the library gives them.
bool closeToLibraryRoot(double x, QString *detail)
{
    const double root = tx::cubeRoot(x);
    const double expected = std::cbrt(x);
    // No useful relative error can be formed for these results. memcmp compares the bits and so
    // tells -0.0 from 0.0, which == would not; two NaNs may differ in their bits, hence the
    // separate test.
    if (std::isnan(expected) || std::isinf(expected) || expected == 0.0) {
        const bool same = std::memcmp(&root, &expected, sizeof root) == 0
                || (std::isnan(root) && std::isnan(expected));
        if (!same)
            *detail = QStringLiteral("cbrt(%1): %2, library %3").arg(x, 0, 'g', 17).arg(root, 0, 'g', 17).arg(expected, 0, 'g', 17);
        return same;
    }
    // The distance to the next double away from zero. For a root of 2 it is 4.4e-16, while the
    // relative bound below allows 2e-15.
    const double ulp = std::nextafter(std::fabs(expected), std::numeric_limits<double>::infinity())
            - std::fabs(expected);
    const double error = std::fabs(root - expected);
    if (error <= ulp || error <= 1e-15 * std::fabs(expected))
        return true;
    *detail = QStringLiteral("cbrt(%1): %2, library %3").arg(x, 0, 'g', 17).arg(root, 0, 'g', 17).arg(expected, 0, 'g', 17);
    return false;
}

} // namespace

// QTest::addColumn and QFETCH need the type registered as a metatype; the macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Triple)

class TestColorimetry : public QObject
{
    Q_OBJECT

private slots:
    void perfectWhite_data();
    void perfectWhite();
    void tristimulusOfASpectrum();
    void plainWeightingTableMatchesTheBuilder();
    void blackSample();
    void conversions_data();
    void conversions();
    void branchesMeetAtTheThreshold();
    void skippedTablesKeepTheirFields();
    void xyzSystemCopiesForEveryIlluminant();
    void unknownSystemChangesNothing();
    void hueAngle_data();
    void hueAngle();
    void polarToRectangularUsesDegrees();
    void roundTrip_data();
    void roundTrip();
    void typedCoordinatesComeBack_data();
    void typedCoordinatesComeBack();
    void displayColor_data();
    void displayColor();
    void displayColorsPerActiveTable();
    void linearSystem();
    void cubeRootMatchesTheLibrary_data();
    void cubeRootMatchesTheLibrary();
    void cubeRootOverTheRange();
};

void TestColorimetry::perfectWhite_data()
{
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<int>("observer");
    const QList<QByteArray> &names = IlluminantTables::instance().names();
    for (int observer = 0; observer < 2; ++observer) {
        for (int illuminant = 0; illuminant < int(IlluminantTables::count); ++illuminant) {
            QTest::addRow("%s %d", names.at(illuminant).constData(), observer)
                    << illuminant << observer;
        }
    }
}

// A surface reflecting 100 % in all bands must give the table's own white point, since the sums
// then run over the bare weights. This has to hold for each pair of illuminant and observer.
void TestColorimetry::perfectWhite()
{
    QFETCH(int, illuminant);
    QFETCH(int, observer);
    const tx::illuminant table = builtTable(illuminant, observer);
    tx::sample white;
    std::fill(std::begin(white.reflectance), std::end(white.reflectance), 100.0);

    computeXYZ(&white, &table, &table, &table);
    for (const double *res : {white.res1, white.res2, white.res3}) {
        TX_COMPARE_NEAR(res[0], table.Xn, 1e-12);
        TX_COMPARE_NEAR(res[1], 100.0, 1e-12);
        TX_COMPARE_NEAR(res[2], table.Zn, 1e-12);
    }
    TX_COMPARE_NEAR(white.X2, table.Xn, 1e-12);
    TX_COMPARE_NEAR(white.Z3, table.Zn, 1e-12);

    tx::sample lab = white;
    computeCoordinates(&lab, &table, &table, &table, CieLab);
    for (const double *res : {lab.res1, lab.res2, lab.res3}) {
        // All three ratios are 1 here, so L* = 116 · 1 - 16 = 100. Rounding in the cube roots is
        // magnified by 116, 500 and 200, hence a wider tolerance than for XYZ.
        TX_COMPARE_NEAR(res[0], 100.0, 1e-9);
        TX_COMPARE_NEAR(res[1], 0.0, 1e-9);
        TX_COMPARE_NEAR(res[2], 0.0, 1e-9);
    }

    computeCoordinates(&white, &table, &table, &table, CieYxy);
    const double sum = table.Xn + table.Yn + table.Zn;
    TX_COMPARE_NEAR(white.res2[0], 100.0, 1e-12);
    TX_COMPARE_NEAR(white.res2[1], table.Xn / sum, 1e-12);
    TX_COMPARE_NEAR(white.res2[2], table.Yn / sum, 1e-12);
}

void TestColorimetry::tristimulusOfASpectrum()
{
    // D65, A and TL84 with the 10° observer, summed by hand from the printed tables.
    const tx::illuminant d65 = builtTable(IlluminantD65, 1);
    const tx::illuminant a = builtTable(IlluminantA, 1);
    const tx::illuminant tl84 = builtTable(IlluminantTL84, 1);
    tx::sample record;
    std::copy(std::begin(peakedSpectrum), std::end(peakedSpectrum), record.reflectance);

    // Three different tables in one call show that each illuminant's sums land in its own fields.
    computeXYZ(&record, &d65, &a, &tl84);
    TX_COMPARE_NEAR(record.X1, 54.466126583375, 1e-12);
    TX_COMPARE_NEAR(record.Y1, 50.32211448670005, 1e-12);
    TX_COMPARE_NEAR(record.Z1, 22.052923454633472, 1e-12);
    TX_COMPARE_NEAR(record.X2, 72.18989066728736, 1e-12);
    TX_COMPARE_NEAR(record.Y2, 57.33889325440503, 1e-12);
    TX_COMPARE_NEAR(record.Z2, 7.352077820302289, 1e-12);
    TX_COMPARE_NEAR(record.X3, 68.96415124459067, 1e-12);
    TX_COMPARE_NEAR(record.Y3, 56.69317808250659, 1e-12);
    TX_COMPARE_NEAR(record.Z3, 10.736890766518918, 1e-12);
    QCOMPARE(record.res3[2], record.Z3);

    double X = 0.0, Y = 0.0, Z = 0.0;
    // The function for a single table must agree with what computeXYZ stored for its second
    // illuminant.
    spectrumToXYZ(peakedSpectrum, a.xs, a.ys, a.zs, X, Y, Z);
    QCOMPARE(X, record.X2);
    QCOMPARE(Y, record.Y2);
    QCOMPARE(Z, record.Z2);
}

void TestColorimetry::plainWeightingTableMatchesTheBuilder()
{
    const ObserverFunctions &functions = ObserverTables::instance().get(0);
    const std::array<double, 32> &power = IlluminantTables::instance().get(IlluminantF10);
    tx::illuminant expected;
    buildWeightingTable(&expected, functions.x.data(), functions.y.data(), functions.z.data(),
                        power.data());

    // weightingTable writes to separate outputs, here the fields of a fresh table. The byte
    // comparison takes in the remaining fields as well, so buildWeightingTable has to leave those
    // as a fresh table has them.
    tx::illuminant plain;
    weightingTable(functions.x.data(), functions.y.data(), functions.z.data(), power.data(),
                   plain.Xn, plain.Yn, plain.Zn, plain.xs, plain.ys, plain.zs);
    QCOMPARE(std::memcmp(&plain, &expected, sizeof plain), 0);
    QCOMPARE(plain.Yn, 100.0);
}

void TestColorimetry::blackSample()
{
    const tx::illuminant table = builtTable(IlluminantD65, 0);
    // No reflectance is set: the test relies on a new sample starting with zeros. QCOMPARE against
    // 0.0 accepts nothing but zero, as its tolerance shrinks with the smaller operand.
    tx::sample black;
    computeXYZ(&black, &table, &table, &table);
    QCOMPARE(black.X1, 0.0);
    QCOMPARE(black.Y2, 0.0);
    QCOMPARE(black.Z3, 0.0);

    // On the straight part of the Lab function all three ratios give 16/116, so the differences
    // vanish and nothing is divided by Y.
    tx::sample lab = black;
    computeLab(&lab, &table, &table, &table);
    QCOMPARE(lab.res1[0], 0.0);
    QCOMPARE(lab.res1[1], 0.0);
    QCOMPARE(lab.res1[2], 0.0);

    // Hunter a and b divide by the root of Y, so black gives 0/0; L has no such divisor and is 0.
    tx::sample hunter = black;
    computeHunterLab(&hunter, &table, &table, &table);
    QCOMPARE(hunter.res1[0], 0.0);
    QVERIFY(qIsNaN(hunter.res1[1]));
    QVERIFY(qIsNaN(hunter.res1[2]));

    // x and y divide by X + Y + Z, which is 0 here, so black has no chromaticity and gives NaN.
    computeYxy(&black, &table, &table, &table);
    QCOMPARE(black.res2[0], 0.0);
    QVERIFY(qIsNaN(black.res2[1]));
    QVERIFY(qIsNaN(black.res2[2]));
}

void TestColorimetry::conversions_data()
{
    QTest::addColumn<Triple>("xyz");
    QTest::addColumn<int>("system");
    QTest::addColumn<Triple>("expected");

    // Worked by hand from the formulas with the white point 95.047, 100, 108.883.
    const Triple red {41.24, 21.26, 1.93};
    // Y/Yn = 0.2126 has the cube root 0.5968, so L* = 116 · 0.5968 - 16 = 53.23.
    QTest::newRow("red Lab") << red << int(CieLab)
                             << Triple {53.23288178584245, 80.10930952982204, 67.22006831026425};
    // Chroma comes second and hue in degrees third: √(80.11² + 67.22²) = 104.58 and atan(67.22 /
    // 80.11) = 40.0°.
    QTest::newRow("red LabCh") << red << int(CieLabCh)
                               << Triple {53.23288178584245, 104.57551843993616, 40.00015790646365};
    QTest::newRow("red Hunter") << red << int(HunterLab)
                                << Triple {46.10856753359401, 83.98841545633852, 29.58499762731434};
    QTest::newRow("red Luv") << red << int(CieLuv)
                             << Triple {53.23288178584245, 175.05303573649485, 37.750505032665004};
    QTest::newRow("red LuvCh") << red << int(CieLuvCh)
                               << Triple {53.23288178584245, 179.077262517562, 12.169571625677895};
    // The value that depends on Y alone stands last here, not first as in Lab or Luv: 25 · ∛21.26
    // - 17 = 25 · 2.770 - 17 = 52.26.
    QTest::newRow("red UCS") << red << int(Ucs64)
                             << Triple {171.84255598155502, 24.705439495767934, 52.25658858103445};
    QTest::newRow("red XYZ") << red << int(CieXyz) << red;
    QTest::newRow("red Yxy") << red << int(CieYxy)
                             << Triple {21.26, 0.6400744994567747, 0.3299705106316933};

    // Z/Zn below 0.008856: the straight part of the CIELAB function.
    const Triple orange {30.0, 20.0, 0.5};
    // Z/Zn = 0.5 / 108.883 = 0.004592 gives f = 7.787 · 0.004592 + 16/116 = 0.1737, and b* = 200 ·
    // (0.5848 - 0.1737) = 82.22.
    QTest::newRow("orange Lab") << orange << int(CieLab)
                                << Triple {51.837211526538496, 48.030677005610926, 82.22278932501878};
    QTest::newRow("orange LuvCh") << orange << int(CieLuvCh)
                                  << Triple {51.837211526538496, 121.52019322892643, 24.454360452570345};
    QTest::newRow("orange UCS") << orange << int(Ucs64)
                                << Triple {108.53438092493073, 32.905063556230445, 50.860440414872656};

    // Every ratio below 0.008856: L* = 903.29·Y/Yn.
    const Triple dark {0.5, 0.6, 0.9};
    QTest::newRow("dark Lab") << dark << int(CieLab)
                              << Triple {5.41974, -2.8790279230275493, -3.5286839524994784};
    // a* and b* are both negative, so the hue lies in the third quadrant: 180° + 50.79° = 230.79°.
    QTest::newRow("dark LabCh") << dark << int(CieLabCh)
                                << Triple {5.41974, 4.5541642722018345, 230.78924121251595};
    QTest::newRow("dark Hunter") << dark << int(HunterLab)
                                 << Triple {7.745966692414834, -1.6705832454531682, -2.0475523152780006};
    QTest::newRow("dark Luv") << dark << int(CieLuv)
                              << Triple {5.41974, -2.3888597845380026, -1.8116758787333516};
    QTest::newRow("dark UCS") << dark << int(Ucs64)
                              << Triple {-1.8009061394975032, -0.9105203617525321, 4.085816632543729};
    QTest::newRow("dark Yxy") << dark << int(CieYxy) << Triple {0.6, 0.25, 0.3};

    const Triple pink {50.0, 40.0, 30.0};
    QTest::newRow("pink LabCh") << pink << int(CieLabCh)
                                << Triple {69.46953076845696, 39.20775610933276, 26.051775497938273};
    QTest::newRow("pink Hunter") << pink << int(HunterLab)
                                 << Triple {63.24555320336759, 34.87947643193179, 13.77684629770297};
    QTest::newRow("pink Luv") << pink << int(CieLuv)
                              << Triple {69.46953076845696, 65.41221776287637, 16.39150155322001};
}

void TestColorimetry::conversions()
{
    QFETCH(Triple, xyz);
    QFETCH(int, system);
    QFETCH(Triple, expected);

    // The same XYZ goes into all three illuminants, so one that is handled differently shows up.
    tx::sample record = withTristimulus(xyz.v0, xyz.v1, xyz.v2);
    computeCoordinates(&record, &d65White, &d65White, &d65White, system);
    for (const double *res : {record.res1, record.res2, record.res3}) {
        TX_COMPARE_NEAR(res[0], expected.v0, 1e-12);
        TX_COMPARE_NEAR(res[1], expected.v1, 1e-12);
        TX_COMPARE_NEAR(res[2], expected.v2, 1e-12);
    }
}

void TestColorimetry::branchesMeetAtTheThreshold()
{
    // One part in 10^9 to either side picks different formulas on nearly the same input. At
    // 0.008856 the cube root is 0.2068930 and the straight part 0.2068927, a gap of about 3.3e-7
    // that becomes 1.6e-4 in a*.
    const double above = 0.008856 * (1.0 + 1e-9);
    const double below = 0.008856 * (1.0 - 1e-9);
    double L = 0.0, aAbove = 0.0, aBelow = 0.0, b = 0.0, LAbove = 0.0, LBelow = 0.0;
    // a* = 500·(f(X/Xn) − f(0.5)) differs by 500 times the gap in f.
    xyzToLab(above, 0.5, 0.5, 1.0, 1.0, 1.0, L, aAbove, b);
    xyzToLab(below, 0.5, 0.5, 1.0, 1.0, 1.0, L, aBelow, b);
    QVERIFY(std::fabs(aAbove - aBelow) < 500.0 * 1e-6);
    QVERIFY(aAbove != aBelow);

    // The same in Y: L* is 7.99959 from the cube root and 7.99954 from the straight part.
    xyzToLab(0.5, above, 0.5, 1.0, 1.0, 1.0, LAbove, aAbove, b);
    xyzToLab(0.5, below, 0.5, 1.0, 1.0, 1.0, LBelow, aBelow, b);
    QVERIFY(std::fabs(LAbove - LBelow) < 1e-4);
    TX_COMPARE_NEAR(LBelow, 903.29 * below, 1e-15);
}

void TestColorimetry::skippedTablesKeepTheirFields()
{
    // One table is switched off by its flag and one is null; both count as skipped. computeXYZ
    // clears the fields of such an illuminant, so old values cannot pass for a result.
    tx::illuminant unused = builtTable(IlluminantD65, 0);
    unused.flag_use = 0;
    const tx::illuminant table3 = builtTable(IlluminantA, 0);
    tx::sample record;
    std::copy(std::begin(peakedSpectrum), std::end(peakedSpectrum), record.reflectance);
    record.X1 = record.Y2 = 7.0;
    record.res1[0] = record.res2[1] = 7.0;

    computeXYZ(&record, &unused, nullptr, &table3);
    QCOMPARE(record.X1, 0.0);
    QCOMPARE(record.Y2, 0.0);
    QCOMPARE(record.res1[0], 0.0);
    QCOMPARE(record.res2[1], 0.0);
    QVERIFY(record.Y3 > 0.0);

    // Give the skipped illuminants real XYZ values and mark their results, so that a conversion or
    // display colour computed for them by mistake would overwrite a marker.
    record.X1 = record.Y1 = record.Z1 = record.X2 = record.Y2 = record.Z2 = 30.0;
    const double sentinel = -123.0;
    std::fill(std::begin(record.res1), std::end(record.res1), sentinel);
    std::fill(std::begin(record.res2), std::end(record.res2), sentinel);
    record.rgb1 = record.rgb2 = 0x123456;
    for (int system = CieLab; system <= CieYxy; ++system) {
        // CieXyz is the exception: it copies XYZ for skipped tables as well, see
        // xyzSystemCopiesForEveryIlluminant.
        if (system == CieXyz)
            continue;
        computeCoordinates(&record, &unused, nullptr, &table3, system);
    }
    computeDisplayColors(&record, &unused, nullptr, &table3);
    for (const double *res : {record.res1, record.res2}) {
        for (int slot = 0; slot < 8; ++slot)
            QCOMPARE(res[slot], sentinel);
    }
    QCOMPARE(record.rgb1, 0x123456);
    QCOMPARE(record.rgb2, 0x123456);
    QVERIFY(record.rgb3 != 0);
    QVERIFY(record.res3[0] > 0.0);
}

void TestColorimetry::xyzSystemCopiesForEveryIlluminant()
{
    tx::illuminant unused;
    tx::sample record = withTristimulus(1.0, 2.0, 3.0);
    // Copying XYZ needs no white point, so a fresh table and null ones do not stop it. X3 differs
    // from X1 so that a res3 filled from the first illuminant would fail.
    record.X3 = 4.0;
    computeCoordinates(&record, &unused, nullptr, nullptr, CieXyz);
    QCOMPARE(record.res1[0], 1.0);
    QCOMPARE(record.res2[1], 2.0);
    QCOMPARE(record.res3[0], 4.0);
    QCOMPARE(record.res3[2], 3.0);
}

void TestColorimetry::unknownSystemChangesNothing()
{
    // Numbers below and above the valid systems must change nothing in either direction, checked
    // over all bytes of the sample.
    for (int system : {-1, 8, 100}) {
        tx::sample record = withTristimulus(41.24, 21.26, 1.93);
        const tx::sample before = record;
        computeCoordinates(&record, &d65White, &d65White, &d65White, system);
        QCOMPARE(std::memcmp(&record, &before, sizeof record), 0);
        record.res1[0] = 50.0;
        record.res1[1] = 10.0;
        record.res1[2] = 10.0;
        const tx::sample typed = record;
        coordinatesToXYZ(&record, &d65White, system);
        QCOMPARE(std::memcmp(&record, &typed, sizeof record), 0);
    }
}

void TestColorimetry::hueAngle_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("hue");
    // The quotient b/a is 1 for both (1, 1) and (-1, -1), so the signs have to decide between 45
    // and 225 degrees. On the b axis a is 0 and the quotient is of no use.
    QTest::newRow("negative a axis") << -1.0 << 0.0 << 180.0;
    QTest::newRow("fourth quadrant") << 1.0 << -1.0 << 315.0;
    QTest::newRow("negative b axis") << 0.0 << -2.0 << 270.0;
    QTest::newRow("positive b axis") << 0.0 << 3.0 << 90.0;
    QTest::newRow("origin") << 0.0 << 0.0 << 0.0;
    QTest::newRow("third quadrant") << -1.0 << -1.0 << 225.0;
    QTest::newRow("second quadrant") << -1.0 << 1.0 << 135.0;
    QTest::newRow("first quadrant") << 1.0 << 1.0 << 45.0;
    // atan gives -5.7e-16 degrees, which 360 absorbs: the sum is 360 itself.
    QTest::newRow("just below the positive a axis") << 1.0 << -1e-17 << 0.0;
}

void TestColorimetry::hueAngle()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, hue);
    double C = 0.0, h = -1.0;
    chromaHue(a, b, C, h);
    // 360 itself is out of range: a tiny negative angle that rounds up to 360 has to come out as
    // 0.
    QVERIFY2(h >= 0.0 && h < 360.0, qPrintable(QString::number(h, 'g', 17)));
    TX_COMPARE_NEAR(h, hue, 1e-12);
    TX_COMPARE_NEAR(C, std::hypot(a, b), 1e-15);
}

void TestColorimetry::polarToRectangularUsesDegrees()
{
    double a = 0.0, b = 0.0;
    // The cosine of 90° is about 6e-17 in doubles rather than 0, so the comparison needs a
    // tolerance.
    polarToRectangular(2.0, 90.0, a, b);
    TX_COMPARE_NEAR(a, 0.0, 1e-15);
    TX_COMPARE_NEAR(b, 2.0, 1e-15);
    polarToRectangular(std::sqrt(2.0), 225.0, a, b);
    TX_COMPARE_NEAR(a, -1.0, 1e-15);
    TX_COMPARE_NEAR(b, -1.0, 1e-15);
}

void TestColorimetry::roundTrip_data()
{
    QTest::addColumn<int>("system");
    QTest::addColumn<Triple>("xyz");
    // Each ratio to white chooses its own formula by the threshold, on the way there and back. In
    // "X below", 0.3 / 95.047 = 0.0032 takes the straight part while Y and Z take the cube root.
    const QList<QPair<const char *, Triple>> colours = {
        {"all above the threshold", {50.0, 40.0, 30.0}},
        {"saturated red", {41.24, 21.26, 1.93}},
        {"Z below", {30.0, 20.0, 0.5}},
        {"X below", {0.3, 5.0, 10.0}},
        {"all below", {0.5, 0.6, 0.9}},
    };
    for (int system = CieLab; system <= CieYxy; ++system) {
        for (const auto &colour : colours) {
            QTest::addRow("%s, %s", qPrintable(colorSystemNames().value(system)), colour.first)
                    << system << colour.second;
        }
    }
}

void TestColorimetry::roundTrip()
{
    QFETCH(int, system);
    QFETCH(Triple, xyz);
    tx::sample record = withTristimulus(xyz.v0, xyz.v1, xyz.v2);
    computeCoordinates(&record, &d65White, nullptr, nullptr, system);
    const double coordinates[3] = {record.res1[0], record.res1[1], record.res1[2]};

    // Wipe XYZ first: if coordinatesToXYZ wrote nothing, the starting values would otherwise pass
    // the comparison.
    record.X1 = record.Y1 = record.Z1 = -1.0;
    coordinatesToXYZ(&record, &d65White, system);
    TX_COMPARE_NEAR(record.X1, xyz.v0, 1e-9);
    TX_COMPARE_NEAR(record.Y1, xyz.v1, 1e-9);
    TX_COMPARE_NEAR(record.Z1, xyz.v2, 1e-9);

    computeCoordinates(&record, &d65White, nullptr, nullptr, system);
    for (int slot = 0; slot < 3; ++slot)
        TX_COMPARE_NEAR(record.res1[slot], coordinates[slot], 1e-9);
}

// Begins with typed coordinates, so the way back has to choose its formula from f alone. For
// 50/0/80, f(Y) = 66/116 = 0.569 and f(Z) = 0.569 - 80/200 = 0.169; this is below 0.2069, so Z/Zn
// = (0.169 - 16/116) / 7.787 = 0.0040.
void TestColorimetry::typedCoordinatesComeBack_data()
{
    QTest::addColumn<int>("system");
    QTest::addColumn<Triple>("typed");
    QTest::addColumn<Triple>("xyz"); // worked by hand; empty when only the way back is checked

    // b* = 80 puts Z/Zn below the threshold: its cube would come back as 78.69.
    QTest::newRow("Lab 50/0/80") << int(CieLab) << Triple {50.0, 0.0, 80.0}
                                 << Triple {17.50637602505228, 18.418651851244416, 0.4339447266221776};
    // L* = 5 lies on the straight part: its cube would come back as 5.36.
    QTest::newRow("Lab 5/0/0") << int(CieLab) << Triple {5.0, 0.0, 0.0}
                               << Triple {0.5261156439238784, 0.5535320882551562, 0.6027023436548619};
    // Y/Yn = 5 / 903.29 = 0.0055 lies on the straight part; chroma 2 at 120° means a* = -1 and b*
    // = 1.73.
    QTest::newRow("LabCh 5/2/120") << int(CieLabCh) << Triple {5.0, 2.0, 120.0} << Triple {};
    QTest::newRow("LabCh 50/80/90") << int(CieLabCh) << Triple {50.0, 80.0, 90.0} << Triple {};
    QTest::newRow("Luv 5/1/-1") << int(CieLuv) << Triple {5.0, 1.0, -1.0} << Triple {};
    QTest::newRow("LuvCh 3/2/300") << int(CieLuvCh) << Triple {3.0, 2.0, 300.0} << Triple {};
}

void TestColorimetry::typedCoordinatesComeBack()
{
    QFETCH(int, system);
    QFETCH(Triple, typed);
    QFETCH(Triple, xyz);
    tx::sample record;
    record.res1[0] = typed.v0;
    record.res1[1] = typed.v1;
    record.res1[2] = typed.v2;
    coordinatesToXYZ(&record, &d65White, system);
    // Y = 0 marks a row without expected XYZ, so a colour whose Y is really 0 cannot be listed
    // with one.
    if (xyz.v1 != 0.0) {
        TX_COMPARE_NEAR(record.X1, xyz.v0, 1e-12);
        TX_COMPARE_NEAR(record.Y1, xyz.v1, 1e-12);
        TX_COMPARE_NEAR(record.Z1, xyz.v2, 1e-12);
    }
    computeCoordinates(&record, &d65White, nullptr, nullptr, system);
    TX_COMPARE_NEAR(record.res1[0], typed.v0, 1e-9);
    TX_COMPARE_NEAR(record.res1[1], typed.v1, 1e-9);
    TX_COMPARE_NEAR(record.res1[2], typed.v2, 1e-9);
}

void TestColorimetry::displayColor_data()
{
    QTest::addColumn<Triple>("xyz");
    QTest::addColumn<Triple>("fractions");
    // The packed number has red in the low byte, then green, then blue. Each fraction times 255 is
    // cut off, not rounded: in the row "red", 0.1643 · 255 = 41.9 gives 41 = 0x29, and 0.8919 ·
    // 255 = 227.4 gives 227 = 0xe3.
    QTest::addColumn<int>("packed");

    // Solved exactly in rational arithmetic on the primaries' X, Y, Z.
    QTest::newRow("black") << Triple {0.0, 0.0, 0.0} << Triple {0.0, 0.0, 0.0} << 0;
    QTest::newRow("grey") << Triple {20.0, 20.0, 20.0}
                          << Triple {0.44666285437615255, 0.44753714674526734, 0.44606038045728585}
                          << 0x717271;
    QTest::newRow("red") << Triple {41.24, 21.26, 1.93}
                         << Triple {0.891871547136955, 0.16429784690066657, 0.13410598956928133}
                         << 0x2229e3;
    QTest::newRow("blue") << Triple {10.0, 5.0, 40.0}
                          << Triple {0.18890738924755904, 0.0976539879875011, 0.678216840097458}
                          << 0xac1830;
    // A negative part is already 0 in the fractions, before packing.
    QTest::newRow("negative blue clipped") << Triple {30.0, 20.0, 0.5}
                                           << Triple {0.7286865265245105, 0.32521128830281065, 0.0}
                                           << 0x0052b9;
    // Fractions may exceed 1: green 1.024 and blue 1.044 are packed as 0xff, while red gives
    // 0.9146 · 255 = 233.2, so 0xe9.
    QTest::newRow("white saturates") << Triple {95.047, 100.0, 108.883}
                                     << Triple {0.9145905038932144, 1.0237920720777802, 1.0439950243937486}
                                     << 0xffffe9;
    // Red alone over 65536: scaled to 65536, then the gain of 1.32 gives √(65536·1.32)/255.
    QTest::newRow("red alone over the limit") << Triple {75.0, 43.0, 5.0}
                                              << Triple {1.1534180686382238, 0.35497673652988104, 0.18750700256819716}
                                              << 0x2f5aff;
    // Red and blue over: blue decides, so red stays above the limit.
    QTest::newRow("blue decides") << Triple {150.0, 80.0, 120.0}
                                  << Triple {1.5360536618299927, 0.40324778707180187, 1.1534180686382238}
                                  << 0xff66ff;
    QTest::newRow("green negative") << Triple {160.0, 70.0, 110.0}
                                    << Triple {1.1534180686382238, 0.0, 0.780100408361528}
                                    << 0xc600ff;
}

void TestColorimetry::displayColor()
{
    QFETCH(Triple, xyz);
    QFETCH(Triple, fractions);
    QFETCH(int, packed);
    // Negative parts are set to 0, so -1 is no possible result and an unwritten output fails.
    double r = -1.0, g = -1.0, b = -1.0;
    xyzToDisplayRgb(xyz.v0, xyz.v1, xyz.v2, r, g, b);
    TX_COMPARE_NEAR(r, fractions.v0, 1e-9);
    TX_COMPARE_NEAR(g, fractions.v1, 1e-9);
    TX_COMPARE_NEAR(b, fractions.v2, 1e-9);
    QCOMPARE(xyzToDisplayColor(xyz.v0, xyz.v1, xyz.v2), packed);
}

void TestColorimetry::displayColorsPerActiveTable()
{
    const tx::illuminant table = builtTable(IlluminantD65, 0);
    tx::sample record = withTristimulus(41.24, 21.26, 1.93);
    // The second illuminant gets another colour than the first, so swapped outputs would be
    // noticed; the null third table leaves rgb3 as the new record had it.
    record.X2 = 10.0;
    record.Y2 = 5.0;
    record.Z2 = 40.0;
    computeDisplayColors(&record, &table, &table, nullptr);
    QCOMPARE(record.rgb1, 0x2229e3);
    QCOMPARE(record.rgb2, 0xac1830);
    QCOMPARE(record.rgb3, 0);
}

void TestColorimetry::linearSystem()
{
    // Three rows of four numbers: the coefficients and then the right-hand side. The solution
    // replaces the right-hand sides, so x, y and z stand at 3, 7 and 11; 2·2 + 3 - (-1) = 8
    // confirms the first row.
    double system[12] = {2, 1, -1, 8, -3, -1, 2, -11, -2, 1, 2, -3};
    QCOMPARE(solveLinearSystem(system, 3), 0);
    TX_COMPARE_NEAR(system[3], 2.0, 1e-14);
    TX_COMPARE_NEAR(system[7], 3.0, 1e-14);
    TX_COMPARE_NEAR(system[11], -1.0, 1e-14);

    // The first pivot is 0, so the rows must be exchanged. The results follow the unknowns and not
    // the order of the given rows: the rows say y = 2 and then x = 3, yet x comes first.
    double zeroFirstPivot[6] = {0, 1, 2, 1, 0, 3};
    QCOMPARE(solveLinearSystem(zeroFirstPivot, 2), 0);
    QCOMPARE(zeroFirstPivot[2], 3.0);
    QCOMPARE(zeroFirstPivot[5], 2.0);

    // The second row is twice the first, so elimination leaves a zero pivot and the result is 1.
    double singular[6] = {1, 2, 3, 2, 4, 6};
    QCOMPARE(solveLinearSystem(singular, 2), 1);
    // Order 0 counts as solved and must not touch the array.
    double nothing[1] = {5};
    QCOMPARE(solveLinearSystem(nothing, 0), 0);
    QCOMPARE(nothing[0], 5.0);

    // The checked variant answers 2 when it refuses its sizes, apart from 1 for a singular matrix.
    // The last argument is the order: (2, 2) solves two equations, 2y = 6 leaving 3 in slot 5, and
    // (3, 2) is accepted and gets as far as finding its matrix singular.
    double checked[6] = {1, 0, 4, 0, 2, 6};
    QCOMPARE(solveLinearSystemChecked(checked, 1, 2), 2);
    QCOMPARE(solveLinearSystemChecked(checked, 2, 1), 2);
    QCOMPARE(checked[2], 4.0);
    QCOMPARE(solveLinearSystemChecked(checked, 2, 2), 0);
    QCOMPARE(checked[2], 4.0);
    QCOMPARE(checked[5], 3.0);
    double alsoSingular[6] = {1, 2, 3, 2, 4, 6};
    QCOMPARE(solveLinearSystemChecked(alsoSingular, 3, 2), 1);
}

// The slots defined below the macro still run, because moc collects them from the class
// declaration.
QTEST_APPLESS_MAIN(TestColorimetry)
void TestColorimetry::cubeRootMatchesTheLibrary_data()
{
    QTest::addColumn<double>("x");
    const double infinity = std::numeric_limits<double>::infinity();
    // Rows just beside a limit differ from it in the last bit, so both sides of a range check are
    // exercised. The fast range named here runs from 1e-200 to 1e200. Zero and negative zero are
    // separate rows because closeToLibraryRoot compares their bits.
    const struct
    {
        const char *name;
        double x;
    } rows[] = {
        {"CIELAB threshold", 0.008856},
        {"just above the threshold", std::nextafter(0.008856, 1.0)},
        {"one", 1.0},
        {"just below one", std::nextafter(1.0, 0.0)},
        {"just above one", std::nextafter(1.0, 2.0)},
        {"exact cube 8", 8.0},
        {"exact cube 27", 27.0},
        {"exact cube 1/8", 0.125},
        {"a thousandth", 0.001},
        {"a third", 1.0 / 3.0},
        {"white over white", 100.0 / 95.047},
        {"a bright ratio", 1.15},
        {"Y of 100 itself", 100.0},
        {"fast range's lower end", 1e-200},
        {"just above the lower end", std::nextafter(1e-200, 1.0)},
        {"far below the fast range", 1e-300},
        {"fast range's upper end", 1e200},
        {"just below the upper end", std::nextafter(1e200, 0.0)},
        {"far above the fast range", 1e300},
        {"smallest normal", DBL_MIN},
        {"smallest subnormal", std::numeric_limits<double>::denorm_min()},
        {"largest finite", DBL_MAX},
        {"zero", 0.0},
        {"negative zero", -0.0},
        {"negative", -8.0},
        {"small negative", -1e-5},
        {"infinity", infinity},
        {"negative infinity", -infinity},
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.x;
}

void TestColorimetry::cubeRootMatchesTheLibrary()
{
    QFETCH(double, x);
    QString detail;
    QVERIFY2(closeToLibraryRoot(x, &detail), qPrintable(detail));
}

// Every binary exponent at several mantissas, and a fine grid over the ratios X/Xn that
// colours give.
void TestColorimetry::cubeRootOverTheRange()
{
    QString detail;
    // -1074 is the exponent of the smallest subnormal; there ldexp rounds 1.1 down to 1 unit and
    // 1.5 up to 2, but never to 0, as the mantissas begin at 1. At 1023 the last mantissa gives
    // the largest finite double.
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        for (double mantissa : {1.0, 1.1, 1.25, 1.4142135623730951, 1.5, 1.7, 1.9999999999999998}) {
            const double x = std::ldexp(mantissa, exponent);
            QVERIFY2(closeToLibraryRoot(x, &detail), qPrintable(detail));
        }
    }
    for (int i = 0; i <= 200000; ++i) {
        // Runs from 0.008, just below the Lab threshold, to 2.008. Computing x from i keeps
        // rounding errors from adding up over the 200001 points.
        const double x = 0.008 + i * 1e-5;
        QVERIFY2(closeToLibraryRoot(x, &detail), qPrintable(detail));
    }
}

#include "TestColorimetry.moc"
