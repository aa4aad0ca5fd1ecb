// The loops of one kernel set, included by MixtureKernels.cpp once per instruction set with
// TX_KERNEL_SET naming the set's namespace, TX_KERNEL_LANES the bands side by side and
// TX_KERNEL_EXACT whether the set gives the bits of the one-record functions; not a header
// of its own. Every function here is a fast twin of a one-record function (named in
// MixtureKernels.h): the exact set gives its bits, the others its values to within rounding
// (products fused into multiply-adds, sums split into partial sums, the normal equations
// solved by elimination and back substitution).

#if !defined(TX_KERNEL_SET) || !defined(TX_KERNEL_LANES) || !defined(TX_KERNEL_EXACT)
#error "MixtureKernelBody.h is included by MixtureKernels.cpp only"
#endif

namespace TX_KERNEL_SET {

constexpr int lanes = TX_KERNEL_LANES;

// lanes bands side by side; each lane computes as a double alone would.
typedef double Lanes __attribute__((vector_size(TX_KERNEL_LANES * sizeof(double))));
typedef long long Mask __attribute__((vector_size(TX_KERNEL_LANES * sizeof(long long))));

// The lanes added in adjacent pairs, then those sums in adjacent pairs, and so on: with
// four lanes (s0 + s1) + (s2 + s3).
double sumOf(const Lanes &partial)
{
    double sums[lanes];
    for (int l = 0; l < lanes; ++l)
        sums[l] = partial[l];
    for (int width = lanes / 2; width >= 1; width /= 2) {
        for (int l = 0; l < width; ++l)
            sums[l] = sums[2 * l] + sums[2 * l + 1];
    }
    return sums[0];
}

void load(Lanes &lanes, const double *values)
{
    std::memcpy(&lanes, values, sizeof lanes);
}

void store(double *values, const Lanes &lanes)
{
    std::memcpy(values, &lanes, sizeof lanes);
}

// ---- prediction ----

void addInto(const double *values, double *sum)
{
    for (int b = 0; b < bandCount; ++b)
        sum[b] += values[b];
}

// Twin of evaluateColorant at the four bands from b for a fit of degree 1 to 3 in every
// band, in its expressions, so the same values; cs holds the concentration four times.
void polynomialAt(Lanes &value, const double *coefficients, int degree, const Lanes &cs, int b)
{
    Lanes x;
    load(x, coefficients + b);
    if (degree == 1) {
        value = x * cs;
        return;
    }
    Lanes y;
    load(y, coefficients + bandCount + b);
    if (degree == 2) {
        value = x * cs + y * cs * cs;
        return;
    }
    Lanes z;
    load(z, coefficients + 2 * bandCount + b);
    value = x * cs + y * cs * cs + z * cs * cs * cs;
}

// Twin of evaluateColorant for a fit of one degree in every band; with adds, the values are
// also added into sum (where a kept value, degree 0, is added as it stands).
template <bool adds>
void polynomial(const double *coefficients, int degree, double c, double *values, double *sum)
{
    if (degree < 1 || degree > 3) {
        if (adds)
            addInto(values, sum);
        return;
    }
    const Lanes cs = c + Lanes{};
    for (int b = 0; b < bandCount; b += lanes) {
        Lanes value;
        polynomialAt(value, coefficients, degree, cs, b);
        store(values + b, value);
        if (adds) {
            Lanes total;
            load(total, sum + b);
            store(sum + b, total + value);
        }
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
    polynomial<false>(colorant.coefK, degreeK, c, K, nullptr);
    polynomial<false>(colorant.coefS, degreeS, c, S, nullptr);
}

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

bool allPolynomials(const FitDegrees &degrees, int n)
{
    for (int k = 0; k < n; ++k) {
        if (degrees.K[k] < 1 || degrees.S[k] < 1)
            return false;
    }
    return true;
}

bool allLinear(const FitDegrees &degrees, int n)
{
    for (int k = 0; k < n; ++k) {
        if (degrees.K[k] != 1 || degrees.S[k] != 1)
            return false;
    }
    return true;
}

// polynomialAt, with the degree known to be 1 when linear is set.
template <bool linear>
void polynomialOf(Lanes &value, const double *coefficients, int degree, const Lanes &cs, int b)
{
    if (linear) {
        Lanes x;
        load(x, coefficients + b);
        value = x * cs;
        return;
    }
    polynomialAt(value, coefficients, degree, cs, b);
}

// The sums of mix when every fit is a polynomial of one degree, lanes bands at a time: the
// mixture's K and S stay in registers while the colorants are added in order. Returns
// whether a sum is exactly zero. storesElements: every element gets its colorant's K and S.
template <bool storesElements, bool linear>
bool mixPolynomials(const colorant *const *colorants, letdown *mixture, int n,
                    const FitDegrees &degrees)
{
    Mask zeros = {};
    Lanes cs[maximumRecipeColorants];
    for (int k = 0; k < n; ++k)
        cs[k] = mixture[k].cc + Lanes{};
    letdown &whole = mixture[0];
    for (int b = 0; b < bandCount; b += lanes) {
        Lanes K, S;
        polynomialOf<linear>(K, colorants[0]->coefK, degrees.K[0], cs[0], b);
        polynomialOf<linear>(S, colorants[0]->coefS, degrees.S[0], cs[0], b);
        for (int k = 1; k < n; ++k) {
            Lanes valueK, valueS;
            polynomialOf<linear>(valueK, colorants[k]->coefK, degrees.K[k], cs[k], b);
            polynomialOf<linear>(valueS, colorants[k]->coefS, degrees.S[k], cs[k], b);
            if (storesElements) {
                store(mixture[k].K + b, valueK);
                store(mixture[k].S + b, valueS);
            }
            K = K + valueK;
            S = S + valueS;
        }
        store(whole.K + b, K);
        store(whole.S + b, S);
        zeros |= (K == 0.0) | (S == 0.0);
    }
    long long any = 0;
    for (int l = 0; l < lanes; ++l)
        any |= zeros[l];
    return any != 0;
}

// The sums of mix one colorant after another, for any fits.
void mixEach(const colorant *const *colorants, letdown *mixture, int n, const FitDegrees &degrees)
{
    letdown &whole = mixture[0];
    evaluateInto(*colorants[0], degrees.K[0], degrees.S[0], whole.cc, whole.K, whole.S);
    for (int k = 1; k < n; ++k) {
        letdown &element = mixture[k];
        const colorant &colorant = *colorants[k];
        if (degrees.K[k] < 0 || degrees.S[k] < 0) {
            evaluateColorantArray(colorant.coefK, colorant.coefS, colorant.typek,
                                  colorant.typeS, element.cc, element.K, element.S);
            addInto(element.K, whole.K);
            addInto(element.S, whole.S);
            continue;
        }
        // The polynomial of a uniform degree and the sum into the mixture in one pass.
        polynomial<true>(colorant.coefK, degrees.K[k], element.cc, element.K, whole.K);
        polynomial<true>(colorant.coefS, degrees.S[k], element.cc, element.S, whole.S);
    }
}

// Twin of mixColorants; without storesElements the elements but the first keep their K and
// S where every fit is a polynomial.
template <bool storesElements>
void mix(const colorant *const *colorants, letdown *mixture, int n, const ksFactor &factor,
         bool applyFactor, const FitDegrees &degrees)
{
    letdown &whole = mixture[0];
    bool mayHaveZeros = true;
    if (allLinear(degrees, n))
        mayHaveZeros = mixPolynomials<storesElements, true>(colorants, mixture, n, degrees) || applyFactor;
    else if (allPolynomials(degrees, n))
        mayHaveZeros = mixPolynomials<storesElements, false>(colorants, mixture, n, degrees) || applyFactor;
    else
        mixEach(colorants, mixture, n, degrees);
    if (applyFactor) {
        for (int b = 0; b < bandCount; ++b)
            whole.K[b] *= factor.factor[b];
    }
    if (!mayHaveZeros)
        return;
    fillZeroBands(whole.K);
    fillZeroBands(whole.S);
}

// Twin of rintFromKS, with the square roots in a loop of their own, where they vectorise;
// ratio receives the mixture's K/S.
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

// Twin of inverseSaunderson, in its expressions, k2 = (ka2 + kb2 rho) / (kc2 + kd2 rho).
void inverseSaunderson(letdown &whole, const double *c)
{
    const double k1 = c[0], ka2 = c[1], kb2 = c[2], kc2 = c[3], kd2 = c[4];
    for (int b = 0; b < bandCount; ++b) {
        const double rho = whole.rint[b];
        const double k2 = (ka2 + kb2 * rho) / (kc2 + kd2 * rho);
        whole.reflectance[b] = (k1 + rho * (1 - k1 - k2)) / (1 - rho * k2);
    }
}

// Twin of mixColorants, rintFromKS and inverseSaunderson in turn.
template <bool storesElements>
void predict(const colorant *const *colorants, letdown *mixture, int n, const ksFactor &factor,
             bool applyFactor, const double *coefficients, const FitDegrees &degrees,
             double *ratio)
{
    mix<storesElements>(colorants, mixture, n, factor, applyFactor, degrees);
    internalReflectance(mixture[0], ratio);
    inverseSaunderson(mixture[0], coefficients);
}

// ---- derivatives ----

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

// Twin of saundersonDerivative, rintFromKSDerivative and mixtureKSDerivatives multiplied
// out. Per band, with c = chain and f = the batch factor (1 without it):
// dR/dc_j = per_j (u K_j - v S_j) - w, where per_j = 1 / c_j, u = c f, v = c K/S and
// w = u K_0/c_0 - v S_0/c_0; that is dR/drho * drho/d(K/S) * d(K/S)/dc_j with
// d(K/S)/dc_j = (dK - (K/S) dS) / S, dK = K_j/c_j - K_0/c_0 (times the batch factor) and
// dS = S_j/c_j - S_0/c_0 when colorant 0 takes up the difference.
void slopes(const colorant &first, signed char degreeK, signed char degreeS,
            const letdown *mixture, int varied, const double *factor, const double *coefficients,
            const double *ratio, double *slopes)
{
    const letdown &whole = mixture[0];
    double chain[bandCount], u[bandCount], v[bandCount], w[bandCount];
    chainFactors(whole, coefficients, chain);

    // Colorant 0's own K and S, starting from element 0's values as evaluating it in place would.
    double firstK[bandCount], firstS[bandCount];
    if (degreeK < 1 || degreeS < 1) {
        std::memcpy(firstK, whole.K, sizeof firstK);
        std::memcpy(firstS, whole.S, sizeof firstS);
    }
    evaluateInto(first, degreeK, degreeS, whole.cc, firstK, firstS);
    const double perFirst = 1.0 / (whole.cc == 0.0 ? smallestConcentration : whole.cc);
    for (int b = 0; b < bandCount; ++b) {
        u[b] = factor ? chain[b] * factor[b] : chain[b];
        v[b] = chain[b] * ratio[b];
        w[b] = u[b] * (firstK[b] * perFirst) - v[b] * (firstS[b] * perFirst);
    }
    for (int j = 1; j < varied; ++j) {
        const letdown &element = mixture[j];
        const double per = 1.0 / (element.cc == 0.0 ? smallestConcentration : element.cc);
        double *slope = slopes + (j - 1) * bandCount;
        for (int b = 0; b < bandCount; ++b)
            slope[b] = per * (u[b] * element.K[b] - v[b] * element.S[b]) - w[b];
    }
}

// ---- steps ----

// The products of x with each of the count rows ys[0..count - 1]. Each takes one partial
// sum per lane (with four lanes: bands 0, 4, 8, ...; 1, 5, 9, ...; ...) added in pairs
// (sumOf), which keeps a product's additions from waiting on one another; the products side
// by side let those of one overlap those of the others.
template <int count>
void dots(const double *x, const double *const *ys, double *products)
{
    Lanes sums[count] = {};
    for (int b = 0; b < bandCount; b += lanes) {
        Lanes xs, y;
        load(xs, x + b);
        for (int j = 0; j < count; ++j) {
            load(y, ys[j] + b);
            sums[j] += xs * y;
        }
    }
    for (int j = 0; j < count; ++j)
        products[j] = sumOf(sums[j]);
}

// dots for count from 0 to maximumRecipeColorants.
void dotsWith(const double *x, const double *const *ys, int count, double *products)
{
    switch (count) {
    case 0: break;
    case 1: dots<1>(x, ys, products); break;
    case 2: dots<2>(x, ys, products); break;
    case 3: dots<3>(x, ys, products); break;
    case 4: dots<4>(x, ys, products); break;
    case 5: dots<5>(x, ys, products); break;
    case 6: dots<6>(x, ys, products); break;
    case 7: dots<7>(x, ys, products); break;
    case 8: dots<8>(x, ys, products); break;
    case 9: dots<9>(x, ys, products); break;
    default: dots<maximumRecipeColorants>(x, ys, products); break;
    }
}

// Twin of multiplyMatrices of D^T and D, and of D^T and the residual.
void curveNormalEquations(const double *slopes, const double *residual, int m, double *normal,
                          double *rightHandSide)
{
    // Row i against rows i..m - 1 and the residual.
    const double *others[maximumRecipeColorants];
    double products[maximumRecipeColorants];
    for (int i = 0; i < m; ++i) {
        const double *row = slopes + i * bandCount;
        int count = 0;
        for (int j = i; j < m; ++j)
            others[count++] = slopes + j * bandCount;
        others[count++] = residual;
        dotsWith(row, others, count, products);
        for (int j = i; j < m; ++j)
            normal[i * m + j] = normal[j * m + i] = products[j - i];
        rightHandSide[i] = products[m - i];
    }
}

// Twin of multiplyMatrices of the weight rows and D.
void coordinateJacobian(const double *const *weights, const double *slopes, int m,
                        double *normal)
{
    const double *columns[maximumRecipeColorants];
    for (int j = 0; j < m; ++j)
        columns[j] = slopes + j * bandCount;
    for (int i = 0; i < m; ++i)
        dotsWith(weights[i], columns, m, normal + i * m);
}

// ---- colour ----

// Twin of computeXYZ (spectrumToXYZ per table) for the first count tables, their sums side
// by side; in the exact set each sum runs over the bands in order, as the one-table function
// adds them, in the others it takes partial sums.
template <int count>
void tristimulusSums(const double *reflectance, const illuminant *const *tables, double *sums)
{
    const double *weights[3 * count];
    for (int k = 0; k < count; ++k) {
        weights[3 * k] = tables[k]->xs;
        weights[3 * k + 1] = tables[k]->ys;
        weights[3 * k + 2] = tables[k]->zs;
    }
    if constexpr (!TX_KERNEL_EXACT) {
        double r[bandCount];
        for (int b = 0; b < bandCount; ++b)
            r[b] = 0.01 * reflectance[b];
        dots<3 * count>(r, weights, sums);
        return;
    }
    double sum[3 * count] = {};
    for (int b = 0; b < bandCount; ++b) {
        const double r = 0.01 * reflectance[b];
        for (int i = 0; i < 3 * count; ++i)
            sum[i] += r * weights[i][b];
    }
    for (int i = 0; i < 3 * count; ++i)
        sums[i] = sum[i];
}

void tristimulus(const double *reflectance, const illuminant *const *tables, double *sums)
{
    tristimulusSums<3>(reflectance, tables, sums);
}

void tristimulusUnder(const double *reflectance, const illuminant *const *tables, int count,
                      double *sums)
{
    if (count == 1)
        tristimulusSums<1>(reflectance, tables, sums);
    else if (count == 2)
        tristimulusSums<2>(reflectance, tables, sums);
    else if (count == 3)
        tristimulusSums<3>(reflectance, tables, sums);
}

bool takesCubeRoot(double x)
{
    return x > colorimetry::labThreshold && hasFastCubeRoot(x);
}

// Twin of the CIELAB function of xyzToLab, f(t) = cbrt(t) above labThreshold, on a batch
// of ratios side by side so that the cube roots vectorise: xyzToLab's own cube root, with
// the library's taking the values that are not finite.
void labFunctions(const double *values, const double *whites, int count, double *t, double *f)
{
    using namespace colorimetry;
    for (int i = 0; i < count; ++i)
        t[i] = values[i] / whites[i];
    double roots[maximumLabRatios];
    for (int i = 0; i < count; ++i)
        roots[i] = fastCubeRoot(takesCubeRoot(t[i]) ? t[i] : 1.0);
    for (int i = 0; i < count; ++i)
        f[i] = t[i] > labThreshold ? roots[i] : labSlope * t[i] + labOffset;
    for (int i = 0; i < count; ++i) {
        if (t[i] > labThreshold && !takesCubeRoot(t[i]))
            f[i] = std::cbrt(t[i]);
    }
}

// ---- the solution of a step ----

// Gaussian elimination with the pivots solveAsInverse takes (the first remaining row whose
// entry has magnitude pivotThreshold or more), then back substitution: the same verdict on
// a singular system, the same solution to within rounding, about half the operations.
// The system is copied into arrays of its own, which nothing else can reach, so that the
// compiler keeps them in registers.
template <int n>
bool eliminate(const double *a, const double *rhs, double *x)
{
    double m[n][n], y[n], reciprocal[n];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            m[i][j] = a[i * n + j];
        y[i] = rhs[i];
    }
    for (int i = 0; i < n; ++i) {
        int pivot = i;
        while (pivot < n && !(std::fabs(m[pivot][i]) >= pivotThreshold))
            ++pivot;
        if (pivot == n)
            return false;
        if (pivot != i) {
            for (int j = i; j < n; ++j)
                std::swap(m[i][j], m[pivot][j]);
            std::swap(y[i], y[pivot]);
        }
        const double scale = reciprocal[i] = 1.0 / m[i][i];
        for (int l = i + 1; l < n; ++l) {
            const double f = m[l][i] * scale;
            for (int j = i + 1; j < n; ++j)
                m[l][j] -= f * m[i][j];
            y[l] -= f * y[i];
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = y[i];
        for (int j = i + 1; j < n; ++j)
            sum -= m[i][j] * y[j];
        y[i] = sum * reciprocal[i];
    }
    for (int i = 0; i < n; ++i)
        x[i] = y[i];
    return true;
}

// Twin of solveAsInverse.
bool solve(const double *a, const double *rhs, double *x, int n, double *work)
{
    if constexpr (!TX_KERNEL_EXACT) {
        switch (n) {
        case 1: return eliminate<1>(a, rhs, x);
        case 2: return eliminate<2>(a, rhs, x);
        case 3: return eliminate<3>(a, rhs, x);
        case 4: return eliminate<4>(a, rhs, x);
        case 5: return eliminate<5>(a, rhs, x);
        case 6: return eliminate<6>(a, rhs, x);
        case 7: return eliminate<7>(a, rhs, x);
        case 8: return eliminate<8>(a, rhs, x);
        case 9: return eliminate<9>(a, rhs, x);
        default: break;
        }
    }
    return solveAsInverse(a, rhs, x, n, work);
}

const MixtureKernels kernels = {TX_KERNEL_NAME, predict<true>, predict<false>, slopes, curveNormalEquations,
                                coordinateJacobian, tristimulus, tristimulusUnder, labFunctions,
                                solve};

} // namespace TX_KERNEL_SET
