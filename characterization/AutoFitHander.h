#pragma once

#include "Records.h"

#include <QMetaType>
#include <QObject>
#include <QRunnable>
#include <QVector>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

class QThreadPool;

namespace kq {
class QualityControlEx;
}

// What one band's search reads, copied from the working set when a run starts, so that
// no worker touches the live letdowns or colorant.
struct AutoFitCopy
{
    QVector<tx::letdown> letdowns;
    tx::colorant colorant;
    double saunderson[5] = {}; // k1, ka2, kb2, kc2, kd2
};

// One entry of the search: K and S at the band per letdown and the error sum they give.
struct FitCandidate
{
    QVector<double> K;
    QVector<double> S;
    double error = std::numeric_limits<double>::infinity();
};

// What a band's job hands back to the dialog.
struct AutoFitResult
{
    enum Outcome {
        Unchanged, // fewer than two letdowns, no finite candidate, or stopped
        Accepted,  // already within the tolerance: only the band's refit applies
        Searched   // best K and S of the search, to be written back
    };
    int wavelength = 0;
    Outcome outcome = Unchanged;
    FitCandidate best;
};
Q_DECLARE_METATYPE(AutoFitResult)

// The bands one run searches, from first on, and what each band's search takes.
struct AutoFitBands
{
    int first = 0;
    int count = 0;
    double tolerance = 5.0;
    int iterations = 100000;
    int fitType = 3;
};

// The random search for better K and S of the letdowns at one band, run as a job on a
// thread pool on a copy of the working set. Each job draws from its own generator, so a
// run gives the same result whatever the number of threads.
class AutoFitHander : public QObject, public QRunnable
{
    Q_OBJECT

public:
    explicit AutoFitHander(QObject *parent = nullptr);

    // Stores the job and queues it on the pool. stop, when given, is read every 1000
    // iterations and ends the search without a result.
    void startFit(const AutoFitCopy &copy, unsigned seed, double tolerance, int iterationBudget,
                  int kFitType, int sFitType, int wavelength, QThreadPool *pool,
                  const std::atomic<bool> *stop = nullptr);

    // The working set as a run's jobs read it, taken when the run starts.
    static AutoFitCopy snapshot(const kq::QualityControlEx &model);
    // One job per band, each seeded by its band so the result does not depend on the pool,
    // queued on pool; each finished result reaches onFinished on receiver's thread. The
    // caller keeps the jobs until they have finished.
    static std::vector<std::unique_ptr<AutoFitHander>> startBands(const AutoFitCopy &copy, const AutoFitBands &bands,
                                                                 QThreadPool *pool, const std::atomic<bool> *stop,
                                                                 QObject *receiver,
                                                                 std::function<void(const AutoFitResult &)> onFinished);

    void run() override;
    void run(int wavelength);
    // Refits the copy's colorant at the band and predicts every letdown's reflectance there,
    // in percent, in letdown order. The list is the job's own and is overwritten by the
    // next call.
    const QVector<double> &predict(int wavelength);
    // Sum of |measured - predicted| at the band over the letdowns, in percent.
    double errorSum(int band, const QVector<double> &predicted) const;

    int state() const { return m_state.load(); }
    void setState(int state) { m_state.store(state); }

    // Called on the worker's thread before each band's job starts; tests hold a run there.
    static void setTestGate(std::function<void(int wavelength)> gate);

    double tolerance = 5.0;
    int iterationBudget = 100000;
    int kFitType = 3;
    int sFitType = 3;
    int wavelength = 500;

signals:
    void start();
    void finished(const AutoFitResult &result);

private:
    // The random search at the band from the copy's letdowns; Unchanged when stopped or
    // when no candidate gave a finite error.
    AutoFitResult::Outcome search(int wavelength, FitCandidate &best);
    void perturb(double &value, double best, bool haveCandidate);

    AutoFitCopy m_copy;
    std::minstd_rand m_random;
    const std::atomic<bool> *m_stop = nullptr;
    std::atomic<int> m_state{2};
    QVector<double> m_predicted;
    tx::letdown m_scratch;
};
