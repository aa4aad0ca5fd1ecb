#pragma once

#if defined(QSAPI_LIBRARY)
#define QSAPI_EXPORT __attribute__((visibility("default")))
#else
#define QSAPI_EXPORT
#endif

extern "C" {

// The library's version; its instrument functions are not built yet.
QSAPI_EXPORT int qsApiVersion(void);

}
