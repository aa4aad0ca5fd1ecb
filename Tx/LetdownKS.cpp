/*
 * Turns the internal reflectances of several letdowns into K and S coefficients of one colorant,
 * and goes back from those to a reflectance. characterizeLetdowns drives the main path: pair
 * solutions go into the tables, their means into the letdowns, outliers lose their flags, and the
 * fit reads what is left. The steps share the letdown records and overwrite K and S in place, so
 * their order matters. rint must hold values, and mixComponent must have filled K_2 and S_2,
 * before the pairs are solved.
 */
#include "LetdownKS.h"

#include "CurveFitting.h"
#include "KubelkaMunk.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tx {

namespace {

// A letdown's K per unit concentration may stray from the reference's by half either way.
constexpr double lowestKRatio = 0.5;
// The limits themselves pass: with a reference of 4 per unit, a letdown is kept from 2 to 6
// inclusive.
constexpr double highestKRatio = 1.5;
// Scattering is judged one way only: a colorant may scatter less in a tint, not far more.
constexpr double highestSRatio = 3.0;

// A value the pair solution could not give counts as no solution.
double solvedOrNone(double value)
{
    // NaN would compare false against 0 and so keep its flag; as -1 it fails the sign tests that
    // follow.
    return std::isfinite(value) ? value : -1.0;
}

// Entry of letdown owner's table that stands for letdown other.
int pairIndex(int owner, int other)
{
    // The owner has no entry for itself, so later letdowns move down by one: for owner 1, letdowns
    // 0, 2 and 3 are entries 0, 1 and 2. other must differ from owner.
    return other < owner ? other : other - 1;
}

void clearBandOfPair(ks &pair, int band)
{
    pair.flag_use_K[band] = 0;
    pair.flag_use_S[band] = 0;
}

// A band whose internal reflectance cannot be solved takes no part for that letdown: not in
// its fit, not in any pair with it.
void excludeUnusableBands(letdown *letdowns, letdownTable *tables, int n)
{
    for (int i = 0; i < n; ++i) {
        for (int b = 0; b < bandCount; ++b) {
            if (isUsableInternalReflectance(letdowns[i].rint[b]))
                continue;
            letdowns[i].flag_use_K[b] = 0;
            letdowns[i].flag_use_S[b] = 0;
            for (int j = 0; j < n; ++j) {
                if (j == i)
                    continue;
                // The pair is stored twice, once from either side. For i = 1 and j = 3 these are
                // entry 2 of table 1 and entry 1 of table 3.
                clearBandOfPair(tables[i].tab_ld[pairIndex(i, j)], b);
                clearBandOfPair(tables[j].tab_ld[pairIndex(j, i)], b);
            }
        }
    }
}

// value / cc of one letdown against ratio times the same of the reference.
double perUnit(const double *values, const letdown &record, int band)
{
    return values[band] / record.cc;
}

// Dividing by cc makes tints of different strength comparable. If the reference has K 2.0 at cc
// 0.5, or 4 per unit, a letdown at cc 0.1 keeps its flag for K from 0.2 to 0.6. The reference is
// looked up anew on each call because earlier calls may have cleared flags.
void judgeK(letdown *letdowns, int n, int i, int band)
{
    int kReference = 0, sReference = 0;
    referenceLetdowns(letdowns, n, band, kReference, sReference);
    const letdown &reference = letdowns[kReference];
    const double k = perUnit(letdowns[i].K, letdowns[i], band);
    const double referenceK = perUnit(reference.K, reference, band);
    if (lowestKRatio * referenceK > k || k > highestKRatio * referenceK)
        letdowns[i].flag_use_K[band] = 0;
}

void judgeS(letdown *letdowns, int n, int i, int band)
{
    int kReference = 0, sReference = 0;
    referenceLetdowns(letdowns, n, band, kReference, sReference);
    const letdown &reference = letdowns[sReference];
    if (perUnit(letdowns[i].S, letdowns[i], band) > highestSRatio * perUnit(reference.S, reference, band))
        letdowns[i].flag_use_S[band] = 0;
}

void fit(colorant &coefficients, const letdown *letdowns, int n, const KSFitSettings &settings)
{
    fitColorant(coefficients, letdowns, n, settings.fitK, settings.fitS, settings.rootTest);
}

} // namespace

bool isUsableInternalReflectance(double rho)
{
    // NaN fails both comparisons and so counts as unusable.
    return rho > 0.0 && rho < 1.0;
}

int letdownWithoutConcentration(const letdown *letdowns, int n)
{
    for (int i = 0; i < n; ++i) {
        // Written as a negated range test so that a NaN concentration is reported too.
        if (!(letdowns[i].cc > 0.0 && letdowns[i].cc <= 1.0))
            return i;
    }
    return -1;
}

void mixComponent(letdown &record, const colorant &mixed, letdown &scratch)
{
    // A letdown at cc 0.2 holds 0.8 of the mixed colorant. Evaluating into scratch leaves the
    // record's own K and S untouched.
    scratch.cc = 1 - record.cc;
    evaluateColorant(mixed, scratch);
    std::copy(std::begin(scratch.K), std::end(scratch.K), record.K_2);
    std::copy(std::begin(scratch.S), std::end(scratch.S), record.S_2);
}

void characterizeSingleLetdown(colorant &coefficients, letdown &record)
{
    computeSingleConstantKS(record);
    for (int b = 0; b < bandCount; ++b) {
        // Only the first bandCount coefficients are written, the linear row. With type 0 in both
        // fits K and S grow alike with concentration, so their ratio stays that of this letdown.
        coefficients.coefK[b] = record.K[b];
        coefficients.typek[b] = 0;
        coefficients.coefS[b] = record.S[b];
        coefficients.typeS[b] = 0;
    }
}

void referenceLetdowns(const letdown *letdowns, int n, int band, int &kReference, int &sReference)
{
    kReference = 0;
    sReference = 0;
    for (int i = 0; i < n; ++i) {
        // The strict comparison keeps the earlier letdown when concentrations are equal.
        if (letdowns[i].flag_use_K[band] && letdowns[i].cc > letdowns[kReference].cc)
            kReference = i;
        if (letdowns[i].flag_use_S[band] && letdowns[i].cc > letdowns[sReference].cc)
            sReference = i;
    }
}

void solveLetdownPairs(letdown *letdowns, letdownTable *tables, int n)
{
    // Must run before the loop below, which skips unusable bands without touching their flags.
    excludeUnusableBands(letdowns, tables, n);
    double K[bandCount], S[bandCount];
    for (int i = 0; i < n; ++i) {
        letdown &own = letdowns[i];
        int m = 0;
        for (int j = 0; j < n && m < letdownTable::capacity; ++j) {
            if (j == i)
                continue;
            const letdown &other = letdowns[j];
            computeTwoConstantKSArray(own.rint, own.K_2, own.S_2, own.cc, other.rint, other.K_2, other.S_2,
                                      other.cc, K, S);
            // Since j ascends and skips i, m matches pairIndex(i, j), the entry whose flags were
            // cleared above.
            ks &pair = tables[i].tab_ld[m++];
            for (int b = 0; b < bandCount; ++b) {
                // A pair with an unusable letdown is not solved: the letdown keeps the
                // solution of its last usable pair, which later letdowns are judged against.
                if (!isUsableInternalReflectance(own.rint[b]) || !isUsableInternalReflectance(other.rint[b])) {
                    pair.K[b] = -1.0;
                    pair.S[b] = -1.0;
                    continue;
                }
                // Overwritten for each partner in turn, so what remains is provisional until
                // averageLetdownPairs replaces it with the mean.
                own.K[b] = solvedOrNone(K[b]);
                own.S[b] = solvedOrNone(S[b]);
                pair.K[b] = own.K[b];
                pair.S[b] = own.S[b];
                // Flags are only cleared here, so that an operator's choice stays.
                if (pair.K[b] < 0)
                    pair.flag_use_K[b] = 0;
                if (pair.S[b] < 0)
                    pair.flag_use_S[b] = 0;
            }
        }
    }
}

// Letdowns are finished one at a time, so while letdown i is judged, earlier ones hold means and
// later ones still hold a single pair's solution. Splitting this into an averaging pass and a
// judging pass would change which outliers are dropped.
void averageLetdownPairs(letdown *letdowns, letdownTable *tables, int n, bool sFromK)
{
    for (int i = 0; i < n; ++i) {
        letdown &own = letdowns[i];
        computeLetdownStatistics(tables[i], n - 1);
        for (int b = 0; b < bandCount; ++b) {
            own.K[b] = tables[i].Kmoy[b];
            if (own.K[b] < 0)
                own.flag_use_K[b] = 0;
            own.S[b] = tables[i].Smoy[b];
            // With sFromK this S is not the final one; deriveSFromK replaces it and does the sign
            // and outlier tests then.
            if (!sFromK && own.S[b] < 0)
                own.flag_use_S[b] = 0;
            judgeK(letdowns, n, i, b);
            if (!sFromK)
                judgeS(letdowns, n, i, b);
        }
    }
}

void deriveSFromK(colorant &coefficients, letdown *letdowns, int n, const KSFitSettings &settings)
{
    fit(coefficients, letdowns, n, settings);
    for (int e = 0; e < n; ++e) {
        letdown &own = letdowns[e];
        // The copy brings along rint, cc, K_2 and S_2, while evaluateColorant overwrites its K
        // with the fitted value. own.K keeps the mean, which the final fit needs.
        letdown fitted = own;
        evaluateColorant(coefficients, fitted);
        computeSFromK(fitted);
        for (int b = 0; b < bandCount; ++b) {
            // An unusable band keeps the S it had, but still goes through the tests below.
            if (isUsableInternalReflectance(own.rint[b]))
                own.S[b] = fitted.S[b];
            if (own.S[b] < 0)
                own.flag_use_S[b] = 0;
            judgeS(letdowns, n, e, b);
        }
    }
}

bool characterizeLetdowns(colorant &coefficients, letdown *letdowns, letdownTable *tables, int n,
                          const KSFitSettings &settings)
{
    // Tested before anything is written. The upper limit also keeps the pair indices inside
    // tab_ld, whose last entry is maximumLetdowns - 2.
    if (n < 2 || n > maximumLetdowns || letdownWithoutConcentration(letdowns, n) >= 0)
        return false;
    if (!settings.fittingOnly) {
        solveLetdownPairs(letdowns, tables, n);
        averageLetdownPairs(letdowns, tables, n, settings.sFromK);
        if (settings.sFromK)
            deriveSFromK(coefficients, letdowns, n, settings);
    }
    // Needed even after deriveSFromK has fitted once, because the S values and their flags have
    // changed since.
    fit(coefficients, letdowns, n, settings);
    return true;
}

void predictLetdown(letdown &record, const colorant &coefficients, const double *saunderson)
{
    evaluateColorant(coefficients, record);
    // At cc 1 there is no second colorant, so K_2 and S_2 are not read and need not be filled.
    if (record.cc < 1) {
        for (int b = 0; b < bandCount; ++b) {
            record.K[b] += record.K_2[b];
            record.S[b] += record.S_2[b];
        }
    }
    rintFromKS(record);
    inverseSaunderson(record, saunderson[0], saunderson[1], saunderson[2], saunderson[3], saunderson[4]);
}

} // namespace tx
