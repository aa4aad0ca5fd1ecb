/*
 * Hands each libFuzzer input to the shared data parser target.
 */
#include "LinkFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz_data_parser(data, size);
    return 0;
}
