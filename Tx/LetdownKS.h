#pragma once

#include "Records.h"

// K and S of one colorant from its letdowns (tints of it at concentration cc, each mixed with
// a second colorant whose K_2 and S_2 at 1 - cc are known), the choice of the bands that
// take part, the fit against concentration, and the reflectance the fit predicts for a
// letdown. Everything works on the characterization working set's records in place.
//
// Use flags live on two levels: a letdown's own flag_use_K/flag_use_S decide what enters the
// fit, the flags of each pair entry of its table what enters the letdown's means. The
// computation only ever clears flags; intake and the table's buttons set them.
namespace tx {

// How the letdowns' K and S are fitted against concentration (fit types of CurveFitting.h).
struct KSFitSettings
{
    char fitK = 0;            // "Linear"
    char fitS = 3;            // "Polynomial 3"
    bool fittingOnly = false; // fit the letdowns' K and S as they stand
    bool sFromK = true;       // S of each letdown derived from the fitted K
    int rootTest = 1;         // a fit crossing zero inside (0, 1) falls back to a lower degree
};

// The pair tables hold one entry per other letdown.
constexpr int maximumLetdowns = letdownTable::capacity + 1;

// Only an internal reflectance strictly inside (0, 1) has a finite, positive K/S: a letdown
// at or below the surface reflection, or at 100 %, says nothing about the colorant there.
bool isUsableInternalReflectance(double rho);

// The first letdown whose cc is not in (0, 1], which the two-constant model divides by; -1
// when every one is.
int letdownWithoutConcentration(const letdown *letdowns, int n);

// K_2 and S_2 of a letdown: the mixed colorant evaluated at 1 - cc. scratch is the record the
// mixed colorant is evaluated into; a band of an unknown fit type keeps what scratch holds.
void mixComponent(letdown &record, const colorant &mixed, letdown &scratch);

// One letdown: K = K/S of its internal reflectance, S = 1, taken as the colorant's linear
// coefficients at every band (the quadratic and cubic ones stay).
void characterizeSingleLetdown(colorant &coefficients, letdown &record);

// The letdowns outliers are judged against at a band: the one of highest cc among those
// whose own K (S) flag is set, the earliest on ties, and letdown 0 when none is higher.
void referenceLetdowns(const letdown *letdowns, int n, int band, int &kReference, int &sReference);

// Every pair's two-constant solution into the pair tables (entry m of letdown i is its m-th
// other letdown); a negative or non-finite value clears that pair's flag. Bands of a letdown
// whose internal reflectance is unusable clear its own flags and every pair with it, which
// is not solved there and holds -1. Each letdown's K and S are left holding its solution
// with its last other letdown (its last usable one, band by band).
void solveLetdownPairs(letdown *letdowns, letdownTable *tables, int n);

// Per letdown in order and band by band: K and S become the means of the used pairs, a
// negative mean clears the own flag (the S flag only without sFromK), and a letdown whose
// K per unit concentration lies outside 0.5 to 1.5 times the K reference's, or (without
// sFromK) whose S per unit exceeds 3 times the S reference's, loses that flag. The
// reference is taken as the letdowns stand at that moment.
void averageLetdownPairs(letdown *letdowns, letdownTable *tables, int n, bool sFromK);

// Fits the colorant, then replaces each letdown's S, band by band, by the S that the fitted
// K and its mixed colorant imply at its internal reflectance, clearing the flag of a
// negative S or one above 3 times the S reference's per unit concentration.
void deriveSFromK(colorant &coefficients, letdown *letdowns, int n, const KSFitSettings &settings);

// The whole computation on 2 to maximumLetdowns letdowns with K_2 and S_2 in place and
// every cc in (0, 1]: pair solutions, means and outliers, S from K when asked, the final
// fit. With fittingOnly the letdowns are fitted as they stand. False, with nothing
// changed, for any other count or a concentration outside (0, 1].
bool characterizeLetdowns(colorant &coefficients, letdown *letdowns, letdownTable *tables, int n,
                          const KSFitSettings &settings);

// The reflectance (fractions) the colorant predicts for a letdown: the fitted K and S at its
// cc, plus its mixed colorant's K_2 and S_2 below cc 1, the internal reflectance and the
// Saunderson surface with the five coefficients k1, ka2, kb2, kc2, kd2. K, S and rint are
// overwritten on the way.
void predictLetdown(letdown &record, const colorant &coefficients, const double *saunderson);

} // namespace tx
