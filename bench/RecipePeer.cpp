/*
 * Evaluates recipes by one optimiser step each and searches all colorant combinations for the
 * best. match sets start fractions, predicts the reflectance, derives slopes, solves for a step,
 * updates the fractions and predicts again to measure the difference. search numbers the
 * combinations of all sets and sizes in one sequence, from which threads draw blocks through an
 * atomic counter. Each thread keeps its own sorted list of best recipes, merged after the threads
 * are joined, so the counter is the only thing they write in common.
 */
#include "RecipePeer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace peer {

namespace {

constexpr double smallest = 1e-6;
// Stands in for a fraction of zero as a divisor. K and S are zero there too, so the quotient comes
// out as 0 rather than 0/0.
constexpr double nearZero = 1e-7;
constexpr double pivotThreshold = 1e-6;

// Working storage of one match call. The arrays start uninitialised: match sets c, predict fills
// the mixture and, with keepEach, each colorant's K and S, and slopes reads all of these. n must
// not exceed largestRecipe.
struct State
{
    int n = 0;
    double k1 = 0.0;
    double c[largestRecipe];
    double K[largestRecipe][bands]; // each colorant's K and S at its concentration
    double S[largestRecipe][bands];
    double mixK[bands], mixS[bands], ratio[bands], rho[bands], R[bands];
    double slopes[largestRecipe - 1][bands];
};

// values = the polynomial at c in every band, the degree's loop chosen once.
void polynomial(const double (*a)[bands], int degree, double c, double *values)
{
    if (degree == 1) {
        for (int b = 0; b < bands; ++b)
            values[b] = a[0][b] * c;
    } else if (degree == 2) {
        const double c2 = c * c;
        for (int b = 0; b < bands; ++b)
            values[b] = a[0][b] * c + a[1][b] * c2;
    } else {
        // Any degree other than 1 or 2 is evaluated as a cubic.
        const double c2 = c * c, c3 = c2 * c;
        for (int b = 0; b < bands; ++b)
            values[b] = a[0][b] * c + a[1][b] * c2 + a[2][b] * c3;
    }
}

// Eight partial sums, so that the additions run side by side in the vector lanes.
double dot(const double *x, const double *y)
{
    double partial[8] = {};
    // bands has to be a multiple of 8, or the last round would read past both arrays.
    for (int b = 0; b < bands; b += 8)
        for (int l = 0; l < 8; ++l)
            partial[l] += x[b + l] * y[b + l];
    return ((partial[0] + partial[4]) + (partial[1] + partial[5]))
           + ((partial[2] + partial[6]) + (partial[3] + partial[7]));
}

// Replaces zeros by averages of neighbours, in place and in ascending order, so a band filled
// earlier feeds the next: 0.2, 0, 0, 0.4 becomes 0.2, 0.1, 0.25, 0.4. A curve that is zero
// throughout stays zero.
void fillZeros(double *v)
{
    for (int b = 0; b < bands; ++b) {
        if (v[b] != 0.0)
            continue;
        if (b == 0)
            v[b] = (v[1] + v[2] + v[3]) / 3.0;
        else if (b == bands - 1)
            v[b] = (v[28] + v[29] + v[30]) / 3.0;
        else
            v[b] = (v[b - 1] + v[b + 1]) / 2.0;
    }
}

// keepEach: the colorants' own K and S are kept for the slopes.
void predict(const Setup &setup, const Colorant *const *colorants, State &s, bool keepEach)
{
    for (int b = 0; b < bands; ++b) {
        s.mixK[b] = 0.0;
        s.mixS[b] = 0.0;
    }
    double K[bands], S[bands];
    for (int k = 0; k < s.n; ++k) {
        const Colorant &colorant = *colorants[k];
        double *ownK = keepEach ? s.K[k] : K;
        double *ownS = keepEach ? s.S[k] : S;
        polynomial(colorant.K, colorant.degreeK, s.c[k], ownK);
        polynomial(colorant.S, colorant.degreeS, s.c[k], ownS);
        for (int b = 0; b < bands; ++b) {
            s.mixK[b] += ownK[b];
            s.mixS[b] += ownS[b];
        }
    }
    int zeros = 0;
    for (int b = 0; b < bands; ++b)
        zeros += (s.mixK[b] == 0.0) + (s.mixS[b] == 0.0);
    if (zeros) {
        fillZeros(s.mixK);
        fillZeros(s.mixS);
    }
    const double ka2 = setup.internalReflection[0], kb2 = setup.internalReflection[1];
    const double kc2 = setup.internalReflection[2], kd2 = setup.internalReflection[3];
    const double k1 = s.k1;
    int noScattering = 0;
    for (int b = 0; b < bands; ++b) {
        // rho is the Kubelka-Munk reflectance of an opaque layer: K/S = 0.5 gives 1.5 - sqrt(1.25)
        // = 0.382. Where S is still zero the quotient is not finite, and the loop after this one
        // replaces rho there.
        const double a = s.mixK[b] / s.mixS[b];
        s.ratio[b] = a;
        s.rho[b] = 1.0 + a - std::sqrt(a * a + 2.0 * a);
        noScattering += s.mixS[b] == 0.0;
    }
    if (noScattering) {
        for (int b = 0; b < bands; ++b)
            if (s.mixS[b] == 0.0)
                s.rho[b] = std::exp(-s.mixK[b]);
    }
    for (int b = 0; b < bands; ++b) {
        const double rho = s.rho[b];
        // The internal reflection k2 varies with rho. With the default constants and k1 = 0.04,
        // rho = 0.382 gives k2 = 0.584 and R = 0.236.
        const double k2 = (ka2 + kb2 * rho) / (kc2 + kd2 * rho);
        s.R[b] = (k1 + rho * (1.0 - k1 - k2)) / (1.0 - rho * k2);
    }
}

// dR/dc_j for j = 1..n - 1, colorant 0 taking up the difference.
void slopes(const Setup &setup, State &s)
{
    const double ka2 = setup.internalReflection[0], kb2 = setup.internalReflection[1];
    const double kc2 = setup.internalReflection[2], kd2 = setup.internalReflection[3];
    const double k1 = s.k1;
    const double per0 = 1.0 / (s.c[0] == 0.0 ? nearZero : s.c[0]);
    double chain[bands];
    for (int b = 0; b < bands; ++b) {
        const double rho = s.rho[b];
        const double l = ka2 + kb2 * rho, m = kc2 + kd2 * rho;
        const double k2 = l / m;
        // t is the derivative of k2 by rho; it enters dR below because k2 appears in both the
        // numerator N and the denominator o of R.
        const double t = (kb2 * m - kd2 * l) / (m * m);
        const double o = 1.0 - rho * k2, r = 1.0 - k1 - k2;
        const double N = k1 + rho * r;
        const double dR = (o * (r - rho * t) + (rho * t + k2) * N) / (o * o);
        // The derivative of rho by K/S, from the inverse relation K/S = (1 - rho)^2 / (2 rho). It
        // is negative for rho between 0 and 1: more absorption darkens the mixture.
        const double dRho = 2.0 * rho * rho / (rho * rho - 1.0);
        // Gathers the factors that are the same for every colorant; the loop below multiplies them
        // by dK - (K/S) dS, the rest of the quotient rule.
        chain[b] = dR * dRho / s.mixS[b];
    }
    for (int j = 1; j < s.n; ++j) {
        const double per = 1.0 / (s.c[j] == 0.0 ? nearZero : s.c[j]);
        for (int b = 0; b < bands; ++b) {
            // K/c and S/c serve as each colorant's own slope. That is exact for degree 1; for
            // higher degrees it is the slope of the chord from zero concentration.
            const double dK = s.K[j][b] * per - s.K[0][b] * per0;
            const double dS = s.S[j][b] * per - s.S[0][b] * per0;
            s.slopes[j - 1][b] = chain[b] * (dK - s.ratio[b] * dS);
        }
    }
}

// Gaussian elimination with the first pivot of magnitude 1e-6 or more; false when none.
bool solve(double (*a)[largestRecipe], double *x, int m)
{
    for (int i = 0; i < m; ++i) {
        int p = i;
        // The negated comparison also passes over NaN, so such an entry is never taken as a pivot.
        while (p < m && !(std::fabs(a[p][i]) >= pivotThreshold))
            ++p;
        if (p == m)
            return false;
        if (p != i) {
            for (int j = 0; j < m; ++j)
                std::swap(a[i][j], a[p][j]);
            std::swap(x[i], x[p]);
        }
        for (int l = i + 1; l < m; ++l) {
            const double f = a[l][i] / a[i][i];
            // Entries below the pivot are not cleared, because nothing reads them again. a and x
            // are both overwritten, and x ends as the solution.
            for (int j = i + 1; j < m; ++j)
                a[l][j] -= f * a[i][j];
            x[l] -= f * x[i];
        }
    }
    for (int i = m - 1; i >= 0; --i) {
        double sum = x[i];
        for (int j = i + 1; j < m; ++j)
            sum -= a[i][j] * x[j];
        x[i] = sum / a[i][i];
    }
    return true;
}

// A Newton step with as many coordinates as free fractions. Four colorants use X, Y, Z of
// illuminant 1; six have five free fractions and add X and Y of illuminant 2.
bool coordinateStep(const Setup &setup, const State &s, double *step)
{
    const int m = s.n - 1;
    double J[largestRecipe][largestRecipe];
    for (int i = 0; i < m; ++i) {
        step[i] = setup.aim[i] - dot(s.R, setup.weights[i]);
        for (int j = 0; j < m; ++j)
            J[i][j] = dot(setup.weights[i], s.slopes[j]);
    }
    return solve(J, step, m);
}

// A Gauss-Newton step: the normal equations of the least-squares fit over all bands. The matrix is
// symmetric, so one half is computed and mirrored.
bool curveStep(const Setup &setup, const State &s, double *step)
{
    const int m = s.n - 1;
    double residual[bands];
    for (int b = 0; b < bands; ++b)
        residual[b] = setup.aimReflectance[b] - s.R[b];
    double N[largestRecipe][largestRecipe];
    for (int i = 0; i < m; ++i) {
        for (int j = i; j < m; ++j)
            N[i][j] = N[j][i] = dot(s.slopes[i], s.slopes[j]);
        step[i] = dot(s.slopes[i], residual);
    }
    return solve(N, step, m);
}

// Applies the step to colorants 1 and up, gives colorant 0 what is left of 1, and rescales the sum
// to 1. If the others come to 0.7 and 0.5, colorant 0 would be -0.2 and becomes 1e-6; division by
// 1.200001 then gives about 0, 0.583 and 0.417.
void update(State &s, const double *step)
{
    double first = 1.0, sum = 0.0;
    for (int j = 1; j < s.n; ++j) {
        double q = s.c[j] + step[j - 1];
        if (q < 0.0)
            q = smallest;
        s.c[j] = q;
        first -= q;
        sum += q;
    }
    if (first < 0.0)
        first = smallest;
    s.c[0] = first;
    sum += first;
    if (sum == 0.0)
        sum = 1.0;
    for (int k = 0; k < s.n; ++k)
        s.c[k] /= sum;
}

double labFunction(double t)
{
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
}

double difference(const Setup &setup, const State &s)
{
    double XYZ[3];
    for (int i = 0; i < 3; ++i)
        XYZ[i] = dot(s.R, setup.weights[i]);
    const double ty = XYZ[1] / setup.whites[1];
    const double fx = labFunction(XYZ[0] / setup.whites[0]);
    const double fy = labFunction(ty);
    const double fz = labFunction(XYZ[2] / setup.whites[2]);
    const double L = ty > 0.008856 ? 116.0 * fy - 16.0 : 903.29 * ty;
    const double dL = L - setup.aimLab[0];
    const double da = 500.0 * (fx - fy) - setup.aimLab[1];
    const double db = 200.0 * (fy - fz) - setup.aimLab[2];
    return std::sqrt(dL * dL + da * da + db * db);
}

long long combinations(int n, int k)
{
    if (k < 0 || k > n)
        return 0;
    long long result = 1;
    // The division leaves no remainder, since each intermediate result is itself a binomial
    // coefficient: 5 over 3 runs 3, 6, 10.
    for (int i = 1; i <= k; ++i)
        result = result * (n - k + i) / i;
    return result;
}

// The combination of the given rank in lexicographic order.
void unrank(long long rank, int n, int k, int *positions)
{
    int next = 0;
    for (int i = 0; i < k; ++i) {
        for (int p = next;; ++p) {
            // Counts the combinations that have p at place i; the rank either falls among them or
            // skips them. For n = 5, k = 3, rank 7 skips the 6 starting with 0 and ends at 1, 2,
            // 4. The rank must be below combinations(n, k), or no p is ever accepted.
            const long long below = combinations(n - p - 1, k - i - 1);
            if (rank < below) {
                positions[i] = p;
                next = p + 1;
                break;
            }
            rank -= below;
        }
    }
}

// Moves to the next combination in the order unrank uses: the last place that can still grow is
// raised and those after it follow closely, so with n = 5, 0, 3, 4 becomes 1, 2, 3. The final
// combination is left as it is.
void advance(int *positions, int k, int n)
{
    int i = k - 1;
    while (i >= 0 && positions[i] == n - k + i)
        --i;
    if (i < 0)
        return;
    ++positions[i];
    for (int j = i + 1; j < k; ++j)
        positions[j] = positions[j - 1] + 1;
}

// Finite differences come before non-finite ones, and ties go to the lower number. Without the
// isfinite test a NaN would break the ordering that upper_bound relies on.
bool better(const Recipe &a, const Recipe &b)
{
    const bool fa = std::isfinite(a.dE), fb = std::isfinite(b.dE);
    if (fa != fb)
        return fa;
    if (fa && a.dE != b.dE)
        return a.dE < b.dE;
    return a.number < b.number;
}

// best stays sorted and holds at most keep recipes. keep must be at least 1, since a full list is
// compared by its last entry.
void keepBest(std::vector<Recipe> &best, const Recipe &recipe, int keep)
{
    if (int(best.size()) == keep && !better(recipe, best.back()))
        return;
    if (int(best.size()) == keep)
        best.pop_back();
    best.insert(std::upper_bound(best.begin(), best.end(), recipe, better), recipe);
}

// The run of consecutive numbers, first to first + count - 1, that belongs to one size within one
// set.
struct Segment
{
    int set, size;
    long long first, count;
};

} // namespace

double match(const Setup &setup, const Colorant *const *colorants, int n, double k1,
             double *amounts)
{
    State s;
    s.n = n;
    s.k1 = k1;
    if (setup.byCurve) {
        for (int k = 0; k < n; ++k)
            s.c[k] = 1.0 / n;
    } else {
        // Nearly everything starts in colorant 0, for instance 0.999998, 1e-6, 1e-6 for three,
        // while no fraction is exactly zero.
        s.c[0] = 1.0 - (n - 1) * smallest;
        for (int k = 1; k < n; ++k)
            s.c[k] = smallest;
    }
    predict(setup, colorants, s, true);
    slopes(setup, s);
    double step[largestRecipe];
    const bool solved = setup.byCurve ? curveStep(setup, s, step) : coordinateStep(setup, s, step);
    // Without a usable pivot the start fractions stand, and the returned difference is theirs.
    if (solved)
        update(s, step);
    predict(setup, colorants, s, false);
    for (int k = 0; k < n; ++k)
        amounts[k] = setup.quantity * s.c[k];
    return difference(setup, s);
}

std::vector<Recipe> search(const Setup &setup, const std::vector<ColorantSet> &sets,
                           const std::vector<int> &sizes, int threads, int keep, Match call)
{
    std::vector<Segment> segments;
    long long total = 0;
    for (int set = 0; set < int(sets.size()); ++set) {
        for (int k : sizes) {
            const long long count = combinations(int(sets[set].colorants.size()), k);
            // Sizes larger than the set add no segment, so the segments follow one another without
            // gaps. The sizes themselves must not exceed largestRecipe, the length of the position
            // arrays.
            if (count > 0)
                segments.push_back({set, k, total, count});
            total += count;
        }
    }
    std::atomic<long long> next{0};
    std::vector<std::vector<Recipe>> bests(size_t(std::max(1, threads)));
    auto work = [&](std::vector<Recipe> &best) {
        constexpr long long band = 256;
        for (;;) {
            // Each block of 256 numbers goes to exactly one thread; band here is a block length,
            // not a wavelength band.
            const long long first = next.fetch_add(band);
            if (first >= total)
                return;
            const long long end = std::min(total, first + band);
            size_t index = 0;
            while (segments[index].first + segments[index].count <= first)
                ++index;
            long long number = first;
            // A block may cross segments: if the first holds 100 combinations, block 0 to 255
            // takes those and then 156 from the segments after it. unrank runs once per segment in
            // the block, and advance does the rest.
            for (; index < segments.size() && number < end; ++index) {
                const Segment &segment = segments[index];
                const ColorantSet &set = sets[size_t(segment.set)];
                const int n = int(set.colorants.size());
                int positions[largestRecipe];
                unrank(number - segment.first, n, segment.size, positions);
                const long long segmentEnd = std::min(end, segment.first + segment.count);
                for (; number < segmentEnd; ++number) {
                    const Colorant *picked[largestRecipe];
                    for (int j = 0; j < segment.size; ++j)
                        picked[j] = &set.colorants[size_t(positions[j])];
                    Recipe recipe;
                    recipe.number = number;
                    recipe.dE = call(setup, picked, segment.size, set.k1, recipe.amounts);
                    keepBest(best, recipe, keep);
                    advance(positions, segment.size, n);
                }
            }
        }
    };
    std::vector<std::thread> pool;
    // The calling thread works on bests[0] itself, so one fewer thread is started. bests is not
    // resized afterwards, which keeps the references valid.
    for (size_t t = 1; t < bests.size(); ++t)
        pool.emplace_back(work, std::ref(bests[t]));
    work(bests[0]);
    for (std::thread &thread : pool)
        thread.join();
    // Numbers are unique, so better never ties and the merged list does not depend on which thread
    // handled which block.
    std::vector<Recipe> merged;
    for (const std::vector<Recipe> &best : bests)
        for (const Recipe &recipe : best)
            keepBest(merged, recipe, keep);
    return merged;
}

} // namespace peer
