// One full colour evaluation of a sample against the standard under three illuminants, as
// the working model runs it for every sample: X, Y, Z, coordinates, display colours,
// differences, metamerism index and correlation value. Goal: under 2 µs on one core,
// without allocating.

#include "AllocationCounter.h"
#include "ColorFixtures.h"
#include "ColorDifference.h"
#include "Colorimetry.h"
#include "ColorSystem.h"
#include "Settings.h"
#include "illuminant.h"
#include "observer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

using colorFixtures::builtTable;

tx::sample spectrumSample(double peak, double width)
{
    tx::sample record;
    for (int i = 0; i < tx::bandCount; ++i) {
        const double offset = (400.0 + 10.0 * i - peak) / width;
        record.reflectance[i] = 20.0 + 60.0 * std::exp(-offset * offset);
    }
    record.flag_spec = 1;
    return record;
}

struct Case
{
    const char *name;
    int system;
    int formula;
};

} // namespace

int main()
{
    const tx::illuminant w1 = builtTable(IlluminantD65, 1);
    const tx::illuminant w2 = builtTable(IlluminantA, 1);
    const tx::illuminant w3 = builtTable(IlluminantTL84, 1);
    tx::sample standard = spectrumSample(600.0, 60.0);
    const tx::sample measured = spectrumSample(590.0, 55.0);

    const Case cases[] = {
        {"CIE LabCh, CMC", CieLabCh, DiffCmc},
        {"CIE LabCh, CIE94", CieLabCh, DiffLabCh94},
        {"CIE Lab", CieLab, DiffDefault},
        {"CIE XYZ, FMC-2", CieXyz, DiffFmc2},
        {"CIE Yxy, NBS", CieYxy, DiffNbs},
    };
    constexpr int iterations = 1000000;
    constexpr int rounds = 5;
    volatile double sink = 0.0;
    for (const Case &test : cases) {
        computeXYZ(&standard, &w1, &w2, &w3);
        computeCoordinates(&standard, &w1, &w2, &w3, test.system);
        double best = 1e300;
        long allocated = 0;
        for (int round = 0; round < rounds; ++round) {
            tx::sample sample = measured;
            const long before = allocations.load();
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < iterations; ++i) {
                // A different band each time, so no call sees the same input twice in a row.
                sample.reflectance[i & 31] += (i & 1) ? 1e-9 : -1e-9;
                computeXYZ(&sample, &w1, &w2, &w3);
                computeCoordinates(&sample, &w1, &w2, &w3, test.system);
                computeDisplayColors(&sample, &w1, &w2, &w3);
                computeDifferences(&sample, &standard, &w1, &w2, &w3, 1, 1, 1, 1, 1, 1,
                                   test.system, test.formula);
                computeMetamerismIndex(&sample, &standard, &w1, &w2, &w3);
                computeMeta(&sample, &standard);
                sink = sink + sample.res3[6] + sample.res2[7] + sample.meta + sample.rgb1;
            }
            const auto stop = std::chrono::steady_clock::now();
            allocated += allocations.load() - before;
            const double nanoseconds =
                    std::chrono::duration<double, std::nano>(stop - start).count() / iterations;
            best = std::min(best, nanoseconds);
        }
        std::printf("%-18s %8.1f ns per evaluation (best of %d x %d), %ld allocations\n",
                    test.name, best, rounds, iterations, allocated);
    }
    return sink == 12345.678 ? 1 : 0;
}
