#include "RecipePrediction.h"

#include "ColorDifference.h"
#include "Colorimetry.h"
#include "IlluminantSlots.h"
#include "KubelkaMunk.h"
#include "ColorSystem.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The optimisers run millions of times in an automatic colour matching, so the band loops
// here are written for the compiler to vectorise, and the work that does not change within
// a call is done once per call. The prediction gives the same values as mixColorants,
// rintFromKS and inverseSaunderson; the colour evaluation the same as the colour functions
// of the quality-control list, except that its cube roots may differ in the last bit.
namespace tx {

namespace {

// A fraction that a step drove below zero restarts from here rather than from nothing.
constexpr double smallestFraction = 1e-6;
// Concentration used in place of an exact zero in the derivatives, so that K/c stays finite.
constexpr double smallestConcentration = 1e-7;
// The model passes no weighting factors of its own to the difference formulas.
constexpr double unitFactor = 1.0;

// ---- colorant evaluation ----

// Polynomial degree of fit types 0..4; 0 for any other type, which keeps the value.
int degreeOf(char type)
{
    static constexpr int degrees[] = {1, 2, 2, 3, 3};
    const unsigned int index = static_cast<unsigned char>(type);
    return index < 5 ? degrees[index] : 0;
}

// The degree shared by every band, or -1 when the bands differ. Fits store one type for
// the whole curve, so the first test nearly always decides.
signed char commonDegree(const char *types)
{
    std::uint64_t words[bandCount / 8];
    std::memcpy(words, types, sizeof words);
    const std::uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(types[0]);
    bool same = true;
    for (std::uint64_t word : words)
        same = same && word == pattern;
    if (same)
        return static_cast<signed char>(degreeOf(types[0]));
    for (int b = 1; b < bandCount; ++b)
        if (degreeOf(types[b]) != degreeOf(types[0]))
            return -1;
    return static_cast<signed char>(degreeOf(types[0]));
}

// Same expressions as evaluateColorant, so the same values.
void evaluatePolynomial(const double *coefficients, int degree, double c, double *values)
{
    const double *a1 = coefficients;
    const double *a2 = coefficients + bandCount;
    const double *a3 = coefficients + 2 * bandCount;
    switch (degree) {
    case 1:
        for (int b = 0; b < bandCount; ++b)
            values[b] = a1[b] * c;
        break;
    case 2:
        for (int b = 0; b < bandCount; ++b)
            values[b] = a1[b] * c + a2[b] * c * c;
        break;
    case 3:
        for (int b = 0; b < bandCount; ++b)
            values[b] = a1[b] * c + a2[b] * c * c + a3[b] * c * c * c;
        break;
    default:
        break;
    }
}

void classify(const colorant *colorants, int n, FitDegrees &degrees)
{
    for (int k = 0; k < n; ++k) {
        degrees.K[k] = commonDegree(colorants[k].typek);
        degrees.S[k] = commonDegree(colorants[k].typeS);
    }
}

void evaluateInto(const colorant &colorant, signed char degreeK, signed char degreeS, double c,
                  double *K, double *S)
{
    if (degreeK < 0 || degreeS < 0) {
        evaluateColorantArray(colorant.coefK, colorant.coefS, colorant.typek, colorant.typeS, c,
                              K, S);
        return;
    }
    evaluatePolynomial(colorant.coefK, degreeK, c, K);
    evaluatePolynomial(colorant.coefS, degreeS, c, S);
}

// ---- prediction ----

// 0 when any of the 32 values is exactly zero, 1 otherwise; written as a selection, the
// test vectorises.
double withoutZero(const double *values)
{
    double none = 1.0;
    for (int b = 0; b < bandCount; ++b)
        none = values[b] == 0.0 ? 0.0 : none;
    return none;
}

// An exact zero takes the mean of its neighbours, bands in ascending order, as mixing does.
void fillZeroBands(double *values)
{
    if (withoutZero(values) == 1.0)
        return;
    for (int b = 0; b < bandCount; ++b) {
        if (values[b] != 0.0)
            continue;
        if (b == 0)
            values[b] = (values[1] + values[2] + values[3]) / 3.0;
        else if (b == bandCount - 1)
            values[b] = (values[28] + values[29] + values[30]) / 3.0;
        else
            values[b] = (values[b - 1] + values[b + 1]) / 2.0;
    }
}

void addInto(const double *values, double *sum)
{
    for (int b = 0; b < bandCount; ++b)
        sum[b] += values[b];
}

// The polynomial of a uniform degree and the sum into the mixture in one pass.
void addPolynomial(const double *coefficients, int degree, double c, double *values, double *sum)
{
    const double *a1 = coefficients;
    const double *a2 = coefficients + bandCount;
    const double *a3 = coefficients + 2 * bandCount;
    switch (degree) {
    case 1:
        for (int b = 0; b < bandCount; ++b)
            sum[b] += values[b] = a1[b] * c;
        break;
    case 2:
        for (int b = 0; b < bandCount; ++b)
            sum[b] += values[b] = a1[b] * c + a2[b] * c * c;
        break;
    case 3:
        for (int b = 0; b < bandCount; ++b)
            sum[b] += values[b] = a1[b] * c + a2[b] * c * c + a3[b] * c * c * c;
        break;
    default:
        addInto(values, sum);
        break;
    }
}

void mix(const colorant *colorants, letdown *mixture, int n, const ksFactor &factor,
         bool applyFactor, const FitDegrees &degrees)
{
    letdown &whole = mixture[0];
    evaluateInto(colorants[0], degrees.K[0], degrees.S[0], whole.cc, whole.K, whole.S);
    for (int k = 1; k < n; ++k) {
        letdown &element = mixture[k];
        const colorant &colorant = colorants[k];
        if (degrees.K[k] < 0 || degrees.S[k] < 0) {
            evaluateColorantArray(colorant.coefK, colorant.coefS, colorant.typek,
                                  colorant.typeS, element.cc, element.K, element.S);
            addInto(element.K, whole.K);
            addInto(element.S, whole.S);
            continue;
        }
        addPolynomial(colorant.coefK, degrees.K[k], element.cc, element.K, whole.K);
        addPolynomial(colorant.coefS, degrees.S[k], element.cc, element.S, whole.S);
    }
    if (applyFactor) {
        for (int b = 0; b < bandCount; ++b)
            whole.K[b] *= factor.factor[b];
    }
    fillZeroBands(whole.K);
    fillZeroBands(whole.S);
}

// rintFromKS with the square roots in a loop of their own, where they vectorise; ratio
// receives the mixture's K/S.
void internalReflectance(letdown &whole, double *ratio)
{
    for (int b = 0; b < bandCount; ++b) {
        const double a = whole.K[b] / whole.S[b];
        ratio[b] = a;
        whole.rint[b] = 1 + a - std::sqrt(a * a + 2 * a);
    }
    if (withoutZero(whole.S) == 1.0)
        return;
    for (int b = 0; b < bandCount; ++b) {
        if (whole.S[b] == 0.0)
            whole.rint[b] = std::exp(-whole.K[b]);
    }
}

void predict(const colorant *colorants, letdown *mixture, int n, const ksFactor &factor,
             bool applyFactor, const double *coefficients, const FitDegrees &degrees,
             double *ratio)
{
    mix(colorants, mixture, n, factor, applyFactor, degrees);
    internalReflectance(mixture[0], ratio);
    inverseSaundersonArray(mixture[0].rint, coefficients[0], coefficients[1], coefficients[2],
                           coefficients[3], coefficients[4], mixture[0].reflectance);
}

// ---- derivatives ----

// Per band, with c = chain and f = the batch factor (1 without it):
// dR/dc_j = per_j (u K_j - v S_j) - w, where per_j = 1 / c_j, u = c f, v = c K/S and
// w = u K_0/c_0 - v S_0/c_0.
struct SlopeWork
{
    double chain[bandCount];
    double u[bandCount];
    double v[bandCount];
    double w[bandCount];
    double firstK[bandCount]; // colorant 0's own K and S
    double firstS[bandCount];
};

// chain[b] = dR/drho * drho/d(K/S) / S of the prediction. With l = ka2 + kb2 rho,
// m = kc2 + kd2 rho and q = kb2 m - kd2 l (so k2 = l / m and dk2/drho = q / m^2), the
// derivative of the inverse Saunderson correction is A / (m (m - rho l)^2) with
// A = (m - rho l)(p m - rho q) + (rho q + l m)(k1 m + rho p), p = (1 - k1) m - l; that of
// rintFromKS is 2 rho^2 / (rho^2 - 1). One division per band then gives the product.
// Without internal reflection (ka2 and kb2 both zero) dR/drho is the constant 1 - k1.
void chainFactors(const letdown &whole, const double *c, double *chain)
{
    const double k1 = c[0], ka2 = c[1], kb2 = c[2], kc2 = c[3], kd2 = c[4];
    if (ka2 == 0.0 && kb2 == 0.0) {
        for (int b = 0; b < bandCount; ++b) {
            const double rho = whole.rint[b];
            chain[b] = (1 - k1) * (2 * rho * rho) / ((rho * rho - 1) * whole.S[b]);
        }
        return;
    }
    for (int b = 0; b < bandCount; ++b) {
        const double rho = whole.rint[b];
        const double l = ka2 + kb2 * rho;
        const double m = kc2 + kd2 * rho;
        const double q = kb2 * m - kd2 * l;
        const double p = (1 - k1) * m - l;
        const double o = m - rho * l;
        const double A = o * (p * m - rho * q) + (rho * q + l * m) * (k1 * m + rho * p);
        chain[b] = A * (2 * rho * rho) / (m * o * o * (rho * rho - 1) * whole.S[b]);
    }
}

// dR/dc_j = dR/drho * drho/d(K/S) * d(K/S)/dc_j, with
// d(K/S)/dc_j = (dK - (K/S) dS) / S and dK = K_j/c_j - K_0/c_0 (times the batch factor),
// dS = S_j/c_j - S_0/c_0 when colorant 0 takes up the difference. ratio holds the
// mixture's K/S.
void slopesOf(const Recipe &recipe, int varied, bool applyFactor, const FitDegrees &degrees,
              const double *ratio, double *slopes)
{
    const letdown *mixture = recipe.mixture;
    const letdown &whole = mixture[0];
    SlopeWork s;
    chainFactors(whole, recipe.coefficients, s.chain);

    // Colorant 0's own K and S, starting from element 0's values as evaluating it in place would.
    std::memcpy(s.firstK, whole.K, sizeof s.firstK);
    std::memcpy(s.firstS, whole.S, sizeof s.firstS);
    evaluateInto(recipe.colorants[0], degrees.K[0], degrees.S[0], whole.cc, s.firstK, s.firstS);
    const double perFirst = 1.0 / (whole.cc == 0.0 ? smallestConcentration : whole.cc);
    for (int b = 0; b < bandCount; ++b) {
        s.u[b] = applyFactor ? s.chain[b] * recipe.factor->factor[b] : s.chain[b];
        s.v[b] = s.chain[b] * ratio[b];
        s.w[b] = s.u[b] * (s.firstK[b] * perFirst) - s.v[b] * (s.firstS[b] * perFirst);
    }
    for (int j = 1; j < varied; ++j) {
        const letdown &element = mixture[j];
        const double per = 1.0 / (element.cc == 0.0 ? smallestConcentration : element.cc);
        double *slope = slopes + (j - 1) * bandCount;
        for (int b = 0; b < bandCount; ++b)
            slope[b] = per * (s.u[b] * element.K[b] - s.v[b] * element.S[b]) - s.w[b];
    }
}

// ---- small linear algebra ----

// Four partial sums, so that the products do not wait on one another.
double dot(const double *x, const double *y)
{
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    for (int b = 0; b < bandCount; b += 4) {
        sums[0] += x[b] * y[b];
        sums[1] += x[b + 1] * y[b + 1];
        sums[2] += x[b + 2] * y[b + 2];
        sums[3] += x[b + 3] * y[b + 3];
    }
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

constexpr double pivotThreshold = 1e-6;

// x = a^-1 rhs by the elimination invertMatrix runs on a (left unchanged), carried on the
// right-hand side instead of the identity: the same pivots, so the same verdict on a
// singular matrix (false, x then meaningless). Columns already eliminated take no further
// part in any pivot and are left as they are. The size is a template argument, so that
// the compiler lays out these short loops in full.
template <int n>
bool solveAsInverse(const double *a, const double *rhs, double *x, double *work)
{
    for (int i = 0; i < n * n; ++i)
        work[i] = a[i];
    for (int i = 0; i < n; ++i)
        x[i] = rhs[i];
    for (int i = 0; i < n; ++i) {
        int pivot = i;
        while (pivot < n && !(std::fabs(work[pivot * n + i]) >= pivotThreshold))
            ++pivot;
        if (pivot == n)
            return false;
        if (pivot != i) {
            for (int j = i; j < n; ++j)
                std::swap(work[i * n + j], work[pivot * n + j]);
            std::swap(x[i], x[pivot]);
        }
        double *row = work + i * n;
        const double scale = 1.0 / row[i];
        for (int j = i + 1; j < n; ++j)
            row[j] *= scale;
        x[i] *= scale;
        for (int l = 0; l < n; ++l) {
            if (l == i)
                continue;
            double *other = work + l * n;
            const double f = other[i];
            for (int j = i + 1; j < n; ++j)
                other[j] -= f * row[j];
            x[l] -= f * x[i];
        }
    }
    return true;
}

bool solveAsInverse(const double *a, const double *rhs, double *x, int n, double *work)
{
    static_assert(RecipeWorkspace::maximumVaried == 9, "one case per size");
    switch (n) {
    case 1: return solveAsInverse<1>(a, rhs, x, work);
    case 2: return solveAsInverse<2>(a, rhs, x, work);
    case 3: return solveAsInverse<3>(a, rhs, x, work);
    case 4: return solveAsInverse<4>(a, rhs, x, work);
    case 5: return solveAsInverse<5>(a, rhs, x, work);
    case 6: return solveAsInverse<6>(a, rhs, x, work);
    case 7: return solveAsInverse<7>(a, rhs, x, work);
    case 8: return solveAsInverse<8>(a, rhs, x, work);
    case 9: return solveAsInverse<9>(a, rhs, x, work);
    default: return true; // nothing to solve
    }
}

// ---- colour of a prediction ----

constexpr double labThreshold = 0.008856;
constexpr double labSlope = 7.787;
constexpr double labOffset = 16.0 / 116.0;
constexpr double lightnessSlope = 903.29;

// The CIELAB function f(t) of a batch of ratios t = X / Xn, side by side so that the cube
// roots vectorise. Each root starts from a guess from the exponent bits; two Halley steps
// and a Newton step bring it to within an ulp or two of the library's cube root, which
// takes the values that are not finite.
struct LabRatios
{
    static constexpr int capacity = 21; // the sample under three illuminants, two metamerism pairs

    double values[capacity];
    double whites[capacity];
    double t[capacity];
    double f[capacity];
    int count = 0;

    void add(double X, double Y, double Z, const illuminant &table)
    {
        values[count] = X;
        values[count + 1] = Y;
        values[count + 2] = Z;
        whites[count] = table.Xn;
        whites[count + 1] = table.Yn;
        whites[count + 2] = table.Zn;
        count += 3;
    }

    static bool takesCubeRoot(double x) { return x > labThreshold && x < 1e300; }

    void compute()
    {
        for (int i = 0; i < count; ++i)
            t[i] = values[i] / whites[i];
        double x[capacity], roots[capacity];
        for (int i = 0; i < count; ++i) {
            x[i] = takesCubeRoot(t[i]) ? t[i] : 1.0;
            std::uint64_t bits;
            std::memcpy(&bits, &x[i], sizeof bits);
            bits = bits / 3 + 0x2A9F7893782DA1CEull;
            std::memcpy(&roots[i], &bits, sizeof bits);
        }
        for (int i = 0; i < count; ++i) {
            double y = roots[i];
            double cube = y * y * y;
            y = y * (cube + 2.0 * x[i]) / (2.0 * cube + x[i]);
            cube = y * y * y;
            y = y * (cube + 2.0 * x[i]) / (2.0 * cube + x[i]);
            roots[i] = y - (y * y * y - x[i]) / (3.0 * y * y);
        }
        for (int i = 0; i < count; ++i)
            f[i] = t[i] > labThreshold ? roots[i] : labSlope * t[i] + labOffset;
        for (int i = 0; i < count; ++i) {
            if (t[i] > labThreshold && !takesCubeRoot(t[i]))
                f[i] = std::cbrt(t[i]);
        }
    }

    // L*, a*, b* of the three ratios from first on, as xyzToLab gives them.
    void lab(int first, double *values) const
    {
        const double ty = t[first + 1];
        const double fy = f[first + 1];
        values[0] = ty > labThreshold ? 116.0 * fy - 16.0 : lightnessSlope * ty;
        values[1] = 500.0 * (f[first] - fy);
        values[2] = 200.0 * (fy - f[first + 2]);
    }
};

// The display colour as xyzToDisplayColor computes it: the elimination of the primaries'
// system depends on the constant primaries alone, so its pivots and factors are taken once
// and replayed on each colour with the same operations in the same order.
struct DisplayPrimaries
{
    int pivotRow[3];
    double pivot[3];
    double factor[3][3];   // factor[row][i]: multiple of row i taken from row
    double reduced[3][3];  // the upper triangle left for the back substitution

    DisplayPrimaries()
    {
        struct Primary { double X, Y, Z; };
        auto primary = [](double x, double y, double luminance) {
            return Primary{x * luminance / y, luminance, (1.0 - x - y) * luminance / y};
        };
        const Primary blue = primary(0.154, 0.068, 10.0);
        const Primary green = primary(0.285, 0.595, 90.0);
        const Primary red = primary(0.675, 0.325, 32.0);
        double m[3][3] = {{blue.X, green.X, red.X}, {blue.Y, green.Y, red.Y},
                          {blue.Z, green.Z, red.Z}};
        for (int i = 0; i < 3; ++i) {
            int row = i;
            double largest = std::fabs(m[i][i]);
            for (int candidate = i + 1; candidate < 3; ++candidate) {
                if (std::fabs(m[candidate][i]) >= largest) {
                    largest = std::fabs(m[candidate][i]);
                    row = candidate;
                }
            }
            pivotRow[i] = row;
            for (int column = i; column < 3; ++column)
                std::swap(m[i][column], m[row][column]);
            pivot[i] = m[i][i];
            for (int column = i + 1; column < 3; ++column)
                m[i][column] /= pivot[i];
            for (int below = i + 1; below < 3; ++below) {
                factor[below][i] = m[below][i];
                for (int column = i + 1; column < 3; ++column)
                    m[below][column] -= factor[below][i] * m[i][column];
            }
        }
        std::memcpy(reduced, m, sizeof reduced);
    }

    // The three illuminants' colours side by side: v[component][illuminant].
    void solve(double (*v)[3]) const
    {
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k) {
                std::swap(v[i][k], v[pivotRow[i]][k]);
                v[i][k] /= pivot[i];
            }
            for (int below = i + 1; below < 3; ++below) {
                for (int k = 0; k < 3; ++k)
                    v[below][k] -= factor[below][i] * v[i][k];
            }
        }
        for (int row = 1; row >= 0; --row) {
            for (int k = 0; k < 3; ++k) {
                double sum = 0.0;
                for (int column = row + 1; column < 3; ++column)
                    sum += reduced[row][column] * v[column][k];
                v[row][k] -= sum;
            }
        }
    }
};

int packedChannel(double fraction)
{
    const double value = fraction * 255.0;
    if (!(value > 0.0))
        return 0;
    return value >= 255.0 ? 255 : int(value);
}

// xyzToDisplayColor of the three illuminants' X, Y, Z at once.
void displayColors(sample &record)
{
    static const DisplayPrimaries primaries;
    constexpr double channelFull = 65025.0;
    constexpr double channelLimit = 65536.0;
    constexpr double usualScale = 1.0 * 132.0 / 100.0;
    double v[3][3] = {{record.X1, record.X2, record.X3},
                      {record.Y1, record.Y2, record.Y3},
                      {record.Z1, record.Z2, record.Z3}};
    primaries.solve(v);
    qint32 *packed[3] = {&record.rgb1, &record.rgb2, &record.rgb3};
    for (int k = 0; k < 3; ++k) {
        const double channels[3] = {channelFull * v[2][k], channelFull * v[1][k],
                                    channelFull * v[0][k]}; // red, green, blue
        double scale = 1.0;
        for (double channel : channels) {
            if (channel > channelLimit)
                scale = channelLimit / channel;
        }
        scale = scale == 1.0 ? usualScale : scale * 132.0 / 100.0;
        qint32 value = 0;
        for (int c = 0; c < 3; ++c) {
            const double channel = std::max(channels[c] * scale, 0.0);
            value |= packedChannel(std::sqrt(channel) / 255.0) << (8 * c);
        }
        *packed[k] = value;
    }
}

// computeXYZ with the nine sums side by side.
void tristimulusValues(sample &record, const illuminant *const *tables)
{
    double sums[9] = {};
    for (int b = 0; b < bandCount; ++b) {
        const double r = 0.01 * record.reflectance[b];
        for (int k = 0; k < 3; ++k) {
            sums[3 * k] += r * tables[k]->xs[b];
            sums[3 * k + 1] += r * tables[k]->ys[b];
            sums[3 * k + 2] += r * tables[k]->zs[b];
        }
    }
    for (int k = 0; k < 3; ++k) {
        IlluminantSlots fields = illuminantSlots(&record, k);
        fields.X = fields.res[0] = sums[3 * k];
        fields.Y = fields.res[1] = sums[3 * k + 1];
        fields.Z = fields.res[2] = sums[3 * k + 2];
    }
}

// computeMetamerismIndex: under illuminants 2 and 3, the CIELAB distance between the
// standard and the sample corrected by the standard's to the sample's ratios under 1.
// Their ratios go into the batch in the order corrected sample, standard, per illuminant.
void addMetamerismRatios(const sample &record, const sample &standard,
                         const illuminant *const *tables, LabRatios &ratios)
{
    const double sampleReference[3] = {record.X1, record.Y1, record.Z1};
    const double standardReference[3] = {standard.X1, standard.Y1, standard.Z1};
    for (int k = 1; k < 3; ++k) {
        ConstIlluminantSlots s = illuminantSlots(&record, k);
        ConstIlluminantSlots t = illuminantSlots(&standard, k);
        const double sampleTest[3] = {s.X, s.Y, s.Z};
        double corrected[3];
        for (int i = 0; i < 3; ++i)
            corrected[i] = sampleTest[i] * standardReference[i] / sampleReference[i];
        ratios.add(corrected[0], corrected[1], corrected[2], *tables[k]);
        ratios.add(t.X, t.Y, t.Z, *tables[k]);
    }
}

void storeMetamerismIndices(sample &record, const LabRatios &ratios, int first)
{
    for (int k = 1; k < 3; ++k) {
        double lab[3], standardLab[3];
        ratios.lab(first + 6 * (k - 1), lab);
        ratios.lab(first + 6 * (k - 1) + 3, standardLab);
        const double dL = lab[0] - standardLab[0];
        const double da = lab[1] - standardLab[1];
        const double db = lab[2] - standardLab[2];
        illuminantSlots(&record, k).res[7] = std::sqrt(dL * dL + da * da + db * db);
    }
}

bool allInUse(const illuminant *const *tables)
{
    for (int k = 0; k < 3; ++k)
        if (!tables[k] || tables[k]->flag_use == 0)
            return false;
    return true;
}

// The systems whose differences come from the coordinates as they stand; the others
// recompute the standard's coordinates and write them into it.
bool comparesCoordinatesAsTheyStand(int system)
{
    return system == CieLab || system == HunterLab || system == CieLuv || system == Ucs64;
}

// computeDifferences; writable is the standard itself or a copy of it, needed only by the
// systems that rewrite the standard's coordinates.
void compare(sample &record, const sample &standard, sample *writable,
             const illuminant *const *tables, int system, int formula)
{
    if (comparesCoordinatesAsTheyStand(system))
        differenceEuclidean(&record, &standard, tables[0], tables[1], tables[2]);
    else
        computeDifferences(&record, writable, tables[0], tables[1], tables[2], unitFactor,
                           unitFactor, unitFactor, unitFactor, unitFactor, unitFactor, system,
                           formula);
}

void evaluateWithColorFunctions(sample &record, const sample *standard, sample *writable,
                                const illuminant *const *tables, int system, int formula)
{
    const illuminant *w1 = tables[0], *w2 = tables[1], *w3 = tables[2];
    if (record.flag_spec)
        computeXYZ(&record, w1, w2, w3);
    computeCoordinates(&record, w1, w2, w3, system);
    computeDisplayColors(&record, w1, w2, w3);
    if (!standard)
        return;
    compare(record, *standard, writable, tables, system, formula);
    computeMetamerismIndex(&record, standard, w1, w2, w3);
    computeMeta(&record, standard);
}

void evaluatePrediction(sample &record, const sample *standard, sample *writable,
                        const letdown &prediction, const illuminant *const *tables, int system,
                        int formula)
{
    for (int b = 0; b < bandCount; ++b)
        record.reflectance[b] = prediction.reflectance[b] * 100.0;
    if (!allInUse(tables)) {
        evaluateWithColorFunctions(record, standard, writable, tables, system, formula);
        return;
    }
    if (record.flag_spec)
        tristimulusValues(record, tables);
    LabRatios ratios;
    if (system == CieLab) {
        for (int k = 0; k < 3; ++k) {
            IlluminantSlots fields = illuminantSlots(&record, k);
            ratios.add(fields.X, fields.Y, fields.Z, *tables[k]);
        }
    }
    const int metamerismFirst = ratios.count;
    if (standard)
        addMetamerismRatios(record, *standard, tables, ratios);
    ratios.compute();
    if (system == CieLab) {
        for (int k = 0; k < 3; ++k)
            ratios.lab(3 * k, illuminantSlots(&record, k).res);
    } else {
        computeCoordinates(&record, tables[0], tables[1], tables[2], system);
    }
    displayColors(record);
    if (!standard)
        return;
    compare(record, *standard, writable, tables, system, formula);
    storeMetamerismIndices(record, ratios, metamerismFirst);
    computeMeta(&record, standard);
}

// ---- the optimisers ----

enum class Aim { Coordinates, Curve };

// One optimiser call: the recipe, what it aims at, and which of its elements a step varies.
struct Optimisation
{
    sample &out;
    const Recipe &recipe;
    const kq::ModelSnapshot &model;
    RecipeWorkspace &work;
    Aim aim;
    int varied;            // elements 0..varied - 1 change
    double share;          // and keep this sum
    bool applyFactor;
    const sample *aimedAt; // the standard or the correction target; null for none
    sample *expertTarget;
    sample *compared;
    bool tracesDesign;     // the curve correction traces its design matrix
};

const sample *standardOf(const kq::ModelSnapshot &model)
{
    return model.hasStandard() ? &model.standard.at(0).sample() : nullptr;
}

bool isServed(const Recipe &recipe, int varied)
{
    if (recipe.size >= 1 && recipe.size <= maximumRecipeColorants && varied >= 1
        && varied <= recipe.size)
        return true;
    qWarning("recipe of %d colorants, %d varied: not served", recipe.size, varied);
    return false;
}

void predict(const Optimisation &run)
{
    const Recipe &recipe = run.recipe;
    predict(recipe.colorants, recipe.mixture, recipe.size, *recipe.factor, run.applyFactor,
            recipe.coefficients, run.work.degrees, run.work.ratio);
}

void evaluate(const Optimisation &run)
{
    const kq::ModelSnapshot &model = run.model;
    const illuminant *tables[3] = {&model.illuminant1, &model.illuminant2, &model.illuminant3};
    evaluatePrediction(run.out, standardOf(model), &run.work.standard, run.recipe.mixture[0],
                       tables, model.cieSystem, model.cieDiff);
}

// Minus the tristimulus differences of the prediction from the aim, in the order dX1, dY1,
// dZ1, dX2, ... dZ3. Of the evaluation only X, Y, Z matter here: the evaluation after the
// step replaces everything else.
void coordinateResidual(const Optimisation &run)
{
    const kq::ModelSnapshot &model = run.model;
    const illuminant *tables[3] = {&model.illuminant1, &model.illuminant2, &model.illuminant3};
    sample &out = run.out;
    for (int b = 0; b < bandCount; ++b)
        out.reflectance[b] = run.recipe.mixture[0].reflectance[b] * 100.0;
    if (out.flag_spec && allInUse(tables))
        tristimulusValues(out, tables);
    else if (out.flag_spec)
        computeXYZ(&out, tables[0], tables[1], tables[2]);
    const double predicted[9] = {out.X1, out.Y1, out.Z1, out.X2, out.Y2,
                                 out.Z2, out.X3, out.Y3, out.Z3};
    for (int i = 0; i < run.varied - 1; ++i)
        run.work.rightHandSide[i] = -(predicted[i] - run.work.reference[i]);
}

const double *weightRow(const kq::ModelSnapshot &model, int row)
{
    const illuminant *tables[3] = {&model.illuminant1, &model.illuminant2, &model.illuminant3};
    const illuminant &table = *tables[row / 3];
    const double *rows[3] = {table.xs, table.ys, table.zs};
    return rows[row % 3];
}

// Newton step on the tristimulus values: J[i][j - 1] = sum over b of w_i[b] dR_j[b].
bool coordinateStep(const Optimisation &run)
{
    RecipeWorkspace &work = run.work;
    const int m = run.varied - 1;
    for (int i = 0; i < m; ++i) {
        const double *weights = weightRow(run.model, i);
        for (int j = 0; j < m; ++j)
            work.normal[i * m + j] = dot(weights, work.slopes + j * bandCount);
    }
    return solveAsInverse(work.normal, work.rightHandSide, work.step, m, work.inversionWork);
}

void traceDesign(int columns, int count)
{
    for (int b = 0; b < bandCount; ++b)
        for (int j = 0; j < columns; ++j)
            qDebug("index:%d ,i:%d,nb_inc:%d\r\n", b, j, count);
}

// Gauss-Newton step on the curve: (D^T D)^-1 D^T residual with D[b][j - 1] = dR_j[b]; the
// rows of slopes are the columns of D.
bool curveStep(const Optimisation &run)
{
    RecipeWorkspace &work = run.work;
    const int m = run.varied - 1;
    if (run.tracesDesign)
        traceDesign(m, run.varied);
    for (int i = 0; i < m; ++i) {
        const double *row = work.slopes + i * bandCount;
        for (int j = i; j < m; ++j)
            work.normal[i * m + j] = work.normal[j * m + i] = dot(row, work.slopes + j * bandCount);
        work.rightHandSide[i] = dot(row, work.residual);
    }
    return solveAsInverse(work.normal, work.rightHandSide, work.step, m, work.inversionWork);
}

void curveResidual(const Optimisation &run)
{
    const double *predicted = run.recipe.mixture[0].reflectance;
    for (int b = 0; b < bandCount; ++b)
        run.work.residual[b] = run.work.target[b] - predicted[b];
}

void compareWithTarget(const Optimisation &run)
{
    if (!run.expertTarget || !run.compared)
        return;
    const kq::ModelSnapshot &model = run.model;
    computeDifferences(run.compared, run.expertTarget, &model.illuminant1, &model.illuminant2,
                       &model.illuminant3, unitFactor, unitFactor, unitFactor, unitFactor,
                       unitFactor, unitFactor, model.cieSystem, model.cieDiff);
}

// One step: predict, compare, linearise, solve, update, predict and evaluate again. A
// singular system leaves the fractions as they are; the caller then stops.
bool iterate(const Optimisation &run)
{
    predict(run);
    if (run.aim == Aim::Coordinates)
        coordinateResidual(run);
    else
        curveResidual(run);
    slopesOf(run.recipe, run.varied, run.applyFactor, run.work.degrees, run.work.ratio,
             run.work.slopes);
    const bool solved = run.aim == Aim::Coordinates ? coordinateStep(run) : curveStep(run);
    if (solved)
        updateConcentrations(run.recipe.mixture, run.work.step, run.varied, run.share);
    predict(run);
    evaluate(run);
    compareWithTarget(run);
    return solved;
}

void prepare(const Optimisation &run)
{
    static const sample nothing;
    const sample &aimedAt = run.aimedAt ? *run.aimedAt : nothing;
    if (run.aim == Aim::Curve) {
        run.out.flag_spec = 1;
        for (int b = 0; b < bandCount; ++b)
            run.work.target[b] = aimedAt.reflectance[b] * 0.01;
    } else {
        const double values[9] = {aimedAt.X1, aimedAt.Y1, aimedAt.Z1, aimedAt.X2, aimedAt.Y2,
                                  aimedAt.Z2, aimedAt.X3, aimedAt.Y3, aimedAt.Z3};
        std::memcpy(run.work.reference, values, sizeof values);
    }
    const kq::ModelSnapshot &model = run.model;
    if (model.matchColorIteration < 1)
        return;
    if (model.hasStandard() && !comparesCoordinatesAsTheyStand(model.cieSystem))
        run.work.standard = *standardOf(model);
    classify(run.recipe.colorants, run.recipe.size, run.work.degrees);
}

void optimise(const Optimisation &run, double &dE, double &meta, double *amounts)
{
    const kq::ModelSnapshot &model = run.model;
    prepare(run);
    for (int done = 0; done < model.matchColorIteration; ++done) {
        const bool solved = iterate(run);
        if (!solved || run.out.res1[6] < model.matchColorDE)
            break;
    }
    for (int k = 0; k < run.recipe.size; ++k)
        amounts[k] = model.quantityForFormulation * run.recipe.mixture[k].cc;
    dE = run.out.res1[6];
    meta = run.out.meta;
}

void startFromFirst(const Recipe &recipe)
{
    letdown *mixture = recipe.mixture;
    mixture[0].cc = 1.0;
    for (int k = 1; k < recipe.size; ++k) {
        mixture[0].cc -= smallestFraction;
        mixture[k].cc = smallestFraction;
    }
}

void startFromEqualParts(const Recipe &recipe)
{
    for (int k = 0; k < recipe.size; ++k)
        recipe.mixture[k].cc = 1.0 / recipe.size;
}

Optimisation newRecipeRun(sample &out, const Recipe &recipe, const kq::ModelSnapshot &model,
                          RecipeWorkspace &workspace, Aim aim)
{
    return {out, recipe, model, workspace, aim, recipe.size, 1.0, false, standardOf(model),
            nullptr, nullptr, false};
}

Optimisation correctionRun(sample &out, const Recipe &recipe, const RecipeCorrection &correction,
                           const kq::ModelSnapshot &model, RecipeWorkspace &workspace, Aim aim)
{
    const sample *aimedAt = correction.target ? correction.target : standardOf(model);
    return {out, recipe, model, workspace, aim, correction.count, correction.remaining,
            correction.applyFactor, aimedAt, correction.target, correction.compared,
            aim == Aim::Curve};
}

} // namespace

void predictReflectance(const colorant *colorants, letdown *mixture, int n, const ksFactor &factor,
                        bool applyFactor, const double *coefficients)
{
    if (n < 1 || n > maximumRecipeColorants) {
        mixColorants(colorants, mixture, n, factor, applyFactor);
        rintFromKS(mixture[0]);
        inverseSaunderson(mixture[0], coefficients[0], coefficients[1], coefficients[2],
                          coefficients[3], coefficients[4]);
        return;
    }
    FitDegrees degrees;
    classify(colorants, n, degrees);
    double ratio[bandCount];
    predict(colorants, mixture, n, factor, applyFactor, coefficients, degrees, ratio);
}

void evaluateMixture(sample &record, sample *standard, const letdown &prediction,
                     const illuminant *w1, const illuminant *w2, const illuminant *w3,
                     int system, int formula)
{
    const illuminant *tables[3] = {w1, w2, w3};
    evaluatePrediction(record, standard, standard, prediction, tables, system, formula);
}

void reflectanceSlopes(const Recipe &recipe, int varied, bool applyFactor, double *slopes)
{
    FitDegrees degrees;
    classify(recipe.colorants, 1, degrees); // only colorant 0 is evaluated again
    const letdown &whole = recipe.mixture[0];
    double ratio[bandCount];
    for (int b = 0; b < bandCount; ++b)
        ratio[b] = whole.K[b] / whole.S[b];
    slopesOf(recipe, varied, applyFactor, degrees, ratio, slopes);
}

void updateConcentrations(letdown *mixture, const double *step, int varied, double share)
{
    double first = 1.0;
    double sum = 0.0;
    for (int j = 1; j < varied; ++j) {
        double &q = mixture[j].cc;
        q = (share == 1.0 ? q : q / share) + step[j - 1];
        if (q < 0.0)
            q = smallestFraction;
        first -= q;
        sum += q;
    }
    if (first < 0.0)
        first = smallestFraction;
    mixture[0].cc = first;
    sum += first;
    if (sum == 0.0)
        sum = 1.0;
    for (int k = 0; k < varied; ++k)
        mixture[k].cc = mixture[k].cc / sum * share;
}

void matchByCoordinates(sample &out, double &dE, double &meta, double *amounts,
                        const Recipe &recipe, const kq::ModelSnapshot &model,
                        RecipeWorkspace &workspace)
{
    if (!isServed(recipe, recipe.size))
        return;
    startFromFirst(recipe);
    optimise(newRecipeRun(out, recipe, model, workspace, Aim::Coordinates), dE, meta, amounts);
}

void matchByCurve(sample &out, double &dE, double &meta, double *amounts, const Recipe &recipe,
                  const kq::ModelSnapshot &model, RecipeWorkspace &workspace)
{
    if (!isServed(recipe, recipe.size))
        return;
    startFromEqualParts(recipe);
    optimise(newRecipeRun(out, recipe, model, workspace, Aim::Curve), dE, meta, amounts);
}

void correctByCoordinates(sample &out, double &dE, double &meta, double *amounts,
                          const Recipe &recipe, const RecipeCorrection &correction,
                          const kq::ModelSnapshot &model, RecipeWorkspace &workspace)
{
    if (!isServed(recipe, correction.count))
        return;
    optimise(correctionRun(out, recipe, correction, model, workspace, Aim::Coordinates), dE,
             meta, amounts);
}

void correctByCurve(sample &out, double &dE, double &meta, double *amounts, const Recipe &recipe,
                    const RecipeCorrection &correction, const kq::ModelSnapshot &model,
                    RecipeWorkspace &workspace)
{
    if (!isServed(recipe, correction.count))
        return;
    optimise(correctionRun(out, recipe, correction, model, workspace, Aim::Curve), dE, meta,
             amounts);
}

} // namespace tx
