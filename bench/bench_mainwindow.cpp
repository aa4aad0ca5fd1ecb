// The whole main window with its docks on a long quality-control list, as the program runs
// it: a saved list of 1,000 and of 10,000 entries (a standard and samples, every curve
// shown) in a fresh application folder, the window made and shown, and samples added one at
// a time. Printed per list: the time from the window's making until the list is back in
// the table and the curves and the event loop is idle (goal under 8 s at 10,000), the time
// an added sample keeps the program busy, up to the idle event loop again (goals under 50 ms
// at 1,000 and under 1 s at 10,000), and the resident memory (goal under 300 MB at 10,000).
// Each list runs in a process of its own so that the memory figures are its own.
// Run: bench_mainwindow [entries ...] (default 1000 10000).

#include "DatabaseFixture.h"
#include "MainWindow.h"
#include "QcListFile.h"
#include "QualityControl.h"
#include "QualityControlEx.h"
#include "SpectralCurveItems.h"
#include "SpectralCurveView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

kq::SampleEx measuredSample(int index)
{
    tx::sample record;
    const double peak = 450.0 + (index % 25) * 10.0;
    const double height = 40.0 + (index % 7) * 5.0;
    for (int i = 0; i < tx::bandCount; ++i) {
        const double offset = (400.0 + 10.0 * i - peak) / 60.0;
        record.reflectance[i] = 20.0 + height * std::exp(-offset * offset);
    }
    record.flag_spec = 1;
    record.visible = 1;
    return kq::SampleEx(QStringLiteral("Sunflower batch %1").arg(index), record, kq::OriginMeasurement);
}

// qc.dat of a standard and samples, written as the program writes it.
bool writeList(int samples)
{
    kq::QualityControlEx &model = *kq::QualityControlEx::instance();
    model.clear();
    model.standarSamples() << measuredSample(1000000);
    for (int i = 0; i < samples; ++i)
        model.samples() << measuredSample(i);
    const bool written = saveQcFile();
    model.clear();
    return written;
}

long residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
    }
    return -1;
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Runs the event loop until nothing is left to do: posted events, zero timers and paints.
void settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

int curveCount(MainWindow &window)
{
    auto *view = window.findChild<SpectralCurveView *>();
    if (!view)
        return -1;
    for (QGraphicsItem *item : view->QGraphicsView::scene()->items()) {
        if (auto *curves = dynamic_cast<SpectralCurvesItem *>(item))
            return curves->curves().size();
    }
    return -1;
}

int tableRows(MainWindow &window)
{
    auto *table = window.findChild<QualityControl *>()->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    return table->rowCount();
}

int runList(int samples)
{
    DatabaseFixture database;
    if (!QDir::setCurrent(database.folder().path()) || !writeList(samples)) {
        std::fprintf(stderr, "cannot prepare the application folder\n");
        return 1;
    }
    const int entries = samples + 1;
    const long before = residentMegabytes();

    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<MainWindow>();
    window->show();
    // The list comes back 300 ms after the window is made, once the event loop turns.
    auto *qualityControl = window->findChild<QualityControl *>();
    while (!qualityControl->hasReadList() || tableRows(*window) != entries)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
    const double ready = timer.nsecsElapsed() / 1e9;
    const int curves = curveCount(*window);

    const int additions = 10;
    double worst = 0;
    double total = 0;
    for (int i = 0; i < additions; ++i) {
        QElapsedTimer busy;
        busy.start();
        kq::QualityControlEx::instance()->addSample(measuredSample(samples + i));
        settle();
        const double milliseconds = busy.nsecsElapsed() / 1e6;
        worst = std::max(worst, milliseconds);
        total += milliseconds;
    }
    const bool shown = tableRows(*window) == entries + additions && curveCount(*window) == entries + additions;
    // The model's own share of an addition: every entry recomputed under the three
    // illuminants.
    QElapsedTimer recompute;
    recompute.start();
    kq::QualityControlEx::instance()->recalculate();
    const double recomputeMilliseconds = recompute.nsecsElapsed() / 1e6;
    const long resident = residentMegabytes();

    std::printf("%6d entries: ready %7.2f s after making (%d curves)   add %8.1f ms mean, %8.1f ms worst "
                "(of which the model's recomputation %.1f ms)   RSS %4ld MB (%ld MB before the window), "
                "peak %4ld MB%s\n",
                entries, ready, curves, total / additions, worst, recomputeMilliseconds, resident, before,
                peakMegabytes(), shown ? "" : "   NOT ALL SHOWN");
    std::fflush(stdout);
    window.reset();
    kq::QualityControlEx::instance()->clear();
    return shown ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's traces would drown the figures.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication application(argc, argv);
    QStringList sizes = application.arguments().mid(1);
    const bool child = sizes.size() == 2 && sizes.first() == QStringLiteral("--list");
    if (child)
        return runList(sizes.last().toInt());

    if (sizes.isEmpty())
        sizes = QStringList{QStringLiteral("1000"), QStringLiteral("10000")};
    std::printf("main window with its docks; goals: add < 50 ms at 1,000; ready < 8 s, add < 1 s, "
                "RSS < 300 MB at 10,000\n");
    std::fflush(stdout);
    int failures = 0;
    for (const QString &size : qAsConst(sizes)) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--list"), QString::number(size.toInt() - 1)});
        run.waitForFinished(-1);
        if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
