#pragma once

// The instrument link in Meterlink's synchronous form: the link library's session object
// without a receiving thread, every awaited frame read in the calling thread. Adds what
// the WR5040 needs on top: closing a session waits for the instrument's answer.

#include "clientprotocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KPL {

// Milliseconds; the link's current set (orv::link_timeouts) when the object is made.
using Timeouts = orv::SynchronousTimeouts;

class ClientProtocol
{
public:
    ClientProtocol();
    ~ClientProtocol();
    ClientProtocol(const ClientProtocol &) = delete;
    ClientProtocol &operator=(const ClientProtocol &) = delete;

    bool open(const std::string &port_name);
    // Closes the session (waiting for its answer), then the port.
    void close();
    void close_session();
    int connect(std::int64_t timeout_ms);
    int send_request(std::uint8_t command, const std::uint8_t *arguments, std::size_t count,
                     std::int64_t timeout_ms);
    int receive_response(std::uint8_t command, std::vector<std::uint8_t> &output, std::int64_t timeout_ms);
    int read_frame(std::vector<std::uint8_t> &output, std::int64_t timeout_ms);

    bool is_port_open() const;
    bool is_session_open() const;
    std::uint32_t device_type() const { return m_link.device_type(); }
    const Timeouts &timeouts() const { return m_timeouts; }
    // The link's own session object, for the command procedures it shares with QsApi.
    orv::ClientProtocol &link() { return m_link; }

private:
    explicit ClientProtocol(const orv::LinkTimeouts &timeouts);

    orv::ClientProtocol m_link;
    const Timeouts m_timeouts;
};

// Helpers on the port list's friendly names ("<description> (COMn)"); nothing calls them.
// The first friendly name of the port, or the port name itself.
std::string friendly_name(const std::string &port_name);
// The description in front of the port's friendly name, trimmed; empty when none.
std::string device_description(const std::string &port_name);
// Every "COMn" in the friendly names, in list order.
std::vector<std::string> com_names();

} // namespace KPL
