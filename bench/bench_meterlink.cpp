// Meterlink against simulated instruments that answer at once. Goals:
// - findSpecroDevice over 32 listed ports, the instrument's port last: under 10 ms;
// - connection and one measurement: under 50 ms for the WR2040, QS4100 and WR5040; the CM2600D
//   adds its fixed 1000 ms wait for the rest of a reply;
// - the WR5040 behind the eighth of eight "STMicroelectronics Virtual COM Port" ports whose
//   first seven answer with device type 2: under 500 ms.
// Only the ports listed here are seen (TINTRIX_SERIAL_PORTS_ONLY=1 is set below).

#include "Meterlink.h"
#include "PortVariableHolder.h"
#include "SimulatedCm2600d.h"
#include "SimulatedLinkInstrument.h"
#include "SimulatedWr2040.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int rounds = 10;

// Times the step ten times and returns the fastest round in milliseconds, so a round slowed by
// other load on the machine does not count. Whatever the step constructs and destroys is inside
// the timed span. Nanoseconds are divided by 1e6 to keep fractions: 2,350,000 ns gives 2.35.
template <typename Step>
double bestMs(Step step)
{
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        step();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

// Sets the whole port list, replacing the previous scenario's. Entries are separated by
// semicolons, each as name=path|description|manufacturer.
void listPorts(const QString &entries)
{
    holdPortVariable(orv::PortVariable::Ports, {true, entries.toStdString()});
}

// Every entry ends in a semicolon, so the caller can append another directly. A count of 31 yields
// COM1 to COM31, which leaves COM40 free for the instrument in search().
QString fillerPorts(int count)
{
    QString entries;
    for (int i = 0; i < count; ++i)
        entries += QStringLiteral("COM%1=/dev/null|Communications Port|Standard port types;").arg(i + 1);
    return entries;
}

// A time equal to the goal already counts as missed. A miss is only printed and does not change
// the exit code.
void report(const char *what, double ms, double goal)
{
    std::printf("%-58s %9.2f ms  (goal %g ms)%s\n", what, ms, goal, ms < goal ? "" : "  MISSED");
}

void search()
{
    SimulatedWr2040 instrument;
    listPorts(fillerPorts(31) + QStringLiteral("COM40=%1|SCI USB2Serial|").arg(QString::fromStdString(instrument.slavePath())));
    // Made once, outside the timed step, so the ten rounds measure the search alone.
    Meterlink meterlink;
    report("findSpecroDevice, 32 ports, instrument last", bestMs([&] { meterlink.findSpecroDevice(); }), 10);
}

void connectAndMeasure(const char *what, const QString &entry, double goal)
{
    listPorts(entry);
    // A new Meterlink in each round makes every round connect from scratch; its construction and
    // destruction count towards the time. A failed round prints a line but is still timed.
    const double ms = bestMs([] {
        Meterlink meterlink;
        QVector<double> values;
        if (!meterlink.connection() || !meterlink.measure(values))
            std::printf("  failed\n");
    });
    report(what, ms, goal);
}

// Only the device type differs between callers: 0 for the WR5040, 2 for the QS4100 and for the
// seven ports ahead of the WR5040.
std::unique_ptr<SimulatedLinkInstrument> linkInstrument(std::uint32_t deviceType)
{
    auto instrument = std::make_unique<SimulatedLinkInstrument>();
    instrument->set_connect_reply(7, 128, deviceType);
    SimulatedLinkInstrument::Switches switches;
    switches.close_reply = true;
    instrument->set_switches(switches);
    return instrument;
}

void wr5040BehindSevenOthers()
{
    // Owns all eight instruments until the timing is over, since the listed entries refer to them.
    // Indexes 0 to 6 get type 2; index 7, listed as COM8, gets type 0.
    std::vector<std::unique_ptr<SimulatedLinkInstrument>> instruments;
    QString entries;
    for (int i = 0; i < 8; ++i) {
        instruments.push_back(linkInstrument(i < 7 ? 2 : 0));
        entries += QString::fromStdString(instruments.back()->catalogue_entry("COM" + std::to_string(i + 1))) + ';';
    }
    listPorts(entries);
    report("connection, WR5040 behind seven of device type 2", bestMs([] {
               Meterlink meterlink;
               if (!meterlink.connection())
                   std::printf("  failed\n");
           }), 500);
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the first search, or the machine's own ports could join the listed ones.
    holdPortVariable(orv::PortVariable::PortsOnly, {true, std::string("1")});
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    search();
    {
        SimulatedWr2040 instrument;
        connectAndMeasure("connection + measure, WR2040",
                          QStringLiteral("COM3=%1|SCI USB2Serial|").arg(QString::fromStdString(instrument.slavePath())), 50);
    }
    {
        const auto instrument = linkInstrument(0);
        connectAndMeasure("connection + measure, WR5040",
                          QString::fromStdString(instrument->catalogue_entry("COM4")), 50);
    }
    {
        const auto instrument = linkInstrument(2);
        instrument->set_data(35, SimulatedLinkInstrument::Bytes(256, 0));   // mode 0: block A
        connectAndMeasure("connection + measure, QS4100",
                          QString::fromStdString(instrument->catalogue_entry("COM6", "USB-SERIAL CH340")), 50);
    }
    {
        // The goal of 1050 is the fixed 1000 ms wait plus the 50 ms allowed to the others, so ten
        // rounds take at least ten seconds.
        SimulatedCm2600d instrument;
        connectAndMeasure("connection + measure, CM2600D (1000 ms wait included)",
                          QStringLiteral("COM5=%1||KONICA MINOLTA,INC.").arg(QString::fromStdString(instrument.slavePath())),
                          1050);
    }
    wr5040BehindSevenOthers();
    return 0;
}
