#include "CombinationRun.h"

#include "CLogManager.h"
#include "Combinations.h"
#include "RecipePrediction.h"

#include <QMetaType>
#include <QThread>

#include <cstring>
#include <thread>
#include <vector>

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

namespace {

// Bytes of log lines handed to the log at a time.
constexpr int chunkBytes = 64 * 1024;

// value in decimal, with zeros after the sign up to width characters, as printf's "%0*lld".
char *writeDecimal(char *out, long long value, int width)
{
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *out++ = '-';
    for (int pad = width - count - (value < 0 ? 1 : 0); pad > 0; --pad)
        *out++ = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

} // namespace

int CombinationRun::logLine(char *line, long long number, const int *positions, int count)
{
    char *out = line;
    std::memcpy(out, "Comb", 4);
    out = writeDecimal(out + 4, number, 2);
    *out++ = ':';
    *out++ = ' ';
    for (int j = 0; j < count; ++j) {
        out = writeDecimal(out, positions[j], 0);
        *out++ = ',';
    }
    return int(out - line);
}

// The line of each combination: its number from 1 and its positions, handed to the log a
// chunk at a time; a stopped run hands over the lines of the combinations before the stop.
void CombinationRun::logCombinations(const tx::RecipeSearchJob &job)
{
    CLogManager &log = CLogManager::instance();
    std::vector<char> chunk(chunkBytes);
    int used = 0;
    auto flush = [&] {
        log.logLines(2, chunk.data(), used);
        used = 0;
    };
    long long number = 0;
    int positions[tx::maximumRecipeColorants];
    for (const tx::ColorantSet &set : job.sets) {
        const int n = set.colorants.size();
        for (int k : job.recipeSizes) {
            if (k < 1 || k > tx::maximumRecipeColorants || k > n)
                continue;
            for (int j = 0; j < k; ++j)
                positions[j] = j;
            do {
                if (m_control.stop.load(std::memory_order_relaxed)) {
                    flush();
                    return;
                }
                if (used + logLineCapacity(k) + 1 > chunkBytes)
                    flush();
                used += logLine(chunk.data() + used, ++number, positions, k);
                chunk[size_t(used++)] = '\n';
            } while (nextCombination(positions, k, n));
        }
    }
    flush();
}
