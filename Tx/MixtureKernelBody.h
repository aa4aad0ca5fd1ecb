// The loops of one kernel set, included by MixtureKernels.cpp once per instruction set with
// TX_KERNEL_SET naming the set's namespace, TX_KERNEL_LANES the bands side by side and
// TX_KERNEL_EXACT whether the set gives the bits of the one-record functions; not a header
// of its own. Every function here is a fast twin of a one-record function (named in
// MixtureKernels.h): the exact set gives its bits, the others its values to within rounding
// (products fused into multiply-adds, sums split into partial sums, the normal equations
// solved by elimination and back substitution).

#if !defined(TX_KERNEL_SET) || !defined(TX_KERNEL_LANES) || !defined(TX_KERNEL_EXACT) \
    || !defined(TX_KERNEL_ISA)
#error "MixtureKernelBody.h is included by MixtureKernels.cpp only"
#endif

namespace TX_KERNEL_SET {

constexpr int lanes = TX_KERNEL_LANES;

// lanes bands side by side; each lane computes as a double alone would.
typedef double Lanes __attribute__((vector_size(TX_KERNEL_LANES * sizeof(double))));
typedef long long Mask __attribute__((vector_size(TX_KERNEL_LANES * sizeof(long long))));

// The lanes added in adjacent pairs, then those sums in adjacent pairs, and so on: with
// four lanes (s0 + s1) + (s2 + s3).
TX_INLINE double sumOf(const Lanes &partial)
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

#if TX_KERNEL_LANES == 8
// lanes vectors of partial sums to the vector of their sums, each added as sumOf adds: the
// vectors transposed in pairs, adjacent lanes added at each level.
TX_INLINE void transposedSum(Lanes &total, const Lanes *x)
{
    const Mask evens = {0, 8, 2, 10, 4, 12, 6, 14}, odds = {1, 9, 3, 11, 5, 13, 7, 15};
    const Mask lowPairs = {0, 1, 8, 9, 4, 5, 12, 13}, highPairs = {2, 3, 10, 11, 6, 7, 14, 15};
    const Mask lowHalves = {0, 1, 2, 3, 8, 9, 10, 11}, highHalves = {4, 5, 6, 7, 12, 13, 14, 15};
    Lanes y[4], z[2];
    for (int k = 0; k < 4; ++k)
        y[k] = __builtin_shuffle(x[2 * k], x[2 * k + 1], evens) + __builtin_shuffle(x[2 * k], x[2 * k + 1], odds);
    for (int k = 0; k < 2; ++k)
        z[k] = __builtin_shuffle(y[2 * k], y[2 * k + 1], lowPairs) + __builtin_shuffle(y[2 * k], y[2 * k + 1], highPairs);
    total = __builtin_shuffle(z[0], z[1], lowHalves) + __builtin_shuffle(z[0], z[1], highHalves);
}
#else
TX_INLINE void transposedSum(Lanes &total, const Lanes *x)
{
    const Mask evens = {0, 4, 2, 6}, odds = {1, 5, 3, 7};
    const Mask lowPairs = {0, 1, 4, 5}, highPairs = {2, 3, 6, 7};
    Lanes y[2];
    for (int k = 0; k < 2; ++k)
        y[k] = __builtin_shuffle(x[2 * k], x[2 * k + 1], evens) + __builtin_shuffle(x[2 * k], x[2 * k + 1], odds);
    total = __builtin_shuffle(y[0], y[1], lowPairs) + __builtin_shuffle(y[0], y[1], highPairs);
}
#endif

// sums[i] = sumOf(partials[i]) for count vectors, lanes of them at a time.
template <int count>
TX_INLINE void sumsOf(const Lanes *partials, double *sums)
{
#pragma GCC unroll 16
    for (int first = 0; first < count; first += lanes) {
        Lanes group[lanes];
        constexpr int whole = lanes;
        const int taken = count - first < whole ? count - first : whole;
#pragma GCC unroll 16
        for (int l = 0; l < lanes; ++l)
            group[l] = l < taken ? partials[first + l] : Lanes{};
        Lanes total;
        transposedSum(total, group);
#pragma GCC unroll 16
        for (int l = 0; l < taken; ++l)
            sums[first + l] = total[l];
    }
}

TX_INLINE void load(Lanes &lanes, const double *values)
{
    std::memcpy(&lanes, values, sizeof lanes);
}

TX_INLINE void store(double *values, const Lanes &lanes)
{
    std::memcpy(values, &lanes, sizeof lanes);
}

// The square root of each lane, by the instruction of the set where it has one.
TX_INLINE void squareRoot(Lanes &root, const Lanes &value)
{
#if TX_KERNEL_ISA == 2
    root = (Lanes)_mm512_maskz_sqrt_pd(__mmask8(0xFF), (__m512d)value);
#elif TX_KERNEL_ISA == 1
    root = (Lanes)_mm256_sqrt_pd((__m256d)value);
#else
    for (int l = 0; l < lanes; ++l)
        root[l] = std::sqrt(value[l]);
#endif
}

// A reflectance as the tristimulus sums take it from a record: in percent, then as a
// fraction again, with both roundings.
template <typename Value>
TX_INLINE void throughPercent(Value &fraction, const Value &reflectance)
{
    fraction = 0.01 * (reflectance * 100.0);
}

// ---- prediction ----

// rintFromKS of lanes of K/S ratios a: the internal reflectance.
TX_INLINE void internalReflectanceOf(Lanes &rho, const Lanes &a)
{
    Lanes root;
    squareRoot(root, a * a + 2 * a);
    rho = 1 + a - root;
}

// inverseSaunderson of lanes of internal reflectances rho, with c the Saunderson k1, ka2,
// kb2, kc2, kd2, in one division: with l = ka2 + kb2 rho and m = kc2 + kd2 rho,
// (k1 + rho (1 - k1 - l / m)) / (1 - rho l / m) equals (k1 m + rho ((1 - k1) m - l)) / (m - rho l).
TX_INLINE void measuredReflectanceOf(Lanes &R, const Lanes &rho, const double *c)
{
    const double k1 = c[0], ka2 = c[1], kb2 = c[2], kc2 = c[3], kd2 = c[4];
    const Lanes l = ka2 + kb2 * rho;
    const Lanes m = kc2 + kd2 * rho;
    R = (k1 * m + rho * ((1 - k1) * m - l)) / (m - rho * l);
}

void addInto(const double *values, double *sum)
{
    for (int b = 0; b < bandCount; ++b)
        sum[b] += values[b];
}

// Twin of evaluateColorant at the four bands from b for a fit of degree 1 to 3 in every
// band, in its expressions, so the same values; cs holds the concentration four times.
TX_INLINE void polynomialAt(Lanes &value, const double *coefficients, int degree, const Lanes &cs, int b)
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

void dotsWith(const double *x, const double *const *ys, int count, double *products);

// The tristimulus sums of the weight rows, as tristimulusSums takes them from the reflectance
// in percent: in the exact set over the bands in order, in the others as partial sums.
void weightedSums(const double *reflectance, const WeightedSums &sums)
{
    double r[bandCount];
    for (int b = 0; b < bandCount; ++b)
        throughPercent(r[b], reflectance[b]);
    if constexpr (!TX_KERNEL_EXACT) {
        dotsWith(r, sums.weights, sums.rows, sums.sums);
        return;
    }
    for (int i = 0; i < sums.rows; ++i) {
        double sum = 0.0;
        for (int b = 0; b < bandCount; ++b)
            sum += r[b] * sums.weights[i][b];
        sums.sums[i] = sum;
    }
}

// The prediction where every fit is a polynomial of one degree, without the batch factor, in
// one pass: the sums of mixPolynomials, in the same order, then rintFromKS and
// inverseSaunderson and the products of the reflectance with the weight rows, all 32 bands
// in registers. Each stage takes every band before the next begins, so that the divisions
// and square roots of different bands follow one another in the divider instead of each
// waiting on the one before; the correction takes one division (measuredReflectanceOf).
// Returns false, with the sums of K and S stored alone, where one is exactly zero: the bands
// are then taken again after the filling.
template <bool storesElements, bool linear>
bool predictInOnePass(const colorant *const *colorants, letdown *mixture, int n,
                      const FitDegrees &degrees, const double *c, double *ratio,
                      const WeightedSums *sums)
{
    constexpr int chunks = bandCount / lanes;
    letdown &whole = mixture[0];
    Lanes K[chunks], S[chunks];
    const Lanes c0 = mixture[0].cc + Lanes{};
#pragma GCC unroll 8
    for (int h = 0; h < chunks; ++h) {
        polynomialOf<linear>(K[h], colorants[0]->coefK, degrees.K[0], c0, h * lanes);
        polynomialOf<linear>(S[h], colorants[0]->coefS, degrees.S[0], c0, h * lanes);
    }
    for (int k = 1; k < n; ++k) {
        const Lanes ck = mixture[k].cc + Lanes{};
#pragma GCC unroll 8
        for (int h = 0; h < chunks; ++h) {
            Lanes valueK, valueS;
            polynomialOf<linear>(valueK, colorants[k]->coefK, degrees.K[k], ck, h * lanes);
            polynomialOf<linear>(valueS, colorants[k]->coefS, degrees.S[k], ck, h * lanes);
            if (storesElements) {
                store(mixture[k].K + h * lanes, valueK);
                store(mixture[k].S + h * lanes, valueS);
            }
            K[h] = K[h] + valueK;
            S[h] = S[h] + valueS;
        }
    }
    Mask zeros = {};
#pragma GCC unroll 8
    for (int h = 0; h < chunks; ++h) {
        store(whole.K + h * lanes, K[h]);
        store(whole.S + h * lanes, S[h]);
        zeros |= (K[h] == 0.0) | (S[h] == 0.0);
    }
    long long any = 0;
    for (int l = 0; l < lanes; ++l)
        any |= zeros[l];
    if (any != 0)
        return false;
    Lanes a[chunks], rho[chunks], R[chunks];
#pragma GCC unroll 8
    for (int h = 0; h < chunks; ++h) {
        a[h] = K[h] / S[h];
        store(ratio + h * lanes, a[h]);
    }
#pragma GCC unroll 8
    for (int h = 0; h < chunks; ++h) {
        internalReflectanceOf(rho[h], a[h]);
        store(whole.rint + h * lanes, rho[h]);
    }
#pragma GCC unroll 8
    for (int h = 0; h < chunks; ++h) {
        measuredReflectanceOf(R[h], rho[h], c);
        store(whole.reflectance + h * lanes, R[h]);
    }
    const int rows = sums ? sums->rows : 0;
    Lanes r[chunks];
#pragma GCC unroll 8
    for (int h = 0; h < chunks; ++h)
        throughPercent(r[h], R[h]);
    for (int i = 0; i < rows; ++i) {
        Lanes partial = {};
#pragma GCC unroll 8
        for (int h = 0; h < chunks; ++h) {
            Lanes weight;
            load(weight, sums->weights[i] + h * lanes);
            partial += r[h] * weight;
        }
        sums->sums[i] = sumOf(partial);
    }
    return true;
}

// Twin of mixColorants, rintFromKS and inverseSaunderson in turn.
template <bool storesElements>
void predict(const colorant *const *colorants, letdown *mixture, int n, const ksFactor &factor,
             bool applyFactor, const double *coefficients, const FitDegrees &degrees,
             double *ratio, const WeightedSums *sums)
{
    if (!TX_KERNEL_EXACT && !applyFactor && allPolynomials(degrees, n)) {
        const bool done = allLinear(degrees, n)
            ? predictInOnePass<storesElements, true>(colorants, mixture, n, degrees, coefficients, ratio, sums)
            : predictInOnePass<storesElements, false>(colorants, mixture, n, degrees, coefficients, ratio, sums);
        if (done)
            return;
        fillZeroBands(mixture[0].K);
        fillZeroBands(mixture[0].S);
    } else {
        mix<storesElements>(colorants, mixture, n, factor, applyFactor, degrees);
    }
    internalReflectance(mixture[0], ratio);
    inverseSaunderson(mixture[0], coefficients);
    if (sums)
        weightedSums(mixture[0].reflectance, *sums);
}

// ---- derivatives ----

// chainFactors (below) of lanes of internal reflectances rho and scatterings S; in the exact
// set the same operations in each lane as a double alone.
TX_INLINE void chainOf(Lanes &chain, const Lanes &rho, const Lanes &S, const double *c)
{
    const double k1 = c[0], ka2 = c[1], kb2 = c[2], kc2 = c[3], kd2 = c[4];
    if (ka2 == 0.0 && kb2 == 0.0) {
        chain = (1 - k1) * (2 * rho * rho) / ((rho * rho - 1) * S);
        return;
    }
    const Lanes l = ka2 + kb2 * rho;
    const Lanes m = kc2 + kd2 * rho;
    const Lanes q = kb2 * m - kd2 * l;
    const Lanes p = (1 - k1) * m - l;
    const Lanes o = m - rho * l;
    const Lanes A = o * (p * m - rho * q) + (rho * q + l * m) * (k1 * m + rho * p);
    chain = A * (2 * rho * rho) / (m * o * o * (rho * rho - 1) * S);
}

// chainOf at the bands from b of a prediction.
TX_INLINE void chainAt(Lanes &chain, const letdown &whole, const double *c, int b)
{
    Lanes rho, S;
    load(rho, whole.rint + b);
    load(S, whole.S + b);
    chainOf(chain, rho, S, c);
}

// chain[b] = dR/drho * drho/d(K/S) / S of the prediction. With l = ka2 + kb2 rho,
// m = kc2 + kd2 rho and q = kb2 m - kd2 l (so k2 = l / m and dk2/drho = q / m^2), the
// derivative of the inverse Saunderson correction is A / (m (m - rho l)^2) with
// A = (m - rho l)(p m - rho q) + (rho q + l m)(k1 m + rho p), p = (1 - k1) m - l; that of
// rintFromKS is 2 rho^2 / (rho^2 - 1). One division per band then gives the product.
// Without internal reflection (ka2 and kb2 both zero) dR/drho is the constant 1 - k1.
void chainFactors(const letdown &whole, const double *c, double *chain)
{
    for (int b = 0; b < bandCount; b += lanes) {
        Lanes factors;
        chainAt(factors, whole, c, b);
        store(chain + b, factors);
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
    sumsOf<count>(sums, products);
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
void jacobianOfSlopes(const double *const *weights, const double *slopes, int m, double *normal)
{
    const double *columns[maximumRecipeColorants];
    for (int j = 0; j < m; ++j)
        columns[j] = slopes + j * bandCount;
    for (int i = 0; i < m; ++i)
        dotsWith(weights[i], columns, m, normal + i * m);
}

// slopes and jacobianOfSlopes in one pass over the bands, for a colorant 0 of polynomial
// fits: each band's slopes go into the products as they come, m^2 partial sums side by side.
template <int m>
void slopeProducts(const colorant &first, signed char degreeK, signed char degreeS,
                   const letdown *mixture, const double *factor, const double *coefficients,
                   const double *ratio, const double *const *weights, double *normal)
{
    const letdown &whole = mixture[0];
    const double perFirst = 1.0 / (whole.cc == 0.0 ? smallestConcentration : whole.cc);
    double per[m];
    for (int j = 0; j < m; ++j) {
        const double c = mixture[j + 1].cc;
        per[j] = 1.0 / (c == 0.0 ? smallestConcentration : c);
    }
    const Lanes cs = whole.cc + Lanes{};
    Lanes sums[m * m];
#pragma GCC unroll 81
    for (int i = 0; i < m * m; ++i)
        sums[i] = Lanes{};
    // The chain factors of every band first, their divisions one after another.
    constexpr int chunks = bandCount / lanes;
    Lanes chains[chunks];
#pragma GCC unroll 8
    for (int h = 0; h < chunks; ++h)
        chainAt(chains[h], whole, coefficients, h * lanes);
#pragma GCC unroll 8
    for (int h = 0; h < chunks; ++h) {
        const int b = h * lanes;
        const Lanes chain = chains[h];
        Lanes u = chain, r, firstK, firstS;
        if (factor) {
            Lanes f;
            load(f, factor + b);
            u = chain * f;
        }
        load(r, ratio + b);
        const Lanes v = chain * r;
        polynomialAt(firstK, first.coefK, degreeK, cs, b);
        polynomialAt(firstS, first.coefS, degreeS, cs, b);
        const Lanes w = u * (firstK * perFirst) - v * (firstS * perFirst);
#pragma GCC unroll 9
        for (int j = 0; j < m; ++j) {
            const letdown &element = mixture[j + 1];
            Lanes K, S;
            load(K, element.K + b);
            load(S, element.S + b);
            const Lanes slope = per[j] * (u * K - v * S) - w;
#pragma GCC unroll 9
            for (int i = 0; i < m; ++i) {
                Lanes weight;
                load(weight, weights[i] + b);
                sums[i * m + j] += weight * slope;
            }
        }
    }
    sumsOf<m * m>(sums, normal);
}

// Twin of slopes and then multiplyMatrices of the weight rows and D: normal[i][j - 1] =
// weights[i] . dR/dc_j for i, j - 1 < varied - 1.
void coordinateJacobian(const colorant &first, signed char degreeK, signed char degreeS,
                        const letdown *mixture, int varied, const double *factor,
                        const double *coefficients, const double *ratio,
                        const double *const *weights, double *normal)
{
    const int m = varied - 1;
    if (!TX_KERNEL_EXACT && degreeK >= 1 && degreeS >= 1 && degreeK <= 3 && degreeS <= 3) {
        switch (m) {
        case 1: slopeProducts<1>(first, degreeK, degreeS, mixture, factor, coefficients, ratio, weights, normal); return;
        case 2: slopeProducts<2>(first, degreeK, degreeS, mixture, factor, coefficients, ratio, weights, normal); return;
        case 3: slopeProducts<3>(first, degreeK, degreeS, mixture, factor, coefficients, ratio, weights, normal); return;
        case 4: slopeProducts<4>(first, degreeK, degreeS, mixture, factor, coefficients, ratio, weights, normal); return;
        case 5: slopeProducts<5>(first, degreeK, degreeS, mixture, factor, coefficients, ratio, weights, normal); return;
        case 6: slopeProducts<6>(first, degreeK, degreeS, mixture, factor, coefficients, ratio, weights, normal); return;
        case 7: slopeProducts<7>(first, degreeK, degreeS, mixture, factor, coefficients, ratio, weights, normal); return;
        case 8: slopeProducts<8>(first, degreeK, degreeS, mixture, factor, coefficients, ratio, weights, normal); return;
        case 9: slopeProducts<9>(first, degreeK, degreeS, mixture, factor, coefficients, ratio, weights, normal); return;
        default: break;
        }
    }
    if (m < 1)
        return;
    double rows[(maximumRecipeColorants - 1) * bandCount];
    slopes(first, degreeK, degreeS, mixture, varied, factor, coefficients, ratio, rows);
    jacobianOfSlopes(weights, rows, m, normal);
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

// The elimination and back substitution of eliminateInPlace (below) on m and y, y becoming
// the solution, for one system (Value double) or lanes of systems side by side (Value Lanes).
// accepts(pivot) is asked before each pivot is taken; false ends the elimination there.
template <int n, typename Value, typename Accepts>
TX_INLINE bool eliminateOnDiagonal(Value (&m)[n][n], Value (&y)[n], Accepts accepts)
{
    Value reciprocal[n];
#pragma GCC unroll 16
    for (int i = 0; i < n; ++i) {
        if (!accepts(m[i][i]))
            return false;
        reciprocal[i] = 1.0 / m[i][i];
#pragma GCC unroll 16
        for (int l = i + 1; l < n; ++l) {
            const Value f = m[l][i] / m[i][i];
#pragma GCC unroll 16
            for (int j = i + 1; j < n; ++j)
                m[l][j] -= f * m[i][j];
            y[l] -= f * y[i];
        }
    }
#pragma GCC unroll 16
    for (int i = n - 1; i >= 0; --i) {
        Value sum = y[i];
#pragma GCC unroll 16
        for (int j = i + 1; j < n; ++j)
            sum -= m[i][j] * y[j];
        y[i] = sum * reciprocal[i];
    }
    return true;
}

// eliminate where every pivot is on the diagonal, as in nearly every step: with no row
// exchanged every index is known once the loops are laid out in full, and the system stays
// in registers. The multipliers are quotients of their own, so that only one division lies
// on the path from one pivot to the next; the reciprocals of the back substitution come
// beside them. False, with x untouched, where a diagonal entry falls below pivotThreshold:
// eliminate then takes the system from the start.
template <int n>
bool eliminateInPlace(const double *a, const double *rhs, double *x)
{
    double m[n][n], y[n];
#pragma GCC unroll 16
    for (int i = 0; i < n; ++i) {
#pragma GCC unroll 16
        for (int j = 0; j < n; ++j)
            m[i][j] = a[i * n + j];
        y[i] = rhs[i];
    }
    if (!eliminateOnDiagonal<n>(m, y, [](double pivot) { return std::fabs(pivot) >= pivotThreshold; }))
        return false;
#pragma GCC unroll 16
    for (int i = 0; i < n; ++i)
        x[i] = y[i];
    return true;
}

template <int n>
bool eliminateAny(const double *a, const double *rhs, double *x)
{
    return eliminateInPlace<n>(a, rhs, x) || eliminate<n>(a, rhs, x);
}

// Twin of solveAsInverse.
bool solve(const double *a, const double *rhs, double *x, int n, double *work)
{
    if constexpr (!TX_KERNEL_EXACT) {
        switch (n) {
        case 1: return eliminateAny<1>(a, rhs, x);
        case 2: return eliminateAny<2>(a, rhs, x);
        case 3: return eliminateAny<3>(a, rhs, x);
        case 4: return eliminateAny<4>(a, rhs, x);
        case 5: return eliminateAny<5>(a, rhs, x);
        case 6: return eliminateAny<6>(a, rhs, x);
        case 7: return eliminateAny<7>(a, rhs, x);
        case 8: return eliminateAny<8>(a, rhs, x);
        case 9: return eliminateAny<9>(a, rhs, x);
        default: break;
        }
    }
    return solveAsInverse(a, rhs, x, n, work);
}

// ---- new recipes side by side ----

#if !TX_KERNEL_EXACT

// The rows of the lanes (one per lane, bandCount values each) side by side: out receives
// band b of every lane at out + b * lanes, lanes bands at a time by a transposition in
// registers.
void transposeRows(const double *const *rows, double *out)
{
    for (int b = 0; b < bandCount; b += lanes) {
        Lanes x[lanes];
        for (int l = 0; l < lanes; ++l)
            load(x[l], rows[l] + b);
#if TX_KERNEL_LANES == 8
        const Mask evens = {0, 8, 2, 10, 4, 12, 6, 14}, odds = {1, 9, 3, 11, 5, 13, 7, 15};
        const Mask lowPairs = {0, 1, 8, 9, 4, 5, 12, 13}, highPairs = {2, 3, 10, 11, 6, 7, 14, 15};
        const Mask lowHalves = {0, 1, 2, 3, 8, 9, 10, 11}, highHalves = {4, 5, 6, 7, 12, 13, 14, 15};
        Lanes t[8], u[8];
        for (int k = 0; k < 4; ++k) {
            t[2 * k] = __builtin_shuffle(x[2 * k], x[2 * k + 1], evens);
            t[2 * k + 1] = __builtin_shuffle(x[2 * k], x[2 * k + 1], odds);
        }
        // u[j]: bands j and j + 4 of lanes 0 to 3 (j < 4) or 4 to 7 (j >= 4).
        for (int half = 0; half < 2; ++half) {
            const Lanes *v = t + 4 * half;
            u[4 * half] = __builtin_shuffle(v[0], v[2], lowPairs);
            u[4 * half + 2] = __builtin_shuffle(v[0], v[2], highPairs);
            u[4 * half + 1] = __builtin_shuffle(v[1], v[3], lowPairs);
            u[4 * half + 3] = __builtin_shuffle(v[1], v[3], highPairs);
        }
        for (int j = 0; j < 4; ++j) {
            store(out + (b + j) * lanes, __builtin_shuffle(u[j], u[4 + j], lowHalves));
            store(out + (b + j + 4) * lanes, __builtin_shuffle(u[j], u[4 + j], highHalves));
        }
#else
        const Mask evens = {0, 4, 2, 6}, odds = {1, 5, 3, 7};
        const Mask lowPairs = {0, 1, 4, 5}, highPairs = {2, 3, 6, 7};
        const Lanes t0 = __builtin_shuffle(x[0], x[1], evens), t1 = __builtin_shuffle(x[0], x[1], odds);
        const Lanes t2 = __builtin_shuffle(x[2], x[3], evens), t3 = __builtin_shuffle(x[2], x[3], odds);
        store(out + b * lanes, __builtin_shuffle(t0, t2, lowPairs));
        store(out + (b + 1) * lanes, __builtin_shuffle(t1, t3, lowPairs));
        store(out + (b + 2) * lanes, __builtin_shuffle(t0, t2, highPairs));
        store(out + (b + 3) * lanes, __builtin_shuffle(t1, t3, highPairs));
#endif
    }
}

// The fits of one colorant position across the lanes, as stepLanes reads them: K's rows,
// then S's, each row's band b at fits + (row * bandCount + b) * lanes; a row beyond a
// colorant's degree is zero.
void gatherFits(const colorant *const *colorants, const signed char *degreesK,
                const signed char *degreesS, int rows, double *fits)
{
    static const double none[bandCount] = {};
    for (int r = 0; r < rows; ++r) {
        const double *K[lanes], *S[lanes];
        for (int l = 0; l < lanes; ++l) {
            K[l] = r < degreesK[l] ? colorants[l]->coefK + r * bandCount : none;
            S[l] = r < degreesS[l] ? colorants[l]->coefS + r * bandCount : none;
        }
        transposeRows(K, fits + r * bandCount * lanes);
        transposeRows(S, fits + (rows + r) * bandCount * lanes);
    }
}

// A colorant's K or S at band b in every lane: the expressions of polynomialAt, with the
// rows a lower degree lacks at zero.
template <bool linear>
TX_INLINE void fitAt(Lanes &value, const double *fit, const Lanes &c, int b)
{
    Lanes x;
    load(x, fit + b * lanes);
    if (linear) {
        value = x * c;
        return;
    }
    Lanes y, z;
    load(y, fit + (bandCount + b) * lanes);
    load(z, fit + (2 * bandCount + b) * lanes);
    value = x * c + y * c * c + z * c * c * c;
}

// The prediction of every lane's mixture at c: its K/S (a), internal reflectance (rho),
// S and reflectance (R) band by band. Returns the lanes where a sum of K or S is exactly
// zero, which mixing fills from the neighbouring bands.
template <int n, bool linear>
TX_INLINE Mask predictLanes(const double *const *fits, const Lanes *c, const double *coefficients,
                            Lanes *a, Lanes *rho, Lanes *S, Lanes *R)
{
    constexpr int rows = linear ? 1 : 3;
    Mask zeros = {};
#pragma GCC unroll 4
    for (int b = 0; b < bandCount; ++b) {
        Lanes K, sum;
        fitAt<linear>(K, fits[0], c[0], b);
        fitAt<linear>(sum, fits[0] + rows * bandCount * lanes, c[0], b);
#pragma GCC unroll 10
        for (int k = 1; k < n; ++k) {
            Lanes valueK, valueS;
            fitAt<linear>(valueK, fits[k], c[k], b);
            fitAt<linear>(valueS, fits[k] + rows * bandCount * lanes, c[k], b);
            K = K + valueK;
            sum = sum + valueS;
        }
        zeros |= (K == 0.0) | (sum == 0.0);
        S[b] = sum;
        a[b] = K / sum;
    }
#pragma GCC unroll 4
    for (int b = 0; b < bandCount; ++b) {
        internalReflectanceOf(rho[b], a[b]);
        measuredReflectanceOf(R[b], rho[b], coefficients);
    }
    return zeros;
}

TX_INLINE Mask maskOf(unsigned bits)
{
    Mask mask;
    for (int l = 0; l < lanes; ++l)
        mask[l] = (bits >> l) & 1u ? -1 : 0;
    return mask;
}

TX_INLINE unsigned bitsOf(const Mask &mask)
{
    unsigned bits = 0;
    for (int l = 0; l < lanes; ++l)
        bits |= mask[l] ? 1u << l : 0u;
    return bits;
}

// One Newton step of matchByCoordinates for lanes new recipes of n colorants side by side,
// every element varied and no batch factor: the prediction with its tristimulus rows, the
// Jacobian of the slopes, the solution by elimination with the pivots on the diagonal, the
// update of the fractions and the prediction after the step. Each lane computes alone, so
// a recipe gets the same bits whatever its neighbours. A lane the step cannot take as it
// stands (a zero sum, a pivot below pivotThreshold) is refused and keeps its fractions.
template <int n, bool linear>
void stepLanes(CoordinateLanes &step)
{
    constexpr int m = n - 1;
    Lanes c[n];
    for (int k = 0; k < n; ++k)
        load(c[k], step.cc + k * lanes);
    Lanes a[bandCount], rho[bandCount], S[bandCount], R[bandCount];
    Mask refused = predictLanes<n, linear>(step.fits, c, step.coefficients, a, rho, S, R);
    // The reflectance as the tristimulus sums take it, once for every row.
    Lanes r[bandCount];
    for (int b = 0; b < bandCount; ++b)
        throughPercent(r[b], R[b]);

    // The residual of the tristimulus rows.
    Lanes rhs[m];
#pragma GCC unroll 9
    for (int i = 0; i < m; ++i) {
        Lanes even = {}, odd = {};
        const double *weight = step.weights[i];
        for (int b = 0; b < bandCount; b += 2) {
            even += r[b] * weight[b];
            odd += r[b + 1] * weight[b + 1];
        }
        rhs[i] = -((even + odd) - step.reference[i]);
    }

    // The Jacobian, as coordinateJacobian takes it: the slopes of each band go into the
    // products as they come.
    Lanes per[n];
#pragma GCC unroll 10
    for (int k = 0; k < n; ++k)
        per[k] = 1.0 / (c[k] == 0.0 ? smallestConcentration + Lanes{} : c[k]);
    Lanes J[m][m] = {};
    constexpr int rows = linear ? 1 : 3;
    for (int b = 0; b < bandCount; ++b) {
        Lanes chain;
        chainOf(chain, rho[b], S[b], step.coefficients);
        const Lanes u = chain;
        const Lanes v = chain * a[b];
        Lanes firstK, firstS;
        fitAt<linear>(firstK, step.fits[0], c[0], b);
        fitAt<linear>(firstS, step.fits[0] + rows * bandCount * lanes, c[0], b);
        const Lanes w = u * (firstK * per[0]) - v * (firstS * per[0]);
#pragma GCC unroll 9
        for (int j = 0; j < m; ++j) {
            Lanes K, Sj;
            fitAt<linear>(K, step.fits[j + 1], c[j + 1], b);
            fitAt<linear>(Sj, step.fits[j + 1] + rows * bandCount * lanes, c[j + 1], b);
            const Lanes slope = per[j + 1] * (u * K - v * Sj) - w;
#pragma GCC unroll 9
            for (int i = 0; i < m; ++i)
                J[i][j] += step.weights[i][b] * slope;
        }
    }

    // The solution, as eliminateInPlace takes it; a lane whose pivot falls below the
    // threshold is refused (the elimination goes on in every lane).
    Lanes y[m];
#pragma GCC unroll 9
    for (int i = 0; i < m; ++i)
        y[i] = rhs[i];
    eliminateOnDiagonal<m>(J, y, [&refused](const Lanes &pivot) {
        refused |= ~((pivot >= pivotThreshold) | (pivot <= -pivotThreshold));
        return true;
    });

    // updateConcentrations with the whole share.
    Lanes next[n];
    Lanes first = 1.0 + Lanes{}, total = Lanes{};
#pragma GCC unroll 9
    for (int j = 1; j < n; ++j) {
        const Lanes q = c[j] + y[j - 1];
        next[j] = q < 0.0 ? smallestFraction + Lanes{} : q;
        first -= next[j];
        total += next[j];
    }
    next[0] = first < 0.0 ? smallestFraction + Lanes{} : first;
    total += next[0];
    total = total == 0.0 ? 1.0 + Lanes{} : total;
#pragma GCC unroll 10
    for (int k = 0; k < n; ++k)
        next[k] = next[k] / total;

    refused |= predictLanes<n, linear>(step.fits, next, step.coefficients, a, rho, S, R);
    for (int b = 0; b < bandCount; ++b)
        throughPercent(r[b], R[b]);

    // X, Y and Z under the first table, each lane's sum taken as dots takes it over the
    // bands side by side: one partial sum per band position within lanes bands, added in
    // adjacent pairs (transposedSum).
    Lanes XYZ[3];
    for (int i = 0; i < 3; ++i) {
        const double *weight = step.firstTable[i];
        Lanes partial[lanes] = {};
        for (int h = 0; h < bandCount; h += lanes) {
#pragma GCC unroll 8
            for (int p = 0; p < lanes; ++p)
                partial[p] += r[h + p] * weight[h + p];
        }
        for (int width = lanes / 2; width >= 1; width /= 2) {
            for (int p = 0; p < width; ++p)
                partial[p] = partial[2 * p] + partial[2 * p + 1];
        }
        XYZ[i] = partial[0];
    }

    const Mask takes = maskOf(step.active) & ~refused;
    for (int i = 0; i < 3; ++i) {
        Lanes before;
        load(before, step.tristimulus + i * lanes);
        store(step.tristimulus + i * lanes, takes ? XYZ[i] : before);
    }
#pragma GCC unroll 10
    for (int k = 0; k < n; ++k)
        store(step.cc + k * lanes, takes ? next[k] : c[k]);
    for (int b = 0; b < bandCount; ++b) {
        Lanes before;
        load(before, step.reflectance + b * lanes);
        store(step.reflectance + b * lanes, takes ? R[b] : before);
    }
    step.refused = bitsOf(refused) & step.active;
}

// stepLanes of sizes 2 to maximumRecipeColorants, by size - 2.
template <bool linear, int... sizes>
constexpr std::array<void (*)(CoordinateLanes &), sizeof...(sizes)> stepsOf(std::integer_sequence<int, sizes...>)
{
    return {stepLanes<sizes + 2, linear>...};
}

void coordinateStepLanes(CoordinateLanes &step)
{
    constexpr auto sizes = std::make_integer_sequence<int, maximumRecipeColorants - 1>();
    static constexpr auto linearSteps = stepsOf<true>(sizes);
    static constexpr auto polynomialSteps = stepsOf<false>(sizes);
    if (step.size < 2 || step.size > maximumRecipeColorants) {
        step.refused = step.active;
        return;
    }
    (step.linear ? linearSteps : polynomialSteps)[size_t(step.size - 2)](step);
}

constexpr int recipeLanes = lanes;

#else

constexpr void (*gatherFits)(const colorant *const *, const signed char *, const signed char *, int,
                             double *) = nullptr;
constexpr void (*coordinateStepLanes)(CoordinateLanes &) = nullptr;
constexpr int recipeLanes = 0;

#endif

const MixtureKernels kernels = {TX_KERNEL_NAME, predict<true>, predict<false>, slopes, curveNormalEquations,
                                coordinateJacobian, tristimulus, labFunctions,
                                solve, recipeLanes, gatherFits, coordinateStepLanes};

} // namespace TX_KERNEL_SET
