// The instrument link's two speed goals, each on one core:
// - DataParser and the CRC check on a stream of 64-byte data frames: at least 2 million
//   frames a second;
// - measurement round trips through orv::qs::Spectrophotometer against a simulated
//   instrument on a pseudo-terminal, trace off: at least 2,000 a second. A round trip is
//   command 35 answered with 256 data bytes in three fragments at packet size 128, each
//   acknowledged.

#include "LinkFixtures.h"
#include "SimulatedLinkInstrument.h"
#include "datapacket.h"
#include "dataparser.h"
#include "linkcodes.h"
#include "spectrophotometer.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool parse_frames()
{
    constexpr int frame_count = 200000;
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> payload(52);
    for (int i = 0; i < frame_count; ++i) {
        for (std::size_t j = 0; j < payload.size(); ++j)
            payload[j] = std::uint8_t(i + j);
        const auto frame = orv::frame::instrument_data(7, std::uint32_t(i) & 0xFFFFFF, payload.data(), payload.size());
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    double best = 0;
    for (int pass = 0; pass < 5; ++pass) {
        DataParser parser(500);
        int good = 0;
        const auto start = Clock::now();
        for (std::size_t offset = 0; offset < stream.size();) {
            offset += parser.parse(stream.data(), offset, stream.size() - offset);
            orv::frame::DataView view;
            if (parser.state == DataParser::complete && orv::frame::view_data(parser.frame.data(), parser.frame.size(), view))
                good += view.crc_ok;
        }
        const double rate = frame_count / seconds_since(start);
        if (good != frame_count) {
            std::printf("parser: %d of %d frames intact\n", good, frame_count);
            return false;
        }
        best = std::max(best, rate);
    }
    std::printf("DataParser + CRC, 64-byte frames: %.2f million frames/s (goal 2)\n", best / 1e6);
    return best >= 2e6;
}

bool round_trips()
{
    SimulatedLinkInstrument simulated;
    SerialPortsVariable ports(simulated.catalogue_entry("COM7"));
    simulated.set_connect_reply(7, 128, 2);
    orv::qs::Spectrophotometer instrument;
    if (!instrument.protocol().open("COM7") || instrument.protocol().connect(5000) != orv::code::success) {
        std::printf("round trips: the simulated instrument does not answer\n");
        return false;
    }
    std::uint8_t record[256];
    for (int i = 0; i < 200; ++i)
        instrument.measure_standard(record);
    constexpr int trips = 5000;
    const auto start = Clock::now();
    for (int i = 0; i < trips; ++i) {
        if (instrument.measure_standard(record) != orv::code::success) {
            std::printf("round trip %d failed\n", i);
            return false;
        }
    }
    const double rate = trips / seconds_since(start);
    std::printf("measurement round trips: %.0f per second (goal 2000)\n", rate);
    return rate >= 2000;
}

} // namespace

int main()
{
    const bool parser_fast = parse_frames();
    const bool trips_fast = round_trips();
    return parser_fast && trips_fast ? 0 : 1;
}
