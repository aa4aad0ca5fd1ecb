#include "Meterlink.h"

int meterlinkVersion()
{
    return 1;
}
