/*
 * Holds one process-wide set of time-outs, copied whole under a mutex so no reader gets a
 * half-written set.
 */
#include "linktimeouts.h"

#include <mutex>

namespace orv {

namespace {

std::mutex current_mutex;
LinkTimeouts current;

} // namespace

LinkTimeouts link_timeouts()
{
    std::lock_guard<std::mutex> lock(current_mutex);
    return current;
}

void set_link_timeouts(const LinkTimeouts &timeouts)
{
    std::lock_guard<std::mutex> lock(current_mutex);
    current = timeouts;
}

} // namespace orv
