/*
 * Runs the instrument's commands over the one ClientProtocol in m_protocol. open() connects to a
 * named port or lets detect() try the instrument ports in turn, and the commands then use the link
 * that open() left connected. Codes 1, 2 and 14 are set here; other results pass through from the
 * link.
 */
#include "KplSpectrophotometer.h"

#include "linkcodes.h"
#include "portcatalogue.h"
#include "spectrophotometer.h"

#include <string>
#include <vector>

namespace KPL {

namespace {

constexpr int nothing_found = 1;
constexpr int open_failed = 2;
constexpr int calibration_refused = 14;
constexpr std::uint32_t wr5040_device_type = 0;

} // namespace

Spectrophotometer::Spectrophotometer() = default;

Spectrophotometer::~Spectrophotometer() = default;

int Spectrophotometer::open(const char *port_name)
{
    if (!port_name)
        return detect();
    if (!m_protocol.open(port_name))
        return open_failed;
    return m_protocol.connect(m_protocol.timeouts().connect_ms);
}

int Spectrophotometer::detect()
{
    std::vector<int> numbers;
    if (orv::find_instrument_ports(numbers) <= 0)
        return nothing_found;
    for (int number : numbers) {
        // A port that does not open is skipped, so it does not end the search.
        if (!m_protocol.open("COM" + std::to_string(number)))
            continue;
        // The device type is read only after a successful connect, in which the instrument has
        // answered.
        if (m_protocol.connect(m_protocol.timeouts().connect_ms) == orv::code::success
            && m_protocol.device_type() == wr5040_device_type)
            return orv::code::success;
        // The same m_protocol serves the next candidate, so a failed or wrong instrument is closed
        // first.
        m_protocol.close();
    }
    return nothing_found;
}

void Spectrophotometer::close()
{
    m_protocol.close();
}

bool Spectrophotometer::is_open() const
{
    return m_protocol.is_session_open();
}

int Spectrophotometer::calibrate(std::uint8_t which)
{
    std::uint8_t verdict = 0;
    const int result = orv::qs::fixed_answer(m_protocol.link(), orv::qs::command::calibrate, &which, 1, 1, &verdict,
                                              m_protocol.timeouts().command_ms);
    if (result != orv::code::success)
        return result;
    // A failed exchange has already returned its own code, so 14 means the instrument answered
    // with verdict 0; any other verdict counts as success.
    return verdict == 0 ? calibration_refused : orv::code::success;
}

int Spectrophotometer::measure_standard(std::uint8_t *record)
{
    return orv::qs::measurement(m_protocol.link(), orv::qs::command::measure_standard, record,
                                m_protocol.timeouts().command_ms);
}

} // namespace KPL
