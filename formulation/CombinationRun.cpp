#include "CombinationRun.h"

#include "CLogManager.h"
#include "Combinations.h"
#include "RecipePrediction.h"

#include <QMetaType>
#include <QThread>

#include <cstdio>
#include <thread>

CombinationRun::CombinationRun(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<tx::RecipeSearchResult>();
    m_control.progress = [this](qint64 done, qint64 total) { emit progress(done, total); };
    // Connected before anyone else, so that the owner's handler may start the next run.
    connect(this, &CombinationRun::searchFinished, this, [this] { m_busy = false; });
}

CombinationRun::~CombinationRun()
{
    stop();
}

bool CombinationRun::start(const tx::RecipeSearchJob &job)
{
    if (m_busy)
        return false;
    if (m_thread)
        m_thread->wait();
    m_busy = true;
    m_control.stop = false;
    m_thread.reset(QThread::create([this, job] { run(job); }));
    m_thread->start();
    return true;
}

bool CombinationRun::isRunning() const
{
    return m_busy;
}

void CombinationRun::stop()
{
    if (!m_thread)
        return;
    m_control.stop = true;
    m_thread->wait();
    m_busy = false;
}

void CombinationRun::run(const tx::RecipeSearchJob &job)
{
    tx::RecipeSearchResult result;
    std::thread search([&] { result = tx::searchRecipes(job, m_control); });
    logCombinations(job);
    search.join();
    if (m_control.stop)
        return;
    CLogManager::instance().log(2, "%s", "Sort");
    emit searchFinished(result);
}

// "Comb01: 0,1,2,3," for each combination: its number from 1 and its positions.
void CombinationRun::logCombinations(const tx::RecipeSearchJob &job)
{
    CLogManager &log = CLogManager::instance();
    long long number = 0;
    int positions[tx::maximumRecipeColorants];
    char line[32 + 12 * tx::maximumRecipeColorants];
    for (const tx::ColorantSet &set : job.sets) {
        const int n = set.colorants.size();
        for (int k : job.recipeSizes) {
            if (k < 1 || k > tx::maximumRecipeColorants || k > n)
                continue;
            for (int j = 0; j < k; ++j)
                positions[j] = j;
            do {
                if (m_control.stop.load(std::memory_order_relaxed))
                    return;
                int length = std::snprintf(line, sizeof line, "Comb%02lld: ", ++number);
                for (int j = 0; j < k; ++j)
                    length += std::snprintf(line + length, sizeof line - size_t(length), "%d,", positions[j]);
                log.log(2, "%s", line);
            } while (nextCombination(positions, k, n));
        }
    }
}
