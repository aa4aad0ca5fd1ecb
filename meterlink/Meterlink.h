#pragma once

#if defined(METERLINK_LIBRARY)
#define METERLINK_EXPORT __attribute__((visibility("default")))
#else
#define METERLINK_EXPORT
#endif

// The instrument library; its instrument classes are not built yet.
METERLINK_EXPORT int meterlinkVersion();
