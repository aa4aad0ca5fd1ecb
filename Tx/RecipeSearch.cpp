#include "RecipeSearch.h"

#include "Combinations.h"
#include "RecipePrediction.h"
#include "RunGate.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace tx {

namespace {

TestGate<const std::atomic<bool> &> &searchGate()
{
    static TestGate<const std::atomic<bool> &> gate;
    return gate;
}

constexpr qint64 largestCount = std::numeric_limits<qint64>::max();
constexpr int progressSteps = 10000;

qint64 saturatingSum(qint64 a, qint64 b)
{
    return a > largestCount - b ? largestCount : a + b;
}

bool isSearchedSize(int k)
{
    return k >= 1 && k <= maximumRecipeColorants;
}

// The combinations of one recipe size within one set, and the number of the first.
struct Segment
{
    int set = 0;
    int size = 0;
    qint64 first = 0;
    qint64 count = 0;
};

QVector<Segment> segmentsOf(const RecipeSearchJob &job)
{
    QVector<Segment> segments;
    qint64 first = 0;
    for (int set = 0; set < job.sets.size(); ++set) {
        for (int k : job.recipeSizes) {
            const qint64 count = isSearchedSize(k) ? combinationCount(job.sets[set].colorants.size(), k) : 0;
            if (count == 0)
                continue;
            segments.append({set, k, first, count});
            first = saturatingSum(first, count);
        }
    }
    return segments;
}

// A set's colorants as the optimisers take them, prepared once per search: the records stay
// where the job holds them and their fit degrees are found once. A colorant whose fit keeps
// a band's value reads its mixture element's K and S as they stand; the search clears them
// before each call, as a fresh mixture has them.
struct PreparedSet
{
    explicit PreparedSet(const ColorantSet &set)
    {
        for (const SearchColorant &colorant : set.colorants) {
            FitDegrees degrees;
            classify(&colorant.coefficients, 1, degrees);
            colorants.push_back(&colorant.coefficients);
            degreeK.push_back(degrees.K[0]);
            degreeS.push_back(degrees.S[0]);
            keepsValues.push_back(degrees.K[0] <= 0 || degrees.S[0] <= 0);
            const bool polynomial = degrees.K[0] >= 1 && degrees.K[0] <= 3 && degrees.S[0] >= 1 && degrees.S[0] <= 3;
            sideBySide = sideBySide && polynomial;
            linear = linear && degrees.K[0] == 1 && degrees.S[0] == 1;
        }
    }

    std::vector<const colorant *> colorants;
    std::vector<signed char> degreeK;
    std::vector<signed char> degreeS;
    std::vector<bool> keepsValues;
    // Every fit a polynomial of one degree per colorant, as recipes side by side take them.
    bool sideBySide = true;
    bool linear = true;
};

// The fits of each colorant position across the lanes, kept from one group of recipes to the
// next: consecutive combinations share most of their colorants, so most positions keep theirs.
struct LaneFits
{
    static constexpr int stride = 2 * 3 * bandCount * maximumRecipeLanes;

    LaneFits()
        : values(size_t(maximumRecipeColorants) * stride)
    {
        for (int k = 0; k < maximumRecipeColorants; ++k)
            rows[k] = values.data() + size_t(k) * stride;
        forget();
    }

    void forget()
    {
        for (auto &position : colorants)
            std::fill(std::begin(position), std::end(position), -1);
    }

    std::vector<double> values;
    double *rows[maximumRecipeColorants];
    int set = -1;
    int colorants[maximumRecipeColorants][maximumRecipeLanes]; // -1: none gathered
};

// One evaluated combination, as much of it as a recipe needs later.
struct Candidate
{
    double dE = 0.0;
    double meta = 0.0;
    qint64 number = 0;
    int segment = 0;
    int positions[maximumRecipeColorants] = {};
    double amounts[maximumRecipeColorants] = {};
    sample predicted;
};

// Finite differences first, ascending; then the order of evaluation. A total order, so
// the kept recipes do not depend on which thread met them.
bool ranksBefore(double dE, qint64 number, const Candidate &other)
{
    const bool finite = std::isfinite(dE);
    const bool otherFinite = std::isfinite(other.dE);
    if (finite != otherFinite)
        return finite;
    if (finite && dE != other.dE)
        return dE < other.dE;
    return number < other.number;
}

// The best candidates met so far, best first, at most capacity of them.
class BestList
{
public:
    explicit BestList(int capacity)
        : m_capacity(capacity)
    {
        m_items.reserve(size_t(std::clamp(capacity, 0, 64)));
    }

    bool admits(double dE, qint64 number) const
    {
        return m_capacity > 0
               && (int(m_items.size()) < m_capacity || ranksBefore(dE, number, m_items.back()));
    }

    // The slot of a candidate that admits() let in, in its place; the worst drops out.
    Candidate &insert(double dE, qint64 number)
    {
        if (int(m_items.size()) == m_capacity)
            m_items.pop_back();
        auto place = m_items.begin();
        while (place != m_items.end() && !ranksBefore(dE, number, *place))
            ++place;
        return *m_items.emplace(place);
    }

    const std::vector<Candidate> &items() const { return m_items; }

private:
    int m_capacity;
    std::vector<Candidate> m_items;
};

class Search
{
public:
    Search(const RecipeSearchJob &job, RecipeSearchControl &control)
        : m_job(job), m_control(control), m_segments(segmentsOf(job)), m_gate(searchGate().hook())
    {
        m_total = m_segments.isEmpty() ? 0 : saturatingSum(m_segments.last().first, m_segments.last().count);
        const int threads = job.threads > 0 ? job.threads : QThread::idealThreadCount();
        m_threadCount = int(std::max<qint64>(1, std::min<qint64>(std::max(1, threads), m_total)));
        for (int set = 0; set < job.sets.size(); ++set) {
            m_prepared.emplace_back(job.sets[set]);
            m_coefficients.push_back({job.sets[set].k1, job.internalReflection[0], job.internalReflection[1],
                                      job.internalReflection[2], job.internalReflection[3]});
        }
        if (job.mode == MatchMode::Coordinates && searchesSideBySide(job.model, m_kernels))
            m_lanes = m_kernels.recipeLanes;
    }

    RecipeSearchResult run();

private:
    struct Worker;

    void work(Worker &worker);
    bool takeBand(qint64 *first, qint64 *end);
    void evaluateBand(Worker &worker, qint64 first, qint64 end);
    void evaluate(Worker &worker, int segmentIndex, qint64 number, const int *positions);
    void evaluateSideBySide(Worker &worker, int segmentIndex, qint64 number, int count);
    void gatherFits(Worker &worker, int set, int size, int lanePositions[][maximumRecipeColorants]);
    void finishBand(qint64 count);
    void reportProgress();
    kq::FormulaEx formulaOf(const Candidate &candidate) const;

    const RecipeSearchJob &m_job;
    RecipeSearchControl &m_control;
    const QVector<Segment> m_segments;
    const RecipeSearchGate m_gate;
    std::vector<PreparedSet> m_prepared;                // per set
    std::vector<std::array<double, 5>> m_coefficients; // per set
    const ksFactor m_factor;                           // no batch factor
    qint64 m_total = 0;
    int m_threadCount = 1;
    // The set the search runs on, and its lanes where recipes go side by side (0: one at a time).
    const MixtureKernels &m_kernels = mixtureKernels();
    int m_lanes = 0;

    std::atomic<qint64> m_next{0};
    std::atomic<qint64> m_done{0};
    QMutex m_progressMutex;
    int m_reportedStep = 0;
};

// What one thread works in, its best recipes included; nothing of it is shared.
struct Search::Worker
{
    explicit Worker(int keep)
        : best(keep)
    {
    }

    BestList best;
    RecipeWorkspace workspace;
    const colorant *colorants[maximumRecipeColorants] = {};
    FitDegrees degrees;
    letdown mixture[maximumRecipeColorants];
    int positions[maximumRecipeColorants] = {};
    double amounts[maximumRecipeColorants] = {};
    LaneFits laneFits;
    RecipeLanes lanes;
};

RecipeSearchResult Search::run()
{
    RecipeSearchResult result;
    result.total = m_total;
    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < m_threadCount; ++t)
        workers.push_back(std::make_unique<Worker>(std::max(0, m_job.keep)));
    if (m_total > 0) {
        std::vector<std::thread> threads;
        for (int t = 1; t < m_threadCount; ++t)
            threads.emplace_back([this, &workers, t] { work(*workers[size_t(t)]); });
        work(*workers[0]);
        for (std::thread &thread : threads)
            thread.join();
    }
    result.evaluated = m_done.load();
    result.stopped = m_control.stop.load() && result.evaluated < m_total;

    BestList merged(std::max(0, m_job.keep));
    for (const std::unique_ptr<Worker> &worker : workers) {
        for (const Candidate &candidate : worker->best.items()) {
            if (merged.admits(candidate.dE, candidate.number))
                merged.insert(candidate.dE, candidate.number) = candidate;
        }
    }
    for (const Candidate &candidate : merged.items())
        result.best.append(formulaOf(candidate));
    return result;
}

void Search::work(Worker &worker)
{
    qint64 first = 0;
    qint64 end = 0;
    while (!m_control.stop.load(std::memory_order_relaxed) && takeBand(&first, &end)) {
        if (m_gate)
            m_gate(m_control.stop);
        evaluateBand(worker, first, end);
    }
}

// The next band of numbers; false once every number is taken. A band is a share of what is
// left for each thread, between smallestBand and largestBand numbers: large while much is
// left, so that taking one costs nothing beside its optimiser calls, and small towards the
// end, so that a thread the system holds up for a while holds up the search for little.
bool Search::takeBand(qint64 *first, qint64 *end)
{
    constexpr qint64 smallestBand = 16;
    constexpr qint64 largestBand = 4096;
    qint64 start = m_next.load(std::memory_order_relaxed);
    qint64 size = 0;
    do {
        if (start >= m_total)
            return false;
        const qint64 share = (m_total - start) / (qint64(m_threadCount) * 8);
        size = std::min(std::clamp(share, smallestBand, largestBand), m_total - start);
    } while (!m_next.compare_exchange_weak(start, start + size, std::memory_order_relaxed));
    *first = start;
    *end = start + size;
    return true;
}

// The numbers first to end - 1, which may reach over into the next segments.
void Search::evaluateBand(Worker &worker, qint64 first, qint64 end)
{
    int index = 0;
    while (m_segments[index].first + m_segments[index].count <= first)
        ++index;
    qint64 number = first;
    for (; index < m_segments.size() && number < end; ++index) {
        const Segment &segment = m_segments[index];
        const int n = m_job.sets[segment.set].colorants.size();
        combinationAt(number - segment.first, n, segment.size, worker.positions);
        const qint64 segmentEnd = std::min(end, segment.first + segment.count);
        const bool sideBySide = m_lanes > 0 && segment.size >= 2 && m_prepared[size_t(segment.set)].sideBySide;
        while (number < segmentEnd) {
            if (m_control.stop.load(std::memory_order_relaxed)) {
                finishBand(number - first);
                return;
            }
            if (sideBySide) {
                const int count = int(std::min<qint64>(m_lanes, segmentEnd - number));
                evaluateSideBySide(worker, index, number, count);
                number += count;
            } else {
                evaluate(worker, index, number, worker.positions);
                nextCombination(worker.positions, segment.size, n);
                ++number;
            }
        }
    }
    finishBand(number - first);
}

// One optimiser call on a mixture as fresh as a zeroed one: of the mixture the optimisers
// read only what they wrote in the same call, but for the K and S of colorants that keep
// values. The record of a recipe is written only when the recipe is kept.
void Search::evaluate(Worker &worker, int segmentIndex, qint64 number, const int *positions)
{
    const Segment &segment = m_segments[segmentIndex];
    const int k = segment.size;
    const PreparedSet &set = m_prepared[size_t(segment.set)];
    for (int j = 0; j < k; ++j) {
        const size_t p = size_t(positions[j]);
        worker.colorants[j] = set.colorants[p];
        worker.degrees.K[j] = set.degreeK[p];
        worker.degrees.S[j] = set.degreeS[p];
        if (set.keepsValues[p]) {
            std::fill(std::begin(worker.mixture[j].K), std::end(worker.mixture[j].K), 0.0);
            std::fill(std::begin(worker.mixture[j].S), std::end(worker.mixture[j].S), 0.0);
        }
    }
    const PickedRecipe recipe{worker.colorants, &worker.degrees, worker.mixture, k, &m_factor,
                              m_coefficients[size_t(segment.set)].data()};
    const double dE = m_job.mode == MatchMode::Coordinates
                          ? searchStepByCoordinates(worker.amounts, recipe, m_job.model, worker.workspace)
                          : searchStepByCurve(worker.amounts, recipe, m_job.model, worker.workspace);
    if (!worker.best.admits(dE, number))
        return;
    Candidate &kept = worker.best.insert(dE, number);
    finishSearchStep(kept.predicted, kept.meta, recipe, m_job.model, worker.workspace);
    kept.dE = dE;
    kept.number = number;
    kept.segment = segmentIndex;
    std::copy(positions, positions + k, kept.positions);
    std::copy(worker.amounts, worker.amounts + k, kept.amounts);
}

// The next count combinations (at most the lanes) side by side, from worker.positions, which
// move on past them. Lanes beyond count repeat the first combination and are not read.
void Search::evaluateSideBySide(Worker &worker, int segmentIndex, qint64 number, int count)
{
    const Segment &segment = m_segments[segmentIndex];
    const int k = segment.size;
    const int n = m_job.sets[segment.set].colorants.size();
    int lanePositions[maximumRecipeLanes][maximumRecipeColorants];
    for (int l = 0; l < m_lanes; ++l) {
        const int *positions = l < count ? worker.positions : lanePositions[0];
        std::copy(positions, positions + k, lanePositions[l]);
        if (l < count)
            nextCombination(worker.positions, k, n);
    }
    gatherFits(worker, segment.set, k, lanePositions);
    RecipeLanes &lanes = worker.lanes;
    lanes.kernels = &m_kernels;
    lanes.size = k;
    lanes.lanes = (1u << count) - 1u;
    lanes.linear = m_prepared[size_t(segment.set)].linear;
    lanes.fits = worker.laneFits.rows;
    lanes.coefficients = m_coefficients[size_t(segment.set)].data();
    searchStepLanes(lanes, m_job.model);
    for (int l = 0; l < count; ++l) {
        const qint64 at = number + l;
        if (lanes.refused & (1u << l)) {
            evaluate(worker, segmentIndex, at, lanePositions[l]);
            continue;
        }
        const double dE = lanes.dE[l];
        if (!worker.best.admits(dE, at))
            continue;
        Candidate &kept = worker.best.insert(dE, at);
        finishLane(kept.predicted, kept.meta, lanes, l, m_job.model, worker.workspace);
        kept.dE = dE;
        kept.number = at;
        kept.segment = segmentIndex;
        std::copy(lanePositions[l], lanePositions[l] + k, kept.positions);
        laneAmounts(lanes, l, m_job.model, kept.amounts);
    }
}

// The fits of each position of the lanes' combinations, gathered again only where the
// colorants differ from those of the last group.
void Search::gatherFits(Worker &worker, int set, int size, int lanePositions[][maximumRecipeColorants])
{
    LaneFits &fits = worker.laneFits;
    if (fits.set != set) {
        fits.forget();
        fits.set = set;
    }
    const PreparedSet &prepared = m_prepared[size_t(set)];
    const int rows = prepared.linear ? 1 : 3;
    for (int j = 0; j < size; ++j) {
        bool same = true;
        for (int l = 0; l < m_lanes; ++l)
            same = same && fits.colorants[j][l] == lanePositions[l][j];
        if (same)
            continue;
        const colorant *colorants[maximumRecipeLanes];
        signed char degreesK[maximumRecipeLanes], degreesS[maximumRecipeLanes];
        for (int l = 0; l < m_lanes; ++l) {
            const size_t p = size_t(lanePositions[l][j]);
            colorants[l] = prepared.colorants[p];
            degreesK[l] = prepared.degreeK[p];
            degreesS[l] = prepared.degreeS[p];
            fits.colorants[j][l] = lanePositions[l][j];
        }
        m_kernels.gatherFits(colorants, degreesK, degreesS, rows, fits.rows[j]);
    }
}

// Progress is reported when it has gone up by a ten-thousandth of the total, and always
// for the last band, so there are at most 10,000 reports. A thread that finds another one
// reporting goes on with its work, unless it finished the last band: on a busy machine the
// reporter may be held up, and the others must not queue behind it.
void Search::finishBand(qint64 count)
{
    const bool last = m_done.fetch_add(count) + count == m_total;
    if (!m_control.progress || count == 0)
        return;
    if (last)
        m_progressMutex.lock();
    else if (!m_progressMutex.tryLock())
        return;
    reportProgress();
    m_progressMutex.unlock();
}

// Under m_progressMutex.
void Search::reportProgress()
{
    const qint64 done = m_done.load();
    const auto scaled = static_cast<unsigned __int128>(done) * progressSteps / static_cast<unsigned __int128>(m_total);
    const int step = int(scaled);
    if (step <= m_reportedStep)
        return;
    m_reportedStep = step;
    m_control.progress(done, m_total);
}

kq::FormulaEx Search::formulaOf(const Candidate &candidate) const
{
    const Segment &segment = m_segments[candidate.segment];
    const ColorantSet &set = m_job.sets[segment.set];
    QVector<kq::FormulaColorant> colorants;
    colorants.reserve(segment.size);
    for (int j = 0; j < segment.size; ++j) {
        const SearchColorant &colorant = set.colorants[candidate.positions[j]];
        colorants.append(kq::FormulaColorant(colorant.name, candidate.amounts[j], colorant.numero));
    }
    return kq::FormulaEx(candidate.predicted, colorants, candidate.dE, set.file, candidate.meta,
                         m_job.mode == MatchMode::Curve);
}

} // namespace

qint64 recipeSearchTotal(const RecipeSearchJob &job)
{
    qint64 total = 0;
    for (const Segment &segment : segmentsOf(job))
        total = saturatingSum(total, segment.count);
    return total;
}

RecipeSearchResult searchRecipes(const RecipeSearchJob &job, RecipeSearchControl &control)
{
    return Search(job, control).run();
}

void setRecipeSearchGate(RecipeSearchGate gate)
{
    searchGate().set(std::move(gate));
}

} // namespace tx
