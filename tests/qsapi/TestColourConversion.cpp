// QsApi's colour conversions against the published white points and telling rows of the
// weighting tables, and against an independent double-precision computation written here
// from the CIE, Hunter, sRGB and DIN 6176 definitions.

#include "QsApi.h"
#include "WeightingTables.h"

#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using Triple = std::array<double, 3>;
using Spectrum = std::array<float, 31>;

// The published white points, Yn = 100: Xn and Zn for 2° and 10°, by illuminant index.
const double publishedWhitePoints[18][4] = {
    {95.047, 108.883, 94.811, 107.304},  {96.422, 82.521, 96.720, 81.427},   {109.850, 35.585, 111.144, 35.200},
    {98.074, 118.232, 97.285, 116.145},  {95.682, 92.149, 95.799, 90.926},   {94.972, 122.638, 94.416, 120.641},
    {99.186, 67.393, 103.279, 69.027},   {95.041, 108.747, 95.792, 107.686}, {100.962, 64.350, 103.863, 65.607},
    {92.868, 103.775, 94.815, 103.255},  {103.799, 49.932, 109.009, 52.001}, {109.202, 38.881, 115.013, 40.999},
    {90.902, 98.819, 93.390, 98.692},    {97.343, 60.260, 102.180, 62.109},  {96.428, 82.421, 97.118, 81.186},
    {100.380, 67.944, 102.125, 67.866},  {96.385, 82.354, 98.956, 83.286},   {108.117, 39.275, 111.481, 40.368},
};

// Each row holds Xn and Zn for 2°, then Xn and Zn for 10°, so observer 0 reads columns 0 and 1 and
// observer 1 reads columns 2 and 3. whitePoint(2, 1) gives {111.144, 100, 35.200}. The indices are
// not checked: callers keep illuminant within 0 to 17 and observer within 0 to 1.
Triple whitePoint(int illuminant, int observer)
{
    const double *row = publishedWhitePoints[illuminant];
    return {row[2 * observer], 100.0, row[2 * observer + 1]};
}

// The library's tables lie in one array, the 18 of the 2° observer first and the 18 of the 10°
// observer after them: illuminant 7 under observer 1 is entry 25.
const qsapi::WeightingTable &table(int illuminant, int observer)
{
    return qsapi::weightingTables[illuminant + 18 * observer];
}

// --- the independent computation ---

constexpr double pi = 3.14159265358979323846;
// Where the cube root and the straight part of the CIELAB function meet: at t = delta³, about
// 0.008856, both give delta.
constexpr double delta = 6.0 / 29.0;

// Takes a ratio to the white point, not a raw XYZ value. A ratio of 0.004 lies on the straight
// part and gives 0.004 * 7.787 + 0.1379 = 0.1691, so L* is about 3.61.
double cieF(double t)
{
    return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
}

// The threshold here is delta and not its cube, because the argument is already a result of cieF.
double cieFInverse(double f)
{
    return f > delta ? f * f * f : 3 * delta * delta * (f - 4.0 / 29.0);
}

// XYZ and white must share one scale, here Yn = 100. Black returns early so that its zeros are
// exact and do not hang on 116 * 4/29 - 16 rounding to zero.
Triple referenceLab(const Triple &xyz, const Triple &white)
{
    if (xyz[0] == 0 && xyz[1] == 0 && xyz[2] == 0)
        return {0, 0, 0};
    const double fx = cieF(xyz[0] / white[0]);
    const double fy = cieF(xyz[1] / white[1]);
    const double fz = cieF(xyz[2] / white[2]);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

Triple referenceLch(const Triple &xyz, const Triple &white)
{
    const Triple lab = referenceLab(xyz, white);
    // atan2 gives -180 to 180 degrees, and the negative half is moved up by a full turn: a* = 0
    // with b* = -5 gives -90, which becomes 270.
    double hue = std::atan2(lab[2], lab[1]) * 180 / pi;
    if (hue < 0)
        hue += 360;
    return {lab[0], std::hypot(lab[1], lab[2]), hue};
}

Triple referenceLuv(const Triple &xyz, const Triple &white)
{
    // Black has no chromaticity: the denominator below would be 0 and the result not a number.
    if (xyz[0] == 0 && xyz[1] == 0 && xyz[2] == 0)
        return {0, 0, 0};
    // Chromaticity u', v' of a colour. The D65/2° white has d = 95.047 + 1500 + 326.649 =
    // 1921.696, hence u' = 0.1978 and v' = 0.4683. The scale of XYZ cancels out, so sample and
    // white need no normalising here.
    auto uv = [](const Triple &c) {
        const double d = c[0] + 15 * c[1] + 3 * c[2];
        return std::array<double, 2>{4 * c[0] / d, 9 * c[1] / d};
    };
    const double lightness = 116 * cieF(xyz[1] / white[1]) - 16;
    const auto sample = uv(xyz);
    const auto reference = uv(white);
    return {lightness, 13 * lightness * (sample[0] - reference[0]), 13 * lightness * (sample[1] - reference[1])};
}

// Hunter's coefficients of illuminant C (Ka 175, Kb 70) carried to other white points.
Triple referenceHunter(const Triple &xyz, const Triple &white, double ka, double kb)
{
    // Only Y is tested, since it alone ends up under the fraction line; a colour with Y = 0 but
    // some X or Z also comes out as black.
    if (xyz[1] == 0)
        return {0, 0, 0};
    const double y = xyz[1] / white[1];
    const double root = std::sqrt(y);
    return {100 * root, ka * (xyz[0] / white[0] - y) / root, kb * (y - xyz[2] / white[2]) / root};
}

Triple derivedHunter(const Triple &xyz, const Triple &white)
{
    // Ka scales with Xn + Yn and Kb with Yn + Zn. D65/2° would get about 172.36 and 67.04, near
    // the published 172.30 and 67.20 but too far off for a tolerance of 5e-3, which is why
    // publishedValues passes its own coefficients to referenceHunter.
    return referenceHunter(xyz, white, 175.0 / 198.04 * (white[0] + white[1]), 70.0 / 218.11 * (white[1] + white[2]));
}

// CIELAB under the sample's white, read as CIELAB under D50, into D50-adapted sRGB.
Triple referenceSrgb(const Triple &xyz, const Triple &white)
{
    const Triple lab = referenceLab(xyz, white);
    const double fy = (lab[0] + 16) / 116;
    const Triple d50 = {96.422 * cieFInverse(fy + lab[1] / 500), 100 * cieFInverse(fy),
                        82.521 * cieFInverse(fy - lab[2] / 200)};
    // The rows expect XYZ with Y = 1 for white, hence the division by 100 below. The D50 white
    // gives 3.0219 - 1.6170 - 0.4049 = 1.0000 in the first row, so white lands on full red.
    const double matrix[3][3] = {{3.1340513414, -1.6170277108, -0.4906522098},
                                 {-0.9787627299, 1.9161422284, 0.0334496285},
                                 {0.0719425771, -0.2289711796, 1.4052183053}};
    Triple rgb{};
    for (int row = 0; row < 3; ++row) {
        double linear = 0;
        for (int column = 0; column < 3; ++column)
            linear += matrix[row][column] * d50[column] / 100;
        // Colours outside the sRGB gamut have negative linear parts. They take the straight
        // branch, as pow with a fractional exponent would give no number for them, and the clamp
        // then brings them to 0.
        const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
        rgb[row] = std::clamp(encoded, 0.0, 1.0);
    }
    return rgb;
}

Triple referenceDin99(const Triple &xyz, const Triple &white)
{
    const Triple lab = referenceLab(xyz, white);
    // The a*b* plane is turned by 16° and its second axis shortened to 0.7. The distance from grey
    // is then compressed logarithmically while the angle stays: g = 50 becomes ln(3.25) / 0.045 =
    // 26.19.
    const double angle = 16 * pi / 180;
    const double e = lab[1] * std::cos(angle) + lab[2] * std::sin(angle);
    const double f = 0.7 * (lab[2] * std::cos(angle) - lab[1] * std::sin(angle));
    const double g = std::hypot(e, f);
    const double chroma = std::log(1 + 0.045 * g) / 0.045;
    const double hue = std::atan2(f, e);
    // L* = 100 gives 105.51 * ln(2.58) = 100.001, not exactly 100, so comparisons with a round 100
    // need a tolerance above that.
    return {105.51 * std::log(1 + 0.0158 * lab[0]), g == 0 ? 0 : chroma * std::cos(hue),
            g == 0 ? 0 : chroma * std::sin(hue)};
}

// Picks the reference for one colour type. The two Yxy types divide by X + Y + Z, so black must
// not be passed with them; blackGivesZeros compares with plain zeros instead. Any type without a
// case of its own is computed as DIN99, so callers must pass valid types only.
Triple referenceColour(const Triple &xyz, int type, const Triple &white)
{
    const double sum = xyz[0] + xyz[1] + xyz[2];
    switch (type) {
    case QS_COLOR_LAB: return referenceLab(xyz, white);
    case QS_COLOR_XYZ: return xyz;
    case QS_COLOR_YXY: return {xyz[1], xyz[0] / sum, xyz[1] / sum};
    case QS_COLOR_LCH: return referenceLch(xyz, white);
    case QS_COLOR_LUV: return referenceLuv(xyz, white);
    case QS_COLOR_HUNTER_LAB: return derivedHunter(xyz, white);
    case QS_COLOR_SRGB: return referenceSrgb(xyz, white);
    // Same chromaticities as QS_COLOR_YXY, but Y runs to 1 instead of 100.
    case QS_COLOR_YXY_UNIT: return {xyz[1] / 100, xyz[0] / sum, xyz[1] / sum};
    default: return referenceDin99(xyz, white);
    }
}

// The natural cubic spline through the 31 points, from a dense solve of the full system of
// second derivatives, evaluated in its power form; the end cubics continue outside.
std::vector<double> referenceSpline(const Spectrum &values, const std::vector<int> &wavelengths)
{
    const int n = 31;
    const double h = 10;
    // Row i holds the equation for the second derivative at point i, and the extra column n holds
    // its right-hand side.
    std::vector<std::vector<double>> system(n, std::vector<double>(n + 1, 0.0));
    // The natural end condition: the first and last rows read 1 * M = 0, so the curve has no
    // curvature at 400 and 700 nm.
    system[0][0] = system[n - 1][n - 1] = 1;
    for (int i = 1; i < n - 1; ++i) {
        system[i][i - 1] = h / 6;
        system[i][i] = 2 * h / 3;
        system[i][i + 1] = h / 6;
        // The literal 2.0 lifts the float samples to double before they are subtracted. For a flat
        // spectrum every right-hand side is 0, so all second derivatives vanish and the spline is
        // the constant itself, also beyond the ends.
        system[i][n] = (values[i + 1] - 2.0 * values[i] + values[i - 1]) / h;
    }
    // Gauss-Jordan elimination, clearing each column above and below the pivot so that only the
    // diagonal remains. No row exchange is needed: inside the system the diagonal 2h/3 exceeds the
    // sum h/3 of its neighbours, so no pivot becomes zero.
    for (int pivot = 0; pivot < n; ++pivot) {
        for (int row = 0; row < n; ++row) {
            if (row == pivot || system[row][pivot] == 0)
                continue;
            // Taken before the inner loop, whose first step overwrites system[row][pivot] with
            // zero.
            const double factor = system[row][pivot] / system[pivot][pivot];
            for (int column = pivot; column <= n; ++column)
                system[row][column] -= factor * system[pivot][column];
        }
    }
    std::vector<double> second(n);
    for (int i = 0; i < n; ++i)
        second[i] = system[i][n] / system[i][i];
    std::vector<double> result;
    for (int wavelength : wavelengths) {
        // Wavelengths beyond the measured range stay in the first or last interval, and t then
        // leaves 0 to 10: 360 nm gives interval 0 with t = -40, and 780 nm gives interval 29 with
        // t = 780 - 690 = 90. 700 nm is the end of interval 29, with t = 10.
        const int interval = std::clamp((wavelength - 400) / 10, 0, n - 2);
        const double t = wavelength - (400 + 10.0 * interval);
        const double a = values[interval];
        // The slope at the left point: the chord's slope less the part owed to the curvature at
        // both ends of the interval.
        const double b = (values[interval + 1] - values[interval]) / h - h * (2 * second[interval] + second[interval + 1]) / 6;
        const double c = second[interval] / 2;
        const double d = (second[interval + 1] - second[interval]) / (6 * h);
        result.push_back(a + t * (b + t * (c + t * d)));
    }
    return result;
}

// Brings the 31 reflectances onto the table's wavelengths and sums them against the weights. The
// weights already add up to the white point, so no normalising follows, and a reflectance of 1
// throughout gives Y = 100.
Triple referenceXyz(const Spectrum &reflectance, int illuminant, int observer)
{
    const qsapi::WeightingTable &weights = table(illuminant, observer);
    std::vector<int> wavelengths;
    for (int row = 0; row < weights.rowCount; ++row)
        wavelengths.push_back(360 + row * weights.stepNm);
    std::vector<double> values;
    if (weights.stepNm == 5) {
        values = referenceSpline(reflectance, wavelengths);
    } else {
        // At 10 nm the samples fall on the table's own wavelengths and are used as they are.
        // Outside 400 to 700 nm the end value is held: rows 360 to 390 use the first sample, rows
        // 710 to 780 the last.
        for (int wavelength : wavelengths)
            values.push_back(reflectance[std::clamp((wavelength - 400) / 10, 0, 30)]);
    }
    Triple xyz{};
    for (int row = 0; row < weights.rowCount; ++row) {
        for (int component = 0; component < 3; ++component)
            xyz[component] += values[row] * weights.weights[row][component];
    }
    return xyz;
}

// --- calling the library ---

Triple fromXyz(const Triple &xyz, int type, int illuminant = 0, int observer = 0)
{
    const float input[3] = {float(xyz[0]), float(xyz[1]), float(xyz[2])};
    // Should the call be refused without writing, these values remain and the caller's comparison
    // fails. The warning below only names the error code; it does not fail a test by itself.
    float out[3] = {-999, -999, -999};
    const int result = qsGetColorDataFromXyz(illuminant, observer, input, type, out);
    if (result != QS_SUCCESS)
        qWarning("qsGetColorDataFromXyz gave %d", result);
    return {out[0], out[1], out[2]};
}

// The library takes the colour type before the illuminant here, whereas qsGetColorDataFromXyz
// takes it after the input. All of them are ints, so the compiler would not notice a swap.
Triple fromSpectrum(const Spectrum &reflectance, int type, int illuminant, int observer)
{
    float out[3] = {-999, -999, -999};
    const int result = qsGetColorDataFromSpectralData(reflectance.data(), type, illuminant, observer, out);
    if (result != QS_SUCCESS)
        qWarning("qsGetColorDataFromSpectralData gave %d", result);
    return {out[0], out[1], out[2]};
}

Spectrum flat(float value)
{
    Spectrum spectrum;
    spectrum.fill(value);
    return spectrum;
}

// Reflectance curves with a peak, an edge and ripples, to exercise the spline's bends.
Spectrum testSpectrum(int shape)
{
    Spectrum spectrum;
    for (int i = 0; i < 31; ++i) {
        const double wavelength = 400 + 10 * i;
        // Shape 0 peaks at 0.9 at 520 nm, shape 1 climbs from 0.05 to 0.95 and passes 0.5 at 590
        // nm, and the last one stays between 0.2 and 0.8.
        switch (shape) {
        case 0: spectrum[i] = float(0.1 + 0.8 * std::exp(-std::pow((wavelength - 520) / 40, 2))); break;
        case 1: spectrum[i] = float(0.05 + 0.9 / (1 + std::exp(-(wavelength - 590) / 8))); break;
        default: spectrum[i] = float(0.5 + 0.3 * std::sin(wavelength / 23.0) * std::cos(wavelength / 61.0)); break;
        }
    }
    return spectrum;
}

// QFAIL returns from the enclosing function, so this works only directly inside a test function
// returning void. Each argument is evaluated once, however many components are compared. A braced
// Triple needs parentheses around it, or the preprocessor would split it at its commas. A
// tolerance of 0.0 asks for equal values.
#define COMPARE_TRIPLE(actual, expected, tolerance)                                                            \
    do {                                                                                                       \
        const Triple a_ = (actual);                                                                            \
        const Triple e_ = (expected);                                                                          \
        for (int k_ = 0; k_ < 3; ++k_) {                                                                       \
            if (std::fabs(a_[k_] - e_[k_]) > (tolerance))                                                      \
                QFAIL(qPrintable(QString("component %1: %2, expected %3").arg(k_).arg(a_[k_], 0, 'f', 5).arg(  \
                    e_[k_], 0, 'f', 5)));                                                                      \
        }                                                                                                      \
    } while (false)

} // namespace

// Lets a Triple travel through Qt Test's data table, for addColumn<Triple> and QFETCH. The macro
// specialises a Qt template and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Triple)

class TestColourConversion : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: a slot ending in _data fills a table, and the slot it is
    // named after then runs once for each row. The two names must stay in step.
    void tablesReproduceWhitePoints_data();
    void tablesReproduceWhitePoints();
    void tellingRows_data();
    void tellingRows();
    void spectraIntegrateAsIndependentlyComputed_data();
    void spectraIntegrateAsIndependentlyComputed();
    void coloursConvertAsIndependentlyComputed_data();
    void coloursConvertAsIndependentlyComputed();
    void publishedValues();
    void blackGivesZeros();
    void hueAnglesOnTheAxes();
    void hunterLabWithoutLightness();
    void refusedArgumentsLeaveOutputUntouched_data();
    void refusedArgumentsLeaveOutputUntouched();
};

void TestColourConversion::tablesReproduceWhitePoints_data()
{
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<int>("observer");
    for (int observer = 0; observer < 2; ++observer) {
        for (int illuminant = 0; illuminant < 18; ++illuminant)
            QTest::addRow("illuminant %d, observer %d", illuminant, observer) << illuminant << observer;
    }
}

// Each table heads with the published white point, its columns sum to it, and a flat
// spectrum (through the spline for the 5 nm tables, whose ends are extended) gives it back.
void TestColourConversion::tablesReproduceWhitePoints()
{
    QFETCH(int, illuminant);
    QFETCH(int, observer);
    const qsapi::WeightingTable &weights = table(illuminant, observer);
    const Triple white = whitePoint(illuminant, observer);
    // Illuminants 0 to 6 are tabulated every 10 nm and the others every 5 nm. Both cover 360 to
    // 780 nm: 42 steps of 10 or 84 steps of 5, plus the first row.
    QCOMPARE(weights.stepNm, illuminant < 7 ? 10 : 5);
    QCOMPARE(weights.rowCount, illuminant < 7 ? 43 : 85);
    Triple sums{};
    for (int component = 0; component < 3; ++component) {
        QCOMPARE(weights.whitePoint[component], float(white[component]));
        for (int row = 0; row < weights.rowCount; ++row)
            sums[component] += weights.weights[row][component];
    }
    COMPARE_TRIPLE(sums, white, 0.008);
    // Compared with the table's own sums and not with the published white, so the rounding of the
    // weights drops out and the tolerance can be tighter than above.
    COMPARE_TRIPLE(fromSpectrum(flat(1.0f), QS_COLOR_XYZ, illuminant, observer), sums, 1e-3);
    // Integration is linear, so half the reflectance must give half of each sum. This would reveal
    // an offset or a clamp that full reflectance hides.
    const Triple half = {sums[0] / 2, sums[1] / 2, sums[2] / 2};
    COMPARE_TRIPLE(fromSpectrum(flat(0.5f), QS_COLOR_XYZ, illuminant, observer), half, 1e-3);
}

void TestColourConversion::tellingRows_data()
{
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<int>("observer");
    QTest::addColumn<int>("wavelength");
    QTest::addColumn<double>("wx");
    QTest::addColumn<double>("wy");
    QTest::addColumn<double>("wz");
    QTest::addColumn<double>("tolerance");
    // Published rows; the 10 nm tables differ from them by their derivation, within 0.012.
    QTest::newRow("D65 2° 360") << 0 << 0 << 360 << 0.000 << 0.000 << 0.001 << 0.012;
    QTest::newRow("D65 2° 400") << 0 << 0 << 400 << 0.101 << 0.003 << 0.477 << 0.012;
    QTest::newRow("D65 2° 500") << 0 << 0 << 500 << 0.045 << 3.352 << 2.802 << 0.012;
    QTest::newRow("D65 2° 550") << 0 << 0 << 550 << 4.250 << 9.752 << 0.086 << 0.012;
    QTest::newRow("D65 2° 600") << 0 << 0 << 600 << 9.015 << 5.351 << 0.007 << 0.012;
    QTest::newRow("D65 2° 700") << 0 << 0 << 700 << 0.076 << 0.027 << 0.000 << 0.012;
    QTest::newRow("D65 2° 780") << 0 << 0 << 780 << 0.000 << 0.000 << 0.000 << 0.012;
    QTest::newRow("D65 10° 380") << 0 << 1 << 380 << 0.000 << 0.000 << -0.002 << 0.012;
    QTest::newRow("D65 10° 400") << 0 << 1 << 400 << 0.137 << 0.014 << 0.612 << 0.012;
    QTest::newRow("D65 10° 550") << 0 << 1 << 550 << 4.732 << 8.855 << 0.035 << 0.012;
    QTest::newRow("F7 2° 400") << 7 << 0 << 400 << 0.030 << 0.001 << 0.143 << 0.002;
    // 545 nm exists only in a 5 nm table, as row (545 - 360) / 5 = 37, so this row also proves the
    // step.
    QTest::newRow("F7 2° 545") << 7 << 0 << 545 << 3.626 << 9.883 << 0.135 << 0.002;
    QTest::newRow("F7 2° 550") << 7 << 0 << 550 << 2.524 << 5.794 << 0.051 << 0.002;
}

void TestColourConversion::tellingRows()
{
    QFETCH(int, illuminant);
    QFETCH(int, observer);
    QFETCH(int, wavelength);
    QFETCH(double, wx);
    QFETCH(double, wy);
    QFETCH(double, wz);
    QFETCH(double, tolerance);
    const qsapi::WeightingTable &weights = table(illuminant, observer);
    // 550 nm is row 19 of a 10 nm table and row 38 of a 5 nm one. The division truncates, so a
    // wavelength between two rows would silently pick the lower one.
    const float *row = weights.weights[(wavelength - 360) / weights.stepNm];
    COMPARE_TRIPLE((Triple{row[0], row[1], row[2]}), (Triple{wx, wy, wz}), tolerance);
    // The tolerance of 0.012 would let a small positive weight pass for -0.002, so the sign is
    // checked separately.
    if (wz < 0) // the 10° observer's z-bar weight turns negative near 380 nm
        QVERIFY(row[2] < 0);
}

void TestColourConversion::spectraIntegrateAsIndependentlyComputed_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<int>("observer");
    // 0 and 5 have 10 nm tables and use the samples directly; the other four have 5 nm tables and
    // go through the spline.
    const int illuminants[] = {0, 5, 7, 11, 16, 17};
    for (int shape = 0; shape < 3; ++shape) {
        for (int illuminant : illuminants) {
            for (int observer = 0; observer < 2; ++observer)
                QTest::addRow("shape %d, illuminant %d, observer %d", shape, illuminant, observer)
                    << shape << illuminant << observer;
        }
    }
}

void TestColourConversion::spectraIntegrateAsIndependentlyComputed()
{
    QFETCH(int, shape);
    QFETCH(int, illuminant);
    QFETCH(int, observer);
    const Spectrum spectrum = testSpectrum(shape);
    const Triple xyz = referenceXyz(spectrum, illuminant, observer);
    COMPARE_TRIPLE(fromSpectrum(spectrum, QS_COLOR_XYZ, illuminant, observer), xyz, 2e-3);
    // The reference Lab starts from the unrounded reference XYZ and the published white, so it
    // does not depend on what the library returned just before.
    COMPARE_TRIPLE(fromSpectrum(spectrum, QS_COLOR_LAB, illuminant, observer),
                   referenceLab(xyz, whitePoint(illuminant, observer)), 5e-3);
}

void TestColourConversion::coloursConvertAsIndependentlyComputed_data()
{
    QTest::addColumn<Triple>("xyz");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<int>("observer");
    // A saturated red, a dark colour on the straight part of the CIELAB function, a green,
    // a deep blue and a light grey; illuminants with derived Hunter coefficients.
    const Triple colours[] = {{41.24, 21.26, 1.93}, {0.5, 0.4, 0.3}, {25.0, 40.0, 15.0}, {18.0, 7.2, 95.0},
                              {70.0, 75.0, 70.0}};
    // The valid types; 7 is left out because the library refuses it, as
    // refusedArgumentsLeaveOutputUntouched checks.
    const int types[] = {0, 1, 2, 3, 4, 5, 6, 8, 9};
    // Pairs of illuminant and observer. With five colours and nine types they make 180 rows.
    const int illuminants[][2] = {{4, 0}, {6, 1}, {12, 0}, {14, 1}};
    for (int colour = 0; colour < 5; ++colour) {
        for (int type : types) {
            for (const auto &lighting : illuminants)
                QTest::addRow("colour %d, type %d, illuminant %d/%d", colour, type, lighting[0], lighting[1])
                    << colours[colour] << type << lighting[0] << lighting[1];
        }
    }
}

void TestColourConversion::coloursConvertAsIndependentlyComputed()
{
    QFETCH(Triple, xyz);
    QFETCH(int, type);
    QFETCH(int, illuminant);
    QFETCH(int, observer);
    const Triple expected = referenceColour(xyz, type, whitePoint(illuminant, observer));
    // Chromaticities and sRGB parts lie between 0 and 1, where 5e-3 would be a coarse error, so
    // these types get the narrower tolerance, even for the Y of QS_COLOR_YXY that runs to 100.
    const bool unitScale = type == QS_COLOR_YXY || type == QS_COLOR_YXY_UNIT || type == QS_COLOR_SRGB;
    COMPARE_TRIPLE(fromXyz(xyz, type, illuminant, observer), expected, unitScale ? 1e-4 : 5e-3);
}

void TestColourConversion::publishedValues()
{
    // sRGB red under D65/2°: CIELAB (53.23, 80.11, 67.22).
    COMPARE_TRIPLE(fromXyz({41.24, 21.26, 1.93}, QS_COLOR_LAB), (Triple{53.23, 80.11, 67.22}), 0.01);
    // Hunter's own coefficients: Ka 172.30, Kb 67.20 for D65/2°; Ka 185.20, Kb 38.40 for A/2°.
    const Triple green = {25.0, 40.0, 15.0};
    COMPARE_TRIPLE(fromXyz(green, QS_COLOR_HUNTER_LAB, 0, 0), referenceHunter(green, whitePoint(0, 0), 172.30, 67.20),
                   5e-3);
    COMPARE_TRIPLE(fromXyz(green, QS_COLOR_HUNTER_LAB, 2, 0), referenceHunter(green, whitePoint(2, 0), 185.20, 38.40),
                   5e-3);
    // The white point of every illuminant and observer is neutral and full.
    for (int observer = 0; observer < 2; ++observer) {
        for (int illuminant = 0; illuminant < 18; ++illuminant) {
            const Triple white = whitePoint(illuminant, observer);
            COMPARE_TRIPLE(fromXyz(white, QS_COLOR_LAB, illuminant, observer), (Triple{100, 0, 0}), 1e-3);
            COMPARE_TRIPLE(fromXyz(white, QS_COLOR_HUNTER_LAB, illuminant, observer), (Triple{100, 0, 0}), 1e-3);
            // The formula gives 100.001 for L* = 100, hence a wider tolerance than for the other
            // types.
            COMPARE_TRIPLE(fromXyz(white, QS_COLOR_DIN99, illuminant, observer), (Triple{100.0, 0, 0}), 0.01);
            COMPARE_TRIPLE(fromXyz(white, QS_COLOR_SRGB, illuminant, observer), (Triple{1, 1, 1}), 1e-3);
        }
    }
    // A perfect white under D65/2° gives the table's sums: the white point.
    COMPARE_TRIPLE(fromSpectrum(flat(1.0f), QS_COLOR_XYZ, 0, 0), (Triple{95.047, 100.000, 108.883}), 0.01);
}

void TestColourConversion::blackGivesZeros()
{
    // For the Yxy types plain arithmetic would divide 0 by 0, so their zeros have to come from a
    // special case in the library. The tolerance of 0.0 allows no rounding residue.
    for (int type : {0, 1, 2, 3, 4, 5, 6, 8, 9})
        COMPARE_TRIPLE(fromXyz({0, 0, 0}, type), (Triple{0, 0, 0}), 0.0);
    // Illuminant 7 has a 5 nm table, so black also passes through the spline.
    COMPARE_TRIPLE(fromSpectrum(flat(0.0f), QS_COLOR_LAB, 7, 1), (Triple{0, 0, 0}), 0.0);
}

// Colours whose a* or b* is exactly zero take the hue of their axis.
void TestColourConversion::hueAnglesOnTheAxes()
{
    const Triple white = whitePoint(0, 0);
    // Builds the XYZ of a chosen L*a*b* under D65/2° by inverting the CIELAB formulas. fromLab(50,
    // -5, 0) has fy = 66/116 = 0.5690 and fx = 0.5590, giving X = 16.60 and Y = 18.42.
    auto fromLab = [&white](double lightness, double a, double b) {
        const double fy = (lightness + 16) / 116;
        return Triple{white[0] * cieFInverse(fy + a / 500), white[1] * cieFInverse(fy),
                      white[2] * cieFInverse(fy - b / 200)};
    };
    const Triple negativeA = fromXyz(fromLab(50, -5, 0), QS_COLOR_LCH);
    QVERIFY2(std::fabs(negativeA[2] - 180) < 0.01, qPrintable(QString::number(negativeA[2])));
    QVERIFY(std::fabs(negativeA[1] - 5) < 0.01);
    const Triple negativeB = fromXyz(fromLab(50, 0, -5), QS_COLOR_LCH);
    QVERIFY2(std::fabs(negativeB[2] - 270) < 0.01, qPrintable(QString::number(negativeB[2])));
    const Triple grey = fromXyz(white, QS_COLOR_LCH);
    // White has no chroma, so its hue should be 0, but an angle a trace below zero wraps round to
    // just under 360. Both ends of the circle count as the same hue.
    QVERIFY(std::fabs(grey[2]) < 0.01 || std::fabs(grey[2] - 360) < 0.01);
}

// Hunter's formula divides by the square root of Y: without lightness the colour is black.
void TestColourConversion::hunterLabWithoutLightness()
{
    // X and Z are kept above zero so that a test for all-zero input alone would not be enough to
    // pass.
    const Triple result = fromXyz({5, 0, 3}, QS_COLOR_HUNTER_LAB);
    COMPARE_TRIPLE(result, (Triple{0, 0, 0}), 0.0);
}

void TestColourConversion::refusedArgumentsLeaveOutputUntouched_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<int>("observer");
    QTest::addColumn<bool>("nullInput");
    QTest::addColumn<bool>("nullOutput");
    // Each row breaks a single argument and keeps the others valid, so a refusal can be traced to
    // it. Type 7 is a gap among the valid types; the other numbers lie just outside their ranges.
    QTest::newRow("type 7") << 7 << 0 << 0 << false << false;
    QTest::newRow("type 10") << 10 << 0 << 0 << false << false;
    QTest::newRow("type -1") << -1 << 0 << 0 << false << false;
    QTest::newRow("illuminant -1") << 0 << -1 << 0 << false << false;
    QTest::newRow("illuminant 18") << 0 << 18 << 0 << false << false;
    QTest::newRow("observer -1") << 0 << 0 << -1 << false << false;
    QTest::newRow("observer 2") << 0 << 0 << 2 << false << false;
    QTest::newRow("no input") << 0 << 0 << 0 << true << false;
    QTest::newRow("no output") << 0 << 0 << 0 << false << true;
}

void TestColourConversion::refusedArgumentsLeaveOutputUntouched()
{
    QFETCH(int, type);
    QFETCH(int, illuminant);
    QFETCH(int, observer);
    QFETCH(bool, nullInput);
    QFETCH(bool, nullOutput);
    const Spectrum spectrum = flat(0.5f);
    const float xyz[3] = {20, 30, 40};
    float out[3] = {-7, -7, -7};
    float *output = nullOutput ? nullptr : out;
    // Both entry points must answer every kind of bad argument with the same code, including a bad
    // illuminant, observer or pointer.
    QCOMPARE(qsGetColorDataFromXyz(illuminant, observer, nullInput ? nullptr : xyz, type, output),
             int(QS_ERROR_COLOR_TYPE));
    QCOMPARE(qsGetColorDataFromSpectralData(nullInput ? nullptr : spectrum.data(), type, illuminant, observer, output),
             int(QS_ERROR_COLOR_TYPE));
    // Checked after both calls, so a write by either one shows. In the null output row the array
    // was never handed over and these checks hold trivially.
    QCOMPARE(out[0], -7.0f);
    QCOMPARE(out[1], -7.0f);
    QCOMPARE(out[2], -7.0f);
}

// Supplies main with a core application and no GUI, so the test runs without a display. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestColourConversion)
#include "TestColourConversion.moc"
