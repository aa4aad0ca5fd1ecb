// Automatic colour matching over a generated database of 5 colorant files of 30 colorants
// each (a white, a black and 28 absorbers), under three different weighting tables (D65, A,
// TL84): one complete run through the worker, the database read included, is
// 5 x (C(30,4) + C(30,5) + C(30,6)) = 3,818,430 optimiser calls. Goals: best of five under
// 0.15 s on 16 cores on a quiet machine, at most the time of the tuned peer on 16 threads
// and on one, and under 100 MB peak resident memory. Also the number of progress signals,
// whether both runs report the same recipes bit for bit and a fingerprint of them to compare
// builds by (with the default kernel set the program's fingerprint does not change from one
// kernel set build to the next; the wider sets may round differently). Beside each run two
// peers search the same combinations on as many threads, interleaved with it: RecipePeer's
// plain C++ of the same arithmetic and its tuned build, both built for this processor; the
// ratios of the times are printed, and the machine's load before and after, since the
// machine may be shared. Arguments: a thread count N runs one run on N threads alone;
// "default" runs on the default kernel set, and the name of another set ("AVX2") on that
// set; "peer" or "tuned" with N runs that peer alone.

#include "AutoColorMatchEx.h"
#include "ColorantFixtures.h"
#include "DatabaseFixture.h"
#include "MixtureKernels.h"
#include "PeerSetup.h"
#include "QualityControlEx.h"
#include "Settings.h"
#include "TxSql.h"

#include <QCoreApplication>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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
    double firstProgressAfter = 0.0; // seconds: the database read and the start of the threads
    QVector<kq::FormulaEx> best;
};

// As the window starts a run: inputs, a new thread, run() through its start; the time runs
// until toStop reaches this thread.
RunOutcome timedRun(AutoColorMatchEx &worker, int threads)
{
    RunOutcome outcome;
    bool ended = false;
    Clock::time_point start;
    QObject receiver;
    QObject::connect(&worker, &AutoColorMatchEx::progress, &receiver, [&](double value) {
        if (outcome.progressSignals++ == 0)
            outcome.firstProgressAfter = std::chrono::duration<double>(Clock::now() - start).count();
        outcome.lastProgress = value;
    }, Qt::QueuedConnection);
    QObject::connect(&worker, &AutoColorMatchEx::top10Result, &receiver,
                     [&](QVector<kq::FormulaEx> *list) { outcome.best = *list; }, Qt::QueuedConnection);
    QObject::connect(&worker, &AutoColorMatchEx::toStop, &receiver, [&] { ended = true; }, Qt::QueuedConnection);
    worker.setThreadCount(threads);
    worker.setStopFlag(false);
    start = Clock::now();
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
    std::printf("%s on %2d thread(s): %7.3f s (first progress after %.3f s), %10.0f calls/s, %5d progress signals "
                "(last %.0f), best dE %.4f\n", label,
                threads, outcome.seconds, outcome.firstProgressAfter, callsPerRun / outcome.seconds,
                outcome.progressSignals, outcome.lastProgress,
                outcome.best.isEmpty() ? -1.0 : outcome.best.first().dE());
}

// The colorant files as fillDatabase writes them, for the peer.
std::vector<peer::ColorantSet> peerSets()
{
    std::vector<peer::ColorantSet> sets;
    for (int file = 0; file < fileCount; ++file) {
        peer::ColorantSet set;
        set.k1 = 0.04 + 0.002 * file;
        for (int i = 0; i < colorantsPerFile; ++i) {
            const int which = i < 2 ? i : 2 + file * (colorantsPerFile - 2) + (i - 2);
            set.colorants.push_back(peerSetup::colorant(colorantFixtures::synthetic(which)));
        }
        sets.push_back(set);
    }
    return sets;
}

struct PeerOutcome
{
    double seconds = 0.0;
    double bestDE = 0.0;
};

PeerOutcome timedPeer(const peer::Setup &setup, const std::vector<peer::ColorantSet> &sets, int threads,
                      peer::Match call)
{
    const Clock::time_point start = Clock::now();
    const std::vector<peer::Recipe> best = peer::search(setup, sets, {4, 5, 6}, threads, 10, call);
    PeerOutcome outcome;
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    outcome.bestDE = best.empty() ? -1.0 : best.front().dE;
    return outcome;
}

void reportPeer(const char *label, int threads, const PeerOutcome &outcome, double projectSeconds)
{
    std::printf("%-12s on %2d thread(s): %7.3f s, %10.0f calls/s, best dE %.4f; ratio %.3f\n", label, threads,
                outcome.seconds, callsPerRun / outcome.seconds, outcome.bestDE, projectSeconds / outcome.seconds);
}

// The load averages over 1, 5 and 15 minutes, as uptime prints them.
void reportLoad(const char *when)
{
    double load[3] = {-1.0, -1.0, -1.0};
    if (std::FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = load[1] = load[2] = -1.0;
        std::fclose(file);
    }
    std::printf("load average %s: %.2f, %.2f, %.2f on %d processors\n", when, load[0], load[1], load[2],
                QThread::idealThreadCount());
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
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
    // The kernel set first: the standard is predicted with it too.
    int threadsAlone = 0;
    enum class PeerAlone { None, Careful, Tuned } peerAlone = PeerAlone::None;
    for (int i = 1; i < argc; ++i) {
        const auto named = [&](const tx::MixtureKernels *set) { return std::strcmp(argv[i], set->name) == 0; };
        const std::vector<const tx::MixtureKernels *> sets = tx::supportedMixtureKernels();
        const auto set = std::find_if(sets.begin(), sets.end(), named);
        if (std::strcmp(argv[i], "default") == 0)
            tx::setMixtureKernels(*sets.front());
        else if (set != sets.end())
            tx::setMixtureKernels(**set);
        else if (std::strcmp(argv[i], "peer") == 0)
            peerAlone = PeerAlone::Careful;
        else if (std::strcmp(argv[i], "tuned") == 0)
            peerAlone = PeerAlone::Tuned;
        else
            threadsAlone = std::atoi(argv[i]);
    }
    DatabaseFixture database;
    fillDatabase(database);
    tx::writeSetting(tx::Setting::Illuminant1, IlluminantD65);
    tx::writeSetting(tx::Setting::Illuminant2, IlluminantA);
    tx::writeSetting(tx::Setting::Illuminant3, IlluminantTL84);
    kq::QualityControlEx::instance()->updateIlluminant();
    const tx::sample standard = colorantFixtures::mixedStandard({0, 5, 9, 14}, {0.6, 0.2, 0.1, 0.1});
    kq::QualityControlEx::instance()->setStandarSample(kq::SampleEx(QStringLiteral("standard"), standard, kq::OriginNone));

    std::printf("kernel set %s\n", tx::mixtureKernels().name);
    const kq::ModelSnapshot model = kq::QualityControlEx::instance()->snapshot();
    const peer::Setup setup = peerSetup::setup(model, false);
    const std::vector<peer::ColorantSet> sets = peerSets();

    AutoColorMatchEx worker;
    if (threadsAlone > 0) {
        // One run alone, for a profiler.
        if (peerAlone != PeerAlone::None) {
            const bool tuned = peerAlone == PeerAlone::Tuned;
            reportPeer(tuned ? "tuned peer" : "peer", threadsAlone,
                       timedPeer(setup, sets, threadsAlone, tuned ? peer::matchTuned : peer::match), 0.0);
            return 0;
        }
        const RunOutcome outcome = timedRun(worker, threadsAlone);
        report("complete run", threadsAlone, outcome);
        std::printf("top 10 fingerprint %016llx\n", fingerprint(outcome.best));
        return 0;
    }
    reportLoad("before");
    const int cores = QThread::idealThreadCount();
    RunOutcome fastest;
    std::vector<double> project, peers, tunedPeers, ratios, tunedRatios;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const RunOutcome outcome = timedRun(worker, 0);
        report("complete run", cores, outcome);
        if (attempt == 0 || outcome.seconds < fastest.seconds)
            fastest = outcome;
        const PeerOutcome other = timedPeer(setup, sets, cores, peer::match);
        reportPeer("peer", cores, other, outcome.seconds);
        const PeerOutcome tuned = timedPeer(setup, sets, cores, peer::matchTuned);
        reportPeer("tuned peer", cores, tuned, outcome.seconds);
        project.push_back(outcome.seconds);
        peers.push_back(other.seconds);
        tunedPeers.push_back(tuned.seconds);
        ratios.push_back(outcome.seconds / other.seconds);
        tunedRatios.push_back(outcome.seconds / tuned.seconds);
    }
    const RunOutcome serial = timedRun(worker, 1);
    report("complete run", 1, serial);
    const PeerOutcome serialPeer = timedPeer(setup, sets, 1, peer::match);
    reportPeer("peer", 1, serialPeer, serial.seconds);
    const PeerOutcome serialTuned = timedPeer(setup, sets, 1, peer::matchTuned);
    reportPeer("tuned peer", 1, serialTuned, serial.seconds);
    reportLoad("after");
    const double bestPeer = *std::min_element(peers.begin(), peers.end());
    const double bestTuned = *std::min_element(tunedPeers.begin(), tunedPeers.end());
    std::printf("on %d threads: best of five %.3f s (goal 0.15 s on a quiet machine); peer %.3f s, ratio of the "
                "bests %.3f; tuned peer %.3f s, ratio of the bests %.3f (goal 1.00)\n",
                cores, fastest.seconds, bestPeer, fastest.seconds / bestPeer, bestTuned, fastest.seconds / bestTuned);
    std::printf("on %d threads: medians %.3f s, peer %.3f s, tuned peer %.3f s; median ratios %.3f and %.3f\n", cores,
                median(project), median(peers), median(tunedPeers), median(ratios), median(tunedRatios));
    std::printf("on 1 thread: %.3f s, peer %.3f s, ratio %.3f; tuned peer %.3f s, ratio %.3f (goal 1.00)\n",
                serial.seconds, serialPeer.seconds, serial.seconds / serialPeer.seconds, serialTuned.seconds,
                serial.seconds / serialTuned.seconds);
    std::printf("peak memory %ld MB (goal 100 MB); top 10 equal to one thread bit for bit: %s; top 10 fingerprint %016llx\n",
                peakMegabytes(), colorantFixtures::sameRecipes(fastest.best, serial.best) ? "yes" : "NO",
                fingerprint(serial.best));
    return 0;
}
