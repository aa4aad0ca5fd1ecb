// The instrument panel over the real Meterlink on its worker thread, against simulated
// instruments on pseudo-terminals. Goals:
// - from a Measure click to the new row in the quality-control table, 300 samples in the
//   list, a WR2040 that answers at once: under 50 ms; the same for the link instrument
//   (WR5040), and Meterlink's measure call alone for both, for comparison;
// - the longest gap between two turns of the GUI event loop while the worker waits 5 s on
//   an instrument that does not answer: under 30 ms.
// Only the ports listed here are seen (TINTRIX_SERIAL_PORTS_ONLY=1 is set below).

#include "AppFolder.h"
#include "Meterlink.h"
#include "PortVariableHolder.h"
#include "QualityControl.h"
#include "QualityControlEx.h"
#include "Settings.h"
#include "SimulatedLinkInstrument.h"
#include "SimulatedWr2040.h"
#include "Spectrometernew.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int rounds = 15;
constexpr int listSize = 300;

void listPorts(const std::string &entry)
{
    holdPortVariable(orv::PortVariable::Ports, {true, entry});
}

void report(const char *what, const std::vector<double> &ms, double goal)
{
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::printf("%-58s %8.2f ms median, %8.2f ms best", what, median, sorted.front());
    if (goal > 0)
        std::printf("  (goal %g ms)%s", goal, median < goal ? "" : "  MISSED");
    std::printf("\n");
}

void fillList(kq::QualityControlEx &model)
{
    model.standarSamples().clear();
    model.samples().clear();
    tx::sample record;
    record.flag_spec = 1;
    record.visible = 1;
    for (int band = 0; band < tx::bandCount; ++band)
        record.reflectance[band] = 30.0 + band;
    model.setStandarSample(kq::SampleEx(QStringLiteral("standard"), record, kq::OriginNone));
    QVector<kq::SampleEx> entries;
    for (int i = 0; i < listSize; ++i) {
        record.reflectance[i % tx::bandCount] += 0.5;
        entries << kq::SampleEx(QStringLiteral("batch %1").arg(i), record, kq::OriginNone);
    }
    model.addSamples(entries);
}

// Turns the event loop until done() holds or the time is up.
template <typename Done>
bool spinUntil(Done done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

bool connect(Spectrometernew &panel)
{
    bool connected = false;
    auto connection = QObject::connect(&panel, &Spectrometernew::signalShowMsg, [&](const QString &message) {
        connected = message == QStringLiteral("Connect success!");
    });
    panel.findChild<QTimer *>(QStringLiteral("connectTimer"))->stop();
    emit panel.callConnection();
    const bool answered = spinUntil([&] { return connected; });
    QObject::disconnect(connection);
    return answered;
}

void clickToRow(const char *what, const std::string &entry, QTableWidget &table)
{
    kq::QualityControlEx &model = *kq::QualityControlEx::instance();
    listPorts(entry);
    Spectrometernew panel;
    panel.show();
    if (!connect(panel)) {
        std::printf("%-58s connection failed\n", what);
        return;
    }
    auto *measure = panel.findChild<QPushButton *>(QStringLiteral("pushButton_measure"));
    std::vector<double> ms;
    for (int round = 0; round < rounds; ++round) {
        fillList(model);
        QCoreApplication::processEvents();
        const int rows = table.rowCount();
        QElapsedTimer clock;
        clock.start();
        measure->click();
        if (!spinUntil([&] { return table.rowCount() > rows; })) {
            std::printf("%-58s no row\n", what);
            return;
        }
        ms.push_back(clock.nsecsElapsed() / 1e6);
        // The controls come back with the result; wait for them before the next click.
        spinUntil([&] { return measure->isEnabled(); });
    }
    report(what, ms, 50);
}

void measureCallAlone(const char *what, const std::string &entry)
{
    listPorts(entry);
    Meterlink meterlink;
    if (!meterlink.connection()) {
        std::printf("%-58s connection failed\n", what);
        return;
    }
    std::vector<double> ms;
    for (int round = 0; round < rounds; ++round) {
        QVector<double> values;
        QElapsedTimer clock;
        clock.start();
        if (!meterlink.measure(values))
            std::printf("  failed\n");
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    report(what, ms, 0);
}

std::unique_ptr<SimulatedLinkInstrument> linkInstrument()
{
    auto instrument = std::make_unique<SimulatedLinkInstrument>();
    instrument->set_connect_reply(7, 128, 0);
    SimulatedLinkInstrument::Switches switches;
    switches.close_reply = true;
    instrument->set_switches(switches);
    return instrument;
}

// A zero-interval timer fires once per turn of the loop; the longest pause between two of
// its shots is the longest the window went without handling its events.
void longestGapWhileWaiting()
{
    SimulatedWr2040 instrument;
    listPorts(instrument.catalogueEntry("COM7", "SCI USB2Serial"));
    Spectrometernew panel;
    panel.show();
    if (!connect(panel)) {
        std::printf("silent instrument: connection failed\n");
        return;
    }
    PtyInstrument::Switches silent;
    silent.silent = true;
    instrument.setSwitches(silent);
    const int before = instrument.requests();
    bool answered = false;
    QObject::connect(&panel, &Spectrometernew::signalShowMsg, [&] { answered = true; });
    emit panel.callMeasure();
    spinUntil([&] { return instrument.requests() > before; });

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    turn.start();
    spinUntil([&] { return clock.elapsed() >= 5000; }, 6000);
    turn.stop();
    if (answered)
        std::printf("  the measurement ended before the 5 s were up\n");
    std::printf("%-58s %8.2f ms  (goal 30 ms)%s\n", "longest gap between loop turns, worker waiting 5 s",
                longest / 1e6, longest / 1e6 < 30 ? "" : "  MISSED");
    // The driver gives up at once when the instrument goes away, so the panel closes quickly.
    instrument.unplug();
}

} // namespace

int main(int argc, char **argv)
{
    holdPortVariable(orv::PortVariable::PortsOnly, {true, std::string("1")});
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QTemporaryDir folder;
    tx::setApplicationFolder(folder.path());
    QDir::setCurrent(folder.path());   // the log goes here
    {
        QualityControl window;
        window.setHeaderLabels(sampleTableHeaderLabels());
        window.resize(1000, 600);
        window.show();
        auto *table = window.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        {
            SimulatedWr2040 instrument;
            clickToRow("Measure click to new row, 300 samples, WR2040", instrument.catalogueEntry("COM7", "SCI USB2Serial"),
                       *table);
            measureCallAlone("Meterlink measure call alone, WR2040", instrument.catalogueEntry("COM7", "SCI USB2Serial"));
        }
        {
            const auto instrument = linkInstrument();
            clickToRow("Measure click to new row, 300 samples, WR5040 (link)", instrument->catalogue_entry("COM4"), *table);
            measureCallAlone("Meterlink measure call alone, WR5040 (link)", instrument->catalogue_entry("COM4"));
        }
        longestGapWhileWaiting();
        kq::QualityControlEx::instance()->standarSamples().clear();
        kq::QualityControlEx::instance()->samples().clear();
    }
    tx::setApplicationFolder(QString());
    return 0;
}
