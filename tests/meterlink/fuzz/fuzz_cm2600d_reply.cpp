/*
 * Hands each libFuzzer input unchanged to fuzz_cm2600d_reply, which traps on failure.
 */
#include "ReplyFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz_cm2600d_reply(data, size);
    return 0;
}
