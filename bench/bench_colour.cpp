// One full colour evaluation of a sample against the standard under three illuminants, as
// the working model runs it for every sample: X, Y, Z, coordinates, display colours,
// differences, metamerism index and correlation value. Goal: under 1 µs on one core,
// without allocating, and for CMC and CIE94 at most 1.10 times the time of a plain C
// evaluation (ColourPeer.c) that gives the same bits; the two run interleaved, round by
// round, and the bench first checks that their outputs agree bit for bit.

#include "AllocationCounter.h"
#include "ColorFixtures.h"
#include "ColorDifference.h"
#include "ColourPeer.h"
#include "Colorimetry.h"
#include "ColorSystem.h"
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
#include <vector>

namespace {

using colorFixtures::builtTable;
using Clock = std::chrono::steady_clock;

// nanosecondsSince divides by this count, so each timed loop must run exactly this many
// evaluations or the printed figure is wrong.
constexpr int iterations = 1000000;
constexpr int rounds = 7;

// A smooth bell-shaped spectrum on a base of 20, sampled every 10 nm from 400 nm. With peak 600
// and width 60, band 20 has offset 0 and gets 20 + 60 = 80, while band 0 has offset -3.33 and
// stays at about 20.001.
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
    bool hasPeer;
    PeerFormula peerFormula;
};

// A different band each time, so no call sees the same input twice in a row.
void perturb(double *reflectance, int i)
{
    // The mask keeps the index within 0 to 31. The changes add up instead of cancelling, because a
    // band's index has the same parity as i: odd bands rise and even bands fall. Over 1,000,000
    // calls with consecutive i each band moves by 31,250 steps of 1e-9, about 0.00003, so the
    // spectrum keeps its shape.
    reflectance[i & 31] += (i & 1) ? 1e-9 : -1e-9;
}

struct Setup
{
    tx::illuminant w[3];
    tx::sample standard;
    tx::sample measured;
    PeerTable peerTables[3];
    double standardXYZ[3][3];

    // The initialisers run in the order the members are declared. The body needs the tables and
    // the standard ready: it computes the standard's XYZ once, then hands the peer those same
    // values and the same illuminant tables, so that a difference in output can't come from
    // different inputs.
    Setup()
        : w{builtTable(IlluminantD65, 1), builtTable(IlluminantA, 1), builtTable(IlluminantTL84, 1)}
        , standard(spectrumSample(600.0, 60.0))
        , measured(spectrumSample(590.0, 55.0))
    {
        computeXYZ(&standard, &w[0], &w[1], &w[2]);
        const double xyz[3][3] = {{standard.X1, standard.Y1, standard.Z1},
                                  {standard.X2, standard.Y2, standard.Z2},
                                  {standard.X3, standard.Y3, standard.Z3}};
        std::memcpy(standardXYZ, xyz, sizeof xyz);
        for (int k = 0; k < 3; ++k)
            peerTables[k] = {w[k].xs, w[k].ys, w[k].zs, w[k].Xn, w[k].Yn, w[k].Zn};
    }

    // Recomputes the sample only. The standard must already hold its XYZ, from the constructor,
    // and its coordinates for test.system, which main computes before each case.
    void evaluate(tx::sample &sample, const Case &test)
    {
        computeXYZ(&sample, &w[0], &w[1], &w[2]);
        evaluateColor(&sample, &standard, &w[0], &w[1], &w[2], 1, 1, 1, 1, 1, 1, test.system,
                      test.formula);
    }
};

// Stricter than ==: 0.0 and -0.0 count as different. Two NaNs with the same bits count as equal,
// where == would say no.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The program's fields against the peer's, bit for bit; res1[7] is not part of an evaluation.
bool agrees(const tx::sample &sample, const PeerColour &peer)
{
    const double xyz[3][3] = {{sample.X1, sample.Y1, sample.Z1},
                              {sample.X2, sample.Y2, sample.Z2},
                              {sample.X3, sample.Y3, sample.Z3}};
    const double *res[3] = {sample.res1, sample.res2, sample.res3};
    const qint32 rgb[3] = {sample.rgb1, sample.rgb2, sample.rgb3};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i)
            if (!sameBits(xyz[k][i], peer.XYZ[k][i]))
                return false;
        for (int i = 0; i < (k == 0 ? 7 : 8); ++i)
            if (!sameBits(res[k][i], peer.res[k][i]))
                return false;
        if (rgb[k] != peer.rgb[k])
            return false;
    }
    return sameBits(sample.meta, peer.meta);
}

// Works on a copy, so setup.measured stays as the common starting point for the timed loops.
// Multiplying i by 7919, which is 15 modulo 32, visits the bands in the order 0, 15, 30, 13 and so
// on, reaching all 32 before repeating; the largest product, about 792 million, still fits an int.
bool peerAgrees(Setup &setup, const Case &test)
{
    tx::sample sample = setup.measured;
    for (int i = 0; i < 100000; ++i) {
        perturb(sample.reflectance, i * 7919);
        setup.evaluate(sample, test);
        // Cleared for each input, so a field the peer failed to write can't pass with the value of
        // the previous input.
        PeerColour peer {};
        peerEvaluate(sample.reflectance, setup.standard.reflectance, setup.standardXYZ,
                     setup.peerTables, test.peerFormula, &peer);
        if (!agrees(sample, peer)) {
            std::printf("%s: the peer differs from the program at input %d\n", test.name, i);
            return false;
        }
    }
    return true;
}

double nanosecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / iterations;
}

double timeProgram(Setup &setup, const Case &test, long &allocated, volatile double &sink)
{
    tx::sample sample = setup.measured;
    // Read before the clock starts and again after it stops, so the counter reads are not timed.
    // The difference is added to allocated, which therefore covers all rounds of a case, 7,000,000
    // evaluations.
    const long before = allocations.load();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < iterations; ++i) {
        perturb(sample.reflectance, i);
        setup.evaluate(sample, test);
        // Each access to a volatile must really happen, so the compiler can't drop the evaluations
        // that feed this sum. timePeer adds the matching four fields, which gives both loops the
        // same overhead.
        sink = sink + sample.res3[6] + sample.res2[7] + sample.meta + sample.rgb1;
    }
    const double nanoseconds = nanosecondsSince(start);
    allocated += allocations.load() - before;
    return nanoseconds;
}

double timePeer(Setup &setup, const Case &test, volatile double &sink)
{
    double reflectance[tx::bandCount];
    // Starting from the same spectrum and perturbing with the same i gives the peer exactly the
    // sequence of inputs that timeProgram uses.
    std::memcpy(reflectance, setup.measured.reflectance, sizeof reflectance);
    PeerColour peer {};
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < iterations; ++i) {
        perturb(reflectance, i);
        peerEvaluate(reflectance, setup.standard.reflectance, setup.standardXYZ,
                     setup.peerTables, test.peerFormula, &peer);
        sink = sink + peer.res[2][6] + peer.res[1][7] + peer.meta + peer.rgb[0];
    }
    return nanosecondsSince(start);
}

// Takes a copy because sorting reorders the values. The list must not be empty; with 7 rounds the
// result is element 3, the fourth smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    Setup setup;
    // Where hasPeer is false the last field is only a filler: peerAgrees and timePeer, which read
    // it, are not called for those cases.
    const Case cases[] = {
        {"CIE LabCh, CMC", CieLabCh, DiffCmc, true, peerCmc},
        {"CIE LabCh, CIE94", CieLabCh, DiffLabCh94, true, peerCie94},
        {"CIE Lab", CieLab, DiffDefault, false, peerCmc},
        {"CIE XYZ, FMC-2", CieXyz, DiffFmc2, false, peerCmc},
        {"CIE Yxy, NBS", CieYxy, DiffNbs, false, peerCmc},
    };
    volatile double sink = 0.0;
    bool allAgree = true;
    for (const Case &test : cases) {
        // The standard's coordinates depend on the colour system, so they must be renewed before
        // anything in this case is evaluated; otherwise the sample would be compared with
        // coordinates left from the previous case.
        computeCoordinates(&setup.standard, &setup.w[0], &setup.w[1], &setup.w[2], test.system);
        // A disagreement skips the timing of this case, since a ratio between different results
        // means nothing. The remaining cases still run, and the exit status becomes 1.
        if (test.hasPeer && !peerAgrees(setup, test)) {
            allAgree = false;
            continue;
        }
        std::vector<double> program, peer;
        long allocated = 0;
        for (int round = 0; round < rounds; ++round) {
            program.push_back(timeProgram(setup, test, allocated, sink));
            if (test.hasPeer)
                peer.push_back(timePeer(setup, test, sink));
        }
        const double best = *std::min_element(program.begin(), program.end());
        std::printf("%-18s %7.1f ns per evaluation (best of %d x %d), median %7.1f, %ld allocations\n",
                    test.name, best, rounds, iterations, median(program), allocated);
        if (test.hasPeer) {
            const double peerBest = *std::min_element(peer.begin(), peer.end());
            // A ratio above 1 means the program is slower than the peer: 550 ns against 500 ns
            // prints as 1.10x.
            std::printf("%-18s %7.1f ns plain C peer (same bits),             median %7.1f; "
                        "ratio %.2fx best, %.2fx median\n",
                        "", peerBest, median(peer), best / peerBest, median(program) / median(peer));
        }
    }
    // The timings don't influence the exit status: a slow run whose outputs agree still returns 0.
    return allAgree && sink != 12345.678 ? 0 : 1;
}
