// Recipe optimiser calls per second on one thread, one iteration each (the default), for
// recipes of 4, 5 and 6 colorants, by tristimulus values and by curve, as the automatic
// colour matching runs them for every colorant combination. Goal: at least 1,000,000
// calls per second for 6 colorants by curve, without allocating. Every case runs on each
// kernel set the processor has, the default set first; the program uses the last. Beside
// the whole calls (which also evaluate the predicted sample's whole colour) each case times
// the search's step (dE alone) and, in the same run, the peer (RecipePeer: plain C++ of the
// same arithmetic, built for this processor), which is what the step is compared with.

#include "AllocationCounter.h"
#include "ColorFixtures.h"
#include "ColorSystem.h"
#include "ColorantFixtures.h"
#include "MixtureKernels.h"
#include "PeerSetup.h"
#include "RecipePrediction.h"
#include "Settings.h"
#include "illuminant.h"
#include "observer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

using colorFixtures::builtTable;

using colorantFixtures::synthetic;

struct Case
{
    int colorants;
    bool byCurve;
};

double callsPerSecond(const Case &test, const kq::ModelSnapshot &model, long &allocated)
{
    tx::colorant colorants[tx::maximumRecipeColorants];
    tx::letdown mixture[tx::maximumRecipeColorants];
    for (int k = 0; k < test.colorants; ++k)
        colorants[k] = synthetic(k);
    const double coefficients[5] = {0.04, 0.65, 0.06, 1.0, 0.4};
    const tx::ksFactor factor;
    const tx::Recipe recipe {colorants, mixture, test.colorants, &factor, coefficients};
    static tx::RecipeWorkspace workspace;
    double amounts[tx::maximumRecipeColorants];
    double dE = 0.0, meta = 0.0;
    volatile double sink = 0.0;

    constexpr int calls = 400000;
    constexpr int rounds = 5;
    double best = 0.0;
    for (int round = 0; round < rounds; ++round) {
        tx::sample out;
        out.flag_spec = 1;
        const long before = allocations.load();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) {
            if (test.byCurve)
                tx::matchByCurve(out, dE, meta, amounts, recipe, model, workspace);
            else
                tx::matchByCoordinates(out, dE, meta, amounts, recipe, model, workspace);
            sink = sink + dE + amounts[1];
        }
        const auto stop = std::chrono::steady_clock::now();
        allocated += allocations.load() - before;
        const double seconds = std::chrono::duration<double>(stop - start).count();
        best = std::max(best, calls / seconds);
    }
    return sink == 12345.678 ? 0.0 : best;
}

// Calls of one step per second, best of five rounds; dE receives the last call's.
template <typename Step>
double stepRate(Step step, double &dE)
{
    constexpr int calls = 400000;
    constexpr int rounds = 5;
    volatile double sink = 0.0;
    double best = 0.0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) {
            dE = step();
            sink = sink + dE;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, calls / seconds);
    }
    return sink == 12345.678 ? 0.0 : best;
}

// The search's step on picked colorants.
double stepsPerSecond(const Case &test, const kq::ModelSnapshot &model, double &dE)
{
    tx::colorant colorants[tx::maximumRecipeColorants];
    const tx::colorant *picked[tx::maximumRecipeColorants];
    tx::letdown mixture[tx::maximumRecipeColorants];
    for (int k = 0; k < test.colorants; ++k) {
        colorants[k] = synthetic(k);
        picked[k] = &colorants[k];
    }
    tx::FitDegrees degrees;
    tx::classify(colorants, test.colorants, degrees);
    const double coefficients[5] = {0.04, 0.65, 0.06, 1.0, 0.4};
    const tx::ksFactor factor;
    const tx::PickedRecipe recipe {picked, &degrees, mixture, test.colorants, &factor, coefficients};
    static tx::RecipeWorkspace workspace;
    double amounts[tx::maximumRecipeColorants];
    return stepRate([&] {
        return test.byCurve ? tx::searchStepByCurve(amounts, recipe, model, workspace)
                            : tx::searchStepByCoordinates(amounts, recipe, model, workspace);
    }, dE);
}

double peerPerSecond(const Case &test, const kq::ModelSnapshot &model, double &dE)
{
    peer::Setup setup = peerSetup::setup(model, test.byCurve);
    const double internalReflection[4] = {0.65, 0.06, 1.0, 0.4}; // as the recipes' coefficients
    std::copy(internalReflection, internalReflection + 4, setup.internalReflection);
    peer::Colorant colorants[peer::largestRecipe];
    const peer::Colorant *picked[peer::largestRecipe];
    for (int k = 0; k < test.colorants; ++k) {
        colorants[k] = peerSetup::colorant(synthetic(k));
        picked[k] = &colorants[k];
    }
    double amounts[peer::largestRecipe];
    return stepRate([&] { return peer::match(setup, picked, test.colorants, 0.04, amounts); }, dE);
}

kq::ModelSnapshot benchModel()
{
    kq::ModelSnapshot model;
    model.illuminant1 = builtTable(IlluminantD65, 1);
    model.illuminant2 = builtTable(IlluminantA, 1);
    model.illuminant3 = builtTable(IlluminantTL84, 1);
    model.matchColorDE = 0.2;
    model.matchColorIteration = 1;
    model.quantityForFormulation = 100.0;

    // The standard: three of the colorants mixed, as the model holds it after recalculating.
    tx::colorant colorants[3] = {synthetic(0), synthetic(3), synthetic(4)};
    tx::letdown mixture[3];
    mixture[0].cc = 0.7;
    mixture[1].cc = 0.2;
    mixture[2].cc = 0.1;
    const double coefficients[5] = {0.04, 0.65, 0.06, 1.0, 0.4};
    tx::predictReflectance(colorants, mixture, 3, tx::ksFactor(), false, coefficients);
    tx::sample standard;
    standard.flag_spec = 1;
    tx::evaluateMixture(standard, nullptr, mixture[0], &model.illuminant1, &model.illuminant2,
                        &model.illuminant3, CieLab, DiffDefault);
    model.standard = {kq::SampleEx(standard)};
    return model;
}

} // namespace

// An argument such as "6curve" or "4coordinates" runs that case alone, for a profiler.
int main(int argc, char **argv)
{
    const kq::ModelSnapshot model = benchModel();
    const Case cases[] = {{4, false}, {5, false}, {6, false}, {4, true}, {5, true}, {6, true}};
    const std::vector<const tx::MixtureKernels *> kernelSets = tx::supportedMixtureKernels();
    for (const Case &test : cases) {
        char name[32];
        std::snprintf(name, sizeof name, "%d%s", test.colorants,
                      test.byCurve ? "curve" : "coordinates");
        if (argc > 1 && std::strcmp(argv[1], name) != 0)
            continue;
        for (const tx::MixtureKernels *kernels : kernelSets) {
            tx::setMixtureKernels(*kernels);
            long allocated = 0;
            const double rate = callsPerSecond(test, model, allocated);
            std::printf("%d colorants by %-11s %-7s %10.0f calls/s (%6.1f ns per call), "
                        "%ld allocations\n",
                        test.colorants, test.byCurve ? "curve" : "coordinates", kernels->name,
                        rate, 1e9 / rate, allocated);
        }
        // The step and the peer, interleaved, on the kernel set the program uses.
        tx::setMixtureKernels(*kernelSets.back());
        double stepDE = 0.0, peerDE = 0.0;
        const double steps = stepsPerSecond(test, model, stepDE);
        const double peerRate = peerPerSecond(test, model, peerDE);
        std::printf("%d colorants by %-11s step    %10.0f calls/s (%6.1f ns per call, dE %.6f); peer %6.1f ns "
                    "(dE %.6f); ratio %.3f\n",
                    test.colorants, test.byCurve ? "curve" : "coordinates", steps, 1e9 / steps, stepDE,
                    1e9 / peerRate, peerDE, peerRate / steps);
    }
    return 0;
}
