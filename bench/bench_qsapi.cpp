// QsApi's two speed goals, through the shared library against a simulated instrument on a
// pseudo-terminal (trace off):
// - qsMeasureStandard: at least 2,000 calls a second (256 data bytes in three fragments
//   at packet size 128, each acknowledged, plus the handle lookup and the exchange lock);
// - qsOpen and qsClose: at least 500 cycles a second, so closing must never wait out a
//   poll time-out;
// and qsMeasureStandard's round trips against the floor: the same bytes exchanged over a
// pseudo-terminal pair with blocking reads (13, 8, 8, 8 bytes out; 136, 128, 37 in), the
// ratio at least 0.80. Run interleaved, so that a busy machine weighs on both alike.
#include "LinkFixtures.h"
#include "QsApi.h"
#include "SimulatedLinkInstrument.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr int calls = 5000;

// qsMeasureStandard calls per second; 0 when a call fails.
double measurementRate()
{
    SimulatedLinkInstrument simulated;
    SerialPortsVariable ports(simulated.catalogue_entry("COM7"));
    QsHandle handle = qsOpen("COM7");
    if (!handle) {
        std::printf("measurements: the simulated instrument does not answer\n");
        return 0;
    }
    QsMeasurementResult record;
    for (int i = 0; i < 200; ++i)
        qsMeasureStandard(handle, &record);
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        if (qsMeasureStandard(handle, &record) != QS_SUCCESS) {
            std::printf("measurement %d failed\n", i);
            qsClose(handle);
            return 0;
        }
    }
    const double rate = calls / secondsSince(start);
    qsClose(handle);
    return rate;
}

// Repeats a read or a write until count bytes went through; false on end or failure.
template <typename Transfer>
bool whole(std::size_t count, Transfer transfer)
{
    for (std::size_t done = 0; done < count;) {
        const ssize_t n = transfer(done);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool readExactly(int fd, std::uint8_t *bytes, std::size_t count)
{
    return whole(count, [&](std::size_t done) { return ::read(fd, bytes + done, count - done); });
}

bool writeAll(int fd, const std::uint8_t *bytes, std::size_t count)
{
    return whole(count, [&](std::size_t done) { return ::write(fd, bytes + done, count - done); });
}

// The floor: the bytes of one measurement exchanged over a raw pseudo-terminal pair, each
// side reading exactly what it awaits with blocking reads. Round trips per second.
double pingPongRate()
{
    static const std::vector<std::size_t> out{13, 8, 8, 8};
    static const std::vector<std::size_t> in{136, 128, 37};
    int master = -1, slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0)
        return 0;
    const int rounds = calls + 200;
    std::thread instrument([&] {
        std::uint8_t buffer[256] = {};
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t step = 0; step < out.size(); ++step) {
                if (!readExactly(master, buffer, out[step]))
                    return;
                if (step < in.size() && !writeAll(master, buffer, in[step]))
                    return;
            }
        }
    });
    std::uint8_t buffer[256] = {};
    double rate = 0;
    auto start = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        if (round == 200)
            start = Clock::now();
        for (std::size_t step = 0; step < out.size(); ++step) {
            if (!writeAll(slave, buffer, out[step]) || (step < in.size() && !readExactly(slave, buffer, in[step])))
                break;
        }
    }
    rate = calls / secondsSince(start);
    instrument.join();
    ::close(slave);
    ::close(master);
    return rate;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool measurements()
{
    constexpr int runs = 5;
    std::vector<double> link, floor, ratios;
    for (int run = 0; run < runs; ++run) {
        link.push_back(measurementRate());
        floor.push_back(pingPongRate());
        ratios.push_back(floor.back() > 0 ? link.back() / floor.back() : 0);
        std::printf("run %d: qsMeasureStandard %.0f/s, pty ping-pong %.0f/s, ratio %.2f\n", run + 1, link.back(),
                    floor.back(), ratios.back());
    }
    const double rate = median(link);
    const double ratio = median(ratios);
    std::printf("qsMeasureStandard: %.0f calls per second (goal 2000)\n", rate);
    std::printf("against the pty ping-pong of the same bytes: %.0f round trips per second, ratio %.2f (goal 0.80)\n",
                median(floor), ratio);
    return rate >= 2000 && ratio >= 0.80;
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
