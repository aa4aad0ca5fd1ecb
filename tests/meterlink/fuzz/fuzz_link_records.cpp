/*
 * Hands each libFuzzer input unchanged to fuzz_link_records, which traps on failure.
 */
#include "ReplyFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz_link_records(data, size);
    return 0;
}
