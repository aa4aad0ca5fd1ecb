// QsApi's two speed goals, through the shared library against a simulated instrument on a
// pseudo-terminal (trace off):
// - qsMeasureStandard: at least 2,000 calls a second (256 data bytes in three fragments
//   at packet size 128, each acknowledged, plus the handle lookup and the exchange lock);
// - qsOpen and qsClose: at least 500 cycles a second, so closing must never wait out a
//   poll time-out.
#include "LinkFixtures.h"
#include "QsApi.h"
#include "SimulatedLinkInstrument.h"

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool measurements()
{
    SimulatedLinkInstrument simulated;
    SerialPortsVariable ports(simulated.catalogue_entry("COM7"));
    QsHandle handle = qsOpen("COM7");
    if (!handle) {
        std::printf("measurements: the simulated instrument does not answer\n");
        return false;
    }
    QsMeasurementResult record;
    for (int i = 0; i < 200; ++i)
        qsMeasureStandard(handle, &record);
    constexpr int calls = 5000;
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        if (qsMeasureStandard(handle, &record) != QS_SUCCESS) {
            std::printf("measurement %d failed\n", i);
            qsClose(handle);
            return false;
        }
    }
    const double rate = calls / secondsSince(start);
    qsClose(handle);
    std::printf("qsMeasureStandard: %.0f calls per second (goal 2000)\n", rate);
    return rate >= 2000;
}

bool openCloseCycles()
{
    SimulatedLinkInstrument simulated;
    SerialPortsVariable ports(simulated.catalogue_entry("COM7"));
    constexpr int cycles = 1000;
    const auto start = Clock::now();
    for (int i = 0; i < cycles; ++i) {
        QsHandle handle = qsOpen("COM7");
        if (!handle) {
            std::printf("open %d failed\n", i);
            return false;
        }
        qsClose(handle);
    }
    const double rate = cycles / secondsSince(start);
    std::printf("qsOpen + qsClose: %.0f cycles per second (goal 500)\n", rate);
    return rate >= 500;
}

} // namespace

int main()
{
    const bool measuringFast = measurements();
    const bool cyclingFast = openCloseCycles();
    return measuringFast && cyclingFast ? 0 : 1;
}
