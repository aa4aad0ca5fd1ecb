#include "Meterlink.h"

#include "QsApi.h"

int meterlinkVersion()
{
    return qsApiVersion();
}
