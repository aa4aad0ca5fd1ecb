#pragma once

#include "Records.h"

#include <vector>

// The band loops of the recipe core: the prediction of a mixture, its slopes, the normal
// equations of a step and the sums of the batch colour path. Each instruction set the
// processor may have gets its own build of the same loops (default, AVX2, AVX-512); the
// program picks the widest the processor runs once at start, and tests and benchmarks may
// pick another. The default set gives the bits of the one-record functions: its loops are
// written element by element and built without fused multiply-adds. The wider sets give
// the same values to within 1e-12 relative: they fuse multiply-adds, take partial sums and
// run a prediction's stages, or a step's slopes and products, in one pass over the bands.
// Their solve eliminates and substitutes back where the default runs Gauss-Jordan, with the
// same pivots: within 1e-12 on well-pivoted systems, more where a pivot is small beside its
// column. Each set gives the same bits on any thread. The wider sets also run a search's new
// recipes by coordinates side by side, one recipe per lane (coordinateStepLanes).
namespace tx {

// Nine tristimulus rows (three illuminants) give a recipe at most nine colorants besides
// the first.
constexpr int maximumRecipeColorants = 10;

// Polynomial degree of each colorant's K and S fit (0: the fit type keeps the value, -1:
// the bands differ), found once per call.
struct FitDegrees
{
    signed char K[maximumRecipeColorants];
    signed char S[maximumRecipeColorants];
};

void classify(const colorant *colorants, int n, FitDegrees &degrees);

// The CIELAB ratios of one evaluation: the sample under three illuminants and the two
// metamerism pairs.
constexpr int maximumLabRatios = 21;

// Products of a prediction's reflectance with weight rows, taken with the prediction:
// sums[i] = the tristimulus sum of weights[i] (weights[i] . reflectance, as computeXYZ adds it
// from the reflectance in percent) for i < rows (at most nine).
struct WeightedSums
{
    const double *const *weights = nullptr;
    int rows = 0;
    double *sums = nullptr;
};

// A fraction that a step drove below zero restarts from here rather than from nothing.
constexpr double smallestFraction = 1e-6;

// The widest set's lanes: new recipes searched side by side.
constexpr int maximumRecipeLanes = 8;

// One Newton step on the tristimulus values for as many new recipes of size colorants as the
// set has lanes, one recipe per lane, every element varied, without the batch factor. Lane l
// of a value v is v[... * lanes + l].
struct CoordinateLanes
{
    int size = 0;        // 2 to maximumRecipeColorants
    bool linear = true;  // every fit of degree 1; up to cubic otherwise
    const double *const *fits = nullptr;     // per colorant position, as gatherFits lays them
    const double *coefficients = nullptr;    // Saunderson k1, ka2, kb2, kc2, kd2
    const double *const *weights = nullptr;  // the size - 1 tristimulus rows of the step
    const double *reference = nullptr;       // what those rows aim at
    double *cc = nullptr;                    // cc[k * lanes + l], in and out
    double *reflectance = nullptr;           // reflectance[b * lanes + l] after the step
    const double *const *firstTable = nullptr; // the X, Y and Z rows of the first table
    double *tristimulus = nullptr;           // X, Y, Z under it after the step: 3 * lanes
    unsigned active = 0;                     // the lanes that take the step
    unsigned refused = 0;                    // out: active lanes the step could not take
};

struct MixtureKernels
{
    const char *name;

    // Twin of mixColorants, rintFromKS and inverseSaunderson on the same records, the colorants
    // by pointer: the first n colorants mixed at their elements' cc into mixture[0] (K, S, rint, reflectance),
    // every element getting its colorant's K and S, the mixture's K times the factor when
    // applyFactor is set. ratio receives the mixture's K/S; sums, unless null, the products of
    // the predicted reflectance with its rows, as tristimulus takes them.
    void (*predict)(const colorant *const *colorants, letdown *mixture, int n,
                    const ksFactor &factor, bool applyFactor, const double *coefficients,
                    const FitDegrees &degrees, double *ratio, const WeightedSums *sums);
    // The same for a caller that reads element 0 alone: where every fit is a polynomial the
    // other elements keep their K and S.
    void (*predictMixture)(const colorant *const *colorants, letdown *mixture, int n,
                           const ksFactor &factor, bool applyFactor, const double *coefficients,
                           const FitDegrees &degrees, double *ratio, const WeightedSums *sums);

    // Twin of saundersonDerivative, rintFromKSDerivative and mixtureKSDerivatives after a
    // prediction (ratio its K/S, factor null without the batch factor): row j - 1 of slopes
    // receives dR/dc_j for j = 1..varied - 1, colorant 0 (first, of degrees K and S) taking
    // up the difference.
    void (*slopes)(const colorant &first, signed char degreeK, signed char degreeS,
                   const letdown *mixture, int varied, const double *factor,
                   const double *coefficients, const double *ratio, double *slopes);

    // Twin of multiplyMatrices on the design matrix D (rows of slopes are its columns):
    // normal = D^T D (m x m) and rightHandSide = D^T residual.
    void (*curveNormalEquations)(const double *slopes, const double *residual, int m,
                                 double *normal, double *rightHandSide);

    // Twin of slopes (same arguments) and then multiplyMatrices of the weight rows and D:
    // normal[i][j - 1] = weights[i] . dR/dc_j for i, j - 1 < varied - 1, the slopes not kept.
    void (*coordinateJacobian)(const colorant &first, signed char degreeK, signed char degreeS,
                               const letdown *mixture, int varied, const double *factor,
                               const double *coefficients, const double *ratio,
                               const double *const *weights, double *normal);

    // Twin of computeXYZ: sums[3k..3k+2] = X, Y, Z of the reflectance (percent) under
    // tables[k], k = 0..2.
    void (*tristimulus)(const double *reflectance, const illuminant *const *tables,
                        double *sums);

    // Twin of the CIELAB function of xyzToLab: t[i] = values[i] / whites[i] and f[i] = f(t[i])
    // for count (at most maximumLabRatios) ratios, the cube roots to within an ulp or two of std::cbrt.
    void (*labFunctions)(const double *values, const double *whites, int count, double *t,
                         double *f);

    // Twin of solveAsInverse: x = a^-1 rhs for the n x n matrix a with its pivots and its
    // verdict on a singular system; work holds n * n doubles.
    bool (*solve)(const double *a, const double *rhs, double *x, int n, double *work);

    // Recipes side by side: the lanes of the set (0 where it takes recipes one at a time, as
    // the default set does, and the two functions below are null).
    int recipeLanes;
    // The fits of one colorant position across the lanes (colorants, degreesK and degreesS
    // hold one per lane, the degrees 1 to 3) into fits: 2 * rows * bandCount * lanes values,
    // rows 1 where every fit is linear and 3 otherwise.
    void (*gatherFits)(const colorant *const *colorants, const signed char *degreesK,
                       const signed char *degreesS, int rows, double *fits);
    // The step of matchByCoordinates in every active lane (the twin of predict,
    // coordinateJacobian, solve and updateConcentrations, the fractions' sum one), and the
    // tristimulus values under the first table after it with tristimulus's bits for that
    // reflectance. A lane's bits do not depend on the other lanes. A lane with a sum of K or
    // S exactly zero, or a pivot below the solve's threshold, is refused and keeps its
    // fractions, reflectance and tristimulus values.
    void (*coordinateStepLanes)(CoordinateLanes &step);
};

// The sets this build holds that the processor runs, the default first, the widest last.
std::vector<const MixtureKernels *> supportedMixtureKernels();

// The set in use: the widest the processor runs, chosen at start.
const MixtureKernels &mixtureKernels();
void setMixtureKernels(const MixtureKernels &kernels);

} // namespace tx
