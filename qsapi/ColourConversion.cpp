// The two colour conversions of QsApi. They read constant tables only: no lock, no
// allocation, safe from any thread. Single precision throughout, as the instrument's own
// software computes, except for the sums of the spectral integration.

#include "QsApi.h"
#include "WeightingTables.h"

#include <cmath>

namespace {

using qsapi::WeightingTable;

constexpr int spectralPoints = 31; // 400, 410, ..., 700 nm
constexpr int spectralFirstNm = 400;
constexpr int spectralStepNm = 10;

bool hasTable(int illuminant, int observer)
{
    return illuminant >= 0 && illuminant < qsapi::illuminantCount && observer >= 0
        && observer < qsapi::observerCount;
}

// The tables stand in blocks by observer: every illuminant for observer 0, then every illuminant
// for observer 1. The index is not checked here, so hasTable must have passed first.
const WeightingTable &tableOf(int illuminant, int observer)
{
    return qsapi::weightingTables[illuminant + qsapi::illuminantCount * observer];
}

// convert() takes DIN99 as its default, so a number let through here without a case of its own
// would be computed as DIN99. That is why 7, inside the range, is excluded by hand.
bool isSupportedColorType(int colorType)
{
    return colorType >= QS_COLOR_LAB && colorType <= QS_COLOR_DIN99 && colorType != 7;
}

// --- spectrum to XYZ ---

// Second derivatives of the natural cubic spline through the 31 points (zero at both ends),
// by forward elimination and back substitution of the tridiagonal system.
void splineCurvatures(const float *values, float *curvatures)
{
    const float h = spectralStepNm;
    float diagonal[spectralPoints];
    float rightSide[spectralPoints];
    curvatures[0] = curvatures[spectralPoints - 1] = 0.0f;
    diagonal[0] = 1.0f;
    rightSide[0] = 0.0f;
    for (int i = 1; i < spectralPoints - 1; ++i) {
        // Each inner row reads m[i-1] + 4 m[i] + m[i+1] = right side. Row 1 has nothing to
        // eliminate, since the curvature at the end is zero. The diagonal runs 4, 3.75, 3.733 and
        // stays above 3.7, so no division by zero can occur.
        const float factor = (i == 1) ? 0.0f : 1.0f / diagonal[i - 1];
        diagonal[i] = 4.0f - factor;
        rightSide[i] = 6.0f * (values[i + 1] - 2.0f * values[i] + values[i - 1]) / (h * h) - factor * rightSide[i - 1];
    }
    // Runs downwards because each curvature needs the one above it; the first step uses the zero
    // set at the last point.
    for (int i = spectralPoints - 2; i >= 1; --i)
        curvatures[i] = (rightSide[i] - curvatures[i + 1]) / diagonal[i];
}

// The spline at a wavelength; outside 400..700 nm the cubic of the end interval goes on.
float splineAt(const float *values, const float *curvatures, int wavelength)
{
    const float h = spectralStepNm;
    // 415 nm falls in interval 1 with left = 5 and right = 5. 700 nm gives 30 and is clamped to
    // 29, where left = 10 and right = 0 return exactly the last point, apart from rounding. 390 nm
    // is clamped to 0 with left = -10, which carries the end cubic outwards.
    int interval = (wavelength - spectralFirstNm) / spectralStepNm;
    if (interval < 0)
        interval = 0;
    if (interval > spectralPoints - 2)
        interval = spectralPoints - 2;
    const float left = static_cast<float>(wavelength - (spectralFirstNm + interval * spectralStepNm));
    const float right = h - left;
    const float m0 = curvatures[interval];
    const float m1 = curvatures[interval + 1];
    return m0 * right * right * right / (6.0f * h) + m1 * left * left * left / (6.0f * h)
        + (values[interval] - m0 * h * h / 6.0f) * right / h + (values[interval + 1] - m1 * h * h / 6.0f) * left / h;
}

// At 10 nm the values stand at their own wavelengths, the nearest end value beyond them.
float heldAt(const float *values, int wavelength)
{
    // 380 nm gives -2 and takes the value at 400 nm; 720 nm gives 32 and takes the one at 700 nm.
    int index = (wavelength - spectralFirstNm) / spectralStepNm;
    if (index < 0)
        index = 0;
    if (index > spectralPoints - 1)
        index = spectralPoints - 1;
    return values[index];
}

// Sums reflectance times weight over the table's rows. No normalising division follows, so the
// scale of XYZ comes from the weights and the unit of the reflectances. Only a 5 nm table needs
// values between the 31 points, and only then are the curvatures filled and read.
void spectrumToXyz(const float *reflectance, const WeightingTable &table, float *xyz)
{
    float curvatures[spectralPoints];
    const bool fine = table.stepNm == 5;
    if (fine)
        splineCurvatures(reflectance, curvatures);
    // Added up in double so that rounding does not build up from row to row; the result is
    // narrowed once at the end.
    double sums[3] = {0.0, 0.0, 0.0};
    for (int row = 0; row < table.rowCount; ++row) {
        const int wavelength = qsapi::firstWavelength + row * table.stepNm;
        const float value = fine ? splineAt(reflectance, curvatures, wavelength) : heldAt(reflectance, wavelength);
        for (int component = 0; component < 3; ++component)
            sums[component] += value * table.weights[row][component];
    }
    for (int component = 0; component < 3; ++component)
        xyz[component] = static_cast<float>(sums[component]);
}

// --- XYZ to the colour types ---

struct Triple {
    float first, second, third;
};

// Tests the sum, not each component. The exact comparison with zero is meant for an all-zero
// colour, which would give luv() a zero denominator.
bool isBlack(const float *xyz)
{
    return xyz[0] + xyz[1] + xyz[2] == 0.0f;
}

// Below (6/29)^3 the cube root is replaced by a straight line: its slope is infinite at 0.
float labFunction(float t)
{
    // The limit is about 0.008856. There the line gives 7.787037 * 0.008856 + 0.137931 = 0.2069,
    // which is 6/29, so both branches meet without a jump.
    const float limit = (6.0f / 29.0f) * (6.0f / 29.0f) * (6.0f / 29.0f);
    return t > limit ? std::cbrt(t) : 7.787037f * t + 16.0f / 116.0f;
}

float labInverse(float t)
{
    // 6/29 is the value of labFunction at its limit, so each branch here undoes the matching
    // branch there.
    return t > 6.0f / 29.0f ? t * t * t : (t - 16.0f / 116.0f) / 7.787037f;
}

Triple lab(const float *xyz, const float *white)
{
    if (isBlack(xyz))
        return {0.0f, 0.0f, 0.0f};
    const float fx = labFunction(xyz[0] / white[0]);
    const float fy = labFunction(xyz[1] / white[1]);
    const float fz = labFunction(xyz[2] / white[2]);
    // A colour equal to the white point has fx = fy = fz = 1 and gives 100, 0, 0.
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

float hueDegrees(float a, float b)
{
    // Values this close to an axis snap to 0, 90, 180 or 270 degrees, so rounding noise cannot tip
    // a hue from 0 to nearly 360. A neutral colour, with both near zero, gets hue 0.
    const float tiny = 1e-6f;
    if (std::fabs(b) < tiny)
        return (std::fabs(a) < tiny || a > 0.0f) ? 0.0f : 180.0f;
    if (std::fabs(a) < tiny)
        return b > 0.0f ? 90.0f : 270.0f;
    float hue = std::atan2(b, a) * 180.0f / 3.14159265f;
    // atan2 gives -180 to 180 degrees; a = 1, b = -1 gives -45 and becomes 315.
    if (hue < 0.0f)
        hue += 360.0f;
    return hue;
}

Triple lch(const float *xyz, const float *white)
{
    const Triple value = lab(xyz, white);
    return {value.first, std::sqrt(value.second * value.second + value.third * value.third),
            hueDegrees(value.second, value.third)};
}

// Gives Y first, then x and y; yScale touches Y alone. XYZ of 20, 30, 50 with scale 0.01 gives
// 0.3, 0.2, 0.3. A zero sum is caught because x and y divide by it.
Triple chromaticity(const float *xyz, float yScale)
{
    const float sum = xyz[0] + xyz[1] + xyz[2];
    if (sum == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    return {xyz[1] * yScale, xyz[0] / sum, xyz[1] / sum};
}

Triple luv(const float *xyz, const float *white)
{
    if (isBlack(xyz))
        return {0.0f, 0.0f, 0.0f};
    const float lightness = 116.0f * labFunction(xyz[1] / white[1]) - 16.0f;
    const float denominator = xyz[0] + 15.0f * xyz[1] + 3.0f * xyz[2];
    const float whiteDenominator = white[0] + 15.0f * white[1] + 3.0f * white[2];
    // u and v are already differences from the white point, so a colour with the white's
    // chromaticity gives 0 for both at any lightness.
    const float u = 4.0f * xyz[0] / denominator - 4.0f * white[0] / whiteDenominator;
    const float v = 9.0f * xyz[1] / denominator - 9.0f * white[1] / whiteDenominator;
    return {lightness, 13.0f * lightness * u, 13.0f * lightness * v};
}

// Hunter's Ka and Kb: published for some illuminants, from the white point for the rest.
struct HunterCoefficients {
    int illuminant;
    float ka[2], kb[2]; // by observer
};

const HunterCoefficients publishedHunter[] = {
    {0, {172.30f, 172.10f}, {67.20f, 66.70f}},  {1, {173.51f, 173.82f}, {58.48f, 58.13f}},
    {2, {185.20f, 186.30f}, {38.40f, 38.20f}},  {3, {175.00f, 174.30f}, {70.00f, 69.40f}},
    {5, {172.22f, 171.76f}, {71.30f, 70.76f}},  {7, {175.00f, 178.60f}, {52.90f, 53.60f}},
    {16, {178.00f, 180.10f}, {52.30f, 52.70f}}, {17, {183.70f, 186.30f}, {37.50f, 38.20f}},
};

// Looks the illuminant up by its number, not by its place in the list, which has gaps: 4, for one,
// is computed from the white point. The observer indexes arrays of two and so must be 0 or 1.
void hunterCoefficients(int illuminant, int observer, const float *white, float *ka, float *kb)
{
    for (const HunterCoefficients &entry : publishedHunter) {
        if (entry.illuminant == illuminant) {
            *ka = entry.ka[observer];
            *kb = entry.kb[observer];
            // Leaving here keeps the formulas below from overwriting the published pair.
            return;
        }
    }
    *ka = 0.8836599f * (white[0] + white[1]); // 175 / 198.04, C's Ka over its Xn + Yn
    *kb = 0.32093897f * (white[1] + white[2]); // 70 / 218.11
}

Triple hunterLab(const float *xyz, const float *white, int illuminant, int observer)
{
    // Y = 0 would divide by q = 0; such a colour is black to Hunter's scale.
    if (isBlack(xyz) || xyz[1] == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    float ka = 0.0f;
    float kb = 0.0f;
    hunterCoefficients(illuminant, observer, white, &ka, &kb);
    // A colour with a quarter of the white's X, Y and Z has q = 0.5, which gives lightness 50 and
    // 0 for the other two.
    const float q = std::sqrt(xyz[1] / white[1]);
    return {100.0f * q, ka * (xyz[0] / white[0] / q - q), kb * (q - xyz[2] / white[2] / q)};
}

float compand(float linear)
{
    // Negative input takes the straight branch, so pow() never gets a negative base. The clamp
    // then brings colours outside sRGB into 0 to 1: 0.5 becomes about 0.735, while 1.2 becomes 1.
    float value = 12.92f * linear <= 0.04045f ? 12.92f * linear : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// CIELAB under the illuminant, read back as if under D50, then the D50-adapted sRGB matrix.
Triple srgb(const float *xyz, const float *white)
{
    const Triple value = lab(xyz, white);
    float d50[3] = {0.0f, 0.0f, 0.0f};
    // lab() gives exact zeros for black; the D50 values then stay 0 and so do all three channels.
    if (value.first != 0.0f || value.second != 0.0f || value.third != 0.0f) {
        // Solves the formulas of lab() backwards: fx is fy + a / 500 and fz is fy - b / 200. The
        // factors below are the D50 white point, so the illuminant's own white comes out as very
        // nearly 1, 1, 1.
        const float fy = (value.first + 16.0f) / 116.0f;
        d50[0] = 96.422f * labInverse(fy + value.second / 500.0f);
        d50[1] = 100.0f * labInverse(fy);
        d50[2] = 82.521f * labInverse(fy - value.third / 200.0f);
    }
    const float r = (3.13405134140307f * d50[0] - 1.61702771078607f * d50[1] - 0.49065220978742f * d50[2]) / 100.0f;
    const float g = (-0.97876272987415f * d50[0] + 1.91614222843468f * d50[1] + 0.03344962851486f * d50[2]) / 100.0f;
    const float b = (0.07194257711719f * d50[0] - 0.22897117960925f * d50[1] + 1.40521830532745f * d50[2]) / 100.0f;
    return {compand(r), compand(g), compand(b)};
}

Triple din99(const float *xyz, const float *white)
{
    const Triple value = lab(xyz, white);
    const float angle = 16.0f * 3.14159265f / 180.0f;
    // Turns the a and b axes by 16 degrees; the 0.7 below then shrinks the second turned axis.
    const float e = value.second * std::cos(angle) + value.third * std::sin(angle);
    const float f = 0.7f * (value.third * std::cos(angle) - value.second * std::sin(angle));
    const float g = std::sqrt(e * e + f * f);
    const float lightness = 105.51f * std::log(1.0f + 0.0158f * value.first);
    // A neutral colour has no direction, and e / g would divide zero by zero.
    if (g == 0.0f)
        return {lightness, 0.0f, 0.0f};
    // The logarithm compresses strong colours: g = 20 becomes about 14.3. Multiplying by e / g and
    // f / g keeps the direction and changes only the length.
    const float chroma = std::log(1.0f + 0.045f * g) / 0.045f;
    return {lightness, chroma * e / g, chroma * f / g};
}

// Expects arguments that acceptable() has passed: the table lookup is unchecked, and an unknown
// type would end in the default branch.
Triple convert(const float *xyz, int colorType, int illuminant, int observer)
{
    const float *white = tableOf(illuminant, observer).whitePoint;
    switch (colorType) {
    case QS_COLOR_LAB: return lab(xyz, white);
    case QS_COLOR_XYZ: return {xyz[0], xyz[1], xyz[2]};
    case QS_COLOR_YXY: return chromaticity(xyz, 1.0f);
    case QS_COLOR_LCH: return lch(xyz, white);
    case QS_COLOR_LUV: return luv(xyz, white);
    case QS_COLOR_HUNTER_LAB: return hunterLab(xyz, white, illuminant, observer);
    case QS_COLOR_SRGB: return srgb(xyz, white);
    case QS_COLOR_YXY_UNIT: return chromaticity(xyz, 0.01f);
    default: return din99(xyz, white);
    }
}

// Both exported functions call this before they look up a table or touch a pointer. A bad type,
// illuminant or observer and a null pointer all end in the same error code, with out left
// unwritten.
bool acceptable(int colorType, int illuminant, int observer, const float *input, const float *out)
{
    return isSupportedColorType(colorType) && hasTable(illuminant, observer) && input && out;
}

void write(const Triple &value, float *out)
{
    out[0] = value.first;
    out[1] = value.second;
    out[2] = value.third;
}

} // namespace

extern "C" {

QSAPI_EXPORT int qsGetColorDataFromXyz(int illuminant, int observer, const float *xyz, int colorType, float *out)
{
    if (!acceptable(colorType, illuminant, observer, xyz, out))
        return QS_ERROR_COLOR_TYPE;
    // The result is complete in a Triple before the first write, so out may be the same array as
    // xyz.
    write(convert(xyz, colorType, illuminant, observer), out);
    return QS_SUCCESS;
}

QSAPI_EXPORT int qsGetColorDataFromSpectralData(const float *reflectance, int colorType, int illuminant, int observer,
                                                float *out)
{
    // Only null is tested: the caller must supply 31 reflectances, 400 to 700 nm in steps of 10,
    // and room for three floats in out.
    if (!acceptable(colorType, illuminant, observer, reflectance, out))
        return QS_ERROR_COLOR_TYPE;
    float xyz[3];
    spectrumToXyz(reflectance, tableOf(illuminant, observer), xyz);
    write(convert(xyz, colorType, illuminant, observer), out);
    return QS_SUCCESS;
}

} // extern "C"
