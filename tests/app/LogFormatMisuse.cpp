// Compiled by the tests only to see the compiler refuse it: the log's format is checked
// like printf's.
#include "CLogManager.h"

void logReply(const char *reply)
{
#ifdef TEXT_AS_FORMAT
    CLogManager::instance().log(2, reply);
#else
    CLogManager::instance().log(2, "reply %d", reply);
#endif
}
