#include "MixtureKernels.h"

#include "ColorimetryConstants.h"
#include "CubeRoot.h"
#include "KubelkaMunk.h"
#include "Matrix.h"

#include <array>
#include <atomic>
#include <immintrin.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

// One build of the loops per instruction set, each in a namespace of its own with internal
// linkage, so that no code for a wider set can stand in for the default one. Functions the
// loops call from other files keep the default set. The library is built without fused
// multiply-adds, which the default set must not have; the wider sets turn them on for
// themselves.
namespace tx {

namespace {

// Concentration used in place of an exact zero in the derivatives, so that K/c stays finite.
constexpr double smallestConcentration = 1e-7;
// The pivot threshold of invertMatrix and solveAsInverse, absolute.
constexpr double pivotThreshold = 1e-6;

// The helpers of the band loops that work on a few vectors: inlined into the loops, so that
// their vectors stay in registers.
#define TX_INLINE inline __attribute__((always_inline))

#define TX_KERNEL_SET portable
#define TX_KERNEL_NAME "default"
#define TX_KERNEL_LANES 4
#define TX_KERNEL_EXACT 1
#define TX_KERNEL_ISA 0
#include "MixtureKernelBody.h"
#undef TX_KERNEL_SET
#undef TX_KERNEL_NAME
#undef TX_KERNEL_LANES
#undef TX_KERNEL_EXACT
#undef TX_KERNEL_ISA

#pragma GCC push_options
#pragma GCC target("avx2,fma")
#pragma GCC optimize("fp-contract=fast")
#define TX_KERNEL_SET avx2
#define TX_KERNEL_NAME "AVX2"
#define TX_KERNEL_LANES 4
#define TX_KERNEL_EXACT 0
#define TX_KERNEL_ISA 1
#include "MixtureKernelBody.h"
#undef TX_KERNEL_SET
#undef TX_KERNEL_NAME
#undef TX_KERNEL_LANES
#undef TX_KERNEL_EXACT
#undef TX_KERNEL_ISA
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,fma")
#pragma GCC optimize("fp-contract=fast")
#define TX_KERNEL_SET avx512
#define TX_KERNEL_NAME "AVX-512"
#define TX_KERNEL_LANES 8
#define TX_KERNEL_EXACT 0
#define TX_KERNEL_ISA 2
#include "MixtureKernelBody.h"
#undef TX_KERNEL_SET
#undef TX_KERNEL_NAME
#undef TX_KERNEL_LANES
#undef TX_KERNEL_EXACT
#undef TX_KERNEL_ISA
#pragma GCC pop_options

#undef TX_INLINE

// Polynomial degree of fit types 0..4; 0 for any other type, which keeps the value.
int degreeOf(char type)
{
    static constexpr int degrees[] = {1, 2, 2, 3, 3};
    const unsigned int index = static_cast<unsigned char>(type);
    return index < 5 ? degrees[index] : 0;
}

// The degree shared by every band, or -1 when the bands differ. Fits store one type for
// the whole curve, so the first test nearly always decides.
signed char commonDegree(const char *types)
{
    std::uint64_t words[bandCount / 8];
    std::memcpy(words, types, sizeof words);
    const std::uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(types[0]);
    bool same = true;
    for (std::uint64_t word : words)
        same = same && word == pattern;
    if (same)
        return static_cast<signed char>(degreeOf(types[0]));
    for (int b = 1; b < bandCount; ++b)
        if (degreeOf(types[b]) != degreeOf(types[0]))
            return -1;
    return static_cast<signed char>(degreeOf(types[0]));
}

std::vector<const MixtureKernels *> supportedSets()
{
    __builtin_cpu_init();
    std::vector<const MixtureKernels *> sets = {&portable::kernels};
    if (__builtin_cpu_supports("avx2"))
        sets.push_back(&avx2::kernels);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"))
        sets.push_back(&avx512::kernels);
    return sets;
}

// Chosen on first use, before any optimiser runs.
std::atomic<const MixtureKernels *> &current()
{
    static std::atomic<const MixtureKernels *> set {supportedSets().back()};
    return set;
}

} // namespace

void classify(const colorant *colorants, int n, FitDegrees &degrees)
{
    for (int k = 0; k < n; ++k) {
        degrees.K[k] = commonDegree(colorants[k].typek);
        degrees.S[k] = commonDegree(colorants[k].typeS);
    }
}

std::vector<const MixtureKernels *> supportedMixtureKernels()
{
    return supportedSets();
}

const MixtureKernels &mixtureKernels()
{
    return *current().load(std::memory_order_acquire);
}

void setMixtureKernels(const MixtureKernels &kernels)
{
    current().store(&kernels, std::memory_order_release);
}

} // namespace tx
