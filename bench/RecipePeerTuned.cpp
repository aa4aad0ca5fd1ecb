// The tuned build of the peer's call: the arithmetic of match() in RecipePeer.cpp, with what a
// careful hand does to it for speed once the plain loops stand. The recipe size is a template
// argument, so every loop over colorants unrolls; each stage makes one pass over the 32
// bands, eight side by side, with the sums it feeds taken in the same pass as partial sums;
// every quotient costs one division; the elimination takes one reciprocal per pivot; the cube
// roots of CIELAB are computed inline. Nothing here is shared with the project.

#include "RecipePeer.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace peer {

namespace {

constexpr double smallest = 1e-6;
constexpr double nearZero = 1e-7;
constexpr double pivotThreshold = 1e-6;
constexpr int lanes = 8; // bands side by side: a vector of the widest processors
constexpr double labKnee = 0.008856;

// x^(1/3) for positive normal x: a first guess from the exponent bits (within a few per
// cent), refined by two Halley steps (cubic) and a last Newton step; the library's root for
// the rest.
inline double cubeRoot(double x)
{
    if (!(x > 1e-200 && x < 1e200))
        return std::cbrt(x);
    std::uint64_t word;
    std::memcpy(&word, &x, sizeof word);
    word = word / 3 + 0x2A9F7893782DA1CEull;
    double y;
    std::memcpy(&y, &word, sizeof y);
    for (int step = 0; step < 2; ++step) {
        const double y3 = y * y * y;
        y *= (y3 + x + x) / (y3 + y3 + x);
    }
    return y + (x - y * y * y) / (3.0 * y * y);
}

inline double labFunction(double t)
{
    return t > labKnee ? cubeRoot(t) : 7.787 * t + 16.0 / 116.0;
}

struct Saunderson
{
    double k1, ka2, kb2, kc2, kd2;
};

// With l = ka2 + kb2 rho and m = kc2 + kd2 rho (k2 = l / m), the corrected reflectance
// (k1 + rho (1 - k1 - k2)) / (1 - rho k2) in one division.
inline double reflectanceOf(const Saunderson &c, double rho)
{
    const double l = c.ka2 + c.kb2 * rho;
    const double m = c.kc2 + c.kd2 * rho;
    return (c.k1 * m + rho * ((1.0 - c.k1) * m - l)) / (m - rho * l);
}

inline double sumOfLanes(const double *p)
{
    return ((p[0] + p[4]) + (p[1] + p[5])) + ((p[2] + p[6]) + (p[3] + p[7]));
}

inline double internalReflectance(double K, double S)
{
    const double a = K / S;
    return 1.0 + a - std::sqrt(a * a + 2.0 * a);
}

template <int n>
struct State
{
    static constexpr int m = n > 1 ? n - 1 : 1; // rows of a step (at least one, for the arrays)
    double c[n];
    double K[n][bands]; // each colorant's own K and S at its concentration
    double S[n][bands];
    double mixK[bands], mixS[bands], rho[bands], R[bands];
};

// A colorant's K and S in band b at c; the higher powers weighted by whether its degree has
// them (Horner's rule).
template <bool linear>
inline void ownValues(const Colorant &colorant, const double *hasPower, double c, int b,
                      double &K, double &S)
{
    if (linear) {
        K = colorant.K[0][b] * c;
        S = colorant.S[0][b] * c;
        return;
    }
    K = c * (colorant.K[0][b] + c * (hasPower[0] * colorant.K[1][b] + c * hasPower[1] * colorant.K[2][b]));
    S = c * (colorant.S[0][b] + c * (hasPower[2] * colorant.S[1][b] + c * hasPower[3] * colorant.S[2][b]));
}

inline void fillZeros(double *v)
{
    for (int b = 0; b < bands; ++b) {
        if (v[b] != 0.0)
            continue;
        if (b == 0)
            v[b] = (v[1] + v[2] + v[3]) / 3.0;
        else if (b == bands - 1)
            v[b] = (v[28] + v[29] + v[30]) / 3.0;
        else
            v[b] = (v[b - 1] + v[b + 1]) / 2.0;
    }
}

// The prediction in one pass: the mixture's K and S, its internal and corrected reflectance
// and the products of the reflectance with the first rows weight rows (sums). keep: each
// colorant's own values are kept for the slopes. A band where K or S is exactly zero takes
// a second pass over the bands.
template <int n, bool linear, bool keep, int rows>
void predict(const Setup &setup, const Colorant *const *colorants, const double (*hasPower)[4],
             const Saunderson &co, State<n> &s, double *sums)
{
    double partial[rows > 0 ? rows : 1][lanes] = {};
    int zeros = 0;
    for (int first = 0; first < bands; first += lanes) {
        for (int l = 0; l < lanes; ++l) {
            const int b = first + l;
            double K = 0.0, S = 0.0;
            for (int k = 0; k < n; ++k) {
                double ownK, ownS;
                ownValues<linear>(*colorants[k], hasPower[k], s.c[k], b, ownK, ownS);
                if (keep) {
                    s.K[k][b] = ownK;
                    s.S[k][b] = ownS;
                }
                K += ownK;
                S += ownS;
            }
            s.mixK[b] = K;
            s.mixS[b] = S;
            zeros += (K == 0.0) | (S == 0.0);
            const double rho = internalReflectance(K, S);
            const double R = reflectanceOf(co, rho);
            s.rho[b] = rho;
            s.R[b] = R;
            for (int i = 0; i < rows; ++i)
                partial[i][l] += R * setup.weights[i][b];
        }
    }
    if (zeros) {
        fillZeros(s.mixK);
        fillZeros(s.mixS);
        for (int i = 0; i < rows; ++i)
            for (int l = 0; l < lanes; ++l)
                partial[i][l] = 0.0;
        for (int b = 0; b < bands; ++b) {
            const double rho = s.mixS[b] == 0.0 ? std::exp(-s.mixK[b]) : internalReflectance(s.mixK[b], s.mixS[b]);
            s.rho[b] = rho;
            s.R[b] = reflectanceOf(co, rho);
            for (int i = 0; i < rows; ++i)
                partial[i][b % lanes] += s.R[b] * setup.weights[i][b];
        }
    }
    for (int i = 0; i < rows; ++i)
        sums[i] = sumOfLanes(partial[i]);
}

// The slopes dR/dc_j (colorant 0 taking up the difference) and, in the same pass, the
// products of the step: the Jacobian of the tristimulus rows (coordinates) or the normal
// equations with D^T residual (curve). The chain rule per band in one division: with
// l, m as above, q = kb2 m - kd2 l, p = (1 - k1) m - l and o = m - rho l,
// dR/drho = (o (p m - rho q) + (rho q + l m)(k1 m + rho p)) / (m o^2), and
// drho/d(K/S) = 2 rho^2 / (rho^2 - 1), over S for d(K/S).
template <int n, bool byCurve>
void stepProducts(const Setup &setup, const Saunderson &co, const State<n> &s,
                  double (*A)[State<n>::m], double *products)
{
    constexpr int m = n - 1;
    double per[n];
    for (int k = 0; k < n; ++k)
        per[k] = 1.0 / (s.c[k] == 0.0 ? nearZero : s.c[k]);
    double partial[m][m][lanes] = {};
    double partialRight[m][lanes] = {};
    for (int first = 0; first < bands; first += lanes) {
        for (int l = 0; l < lanes; ++l) {
            const int b = first + l;
            const double rho = s.rho[b];
            const double lo = co.ka2 + co.kb2 * rho;
            const double mo = co.kc2 + co.kd2 * rho;
            const double q = co.kb2 * mo - co.kd2 * lo;
            const double p = (1.0 - co.k1) * mo - lo;
            const double o = mo - rho * lo;
            const double numerator = o * (p * mo - rho * q) + (rho * q + lo * mo) * (co.k1 * mo + rho * p);
            const double chain = numerator * (2.0 * rho * rho) / (mo * o * o * (rho * rho - 1.0) * s.mixS[b]);
            const double ratio = s.mixK[b] / s.mixS[b];
            const double u = chain, v = chain * ratio;
            const double base = per[0] * (u * s.K[0][b] - v * s.S[0][b]);
            double slope[m];
            for (int j = 0; j < m; ++j)
                slope[j] = per[j + 1] * (u * s.K[j + 1][b] - v * s.S[j + 1][b]) - base;
            if (byCurve) {
                const double residual = setup.aimReflectance[b] - s.R[b];
                for (int i = 0; i < m; ++i) {
                    for (int j = i; j < m; ++j)
                        partial[i][j][l] += slope[i] * slope[j];
                    partialRight[i][l] += slope[i] * residual;
                }
            } else {
                for (int i = 0; i < m; ++i)
                    for (int j = 0; j < m; ++j)
                        partial[i][j][l] += setup.weights[i][b] * slope[j];
            }
        }
    }
    for (int i = 0; i < m; ++i) {
        for (int j = byCurve ? i : 0; j < m; ++j) {
            A[i][j] = sumOfLanes(partial[i][j]);
            if (byCurve)
                A[j][i] = A[i][j];
        }
        if (byCurve)
            products[i] = sumOfLanes(partialRight[i]);
    }
}

// Gaussian elimination, the first pivot of magnitude 1e-6 or more, one reciprocal per pivot;
// false when a column has none.
template <int m>
bool solve(double (*a)[m], double *x)
{
    double reciprocal[m];
    for (int i = 0; i < m; ++i) {
        int p = i;
        while (p < m && !(std::fabs(a[p][i]) >= pivotThreshold))
            ++p;
        if (p == m)
            return false;
        if (p != i) {
            for (int j = i; j < m; ++j) {
                const double t = a[i][j];
                a[i][j] = a[p][j];
                a[p][j] = t;
            }
            const double t = x[i];
            x[i] = x[p];
            x[p] = t;
        }
        reciprocal[i] = 1.0 / a[i][i];
        for (int l = i + 1; l < m; ++l) {
            const double f = a[l][i] * reciprocal[i];
            for (int j = i + 1; j < m; ++j)
                a[l][j] -= f * a[i][j];
            x[l] -= f * x[i];
        }
    }
    for (int i = m - 1; i >= 0; --i) {
        double sum = x[i];
        for (int j = i + 1; j < m; ++j)
            sum -= a[i][j] * x[j];
        x[i] = sum * reciprocal[i];
    }
    return true;
}

template <int n>
void update(State<n> &s, const double *step)
{
    double first = 1.0, sum = 0.0;
    for (int j = 1; j < n; ++j) {
        double q = s.c[j] + step[j - 1];
        if (q < 0.0)
            q = smallest;
        s.c[j] = q;
        first -= q;
        sum += q;
    }
    if (first < 0.0)
        first = smallest;
    s.c[0] = first;
    sum += first;
    const double scale = 1.0 / (sum == 0.0 ? 1.0 : sum);
    for (int k = 0; k < n; ++k)
        s.c[k] *= scale;
}

template <int n, bool linear>
double matchOf(const Setup &setup, const Colorant *const *colorants, double k1, double *amounts)
{
    constexpr int m = State<n>::m;
    const Saunderson co {k1, setup.internalReflection[0], setup.internalReflection[1],
                         setup.internalReflection[2], setup.internalReflection[3]};
    double hasPower[n][4];
    for (int k = 0; k < n; ++k) {
        hasPower[k][0] = colorants[k]->degreeK >= 2;
        hasPower[k][1] = colorants[k]->degreeK >= 3;
        hasPower[k][2] = colorants[k]->degreeS >= 2;
        hasPower[k][3] = colorants[k]->degreeS >= 3;
    }
    State<n> s;
    if (setup.byCurve) {
        for (int k = 0; k < n; ++k)
            s.c[k] = 1.0 / n;
    } else {
        s.c[0] = 1.0 - (n - 1) * smallest;
        for (int k = 1; k < n; ++k)
            s.c[k] = smallest;
    }
    if constexpr (n > 1) {
        double A[m][m], step[m];
        bool solved;
        if (setup.byCurve) {
            predict<n, linear, true, 0>(setup, colorants, hasPower, co, s, step);
            stepProducts<n, true>(setup, co, s, A, step);
        } else {
            predict<n, linear, true, m>(setup, colorants, hasPower, co, s, step);
            for (int i = 0; i < m; ++i)
                step[i] = setup.aim[i] - step[i];
            stepProducts<n, false>(setup, co, s, A, step);
        }
        solved = solve<m>(A, step);
        if (solved)
            update(s, step);
    }
    double XYZ[3];
    predict<n, linear, false, 3>(setup, colorants, hasPower, co, s, XYZ);
    for (int k = 0; k < n; ++k)
        amounts[k] = setup.quantity * s.c[k];
    const double ty = XYZ[1] / setup.whites[1];
    const double fx = labFunction(XYZ[0] / setup.whites[0]);
    const double fy = labFunction(ty);
    const double fz = labFunction(XYZ[2] / setup.whites[2]);
    const double L = ty > labKnee ? 116.0 * fy - 16.0 : 903.29 * ty;
    const double dL = L - setup.aimLab[0];
    const double da = 500.0 * (fx - fy) - setup.aimLab[1];
    const double db = 200.0 * (fy - fz) - setup.aimLab[2];
    return std::sqrt(dL * dL + da * da + db * db);
}

template <int n>
double matchOfSize(const Setup &setup, const Colorant *const *colorants, double k1, double *amounts)
{
    bool linear = true;
    for (int k = 0; k < n; ++k)
        linear = linear && colorants[k]->degreeK == 1 && colorants[k]->degreeS == 1;
    return linear ? matchOf<n, true>(setup, colorants, k1, amounts)
                  : matchOf<n, false>(setup, colorants, k1, amounts);
}

} // namespace

double matchTuned(const Setup &setup, const Colorant *const *colorants, int n, double k1,
                  double *amounts)
{
    switch (n) {
    case 1: return matchOfSize<1>(setup, colorants, k1, amounts);
    case 2: return matchOfSize<2>(setup, colorants, k1, amounts);
    case 3: return matchOfSize<3>(setup, colorants, k1, amounts);
    case 4: return matchOfSize<4>(setup, colorants, k1, amounts);
    case 5: return matchOfSize<5>(setup, colorants, k1, amounts);
    default: return matchOfSize<6>(setup, colorants, k1, amounts);
    }
}

} // namespace peer
