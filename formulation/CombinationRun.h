#pragma once

#include "RecipeSearch.h"

#include <QObject>

#include <memory>

class QThread;

// One recipe search of the formulation window at a time, off the GUI thread: the search
// runs on every core while the run's own thread writes the log line of each combination,
// in the order of evaluation. Reports arrive as queued signals on the owner's thread.
class CombinationRun : public QObject
{
    Q_OBJECT

public:
    explicit CombinationRun(QObject *parent = nullptr);
    // Stops a run in progress and waits for all its threads.
    ~CombinationRun() override;

    // Starts a search of the job; refused (false) while one runs.
    bool start(const tx::RecipeSearchJob &job);
    bool isRunning() const;
    // Ends the run in progress at its next combination and waits for its threads; no
    // searchFinished follows.
    void stop();

    // The log text of one combination, "Comb01: 0,1,2,3," for number 1 and positions 0..3,
    // as "Comb%02lld: " and "%d," for each position print it; written without the
    // formatting library, which would take most of a run of millions of combinations.
    // line has room for logLineCapacity(count) characters; returns the length (no newline).
    static int logLine(char *line, long long number, const int *positions, int count);
    static constexpr int logLineCapacity(int count) { return 4 + 20 + 2 + 12 * count; }

signals:
    void progress(qint64 done, qint64 total);
    void searchFinished(const tx::RecipeSearchResult &result);

private:
    void run(const tx::RecipeSearchJob &job);
    void logCombinations(const tx::RecipeSearchJob &job);

    std::unique_ptr<QThread> m_thread;
    tx::RecipeSearchControl m_control;
    // From start() until the result has reached this thread or the run was stopped; the
    // run's thread may still be ending after that.
    bool m_busy = false;
};
