/*
 * Hands each libFuzzer input to the shared port entries target.
 */
#include "LinkFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz_port_entries(data, size);
    return 0;
}
