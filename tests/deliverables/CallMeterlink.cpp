// A third party's program on Meterlink, as it ships: libMeterlink.so and libQsApi.so beside
// it, found through RUNPATH $ORIGIN (its own for Meterlink, Meterlink's for QsApi). It
// connects, writes the file of every shared object the process loaded ("loaded <path>")
// and ends with
//   3  connection() failed cleanly,
//   1  connection() reported an instrument.
#include "Meterlink.h"

#include <link.h>

#include <cstdio>

namespace {

int printObject(dl_phdr_info *info, size_t, void *)
{
    if (info->dlpi_name[0] != '\0')
        std::printf("loaded %s\n", info->dlpi_name);
    return 0;
}

} // namespace

int main()
{
    bool connected = false;
    {
        Meterlink meterlink;
        connected = meterlink.connection();
    }
    dl_iterate_phdr(printObject, nullptr);
    return connected ? 1 : 3;
}
