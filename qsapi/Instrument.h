#pragma once

#include "spectrophotometer.h"

#include <mutex>
#include <string>

namespace qsapi {

// One open instrument behind a handle: the link's command layer and the name it was
// opened with. The link has one frame slot per instrument, so overlapping calls would hand
// one call's frames to another: exchanges queue on a mutex here. Closing never takes that
// mutex; it closes the port, which makes a running exchange fail at once and every later
// one fail with QS_ERROR_PORT_NOT_OPEN.
struct Instrument {
    orv::qs::Spectrophotometer device;
    std::mutex exchangeMutex;
    std::string portName;

    template <typename Command>
    int exchange(Command &&command)
    {
        std::lock_guard<std::mutex> lock(exchangeMutex);
        return command(device);
    }
};

} // namespace qsapi
