// Automatic colour matching over a generated database of 5 colorant files of 30 colorants
// each (a white, a black and 28 absorbers), under three different weighting tables (D65, A,
// TL84): one complete run through the worker, the database read included, is
// 5 x (C(30,4) + C(30,5) + C(30,6)) = 3,818,430 optimiser calls. Goal: under 0.3 s on 16
// cores (best of five) and under 100 MB peak resident memory. Also the one-thread time,
// the number of progress signals, whether both runs report the same recipes bit for bit and
// a fingerprint of them to compare builds by. An argument N runs one run on N threads alone.

#include "AutoColorMatchEx.h"
#include "ColorantFixtures.h"
#include "DatabaseFixture.h"
#include "QualityControlEx.h"
#include "Settings.h"
#include "TxSql.h"

#include <QCoreApplication>
#include <QThread>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int fileCount = 5;
constexpr int colorantsPerFile = 30;
constexpr long long callsPerRun = 5LL * (27405 + 142506 + 593775);

long peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void fillDatabase(const DatabaseFixture &database)
{
    for (int file = 0; file < fileCount; ++file) {
        const QString name = QStringLiteral("File %1").arg(file + 1);
        for (int i = 0; i < colorantsPerFile; ++i) {
            // The white and the black, then absorbers that differ from file to file.
            const int which = i < 2 ? i : 2 + file * (colorantsPerFile - 2) + (i - 2);
            database.insertColorant(name, i + 1, QStringLiteral("Colorant %1").arg(i + 1),
                                    colorantFixtures::synthetic(which), 0.04 + 0.002 * file);
        }
    }
}

struct RunOutcome
{
    double seconds = 0.0;
    int progressSignals = 0;
    double lastProgress = 0.0;
    QVector<kq::FormulaEx> best;
};

// As the window starts a run: inputs, a new thread, run() through its start; the time runs
// until toStop reaches this thread.
RunOutcome timedRun(AutoColorMatchEx &worker, int threads)
{
    RunOutcome outcome;
    bool ended = false;
    QObject receiver;
    QObject::connect(&worker, &AutoColorMatchEx::progress, &receiver, [&](double value) {
        ++outcome.progressSignals;
        outcome.lastProgress = value;
    }, Qt::QueuedConnection);
    QObject::connect(&worker, &AutoColorMatchEx::top10Result, &receiver,
                     [&](QVector<kq::FormulaEx> *list) { outcome.best = *list; }, Qt::QueuedConnection);
    QObject::connect(&worker, &AutoColorMatchEx::toStop, &receiver, [&] { ended = true; }, Qt::QueuedConnection);
    worker.setThreadCount(threads);
    worker.setStopFlag(false);
    const Clock::time_point start = Clock::now();
    worker.setRunInputs(kq::TxSql::instance().databasePath(), kq::QualityControlEx::instance()->snapshot());
    startRunThread(&worker);
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    QCoreApplication::processEvents();
    return outcome;
}

// FNV-1a over every bit of the reported recipes: one line to compare builds by.
quint64 fingerprint(const QVector<kq::FormulaEx> &best)
{
    quint64 hash = 14695981039346656037ull;
    const auto add = [&hash](const void *data, size_t size) {
        const auto *bytes = static_cast<const unsigned char *>(data);
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    for (const kq::FormulaEx &formula : best) {
        const tx::sample predicted = formula.sample();
        const double dE = formula.dE();
        add(&predicted, sizeof predicted);
        add(&dE, sizeof dE);
        add(&formula.mi, sizeof formula.mi);
        for (const kq::FormulaColorant &colorant : formula.colorants()) {
            const double quantity = colorant.quantity();
            const int numero = colorant.numero();
            add(&quantity, sizeof quantity);
            add(&numero, sizeof numero);
        }
    }
    return hash;
}

void report(const char *label, int threads, const RunOutcome &outcome)
{
    std::printf("%s on %2d thread(s): %7.3f s, %10.0f calls/s, %5d progress signals (last %.0f), best dE %.4f\n", label,
                threads, outcome.seconds, callsPerRun / outcome.seconds, outcome.progressSignals, outcome.lastProgress,
                outcome.best.isEmpty() ? -1.0 : outcome.best.first().dE());
}

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quiet);
    QCoreApplication application(argc, argv);
    DatabaseFixture database;
    fillDatabase(database);
    tx::writeSetting(tx::Setting::Illuminant1, IlluminantD65);
    tx::writeSetting(tx::Setting::Illuminant2, IlluminantA);
    tx::writeSetting(tx::Setting::Illuminant3, IlluminantTL84);
    kq::QualityControlEx::instance()->updateIlluminant();
    const tx::sample standard = colorantFixtures::mixedStandard({0, 5, 9, 14}, {0.6, 0.2, 0.1, 0.1});
    kq::QualityControlEx::instance()->setStandarSample(kq::SampleEx(QStringLiteral("standard"), standard, kq::OriginNone));

    AutoColorMatchEx worker;
    if (argc > 1) {
        // A thread count runs that one run alone, for a profiler.
        const int threads = std::atoi(argv[1]);
        const RunOutcome outcome = timedRun(worker, threads);
        report("complete run", threads, outcome);
        std::printf("top 10 fingerprint %016llx\n", fingerprint(outcome.best));
        return 0;
    }
    const int cores = QThread::idealThreadCount();
    RunOutcome fastest;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const RunOutcome outcome = timedRun(worker, 0);
        report("complete run", cores, outcome);
        if (attempt == 0 || outcome.seconds < fastest.seconds)
            fastest = outcome;
    }
    const RunOutcome serial = timedRun(worker, 1);
    report("complete run", 1, serial);
    std::printf("best of five on %d threads: %.3f s (goal 0.3 s); peak memory %ld MB (goal 100 MB); "
                "top 10 equal to one thread bit for bit: %s; top 10 fingerprint %016llx\n",
                cores, fastest.seconds, peakMegabytes(), colorantFixtures::sameRecipes(fastest.best, serial.best) ? "yes" : "NO",
                fingerprint(serial.best));
    return 0;
}
