#include "QsApi.h"

extern "C" int qsApiVersion(void)
{
    return 1;
}
