/*
 * Each fit reduces its points to power sums and solves the resulting small linear system in closed
 * form; a fallback hands the same points to the next lower fit. Around these fits, a template path
 * reads either letdown layout through a small source type, gathers one band's flagged points,
 * chooses the pinned value, picks the fit by type and writes straight into the caller's storage.
 * The K and S passes share one pair of work arrays. The spline routine at the end stands apart and
 * solves its system by iteration.
 */
#include "CurveFitting.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tx {

namespace {

// No point count is kept because no model has a constant term. The highest power is 5: the cubic's
// x^3 term times its largest multiplier, x^2.
struct PowerSums
{
    double x = 0.0, x2 = 0.0, x3 = 0.0, x4 = 0.0, x5 = 0.0;
    double y = 0.0, xy = 0.0, x2y = 0.0;
};

PowerSums powerSums(const double *x, const double *y, int n)
{
    PowerSums sums;
    for (int i = 0; i < n; ++i) {
        const double c = x[i];
        const double c2 = c * c;
        sums.x += c;
        sums.x2 += c2;
        sums.x3 += c2 * c;
        sums.x4 += c2 * c2;
        sums.x5 += c2 * c2 * c;
        sums.y += y[i];
        sums.xy += c * y[i];
        sums.x2y += c2 * y[i];
    }
    return sums;
}

// Both ends are excluded, and a NaN or infinite root from a division by zero gives false, so such
// a curve is not replaced.
bool insideUnitInterval(double root)
{
    return root > 0.0 && root < 1.0;
}

// Whether a1 + a2 c + a3 c^2, the cubic divided by c, has a real root in (0, 1).
bool quadraticFactorCrossesZero(double a1, double a2, double a3)
{
    // With a1 = 3, a2 = -8, a3 = 4 this is 64 - 48 = 16, so the roots are 0.5 and 1.5 and the
    // first one makes the test true. The root at c = 0 is already divided out and does not count.
    const double u = a2 * a2 - 4 * a1 * a3;
    if (u < 0.0)
        return false;
    const double root = std::sqrt(u);
    return insideUnitInterval(-(a2 + root) / (2 * a3)) || insideUnitInterval(-(a2 - root) / (2 * a3));
}

double ratioOrZero(double numerator, double denominator)
{
    return denominator == 0.0 ? 0.0 : numerator / denominator;
}

void fitBand(char type, const double *x, const double *y, int count, double v, int fallback,
             double &a1, double &a2, double &a3)
{
    // The lower fits write only the coefficients they have, so without this a linear fit would
    // leave an earlier fit's a2 and a3 in the output.
    a1 = a2 = a3 = 0.0;
    switch (type) {
    case 0: fitLinear(x, y, count, a1); break;
    case 1: fitQuadratic(x, y, count, a1, a2, fallback); break;
    case 2: fitQuadraticPinned(x, y, count, v, a1, a2, fallback); break;
    case 3: fitCubic(x, y, count, a1, a2, a3, fallback); break;
    case 4: fitCubicPinned(x, y, count, v, a1, a2, a3, fallback); break;
    default: break;
    }
}

// Letdowns as records or as separate arrays, read through one interface by the band fit.
struct LetdownRecords
{
    const letdown *letdowns;
    double cc(int j) const { return letdowns[j].cc; }
    double value(bool ofK, int j, int b) const { return ofK ? letdowns[j].K[b] : letdowns[j].S[b]; }
    bool used(bool ofK, int j, int b) const
    {
        return (ofK ? letdowns[j].flag_use_K[b] : letdowns[j].flag_use_S[b]) != 0;
    }
};

struct LetdownArrays
{
    const double *K, *S, *concentrations;
    const char *useK, *useS;
    double cc(int j) const { return concentrations[j]; }
    // Rows are letdowns: band 5 of letdown 2 is at 2 * 32 + 5 = 69.
    double value(bool ofK, int j, int b) const { return (ofK ? K : S)[j * bandCount + b]; }
    bool used(bool ofK, int j, int b) const { return (ofK ? useK : useS)[j * bandCount + b] != 0; }
};

// Points into the caller's storage and owns nothing. The runs hold a1, a2 and a3, so a2 of band 5
// is at 32 + 5 = 37.
struct Output
{
    double *coefficients; // three runs of 32
    char *types;
};

// Gathers the flagged points of one band into x, y; returns their count and the index
// of the flagged letdown with the highest concentration (the first of equal ones).
template <typename Source>
int gatherPoints(const Source &source, int n, bool ofK, int b, double *x, double *y, int &reference)
{
    int count = 0;
    reference = -1;
    for (int j = 0; j < n; ++j) {
        if (!source.used(ofK, j, b))
            continue;
        x[count] = source.cc(j);
        y[count] = source.value(ofK, j, b);
        ++count;
        // The reference indexes the source, not the packed x and y, which skip unflagged letdowns.
        // It stays -1 when nothing is flagged.
        if (reference < 0 || source.cc(j) > source.cc(reference))
            reference = j;
    }
    return count;
}

template <typename Source>
double pinnedValue(const Source &source, int n, bool ofK, int b, int reference)
{
    if (!ofK) {
        for (int j = n - 1; j >= 0; --j)
            if (source.cc(j) == 1.0)
                return source.value(false, j, b);
    }
    // The 0 for a missing reference has no effect on the result: no point was gathered then, and
    // the pinned fits return zero coefficients.
    return reference < 0 ? 0.0 : source.value(ofK, reference, b);
}

// x and y are working storage of n values each.
template <typename Source>
void fitOneBand(const Source &source, int n, bool ofK, char type, int fallback, double *x, double *y,
                Output out, int b)
{
    int reference = -1;
    const int count = gatherPoints(source, n, ofK, b, x, y, reference);
    const double v = pinnedValue(source, n, ofK, b, reference);
    fitBand(type, x, y, count, v, fallback, out.coefficients[b], out.coefficients[bandCount + b],
            out.coefficients[2 * bandCount + b]);
    // The requested type is stored even when the fallback lowered the degree; the higher
    // coefficients are 0 then, so the type's formula still gives the fitted curve.
    out.types[b] = type;
}

template <typename Source>
void fitAllBands(const Source &source, int n, bool ofK, char type, int fallback, double *x,
                 double *y, Output out)
{
    for (int b = 0; b < bandCount; ++b)
        fitOneBand(source, n, ofK, type, fallback, x, y, out, b);
}

template <typename Source>
void fitBothCoefficients(const Source &source, int n, char typeK, char typeS, int fallback,
                         Output outK, Output outS)
{
    // A negative n would turn into a huge unsigned size, hence the lower limit of 0. Every band
    // overwrites the arrays from the start.
    std::vector<double> x(qMax(n, 0)), y(qMax(n, 0));
    fitAllBands(source, n, true, typeK, fallback, x.data(), y.data(), outK);
    fitAllBands(source, n, false, typeS, fallback, x.data(), y.data(), outS);
}

} // namespace

void fitLinear(const double *x, const double *y, int n, double &a1)
{
    const PowerSums sums = powerSums(x, y, n);
    // This is the ratio of the sums, not least squares: (0.5, 1) and (1, 3) give 4 / 1.5 = 2.67,
    // where least squares would give 2.8.
    a1 = ratioOrZero(sums.y, sums.x);
}

void fitQuadratic(const double *x, const double *y, int n, double &a1, double &a2, int fallback)
{
    a1 = a2 = 0.0;
    if (n <= 0)
        return;
    // A single point makes the denominator below vanish, so it gets the straight line through it
    // instead.
    if (n == 1) {
        a1 = ratioOrZero(y[0], x[0]);
        return;
    }
    const PowerSums s = powerSums(x, y, n);
    // Left after eliminating a1; it vanishes, apart from rounding, when all points share one
    // concentration. For (0.5, 1) and (1, 3) it is 1.6875 - 1.5625 = 0.125, giving a2 = 0.25 /
    // 0.125 = 2 and a1 = (4 - 2.5) / 1.5 = 1.
    const double denominator = s.x * s.x3 - s.x2 * s.x2;
    if (denominator == 0.0 || s.x == 0.0)
        return;
    a2 = (s.x * s.xy - s.x2 * s.y) / denominator;
    a1 = (s.y - a2 * s.x2) / s.x;
    if (fallback && insideUnitInterval(-a1 / a2)) {
        a1 = s.y / s.x;
        a2 = 0.0;
    }
}

void fitQuadraticPinned(const double *x, const double *y, int n, double v, double &a1, double &a2,
                        int fallback)
{
    a1 = a2 = 0.0;
    if (n <= 0)
        return;
    // One point cannot fix a curvature, so the line through (1, v) is used; it need not pass
    // through the point itself.
    if (n == 1) {
        a1 = v;
        return;
    }
    const PowerSums s = powerSums(x, y, n);
    // Putting a2 = v - a1 into the sum of the model leaves a1 as the only unknown. The denominator
    // is 0 when every concentration is 0 or 1, since such points say nothing about the shape in
    // between.
    const double denominator = s.x - s.x2;
    if (denominator == 0.0)
        return;
    a1 = (s.y - v * s.x2) / denominator;
    a2 = v - a1;
    if (fallback && insideUnitInterval(-a1 / a2)) {
        a1 = v;
        a2 = 0.0;
    }
}

void fitCubic(const double *x, const double *y, int n, double &a1, double &a2, double &a3,
              int fallback)
{
    a1 = a2 = a3 = 0.0;
    if (n <= 0)
        return;
    if (n == 1) {
        a1 = ratioOrZero(y[0], x[0]);
        return;
    }
    // Two points cannot determine three coefficients, so the quadratic takes over and a3 stays 0.
    if (n == 2) {
        fitQuadratic(x, y, n, a1, a2, fallback);
        return;
    }
    const PowerSums s = powerSums(x, y, n);
    // Eliminating a1 from the first two moment equations leaves o = g a2 + l a3; the first and
    // third give a second equation in a2 and a3. Eliminating a2 from that pair gives a3 with the
    // denominator h, and a2 and a1 follow by back substitution.
    const double g = s.x2 * s.x2 - s.x3 * s.x;
    const double l = s.x2 * s.x3 - s.x4 * s.x;
    const double h = l * l - g * (s.x3 * s.x3 - s.x5 * s.x);
    const double o = s.x2 * s.y - s.xy * s.x;
    if (g == 0.0 || s.x == 0.0 || h == 0.0)
        return;
    a3 = (l * o - g * (s.x3 * s.y - s.x * s.x2y)) / h;
    a2 = (o - l * a3) / g;
    a1 = (s.y - s.x2 * a2 - s.x3 * a3) / s.x;
    if (fallback && quadraticFactorCrossesZero(a1, a2, a3)) {
        // The fallback flag is passed on, so a quadratic that also crosses zero drops to the
        // straight line. That fit does not touch a3, which has to be cleared here.
        fitQuadratic(x, y, n, a1, a2, fallback);
        a3 = 0.0;
    }
}

void fitCubicPinned(const double *x, const double *y, int n, double v, double &a1, double &a2,
                    double &a3, int fallback)
{
    a1 = a2 = a3 = 0.0;
    if (n <= 0)
        return;
    if (n == 1) {
        a1 = v;
        return;
    }
    if (n == 2) {
        fitQuadraticPinned(x, y, n, v, a1, a2, fallback);
        return;
    }
    const PowerSums s = powerSums(x, y, n);
    // With a3 = v - a1 - a2 substituted, two moment equations remain for a1 and a2. B is the
    // factor of a1 in the first, and C is the determinant left once a1 is eliminated.
    const double B = s.x - s.x3;
    const double C = (s.x2 - s.x4) * (s.x2 - s.x3) - B * (s.x3 - s.x4);
    if (C == 0.0 || B == 0.0)
        return;
    a2 = ((s.x2 - s.x4) * (s.y - v * s.x3) - B * (s.xy - v * s.x4)) / C;
    a1 = (s.y - v * s.x3 - a2 * (s.x2 - s.x3)) / B;
    a3 = v - a1 - a2;
    if (fallback && quadraticFactorCrossesZero(a1, a2, a3)) {
        fitQuadraticPinned(x, y, n, v, a1, a2, fallback);
        a3 = 0.0;
    }
}

void fitColorant(colorant &coefficients, const letdown *letdowns, int n, char typeK, char typeS,
                 int fallback)
{
    fitBothCoefficients(LetdownRecords{letdowns}, n, typeK, typeS, fallback,
                        Output{coefficients.coefK, coefficients.typek},
                        Output{coefficients.coefS, coefficients.typeS});
}

void fitKSAtWavelength(colorant *coefficients, const letdown *letdowns, int count, int kFitType,
                       int sFitType, bool rootTest, int band)
{
    // A characterization holds at most 21 letdowns; the search calls this in its loop, so the
    // usual sizes work on the stack.
    constexpr int onStack = 64;
    double xs[onStack], ys[onStack];
    std::vector<double> xv, yv;
    double *x = xs, *y = ys;
    // The vectors are declared outside this block because x and y point into them until both fits
    // are done.
    if (count > onStack) {
        xv.resize(count);
        yv.resize(count);
        x = xv.data();
        y = yv.data();
    }
    const LetdownRecords source{letdowns};
    const int fallback = rootTest ? 1 : 0;
    fitOneBand(source, count, true, static_cast<char>(kFitType), fallback, x, y,
               Output{coefficients->coefK, coefficients->typek}, band);
    fitOneBand(source, count, false, static_cast<char>(sFitType), fallback, x, y,
               Output{coefficients->coefS, coefficients->typeS}, band);
}

// Each coefficient array needs room for 3 * 32 = 96 values and each type array for 32; none of the
// sizes are checked.
void fitColorantArrays(const double *K, const double *S, const double *concentrations,
                       const char *useK, const char *useS, int n, char typeK, char typeS,
                       int fallback, double *coefK, double *coefS, char *typesK, char *typesS)
{
    fitBothCoefficients(LetdownArrays{K, S, concentrations, useK, useS}, n, typeK, typeS, fallback,
                        Output{coefK, typesK}, Output{coefS, typesS});
}

void splineSecondDerivatives(int n, const double *x, const double *y, double *m, double *h)
{
    constexpr int maximumSweeps = 50;
    constexpr double tolerance = 0.001;
    if (n < 2)
        return;
    std::vector<double> slope(n, 0.0), diagonal(n, 0.0), rhs(n, 0.0), offDiagonal(n, 0.0);
    // Interval i runs from point i - 1 to point i. Equal neighbouring x would divide by zero. This
    // loop also sets the last m to 0, the natural end condition, and no sweep changes it.
    for (int i = 1; i < n; ++i) {
        h[i] = x[i] - x[i - 1];
        slope[i] = (y[i] - y[i - 1]) / h[i];
        m[i] = 0.0;
    }
    if (n < 3)
        return;
    for (int i = 1; i < n - 1; ++i) {
        diagonal[i] = (h[i] + h[i + 1]) / 3.0;
        offDiagonal[i] = h[i + 1] / 6.0;
        rhs[i] = slope[i + 1] - slope[i];
    }
    // The system is diagonally dominant, so Gauss-Seidel converges in a few sweeps.
    for (int sweep = 0; sweep < maximumSweeps; ++sweep) {
        double largestChange = 0.0;
        // Only interior points are solved, each using its left neighbour's value from this same
        // sweep. The caller's m[0] is multiplied by offDiagonal[0] = 0, so any finite value there
        // drops out. For x = 0, 1, 2 and y = 0, 1, 0, m[1] becomes -2 / (2 / 3) = -3.
        for (int i = 1; i < n - 1; ++i) {
            const double updated =
                (rhs[i] - offDiagonal[i - 1] * m[i - 1] - offDiagonal[i] * m[i + 1]) / diagonal[i];
            largestChange = std::max(largestChange, std::fabs(updated - m[i]));
            m[i] = updated;
        }
        // The tolerance is an absolute change in m, not relative to its size, so the result is
        // approximate.
        if (largestChange <= tolerance)
            break;
    }
}

} // namespace tx
