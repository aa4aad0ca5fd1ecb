#pragma once

#include <vector>

// The peer of the recipe benchmarks: the arithmetic of one recipe optimiser step as the
// automatic colour matching runs it (start values, prediction by Kubelka-Munk mixing and
// the Saunderson correction, the Newton step on the tristimulus values or the Gauss-Newton
// step on the curve, the update of the fractions, the prediction again and its CIELAB
// difference from the standard under the first illuminant), written as plain C++ loops
// with nothing of the project's code, and built for the processor it runs on. Its results
// agree with the project's within rounding; the benchmarks print its time beside theirs.
namespace peer {

constexpr int bands = 32;
constexpr int largestRecipe = 6;

// K and S of a colorant as polynomials in the concentration without constant term, the
// same degree (1 to 3) in every band: K = a1 c + a2 c^2 + a3 c^3.
struct Colorant
{
    int degreeK = 1;
    int degreeS = 1;
    double K[3][bands] = {};
    double S[3][bands] = {};
};

struct Setup
{
    double weights[9][bands] = {}; // x, y, z weights of illuminant 1, then 2, then 3
    double whites[9] = {};         // Xn, Yn, Zn of each
    double aim[9] = {};            // the standard's X, Y, Z under each
    double aimReflectance[bands] = {}; // the standard's reflectance, fractions
    double aimLab[3] = {};         // the standard's L*, a*, b* under illuminant 1
    double internalReflection[4] = {0.65, 0.06, 1.0, 0.4}; // ka2, kb2, kc2, kd2
    double quantity = 100.0;
    bool byCurve = false;
};

// One call: the recipe's amounts (quantity times the fractions) into amounts, dE returned.
double match(const Setup &setup, const Colorant *const *colorants, int n, double k1,
             double *amounts);

// The same call with the speed-ups a careful hand adds to it (RecipePeerTuned.cpp): an inline
// cube root, one division per quotient, elimination by a reciprocal per pivot, and one pass
// over the 32 bands per stage (the prediction with its tristimulus sums, the slopes with the
// products of the step), the recipe size fixed at compile time. The same results within
// rounding.
double matchTuned(const Setup &setup, const Colorant *const *colorants, int n, double k1,
                  double *amounts);

using Match = double (*)(const Setup &, const Colorant *const *, int, double, double *);

struct Recipe
{
    double dE = 0.0;
    long long number = 0;
    double amounts[largestRecipe] = {};
};

struct ColorantSet
{
    double k1 = 0.0;
    std::vector<Colorant> colorants;
};

// Every combination of the sizes within each set, on threads threads, the keep best by dE
// (then by number) kept; each call by match or matchTuned.
std::vector<Recipe> search(const Setup &setup, const std::vector<ColorantSet> &sets,
                           const std::vector<int> &sizes, int threads, int keep,
                           Match call = match);

} // namespace peer
