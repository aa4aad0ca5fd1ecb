/*
 * Turns 32-band reflectance spectra into tristimulus values, and these into display colours and
 * the coordinates of a chosen colour system, with the way back for illuminant 1. The functions on
 * a record walk the weighting tables in use and hand each illuminant's slots to a formula on plain
 * values. X, Y and Z are the hub: they must be in place before computeCoordinates or
 * computeDisplayColors runs, and since the coordinates are taken from them each time, switching
 * systems loses nothing. An elimination solver for small linear systems stands beside the
 * conversions.
 */
#include "Colorimetry.h"

#include "ColorSystem.h"
#include "ColorimetryConstants.h"
#include "CubeRoot.h"
#include "IlluminantSlots.h"
#include "illuminant.h"

#include <cmath>

namespace {

using namespace tx::colorimetry;

constexpr double pi = 3.141592653589793;

// Below t = 0.008856 the CIELAB function is a straight line: the cube root's slope is
// infinite at 0.
double labFunction(double t)
{
    return t > labThreshold ? tx::cubeRoot(t) : labSlope * t + labOffset;
}

// L* from Y/Yn and its CIELAB function f(Y/Yn), so that the cube root is taken once.
double lightnessFrom(double ty, double fy)
{
    // The branch is chosen on the ratio, not on fy, so it is the same one labFunction took. For
    // the white itself ty and fy are 1 and L* is 116 - 16 = 100.
    return ty > labThreshold ? 116.0 * fy - 16.0 : lightnessSlope * ty;
}

double lightness(double ty)
{
    return lightnessFrom(ty, labFunction(ty));
}

// The inverses choose their branch by the forward test on the value they return, so that
// every colour comes back on the branch it went out on.
double inverseLabFunction(double f)
{
    const double cube = f * f * f;
    return cube > labThreshold ? cube : (f - labOffset) / labSlope;
}

double inverseLightness(double L)
{
    const double f = (L + 16.0) / 116.0;
    const double cube = f * f * f;
    return cube > labThreshold ? cube : L / lightnessSlope;
}

// h is in degrees. polarToRectangular multiplies by a ready-made factor instead of by pi and then
// 1/180, so the two can differ in the last bit.
void toRectangular(double C, double h, double &a, double &b)
{
    a = C * std::cos(h * pi / 180.0);
    b = C * std::sin(h * pi / 180.0);
}

using Conversion = void (*)(double, double, double, double, double, double, double &,
                            double &, double &);

// The formula receives X, Y, Z and the white point by value and writes straight into the record's
// first three result slots. An illuminant whose table is skipped keeps the coordinates it had
// before.
void convertActive(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                   const tx::illuminant *w3, Conversion convert)
{
    forEachActiveTable(w1, w2, w3, [&](int k, const tx::illuminant &table) {
        IlluminantSlots slots = illuminantSlots(record, k);
        convert(slots.X, slots.Y, slots.Z, table.Xn, table.Yn, table.Zn, slots.res[0],
                slots.res[1], slots.res[2]);
    });
}

// Covers all three illuminants, used or not, unlike the conversions that go through convertActive.
void copyTristimulus(tx::sample *record)
{
    for (int k = 0; k < 3; ++k) {
        IlluminantSlots slots = illuminantSlots(record, k);
        slots.res[0] = slots.X;
        slots.res[1] = slots.Y;
        slots.res[2] = slots.Z;
    }
}

} // namespace

void computeXYZ(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                const tx::illuminant *w3)
{
    // Cleared first because the loop below visits only the tables in use; a skipped illuminant
    // then ends at 0 instead of keeping values from an earlier spectrum.
    record->X1 = record->Y1 = record->Z1 = 0.0;
    record->X2 = record->Y2 = record->Z2 = 0.0;
    record->X3 = record->Y3 = record->Z3 = 0.0;
    forEachActiveTable(w1, w2, w3, [&](int k, const tx::illuminant &table) {
        IlluminantSlots slots = illuminantSlots(record, k);
        spectrumToXYZ(record->reflectance, table.xs, table.ys, table.zs, slots.X, slots.Y,
                      slots.Z);
    });
    // Leaves the record in the CieXyz system. For another system computeCoordinates has to run
    // afterwards, as it overwrites these slots.
    copyTristimulus(record);
}

// Reads X, Y, Z and never the old coordinates, so it can be called again with another system. A
// system outside the enum leaves the record as it is.
void computeCoordinates(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                        const tx::illuminant *w3, int system)
{
    switch (system) {
    case CieLab:
        computeLab(record, w1, w2, w3);
        break;
    case CieLabCh:
        computeLabCh(record, w1, w2, w3);
        break;
    case HunterLab:
        computeHunterLab(record, w1, w2, w3);
        break;
    case CieLuv:
        computeLuv(record, w1, w2, w3);
        break;
    case CieLuvCh:
        computeLuvCh(record, w1, w2, w3);
        break;
    case Ucs64:
        computeUcs64(record, w1, w2, w3);
        break;
    case CieXyz:
        copyTristimulus(record);
        break;
    case CieYxy:
        computeYxy(record, w1, w2, w3);
        break;
    default:
        break;
    }
}

void computeLab(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                const tx::illuminant *w3)
{
    convertActive(record, w1, w2, w3, xyzToLab);
}

void computeLabCh(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                  const tx::illuminant *w3)
{
    convertActive(record, w1, w2, w3, xyzToLabCh);
}

void computeHunterLab(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                      const tx::illuminant *w3)
{
    convertActive(record, w1, w2, w3, xyzToHunterLab);
}

void computeLuv(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                const tx::illuminant *w3)
{
    convertActive(record, w1, w2, w3, xyzToLuv);
}

void computeLuvCh(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                  const tx::illuminant *w3)
{
    convertActive(record, w1, w2, w3, xyzToLuvCh);
}

void computeUcs64(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                  const tx::illuminant *w3)
{
    convertActive(record, w1, w2, w3, xyzToUcs64);
}

// Has its own loop because xyzToYxy takes no white point and so does not fit the Conversion
// signature.
void computeYxy(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                const tx::illuminant *w3)
{
    forEachActiveTable(w1, w2, w3, [&](int k, const tx::illuminant &) {
        IlluminantSlots slots = illuminantSlots(record, k);
        xyzToYxy(slots.X, slots.Y, slots.Z, slots.res[0], slots.res[1], slots.res[2]);
    });
}

// Works on res1 and X1, Y1, Z1 only; the other two illuminants are not touched. The table must
// carry the white point the coordinates were computed with, otherwise the colour does not come
// back. It is read before the switch, so it may not be null even for the systems that need no
// white.
void coordinatesToXYZ(tx::sample *record, const tx::illuminant *table, int system)
{
    const double c0 = record->res1[0];
    const double c1 = record->res1[1];
    const double c2 = record->res1[2];
    const double Xn = table->Xn, Yn = table->Yn, Zn = table->Zn;
    double &X = record->X1, &Y = record->Y1, &Z = record->Z1;
    switch (system) {
    case CieLab:
        labToXYZ(c0, c1, c2, Xn, Yn, Zn, X, Y, Z);
        break;
    case CieLabCh:
        labChToXYZ(c0, c1, c2, Xn, Yn, Zn, X, Y, Z);
        break;
    case HunterLab:
        hunterLabToXYZ(c0, c1, c2, Xn, Yn, Zn, X, Y, Z);
        break;
    case CieLuv:
        luvToXYZ(c0, c1, c2, Xn, Yn, Zn, X, Y, Z);
        break;
    case CieLuvCh:
        luvChToXYZ(c0, c1, c2, Xn, Yn, Zn, X, Y, Z);
        break;
    case Ucs64:
        ucs64ToXYZ(c0, c1, c2, Xn, Yn, Zn, X, Y, Z);
        break;
    case CieXyz:
        X = c0;
        Y = c1;
        Z = c2;
        break;
    case CieYxy:
        yxyToXYZ(record);
        break;
    default:
        break;
    }
}

void yxyToXYZ(tx::sample *record)
{
    yxyToXYZ(record->res1[0], record->res1[1], record->res1[2], record->X1, record->Y1,
             record->Z1);
}

// Needs X, Y, Z only, so it may run before or after computeCoordinates.
void computeDisplayColors(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                          const tx::illuminant *w3)
{
    forEachActiveTable(w1, w2, w3, [&](int k, const tx::illuminant &) {
        IlluminantSlots slots = illuminantSlots(record, k);
        slots.rgb = xyzToDisplayColor(slots.X, slots.Y, slots.Z);
    });
}

void xyzToDisplayRgb(double X, double Y, double Z, double &r, double &g, double &b)
{
    // The blue, green and red parts of the colour, as solveLinearSystem gives them on the
    // primaries' system.
    static const DisplayPrimaries primaries;
    // solve replaces the right-hand side with its solution, which is why the parts are read from
    // the same array, red from the last row.
    double parts[3][1] = {{X}, {Y}, {Z}};
    primaries.solve(parts);
    double red = channelFull * parts[2][0];
    double green = channelFull * parts[1][0];
    double blue = channelFull * parts[0][0];

    // The last channel over the limit, in the order red, green, blue, sets the scale.
    double scale = 1.0;
    if (red > channelLimit)
        scale = channelLimit / red;
    if (green > channelLimit)
        scale = channelLimit / green;
    if (blue > channelLimit)
        scale = channelLimit / blue;
    scale = brightened(scale);

    // One common factor keeps the ratios between the channels; scaling them separately would shift
    // the hue.
    double *channels[3] = {&red, &green, &blue};
    for (double *channel : channels) {
        *channel = *channel * scale;
        // A negative part means the colour lies outside what the primaries can mix. It must be cut
        // to 0 before the square root below, which would give NaN.
        if (*channel < 0.0)
            *channel = 0.0;
    }
    // The square root is a display gamma of 1/2.
    r = std::sqrt(red) / channelScale;
    g = std::sqrt(green) / channelScale;
    b = std::sqrt(blue) / channelScale;
}

// Gives the hue in degrees within [0, 360). The arctangent only covers -90 to 90, so the signs of
// a and b choose the quadrant: a = -1, b = -1 gives 45 + 180 = 225, and a = 1, b = -1 gives -45 +
// 360 = 315.
void chromaHue(double a, double b, double &C, double &h)
{
    C = std::sqrt(a * a + b * b);
    if (a != 0.0) {
        double angle = std::atan(b / a) * 57.29577951308232;
        if (a < 0.0)
            angle += 180.0;
        else if (b < 0.0)
            angle += 360.0;
        // A tiny negative b rounds the sum to 360 itself, which is the hue 0.
        h = angle >= 360.0 ? 0.0 : angle;
    } else {
        // With a = 0 the quotient b / a cannot be used, so the sign of b decides. A neutral colour
        // has no hue and gets 0.
        h = b == 0.0 ? 0.0 : b > 0.0 ? 90.0 : 270.0;
    }
}

// Gaussian elimination with row exchange on n rows of n + 1 values, stored row by row with the
// right-hand side last. Returns 0 with the solution in the last column, or 1 when no usable pivot
// is left; the matrix is overwritten either way. For {2, 1, 5, 4, 3, 11} the rows swap, the first
// becomes 1, 0.75, 2.75, the second yields 1, and back substitution gives 2.75 - 0.75 = 2, so the
// solution is 2, 1.
int solveLinearSystem(double *matrix, int n)
{
    if (n <= 0)
        return 0;
    const int columns = n + 1;
    auto at = [matrix, columns](int row, int column) -> double & {
        return matrix[row * columns + column];
    };
    for (int i = 0; i < n; ++i) {
        int pivotRow = i;
        double largest = std::fabs(at(i, i));
        for (int row = i + 1; row < n; ++row) {
            const double candidate = std::fabs(at(row, i));
            if (candidate >= largest) { // on ties the later row wins
                largest = candidate;
                pivotRow = row;
            }
        }
        // Only an exact zero counts as singular; a tiny pivot left by rounding passes and is
        // divided by.
        if (largest == 0.0)
            return 1;
        if (pivotRow != i) {
            // Columns left of i are not read again, so they need no swap.
            for (int column = i; column <= n; ++column)
                std::swap(at(i, column), at(pivotRow, column));
        }
        const double pivot = at(i, i);
        // Starts right of the pivot: the 1 on the diagonal and the zeros below it are implied, not
        // stored. The coefficient columns therefore hold leftovers afterwards, not an identity
        // matrix.
        for (int column = i + 1; column <= n; ++column)
            at(i, column) /= pivot;
        for (int row = i + 1; row < n; ++row) {
            const double factor = at(row, i);
            for (int column = i + 1; column <= n; ++column)
                at(row, column) -= factor * at(i, column);
        }
    }
    // The last row is already solved, since its pivot was divided out. Going upwards matters
    // because each row uses the solutions below it.
    for (int row = n - 2; row >= 0; --row) {
        double sum = 0.0;
        for (int column = row + 1; column < n; ++column)
            sum += at(row, column) * at(column, n);
        at(row, n) -= sum;
    }
    return 0;
}

void spectrumToXYZ(const double *reflectance, const double *xs, const double *ys,
                   const double *zs, double &X, double &Y, double &Z)
{
    double sumX = 0.0, sumY = 0.0, sumZ = 0.0;
    for (int i = 0; i < tx::bandCount; ++i) {
        // Reflectance is in percent, so 100 in every band gives the plain sums of the table.
        const double r = 0.01 * reflectance[i];
        sumX += r * xs[i];
        sumY += r * ys[i];
        sumZ += r * zs[i];
    }
    X = sumX;
    Y = sumY;
    Z = sumZ;
}

// Builds the table in a temporary illuminant and copies it out; xs, ys and zs must each have room
// for bandCount values.
void weightingTable(const double *xbar, const double *ybar, const double *zbar,
                    const double *power, double &Xn, double &Yn, double &Zn, double *xs,
                    double *ys, double *zs)
{
    tx::illuminant table;
    buildWeightingTable(&table, xbar, ybar, zbar, power);
    for (int i = 0; i < tx::bandCount; ++i) {
        xs[i] = table.xs[i];
        ys[i] = table.ys[i];
        zs[i] = table.zs[i];
    }
    Xn = table.Xn;
    Yn = table.Yn;
    Zn = table.Zn;
}

// Works on ratios to the white point, whose components must not be 0. A colour with equal ratios
// has fx = fy = fz, hence a* = b* = 0.
void xyzToLab(double X, double Y, double Z, double Xn, double Yn, double Zn, double &L,
              double &a, double &b)
{
    const double fx = labFunction(X / Xn);
    const double ty = Y / Yn;
    const double fy = labFunction(ty);
    const double fz = labFunction(Z / Zn);
    L = lightnessFrom(ty, fy);
    a = 500.0 * (fx - fy);
    b = 200.0 * (fy - fz);
}

void xyzToLabCh(double X, double Y, double Z, double Xn, double Yn, double Zn, double &L,
                double &C, double &h)
{
    double a = 0.0, b = 0.0;
    xyzToLab(X, Y, Z, Xn, Yn, Zn, L, a, b);
    chromaHue(a, b, C, h);
}

// Yn goes unused: Y is taken on a scale where the white is 100, and X and Z are brought to it by
// 100/Xn and 100/Zn. Y = 25 gives root 5 and L = 50. Y must be above 0, as root is a divisor.
void xyzToHunterLab(double X, double Y, double Z, double Xn, double, double Zn, double &L,
                    double &a, double &b)
{
    const double root = std::sqrt(Y);
    L = 10.0 * root;
    a = 17.5 * (X * 100.0 / Xn - Y) / root;
    b = 7.0 * (Y - Z * 100.0 / Zn) / root;
}

void xyzToLuv(double X, double Y, double Z, double Xn, double Yn, double Zn, double &L,
              double &u, double &v)
{
    // The same weighted sum serves the white and the colour, so the white's own chromaticity gives
    // u* = v* = 0 at each lightness.
    const double whiteDenominator = Xn + 15.0 * Yn + 3.0 * Zn;
    const double whiteU = 4.0 * Xn / whiteDenominator;
    const double whiteV = 9.0 * Yn / whiteDenominator;
    const double lightnessValue = lightness(Y / Yn);
    const double denominator = X + 15.0 * Y + 3.0 * Z;
    L = lightnessValue;
    u = 13.0 * lightnessValue * (4.0 * X / denominator - whiteU);
    v = 13.0 * lightnessValue * (9.0 * Y / denominator - whiteV);
}

void xyzToLuvCh(double X, double Y, double Z, double Xn, double Yn, double Zn, double &L,
                double &C, double &h)
{
    double u = 0.0, v = 0.0;
    xyzToLuv(X, Y, Z, Xn, Yn, Zn, L, u, v);
    chromaHue(u, v, C, h);
}

// The lightness goes into the third slot, not the first as in the other lightness systems. V uses
// 6 Y where CIELUV uses 9 Y, so the v coordinates of the two are not interchangeable.
void xyzToUcs64(double X, double Y, double Z, double Xn, double Yn, double Zn, double &U,
                double &V, double &W)
{
    // W* takes Y itself, not Y/Yn: the 1964 system assumes a white of Y = 100.
    const double lightnessValue = 25.0 * std::cbrt(Y) - 17.0;
    const double denominator = X + 15.0 * Y + 3.0 * Z;
    const double whiteDenominator = Xn + 15.0 * Yn + 3.0 * Zn;
    U = 13.0 * lightnessValue * (4.0 * X / denominator - 4.0 * Xn / whiteDenominator);
    V = 13.0 * lightnessValue * (6.0 * Y / denominator - 6.0 * Yn / whiteDenominator);
    W = lightnessValue;
}

// Y is kept because x and y only hold proportions; z is 1 - x - y and need not be stored. X + Y +
// Z must not be 0.
void xyzToYxy(double X, double Y, double Z, double &outY, double &x, double &y)
{
    const double sum = X + Y + Z;
    outY = Y;
    x = X / sum;
    y = Y / sum;
}

void labToXYZ(double L, double a, double b, double Xn, double Yn, double Zn, double &X,
              double &Y, double &Z)
{
    // On the straight part (L* + 16)/116 is not f(Y/Yn), since 903.29/116 is not exactly
    // 7.787; a* and b* were taken from f(Y/Yn), so that is the value to add them to.
    const double ty = inverseLightness(L);
    const double fy = labFunction(ty);
    // Undoes a* = 500 (fx - fy) and, for Z, b* = 200 (fy - fz); the signs differ because fy is
    // subtracted in one and subtracted from in the other.
    X = Xn * inverseLabFunction(fy + a / 500.0);
    Y = Yn * ty;
    Z = Zn * inverseLabFunction(fy - b / 200.0);
}

void labChToXYZ(double L, double C, double h, double Xn, double Yn, double Zn, double &X,
                double &Y, double &Z)
{
    double a = 0.0, b = 0.0;
    toRectangular(C, h, a, b);
    labToXYZ(L, a, b, Xn, Yn, Zn, X, Y, Z);
}

void hunterLabToXYZ(double L, double a, double b, double Xn, double, double Zn, double &X,
                    double &Y, double &Z)
{
    const double lightnessRatio = L / 10.0;
    const double luminance = lightnessRatio * lightnessRatio;
    // This is |L|/10, the non-negative root that xyzToHunterLab divided by, so multiplying by it
    // cancels that division.
    const double root = std::sqrt(luminance);
    X = (Xn / 100.0) * (luminance + a * root / 17.5);
    Y = luminance;
    Z = (Zn / 100.0) * (luminance - b * root / 7.0);
}

void luvToXYZ(double L, double u, double v, double Xn, double Yn, double Zn, double &X,
              double &Y, double &Z)
{
    const double whiteDenominator = Xn + 15.0 * Yn + 3.0 * Zn;
    const double whiteU = 4.0 * Xn / whiteDenominator;
    const double whiteV = 9.0 * Yn / whiteDenominator;
    const double luminance = Yn * inverseLightness(L);
    // Removes the factor 13 L* and adds the white's share back, so L* must not be 0.
    const double uPrime = u / (13.0 * L) + whiteU;
    const double vPrime = v / (13.0 * L) + whiteV;
    // From v' = 9 Y / D follows D = X + 15 Y + 3 Z. Putting X = D - 15 Y - 3 Z into u' = 4 X / D
    // then gives Z, and X is what remains of D.
    const double denominator = 9.0 * luminance / vPrime;
    const double z = ((4.0 - uPrime) * denominator - 60.0 * luminance) / 12.0;
    X = denominator - 15.0 * luminance - 3.0 * z;
    Y = luminance;
    Z = z;
}

void luvChToXYZ(double L, double C, double h, double Xn, double Yn, double Zn, double &X,
                double &Y, double &Z)
{
    double u = 0.0, v = 0.0;
    toRectangular(C, h, u, v);
    luvToXYZ(L, u, v, Xn, Yn, Zn, X, Y, Z);
}

void ucs64ToXYZ(double U, double V, double W, double Xn, double Yn, double Zn, double &X,
                double &Y, double &Z)
{
    // Inverts W = 25 times the cube root of Y, minus 17: W = 33 gives root 2 and Y = 8. Like the
    // forward formula it leaves Yn out of the lightness.
    const double root = (W + 17.0) / 25.0;
    const double luminance = root * root * root;
    const double whiteDenominator = Xn + 15.0 * Yn + 3.0 * Zn;
    const double u = U / (13.0 * W) + 4.0 * Xn / whiteDenominator;
    const double v = V / (13.0 * W) + 6.0 * Yn / whiteDenominator;
    const double denominator = 6.0 * luminance / v;
    // Solves u = 4 X / D for Z with X = D - 15 Y - 3 Z. W and v are divisors on the way here and
    // must not be 0.
    const double z = -(denominator * (u / 4.0 - 1.0) + 15.0 * luminance) / 3.0;
    X = denominator - 15.0 * luminance - 3.0 * z;
    Y = luminance;
    Z = z;
}

// Y / y restores the sum X + Y + Z, so y must not be 0. With Y = 20, x = 0.3, y = 0.4 the sum is
// 50, X is 15 and Z is 15.
void yxyToXYZ(double Y, double x, double y, double &X, double &outY, double &Z)
{
    X = x * Y / y;
    Z = (1.0 - x - y) * Y / y;
    outY = Y;
}

qint32 xyzToDisplayColor(double X, double Y, double Z)
{
    double r = 0.0, g = 0.0, b = 0.0;
    xyzToDisplayRgb(X, Y, Z, r, g, b);
    // Red sits in the lowest byte, then green, then blue, the order of a Windows COLORREF.
    return packedChannel(r) | packedChannel(g) << 8 | packedChannel(b) << 16;
}

void polarToRectangular(double C, double h, double &a, double &b)
{
    a = C * std::cos(h * 0.017453292519943295);
    b = C * std::sin(h * 0.017453292519943295);
}

// Returns 2 without touching the matrix when there are fewer rows than unknowns or n is below 2;
// otherwise the solver's 0 or 1. Rows beyond the first n are ignored.
int solveLinearSystemChecked(double *matrix, int rows, int n)
{
    if (rows < n || n <= 1)
        return 2;
    return solveLinearSystem(matrix, n);
}
