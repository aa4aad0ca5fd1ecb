// Runs the reply fuzz targets on seeded inputs under the test build's sanitizers: random
// bytes, and good replies cut short, stretched and with bytes changed.

#include "ReplyFuzzTargets.h"
#include "ReplyMutations.h"

#include "SimulatedCm2600d.h"
#include "SimulatedWr2040.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Target = void (*)(const std::uint8_t *, std::size_t);

// Each round builds one input from the seeds and feeds it to the target. A broken property traps
// and ends the process, so returning means every round held.
void run(Target target, const std::vector<std::string> &seeds, int rounds, std::mt19937 &random)
{
    for (int round = 0; round < rounds; ++round) {
        const std::string input = replymutations::input(seeds, round, random);
        target(reinterpret_cast<const std::uint8_t *>(input.data()), input.size());
    }
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    // The fixed seed makes a run with the same round count repeat the same inputs. The three runs
    // share the generator, so their order matters too.
    std::mt19937 random(20261217);
    const std::vector<float> thirty(30, 0.5f), sixtyOne(61, 0.25f);
    run(fuzz_cm2600d_reply,
        {SimulatedCm2600d::measurementReply(SimulatedCm2600d::defaultReflectances()), "OK00\r\n", "ER10\r\n"},
        rounds, random);
    // The length 10 is given because the literal holds zero bytes, at the first of which a plain C
    // string would end.
    run(fuzz_wr2040_reply,
        {SimulatedWr2040::measurementReply(thirty), SimulatedWr2040::measurementReply(sixtyOne),
         std::string("\x55\xAA\xA5\x00\x00\x00\x00\x02\x00\x02", 10)},
        rounds, random);
    run(fuzz_link_records, {std::string(256, '\x13'), std::string(256, '\x06')}, rounds, random);
    std::printf("%d inputs per target\n", rounds);
    return 0;
}
