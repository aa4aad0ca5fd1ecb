#pragma once

// The WR5040's command layer in Meterlink's synchronous link: finding the instrument,
// calibrating with the instrument's one-byte verdict, and measuring a standard.

#include "KplClientProtocol.h"

#include <cstdint>

namespace KPL {

class Spectrophotometer
{
public:
    Spectrophotometer();
    ~Spectrophotometer();
    Spectrophotometer(const Spectrophotometer &) = delete;
    Spectrophotometer &operator=(const Spectrophotometer &) = delete;

    // Without a name: the first port described "STMicroelectronics Virtual COM Port" whose
    // instrument connects with device type 0 (0), or 1 when there is none. With a name:
    // that port (2 when it does not open), connected whatever its type.
    int open(const char *port_name);
    void close();
    bool is_open() const;
    // 0 zero (black), 1 white; 14 when the instrument refuses.
    int calibrate(std::uint8_t which);
    int measure_standard(std::uint8_t *record);   // 256 bytes

    ClientProtocol &protocol() { return m_protocol; }

private:
    int detect();

    ClientProtocol m_protocol;
};

} // namespace KPL
