/*
 * Predicts the reflectance of a colorant mixture and recovers K and S from measurements. Forward,
 * polynomials in the concentration give each colorant's K and S, mixColorants sums them into
 * element 0, rintFromKS turns the sum into an internal reflectance and inverseSaunderson into the
 * surface one; saundersonCorrection goes the opposite way. Results go back into fields of the same
 * records, and the derivative functions reuse reflectance, rint, K_by_S, K_2 and S_2 for slopes.
 * So saundersonDerivative must run before rintFromKSDerivative, which replaces the rint that both
 * read.
 */
#include "KubelkaMunk.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {

// The Saunderson iteration starts from a typical internal reflection and runs a fixed
// number of evaluations: with the usual coefficients eight reach the limit of doubles.
constexpr double initialInternalReflection = 0.6;
constexpr int saundersonEvaluations = 8;

// Concentration used in place of an exact zero, so that K/c stays finite.
constexpr double smallestConcentration = 1e-7;

double internalReflection(double rho, double ka2, double kb2, double kc2, double kd2)
{
    return (ka2 + kb2 * rho) / (kc2 + kd2 * rho);
}

// Solves the equation of surfaceFromInternal for rho with k2 held fixed. As k2 itself depends on
// rho, one step is only an approximation and the caller repeats it. With R = 0.5, k1 = 0.04 and k2
// = 0.6 it gives 0.46 / 0.66 = 0.697.
double saundersonStep(double R, double k1, double k2)
{
    return (R - k1) / (1 - k1 - k2 + k2 * R);
}

// Fit types 0..4 are polynomials through the origin of degree 1, 2, 2, 3, 3; any other
// type leaves the value as it was.
int polynomialDegree(unsigned int type)
{
    static constexpr int degrees[] = {1, 2, 2, 3, 3};
    return type < 5 ? degrees[type] : 0;
}

// Coefficients lie in three runs of 32, one per power: band 5 uses entries 5, 37 and 69. All three
// are read whatever the degree, so the array must hold 96 values even for a straight line. Degree
// 0 hands back current, which lets a caller pass the present value through.
double polynomialValue(int degree, const double *coefficients, int band, double c, double current)
{
    const double a1 = coefficients[band];
    const double a2 = coefficients[bandCount + band];
    const double a3 = coefficients[2 * bandCount + band];
    switch (degree) {
    case 1: return a1 * c;
    case 2: return a1 * c + a2 * c * c;
    case 3: return a1 * c + a2 * c * c + a3 * c * c * c;
    default: return current;
    }
}

double polynomialSlope(int degree, const double *coefficients, int band, double c, double current)
{
    const double a1 = coefficients[band];
    const double a2 = coefficients[bandCount + band];
    const double a3 = coefficients[2 * bandCount + band];
    switch (degree) {
    case 1: return a1;
    case 2: return a1 + 2 * a2 * c;
    case 3: return a1 + 2 * a2 * c + 3 * a3 * c * c;
    default: return current;
    }
}

double internalFromKS(double K, double S)
{
    // Without scattering the ratio K/S has no finite value, so plain exponential absorption takes
    // its place.
    if (S == 0.0)
        return std::exp(-K);
    const double a = K / S;
    // The smaller root of the Kubelka-Munk equation, which lies in 0..1 for a >= 0: a = 0.5 gives
    // 1.5 - 1.118 = 0.382. A ratio between -2 and 0 makes the root's argument negative and the
    // result NaN.
    return 1 + a - std::sqrt(a * a + 2 * a);
}

double surfaceFromInternal(double rho, double k1, double ka2, double kb2, double kc2, double kd2)
{
    const double k2 = internalReflection(rho, ka2, kb2, kc2, kd2);
    return (k1 + rho * (1 - k1 - k2)) / (1 - rho * k2);
}

double nonZeroConcentration(double c)
{
    return c == 0.0 ? smallestConcentration : c;
}

// A band that came out exactly zero takes the mean of its neighbours. Bands are filled
// in ascending order, so a filled band already counts as the left neighbour of the next.
void fillZeroBand(double *values, int band)
{
    if (values[band] != 0.0)
        return;
    // The edge bands have a neighbour on one side only and take the mean of the three nearest
    // bands instead. Bands 0 to 3 holding 6, 0, 0, 4 become 6, 3, 3.5, 4, since band 2 already
    // sees the filled band 1.
    if (band == 0)
        values[band] = (values[1] + values[2] + values[3]) / 3.0;
    else if (band == bandCount - 1)
        values[band] = (values[28] + values[29] + values[30]) / 3.0;
    else
        values[band] = (values[band - 1] + values[band + 1]) / 2.0;
}

// Holds pointers only, so the arrays must outlive it. K already contains the batch factor when one
// applies, while K0 does not.
struct MixtureState
{
    const double *K;      // the mixture's K and S
    const double *S;
    const double *K0;     // colorant 0's own K and S at its concentration
    const double *S0;
    double c0;
    const double *factor; // null when no batch factor applies
};

// d(K/S)/dc_j of the mixture when colorant 0 takes up the difference, for one colorant j.
void mixtureDerivative(const MixtureState &state, const letdown &element, double *derivative)
{
    const double cj = nonZeroConcentration(element.cc);
    for (int b = 0; b < bandCount; ++b) {
        // A rise of c_j is matched by an equal fall of c_0, hence the difference. K/c serves as
        // the slope, which is exact for a linear fit and the chord from the origin for a higher
        // degree. With K_j = 0.2 at 0.1 and K_0 = 0.9 at 0.9, dK is 2 - 1 = 1.
        double dK = element.K[b] / cj - state.K0[b] / state.c0;
        if (state.factor)
            dK *= state.factor[b];
        const double dS = element.S[b] / cj - state.S0[b] / state.c0;
        // Quotient rule for K/S. The factor scaled dK alone, as mixColorants scales K and not S.
        derivative[b] = (dK - (state.K[b] / state.S[b]) * dS) / state.S[b];
    }
}

} // namespace

double kubelkaMunk(double rho)
{
    if (rho == 0.0)
        return 0.0;
    // rho and 1/rho give the same ratio, 0.25 for both 0.5 and 2, so a reflectance above 1 can't
    // be recognised from the result.
    return (1 - rho) * (1 - rho) / (2 * rho);
}

void computeSingleConstantKSArray(const double *rint, double *K, double *S)
{
    for (int b = 0; b < bandCount; ++b) {
        K[b] = kubelkaMunk(rint[b]);
        S[b] = 1.0;
    }
}

void computeTwoConstantKSArray(const double *rint1, const double *K_2first, const double *S_2first,
                               double cc1, const double *rint2, const double *K_2second,
                               const double *S_2second, double cc2, double *K, double *S)
{
    for (int b = 0; b < bandCount; ++b) {
        // Equal reflectances give equal ratios, and the two equations below could not be told
        // apart: s would divide by zero.
        if (rint1[b] == rint2[b]) {
            K[b] = -1.0;
            S[b] = -1.0;
            continue;
        }
        const double ks1 = kubelkaMunk(rint1[b]);
        const double ks2 = kubelkaMunk(rint2[b]);
        // With k and s per unit of concentration, each letdown obeys ks = (K_2 + cc * k) / (S_2 +
        // cc * s), which rearranges to d = k - ks * s. Subtracting the two equations leaves s, and
        // the first then gives k. Both concentrations must be nonzero.
        const double d1 = (ks1 * S_2first[b] - K_2first[b]) / cc1;
        const double d2 = (ks2 * S_2second[b] - K_2second[b]) / cc2;
        const double s = (d1 - d2) / (ks2 - ks1);
        const double k = d1 + ks1 * s;
        // Scaled back to the first letdown's concentration, so K and S are its colorant's
        // contribution and not values per unit.
        S[b] = cc1 * s;
        K[b] = cc1 * k;
    }
}

void rintFromKSArray(const double *K, const double *S, double *rint)
{
    for (int b = 0; b < bandCount; ++b)
        rint[b] = internalFromKS(K[b], S[b]);
}

void saundersonCorrectionArray(const double *R, double k1, double ka2, double kb2, double kc2,
                               double kd2, double *rint)
{
    for (int b = 0; b < bandCount; ++b) {
        const double reflectance = R[b];
        double rho = saundersonStep(reflectance, k1, initialInternalReflection);
        // The line above was the first evaluation, made with the starting k2; seven more follow,
        // each with k2 taken at the latest rho.
        for (int step = 1; step < saundersonEvaluations; ++step)
            rho = saundersonStep(reflectance, k1, internalReflection(rho, ka2, kb2, kc2, kd2));
        rint[b] = rho;
    }
}

void inverseSaundersonArray(const double *rint, double k1, double ka2, double kb2, double kc2,
                            double kd2, double *R)
{
    for (int b = 0; b < bandCount; ++b)
        R[b] = surfaceFromInternal(rint[b], k1, ka2, kb2, kc2, kd2);
}

void saundersonDerivativeArray(const double *rint, double k1, double ka2, double kb2, double kc2,
                               double kd2, double *derivative)
{
    // Without internal reflection the inverse correction is a straight line.
    if (ka2 == 0.0 && kb2 == 0.0) {
        for (int b = 0; b < bandCount; ++b)
            derivative[b] = 1 - k1;
        return;
    }
    for (int b = 0; b < bandCount; ++b) {
        const double rho = rint[b];
        const double l = ka2 + kb2 * rho;
        const double m = kc2 + kd2 * rho;
        const double k2 = l / m;
        const double t = (kb2 * m - kd2 * l) / (m * m); // dk2/drho
        const double o = 1 - rho * k2;
        const double r = 1 - k1 - k2;
        const double numerator = k1 + rho * r;
        // Quotient rule: the numerator's slope is r - rho * t because r falls as k2 rises, and the
        // denominator's slope is -(rho * t + k2), which turns the minus of the rule into a plus.
        derivative[b] = (o * (r - rho * t) + (rho * t + k2) * numerator) / (o * o);
    }
}

void computeKSRatioArray(const double *rint, double *KbyS)
{
    for (int b = 0; b < bandCount; ++b)
        KbyS[b] = kubelkaMunk(rint[b]);
}

void rintFromKSDerivativeArray(const double *rint, double *derivative)
{
    for (int b = 0; b < bandCount; ++b) {
        // The copy matters because rintFromKSDerivative passes one array as both input and output.
        const double rho = rint[b];
        // Reciprocal of the slope of (1 - rho)^2 / (2 rho). It is negative between 0 and 1, as
        // more absorption darkens: rho = 0.5 gives 0.5 / -0.75 = -0.667.
        derivative[b] = 2 * rho * rho / (rho * rho - 1);
    }
}

void computeSFromKArray(const double *rint, const double *K, const double *K_2, const double *S_2,
                        double *S)
{
    for (int b = 0; b < bandCount; ++b) {
        const double rho = rint[b];
        // Divides the total K by KS(rho), then takes off the base's share. A total K of 0.5 at rho
        // = 0.5 needs a total S of 2, of which S_2 is subtracted.
        S[b] = (K[b] + K_2[b]) * 2 * rho / ((1 - rho) * (1 - rho)) - S_2[b];
    }
}

void evaluateColorantArray(const double *coefK, const double *coefS, const char *typesK,
                           const char *typesS, double c, double *K, double *S)
{
    for (int b = 0; b < bandCount; ++b) {
        // Reading the char as unsigned puts one with the high bit set at 128 or more, outside the
        // fit types, whether or not plain char is signed. K[b] goes in as the value to keep, so it
        // must be initialised where such a type can occur.
        K[b] = polynomialValue(polynomialDegree(static_cast<unsigned char>(typesK[b])), coefK, b, c, K[b]);
        S[b] = polynomialValue(polynomialDegree(static_cast<unsigned char>(typesS[b])), coefS, b, c, S[b]);
    }
}

void colorantDerivativesArray(const double *coefK, const double *coefS, const qint32 *typesK,
                              const qint32 *typesS, double c, double *dKdc, double *dSdc)
{
    for (int b = 0; b < bandCount; ++b) {
        dKdc[b] = polynomialSlope(polynomialDegree(static_cast<quint32>(typesK[b])), coefK, b, c, dKdc[b]);
        dSdc[b] = polynomialSlope(polynomialDegree(static_cast<quint32>(typesS[b])), coefS, b, c, dSdc[b]);
    }
}

void divideSpectra(const double *a, const double *b, double *out)
{
    for (int i = 0; i < bandCount; ++i)
        out[i] = a[i] / b[i];
}

void computeSingleConstantKS(letdown &record)
{
    computeSingleConstantKSArray(record.rint, record.K, record.S);
}

void computeTwoConstantKS(letdown &first, const letdown &second)
{
    computeTwoConstantKSArray(first.rint, first.K_2, first.S_2, first.cc, second.rint, second.K_2,
                              second.S_2, second.cc, first.K, first.S);
}

void computeKSRatio(letdown &record)
{
    computeKSRatioArray(record.rint, record.K_by_S);
}

void computeSFromK(letdown &record)
{
    computeSFromKArray(record.rint, record.K, record.K_2, record.S_2, record.S);
}

void computeLetdownStatistics(letdownTable &table, int n)
{
    // Rows beyond the table's capacity are ignored, and an n of 0 or less leaves each mean at -1.
    const int count = qMin(n, int(letdownTable::capacity));
    for (int b = 0; b < bandCount; ++b) {
        int kCount = 0, sCount = 0;
        double kSum = 0.0, sSum = 0.0, sSquares = 0.0;
        for (int j = 0; j < count; ++j) {
            const ks &entry = table.tab_ld[j];
            if (entry.flag_use_K[b]) {
                kSum += entry.K[b];
                ++kCount;
            }
            if (entry.flag_use_S[b]) {
                sSum += entry.S[b];
                sSquares += entry.S[b] * entry.S[b];
                ++sCount;
            }
        }
        table.Kmoy[b] = kCount > 0 ? kSum / kCount : -1.0;
        table.Smoy[b] = sCount > 0 ? sSum / sCount : -1.0;
        table.Sdiff[b] = 0.0;
        if (sCount > 1) {
            const double m = sCount;
            // Equal values can leave a variance a rounding step below zero.
            const double variance = (m * sSquares - sSum * sSum) / (m * m);
            table.Sdiff[b] = variance > 0.0 ? std::sqrt(variance) : 0.0;
        }
    }
}

void saundersonCorrection(letdown &record, double k1, double ka2, double kb2, double kc2, double kd2)
{
    saundersonCorrectionArray(record.reflectance, k1, ka2, kb2, kc2, kd2, record.rint);
}

void inverseSaunderson(letdown &record, double k1, double ka2, double kb2, double kc2, double kd2)
{
    inverseSaundersonArray(record.rint, k1, ka2, kb2, kc2, kd2, record.reflectance);
}

void rintFromKS(letdown &record)
{
    rintFromKSArray(record.K, record.S, record.rint);
}

void evaluateColorant(const colorant &coefficients, letdown &record)
{
    evaluateColorantArray(coefficients.coefK, coefficients.coefS, coefficients.typek,
                          coefficients.typeS, record.cc, record.K, record.S);
}

void evaluateColorantAtBand(const colorant *coefficients, letdown *record, int band)
{
    const double c = record->cc;
    record->K[band] = polynomialValue(polynomialDegree(static_cast<unsigned char>(coefficients->typek[band])),
                                      coefficients->coefK, band, c, record->K[band]);
    record->S[band] = polynomialValue(polynomialDegree(static_cast<unsigned char>(coefficients->typeS[band])),
                                      coefficients->coefS, band, c, record->S[band]);
}

void rintFromKSAtBand(letdown *record, int band)
{
    record->rint[band] = internalFromKS(record->K[band], record->S[band]);
}

void inverseSaundersonAtBand(letdown *record, int band, double k1, double ka2, double kb2, double kc2,
                             double kd2)
{
    record->reflectance[band] = surfaceFromInternal(record->rint[band], k1, ka2, kb2, kc2, kd2);
}

void mixColorants(const colorant *colorants, letdown *mixture, int n, const ksFactor &factor,
                  bool applyFactor)
{
    if (n < 1)
        return;
    for (int k = 0; k < n; ++k)
        evaluateColorant(colorants[k], mixture[k]);
    // Element 0 is both the first colorant and the sum, so its own K and S are gone afterwards.
    // The other elements keep theirs, which mixtureKSDerivatives relies on.
    letdown &whole = mixture[0];
    for (int b = 0; b < bandCount; ++b) {
        for (int k = 1; k < n; ++k) {
            whole.K[b] += mixture[k].K[b];
            whole.S[b] += mixture[k].S[b];
        }
        if (applyFactor)
            whole.K[b] *= factor.factor[b];
    }
    // A second pass, because filling a band reads its right neighbour, which must already be
    // summed and scaled.
    for (int b = 0; b < bandCount; ++b) {
        fillZeroBand(whole.K, b);
        fillZeroBand(whole.S, b);
    }
}

// Ratio wanted over ratio predicted: 1.2 against 1.0 gives 1.2. factor.K_by_S must be set
// beforehand, and record should be mixed without the factor, or the result is only the correction
// still left.
void computeKSFactor(ksFactor &factor, const letdown &record)
{
    for (int b = 0; b < bandCount; ++b)
        factor.factor[b] = factor.K_by_S[b] / (record.K[b] / record.S[b]);
}

// Its result times those of rintFromKSDerivative and mixtureKSDerivatives, band by band, is
// dR/dc_j by the chain rule.
void saundersonDerivative(letdown &record, double k1, double ka2, double kb2, double kc2, double kd2)
{
    saundersonDerivativeArray(record.rint, k1, ka2, kb2, kc2, kd2, record.reflectance);
}

void rintFromKSDerivative(letdown &record)
{
    rintFromKSDerivativeArray(record.rint, record.rint);
}

void mixtureKSDerivatives(const colorant *colorants, const letdown *mixture, int n,
                          const ksFactor &factor, bool applyFactor, double *derivatives)
{
    if (n < 2)
        return;
    // Starting from the element's values keeps what a fit type above 4 leaves alone,
    // exactly as evaluating in place would.
    double K0[bandCount], S0[bandCount];
    std::copy(mixture[0].K, mixture[0].K + bandCount, K0);
    std::copy(mixture[0].S, mixture[0].S + bandCount, S0);
    // After mixColorants element 0 holds the whole mixture, so colorant 0's own K and S have to be
    // computed again.
    evaluateColorantArray(colorants[0].coefK, colorants[0].coefS, colorants[0].typek,
                          colorants[0].typeS, mixture[0].cc, K0, S0);
    const MixtureState state{mixture[0].K, mixture[0].S, K0, S0, nonZeroConcentration(mixture[0].cc),
                             applyFactor ? factor.factor : nullptr};
    for (int j = 1; j < n; ++j)
        mixtureDerivative(state, mixture[j], derivatives + (j - 1) * bandCount);
}

void mixtureKSDerivatives(const colorant *colorants, letdown *mixture, int n, const ksFactor &factor,
                          bool applyFactor)
{
    if (n < 1)
        return;
    // The mixture's sums are saved first, since the next evaluation overwrites them in element 0.
    double mixK[bandCount], mixS[bandCount];
    std::copy(mixture[0].K, mixture[0].K + bandCount, mixK);
    std::copy(mixture[0].S, mixture[0].S + bandCount, mixS);
    evaluateColorant(colorants[0], mixture[0]);
    const MixtureState state{mixK, mixS, mixture[0].K, mixture[0].S,
                             nonZeroConcentration(mixture[0].cc),
                             applyFactor ? factor.factor : nullptr};
    for (int j = 1; j < n; ++j)
        mixtureDerivative(state, mixture[j], mixture[j].K_by_S);
}

void colorantDerivatives(const colorant &coefficients, letdown &record)
{
    qint32 typesK[bandCount], typesS[bandCount];
    for (int b = 0; b < bandCount; ++b) {
        typesK[b] = static_cast<unsigned char>(coefficients.typek[b]);
        typesS[b] = static_cast<unsigned char>(coefficients.typeS[b]);
    }
    // K_2 and S_2 receive the slopes, so base contributions kept there for the two-letdown
    // functions are lost.
    colorantDerivativesArray(coefficients.coefK, coefficients.coefS, typesK, typesS, record.cc,
                             record.K_2, record.S_2);
}

} // namespace tx
