// QsApi's two speed goals, through the shared library on a pseudo-terminal (trace off):
// - qsMeasureStandard: at least 2,000 calls a second (256 data bytes in three fragments
//   at packet size 128, each acknowledged, plus the handle lookup and the exchange lock);
// - qsOpen and qsClose against the simulated instrument: at least 500 cycles a second, so
//   closing must never wait out a poll time-out;
// and qsMeasureStandard's round trips against the floor: the same bytes exchanged over a
// pseudo-terminal pair with blocking reads (13, 8, 8, 8 bytes out; 136, 128, 37 in), the
// ratio at least 0.80 on a quiet machine and 0.60 beside a load on every processor
// (--loaded), and the processor time of a call at most 1.5 times that of a floor round
// trip. The instrument of both sides is the same lean loop of blocking reads and writes,
// so the sides differ only in the host; both run in this process, and the process's
// processor clock counts each side whole, instrument included. Run interleaved in short
// blocks, so that a busy machine weighs on both alike.
#include "LinkFixtures.h"
#include "QsApi.h"
#include "datapacket.h"
#include "SimulatedLinkInstrument.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <ctime>
#include <pthread.h>
#include <pty.h>
#include <string>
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

double secondsOf(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Processor seconds of every thread of this process so far.
double processorSeconds()
{
    return secondsOf(CLOCK_PROCESS_CPUTIME_ID);
}

// What a block of calls took: wall-clock seconds (negative when a call failed), processor
// seconds of the whole process, and of the host's side alone: the whole less the
// instrument's thread, which stands for the device.
struct BlockTime
{
    double seconds = -1;
    double processor = 0;
    double host = 0;
};

// Each run alternates blocks of the two sides, so that a load that comes and goes within a
// run weighs on both alike; a run's figures are its blocks' calls over their summed times.
constexpr int runs = 5;
constexpr int blocks = 10;
constexpr int block_calls = 500;
constexpr int warm_up = 200;

// A pause between blocks: threads that just ran leave the scheduler's view of the processors
// loaded for some tens of milliseconds, which would weigh on the next block's placement.
void settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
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

// Runs a timed block on a thread of its own: the scheduler then judges each block's caller
// afresh, so that neither side inherits what the other's threads did before it.
template <typename Block, typename InstrumentClock>
BlockTime onFreshThread(Block block, InstrumentClock instrumentSeconds)
{
    BlockTime time;
    const double processorStart = processorSeconds();
    const double instrumentStart = instrumentSeconds();
    std::thread caller([&] { time.seconds = block(); });
    caller.join();
    time.processor = processorSeconds() - processorStart;
    time.host = time.processor - (instrumentSeconds() - instrumentStart);
    return time;
}

// A raw pseudo-terminal pair whose master side a thread of its own serves as the
// instrument, with blocking reads; its processor time is the instrument's share. The
// instrument's blocking read ends when the last slave handle goes.
class InstrumentPty
{
public:
    template <typename Serve>
    explicit InstrumentPty(Serve serve)
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
            return;
        m_path = name;
        m_instrument = std::thread([this, serve] { serve(m_master); });
    }
    ~InstrumentPty()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_instrument.joinable())
            m_instrument.join();
        if (m_master >= 0)
            ::close(m_master);
    }
    InstrumentPty(const InstrumentPty &) = delete;
    InstrumentPty &operator=(const InstrumentPty &) = delete;

    bool ok() const { return m_instrument.joinable(); }
    int slave() const { return m_slave; }
    const std::string &path() const { return m_path; }
    double processorSeconds()
    {
        clockid_t clock;
        return pthread_getcpuclockid(m_instrument.native_handle(), &clock) == 0 ? secondsOf(clock) : 0;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
    std::thread m_instrument;
};

// The instrument of the link side: as lean as the floor's, blocking reads of exactly the
// bytes the host sends and writes of answers made once, so that the two sides differ only
// in the host. It answers the connect handshake (session 7, packet size 128, device type 2)
// and then every measurement with the acknowledgement and the first of three response
// fragments in one write, as the floor sends its 136 bytes. It checks nothing: a host that
// sent other bytes would lose step and its calls would fail.
class ScriptedInstrument
{
public:
    std::string catalogueEntry() const
    {
        return "COM7=" + m_pty.path() + "|STMicroelectronics Virtual COM Port|STMicroelectronics";
    }
    double processorSeconds() { return m_pty.processorSeconds(); }

private:
    using Bytes = std::vector<std::uint8_t>;

    static Bytes answers()
    {
        Bytes record(257);
        record[0] = 35;
        for (std::size_t i = 1; i < record.size(); ++i)
            record[i] = std::uint8_t(i * 7);
        Bytes bytes{0xAA, 0x55, 0xA7, 0x07, 0x01, 0x00, 0x00, 0x00};
        const std::uint32_t words[] = {0x40000000, 0x40000001, 0x00000002};
        for (std::size_t fragment = 0; fragment < 3; ++fragment) {
            const std::size_t offset = fragment * 116;
            const Bytes frame = orv::frame::instrument_data(
                7, words[fragment], record.data() + offset, std::min<std::size_t>(116, record.size() - offset));
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        }
        return bytes;   // 136, 128 and 37 bytes
    }

    static void serve(int master)
    {
        const Bytes connectReply{0xAA, 0x55, 0xA2, 0x07, 0x01, 0x80, 0x00, 0x05, 0x02, 0x00, 0x00, 0x00, 0x00};
        const Bytes measurement = answers();
        const std::size_t cut[] = {0, 136, 264, 301};
        std::uint8_t buffer[64];
        if (!readExactly(master, buffer, 9) || !writeAll(master, connectReply.data(), connectReply.size()) ||
            !readExactly(master, buffer, 4))
            return;
        for (;;) {
            if (!readExactly(master, buffer, 13))
                return;
            for (std::size_t step = 0; step < 3; ++step) {
                if (!writeAll(master, measurement.data() + cut[step], cut[step + 1] - cut[step]) ||
                    !readExactly(master, buffer, 8))
                    return;
            }
        }
    }

    InstrumentPty m_pty{&ScriptedInstrument::serve};
};

// qsMeasureStandard on the scripted instrument.
class LinkSide
{
public:
    LinkSide()
    {
        m_ports.set(m_instrument.catalogueEntry());
        m_handle = qsOpen("COM7");
    }
    ~LinkSide() { qsClose(m_handle); }

    bool ok() const { return m_handle != 0; }
    // The time of count calls; negative seconds when a call fails.
    BlockTime run(int count)
    {
        return onFreshThread([&] {
            QsMeasurementResult record;
            const auto start = Clock::now();
            for (int i = 0; i < count; ++i) {
                if (qsMeasureStandard(m_handle, &record) != QS_SUCCESS)
                    return -1.0;
            }
            return secondsSince(start);
        }, [this] { return m_instrument.processorSeconds(); });
    }

private:
    ScriptedInstrument m_instrument;
    SerialPortsVariable m_ports;
    QsHandle m_handle = 0;
};

// The floor: the bytes of one measurement exchanged over a raw pseudo-terminal pair, each
// side reading exactly what it awaits with blocking reads.
class FloorSide
{
public:
    bool ok() const { return m_pty.ok(); }
    // The time of count round trips; negative seconds when the exchange breaks.
    BlockTime run(int count)
    {
        return onFreshThread([&] {
            std::uint8_t buffer[256] = {};
            const auto start = Clock::now();
            for (int round = 0; round < count; ++round) {
                for (std::size_t step = 0; step < std::size(out); ++step) {
                    if (!writeAll(m_pty.slave(), buffer, out[step]) ||
                        (step < std::size(in) && !readExactly(m_pty.slave(), buffer, in[step])))
                        return -1.0;
                }
            }
            return secondsSince(start);
        }, [this] { return m_pty.processorSeconds(); });
    }

private:
    static constexpr std::size_t out[] = {13, 8, 8, 8};
    static constexpr std::size_t in[] = {136, 128, 37};

    static void serve(int master)
    {
        std::uint8_t buffer[256] = {};
        for (;;) {
            for (std::size_t step = 0; step < std::size(out); ++step) {
                if (!readExactly(master, buffer, out[step]))
                    return;
                if (step < std::size(in) && !writeAll(master, buffer, in[step]))
                    return;
            }
        }
    }

    InstrumentPty m_pty{&FloorSide::serve};
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A side's figures over one run of blocks.
struct Tally
{
    double seconds = 0;
    double processor = 0;
    double host = 0;
    bool add(const BlockTime &time)
    {
        seconds += time.seconds;
        processor += time.processor;
        host += time.host;
        return time.seconds >= 0;
    }
    double rate() const { return blocks * block_calls / seconds; }
    double microsecondsPerCall() const { return processor * 1e6 / (blocks * block_calls); }
    double hostMicrosecondsPerCall() const { return host * 1e6 / (blocks * block_calls); }
};

bool measurements(bool loaded)
{
    const double ratioGoal = loaded ? 0.60 : 0.80;
    LinkSide link;
    FloorSide floor;
    if (!link.ok() || !floor.ok() || link.run(warm_up).seconds < 0 || floor.run(warm_up).seconds < 0) {
        std::printf("measurements: the simulated instrument or the pseudo-terminal pair does not answer\n");
        return false;
    }
    std::vector<double> linkRates, floorRates, ratios, processorRatios, hostRatios;
    for (int run = 0; run < runs; ++run) {
        Tally linkTally, floorTally;
        for (int block = 0; block < blocks; ++block) {
            const bool linkRan = linkTally.add(link.run(block_calls));
            settle();
            const bool floorRan = floorTally.add(floor.run(block_calls));
            settle();
            if (!linkRan || !floorRan) {
                std::printf("run %d: %s failed\n", run + 1, !linkRan ? "a measurement" : "the ping-pong");
                return false;
            }
        }
        linkRates.push_back(linkTally.rate());
        floorRates.push_back(floorTally.rate());
        ratios.push_back(linkRates.back() / floorRates.back());
        processorRatios.push_back(linkTally.microsecondsPerCall() / floorTally.microsecondsPerCall());
        hostRatios.push_back(linkTally.hostMicrosecondsPerCall() / floorTally.hostMicrosecondsPerCall());
        std::printf("run %d: qsMeasureStandard %.0f/s, pty ping-pong %.0f/s, ratio %.2f; processor per call "
                    "%.0f us (host %.0f), per round trip %.0f us (host %.0f), ratio %.2f (host %.2f)\n",
                    run + 1, linkRates.back(), floorRates.back(), ratios.back(), linkTally.microsecondsPerCall(),
                    linkTally.hostMicrosecondsPerCall(), floorTally.microsecondsPerCall(),
                    floorTally.hostMicrosecondsPerCall(), processorRatios.back(), hostRatios.back());
    }
    const double rate = median(linkRates);
    const double ratio = median(ratios);
    const double processorRatio = median(processorRatios);
    std::printf("qsMeasureStandard: %.0f calls per second (goal 2000 on a quiet machine)\n", rate);
    std::printf("against the pty ping-pong of the same bytes: %.0f round trips per second, ratio %.2f (goal %.2f)\n",
                median(floorRates), ratio, ratioGoal);
    std::printf("processor time of a call against a round trip of the ping-pong, instruments included: ratio %.2f "
                "(goal 1.50 at most); the host's side alone: ratio %.2f\n",
                processorRatio, median(hostRatios));
    return (loaded || rate >= 2000) && ratio >= ratioGoal && processorRatio <= 1.5;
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

// --loaded: the machine runs a load on every processor beside the benchmark, which the
// ratio to the floor must withstand at 0.60; the calls per second are then no goal.
int main(int argc, char **argv)
{
    const bool loaded = argc > 1 && std::strcmp(argv[1], "--loaded") == 0;
    const bool measuringFast = measurements(loaded);
    const bool cyclingFast = openCloseCycles();
    return measuringFast && cyclingFast ? 0 : 1;
}
