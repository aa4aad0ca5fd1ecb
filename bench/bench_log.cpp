// Log lines per second: what CLogManager::log costs its caller, how fast the log thread
// moves queued lines into the file while the program runs, and how long stop() takes for
// the rest. The combination search logs one line per combination, 3,262,623 lines for
// 39 colorants taken 6 at a time. Run: bench_log [lines] (default 100,000).

#include "CLogManager.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Counts the lines of the log files, reading only what was added since the last call.
class LineCounter
{
public:
    explicit LineCounter(const QString &folder)
        : m_folder(folder)
    {
    }

    long lines()
    {
        for (const QString &name : QDir(m_folder).entryList(QDir::Files)) {
            QFile file(QDir(m_folder).filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            qint64 &offset = m_offsets[name];
            file.seek(offset);
            const QByteArray added = file.readAll();
            offset += added.size();
            m_lines += added.count('\n');
        }
        return m_lines;
    }

private:
    QString m_folder;
    QHash<QString, qint64> m_offsets;
    long m_lines = 0;
};

long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    const long lines = argc > 1 ? std::atol(argv[1]) : 100000;
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    LineCounter counter(folder.filePath(QStringLiteral("log")));
    CLogManager &log = CLogManager::instance();

    const Clock::time_point start = Clock::now();
    for (long i = 0; i < lines; ++i)
        log.log(2, "Comb%02ld: %d,%d,%d,%d,%d,%d,", i + 1, 0, 1, 2, 3, 4, int(i % 39));
    const double logging = secondsSince(start);
    std::printf("log():   %10.0f lines/s (%5.2f us per line), %ld lines\n", lines / logging,
                1e6 * logging / lines, lines);

    // The writer while the program runs, from the first log() call, for at most five
    // seconds after the last.
    const Clock::time_point logged = Clock::now();
    long inFile = 0;
    while (secondsSince(logged) < 5.0 && (inFile = counter.lines()) < lines)
        QThread::msleep(20);
    const double writing = secondsSince(start);
    std::printf("writer:  %10.0f lines/s while running (%ld lines in the file %.2f s after the first call)\n",
                inFile / writing, inFile, writing);

    const Clock::time_point stopping = Clock::now();
    log.stop();
    const double stopped = secondsSince(stopping);
    const long rest = counter.lines() - inFile;
    std::printf("stop():  %10.0f lines/s for the rest (%ld lines in %.2f s)\n", stopped > 0 ? rest / stopped : 0.0,
                rest, stopped);
    std::printf("peak memory: %ld MB\n", peakKilobytes() / 1024);
    return 0;
}
