/*
 * Looks, band by band, for K and S values whose predicted reflectances come closer to the measured
 * ones. startBands builds and connects one worker per band, then startFit fills each and queues it
 * on the pool. There, run scores the letdowns as they are and calls search only if that sum misses
 * the tolerance. Both score through predict and errorSum; predict refits the worker's own colorant
 * and reuses its buffers, so a worker serves one job at a time.
 */
#include "AutoFitHander.h"

#include "CurveFitting.h"
#include "KubelkaMunk.h"
#include "QualityControlEx.h"
#include "Records.h"
#include "RunGate.h"

#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

tx::TestGate<int> &testGate()
{
    static tx::TestGate<int> gate;
    return gate;
}

constexpr int stopCheckInterval = 1000;

// A sum that is not a number cannot be compared: it counts as the worst possible.
double comparable(double error)
{
    // Without this a first NaN would stay the best error for good, since no later error compares
    // below it.
    return std::isfinite(error) ? error : std::numeric_limits<double>::infinity();
}

} // namespace

AutoFitHander::AutoFitHander(QObject *parent)
    : QObject(parent)
{
    // The pool would otherwise delete the job after run, while the unique_ptr from startBands
    // still owns it.
    setAutoDelete(false);
}

void AutoFitHander::setTestGate(std::function<void(int)> gate)
{
    testGate().set(std::move(gate));
}

void AutoFitHander::startFit(const AutoFitCopy &copy, unsigned seed, double tolerance_, int iterationBudget_,
                             int kFitType_, int sFitType_, int wavelength_, QThreadPool *pool,
                             const std::atomic<bool> *stop)
{
    m_copy = copy;
    m_random.seed(seed);
    tolerance = tolerance_;
    iterationBudget = iterationBudget_;
    kFitType = kFitType_;
    sFitType = sFitType_;
    wavelength = wavelength_;
    m_stop = stop;
    m_predicted.resize(m_copy.letdowns.size());
    emit start();
    m_state.store(0);
    // Queued last: the worker reads the fields above without a lock, and predict writes
    // m_predicted by index, so it must already have its size.
    pool->start(this);
}

void AutoFitHander::run()
{
    run(wavelength);
}

const QVector<double> &AutoFitHander::predict(int wavelength_)
{
    const int b = tx::bandOf(wavelength_);
    const int n = m_copy.letdowns.size();
    const tx::letdown *letdowns = m_copy.letdowns.constData();
    tx::fitKSAtWavelength(&m_copy.colorant, letdowns, n, kFitType, sFitType, true, b);
    const double *c = m_copy.saunderson;
    for (int i = 0; i < n; ++i) {
        const tx::letdown &source = letdowns[i];
        m_scratch.cc = source.cc;
        m_scratch.K[b] = source.K[b];
        m_scratch.S[b] = source.S[b];
        tx::evaluateColorantAtBand(&m_copy.colorant, &m_scratch, b);
        // Below full concentration the letdown's second component counts too; its K_2 and S_2 are
        // added as they stand, with no weighting by 1 - cc here.
        if (source.cc < 1) {
            m_scratch.K[b] += source.K_2[b];
            m_scratch.S[b] += source.S_2[b];
        }
        // K and S give the internal reflectance first; the inverse Saunderson step then turns it
        // into the reflectance that is compared with the measurement.
        tx::rintFromKSAtBand(&m_scratch, b);
        tx::inverseSaundersonAtBand(&m_scratch, b, c[0], c[1], c[2], c[3], c[4]);
        m_predicted[i] = m_scratch.reflectance[b] * 100;
    }
    return m_predicted;
}

double AutoFitHander::errorSum(int band, const QVector<double> &predicted) const
{
    // It is a sum, not a mean: six letdowns each off by 1 percent give 6, which misses a tolerance
    // of 5.
    double sum = 0.0;
    for (int i = 0; i < predicted.size(); ++i)
        sum += std::fabs(m_copy.letdowns.at(i).reflectance[band] * 100 - predicted.at(i));
    return sum;
}

// A value above zero jumps to 0, 0.2, ..., 1.8 times itself (before any candidate) or times
// the best candidate's value; zero or less restarts at 0, 0.1, ..., 0.9.
void AutoFitHander::perturb(double &value, double best, bool haveCandidate)
{
    // With r = 7 a value of 2 becomes 2.8 before any candidate, and 4.2 once the best is 3. The
    // current value picks the branch, so one that drew 0 restarts at r / 10 next time.
    const int r = static_cast<int>(m_random() % 10);
    if (value > 0)
        value = (haveCandidate ? best : value) * (2.0 * r / 10.0);
    else
        value = r / 10.0;
}

void AutoFitHander::run(int wavelength_)
{
    testGate().pass(wavelength_);
    AutoFitResult result;
    result.wavelength = wavelength_;
    const int b = tx::bandOf(wavelength_);
    if (m_copy.letdowns.size() < 2)
        result.outcome = AutoFitResult::Unchanged;
    else if (comparable(errorSum(b, predict(wavelength_))) < tolerance)
        result.outcome = AutoFitResult::Accepted;
    else
        result.outcome = search(wavelength_, result.best);
    m_state.store(2);
    emit finished(result);
}

AutoFitResult::Outcome AutoFitHander::search(int wavelength_, FitCandidate &best)
{
    QVector<tx::letdown> &letdowns = m_copy.letdowns;
    const int n = letdowns.size();
    const int b = tx::bandOf(wavelength_);
    // The vector may still share its data with the other workers' copies; this non-const loop
    // detaches it, so each search writes its own letdowns.
    for (tx::letdown &l : letdowns) {
        l.flag_use_K[b] = 1;
        l.flag_use_S[b] = 1;
        if (l.K[b] < 0)
            l.K[b] = 0;
        if (l.S[b] < 0)
            l.S[b] = 0;
    }

    // Only the best candidate is ever read again, so only it is kept; an equal error does
    // not replace it.
    best.K.resize(n);
    best.S.resize(n);
    bool haveCandidate = false;
    for (qint64 iteration = 0; iteration <= iterationBudget; ++iteration) {
        if (m_stop && iteration % stopCheckInterval == 0 && m_stop->load(std::memory_order_relaxed))
            return AutoFitResult::Unchanged;
        for (int i = 0; i < n; ++i) {
            perturb(letdowns[i].K[b], best.K.at(i), haveCandidate);
            perturb(letdowns[i].S[b], best.S.at(i), haveCandidate);
        }
        const double error = comparable(errorSum(b, predict(wavelength_)));
        // The first candidate is taken even with an infinite error; any finite one then replaces
        // it.
        if (!haveCandidate || error < best.error) {
            for (int i = 0; i < n; ++i) {
                best.K[i] = letdowns.at(i).K[b];
                best.S[i] = letdowns.at(i).S[b];
            }
            best.error = error;
            haveCandidate = true;
        }
    }
    return std::isfinite(best.error) ? AutoFitResult::Searched : AutoFitResult::Unchanged;
}

AutoFitCopy AutoFitHander::snapshot(const kq::QualityControlEx &model)
{
    AutoFitCopy copy;
    copy.letdowns = model.letdowns();
    copy.colorant = model.colorant();
    // The order must match predict, which passes c[0] to c[4] on by position.
    const double saunderson[] = {model.k1(), model.ka2(), model.kb2(), model.kc2(), model.kd2()};
    std::copy(std::begin(saunderson), std::end(saunderson), copy.saunderson);
    return copy;
}

std::vector<std::unique_ptr<AutoFitHander>> AutoFitHander::startBands(const AutoFitCopy &copy, const AutoFitBands &bands,
                                                                     QThreadPool *pool, const std::atomic<bool> *stop,
                                                                     QObject *receiver,
                                                                     std::function<void(const AutoFitResult &)> onFinished)
{
    // The queued connection below stores a copy of the result in an event, which needs the type
    // registered.
    qRegisterMetaType<AutoFitResult>();
    std::vector<std::unique_ptr<AutoFitHander>> workers;
    for (int i = 0; i < bands.count; ++i) {
        auto worker = std::make_unique<AutoFitHander>();
        connect(worker.get(), &AutoFitHander::finished, receiver, onFinished, Qt::QueuedConnection);
        workers.push_back(std::move(worker));
    }
    // Every worker is in the list before the first one starts, so a quick finish never
    // meets a list that is still growing.
    for (int i = 0; i < bands.count; ++i) {
        const int band = bands.first + i;
        // The added 1 keeps bands 0 and 1 apart: minstd_rand turns a seed of 0 into 1, so both
        // would draw the same numbers.
        workers[i]->startFit(copy, 1u + static_cast<unsigned>(band), bands.tolerance, bands.iterations,
                             bands.fitType, bands.fitType, tx::wavelengthOf(band), pool, stop);
    }
    return workers;
}
