/*
 * Wraps the orv link in its synchronous mode and adds the care of sessions, so that an old session
 * is ended before a new connect or before the port closes. A caller opens the port, connects, and
 * then pairs send_request with receive_response. The session id held by the link is the shared
 * state: zero means that no session is open. The free functions at the end look up port names and
 * descriptions in the port catalogue.
 */
#include "KplClientProtocol.h"

#include "datapacket.h"
#include "linkcodes.h"
#include "portcatalogue.h"
#include "trace.h"

#include <algorithm>
#include <cctype>

namespace KPL {

namespace {

// Keeps the session set as the base and replaces just the connect and frame-inactivity limits with
// those of the synchronous set.
orv::SessionTimeouts sessionTimeouts(const orv::LinkTimeouts &timeouts)
{
    orv::SessionTimeouts session = timeouts.session;
    session.connect_ms = timeouts.synchronous.connect_ms;
    session.frame_inactivity_ms = timeouts.synchronous.frame_inactivity_ms;
    return session;
}

std::string trimmed(const std::string &text)
{
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    const auto first = std::find_if(text.begin(), text.end(), notSpace);
    // base() points one past the last character that is not a space: "  Port A  " gives 2 and 8,
    // hence "Port A". For blank text first is the end and last the beginning, so the test below
    // gives an empty string.
    const auto last = std::find_if(text.rbegin(), text.rend(), notSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

// The friendly name that ends in "(<port name>)" with something in front; matched as
// text, so a port name is never read as a pattern.
bool friendlyNameOf(const std::string &port_name, std::string &name, std::string &front)
{
    // The brackets keep COM3 from matching "(COM13)". "USB Serial (COM3)" has 17 characters and
    // the tail 6, so front becomes the first 11, "USB Serial " with its space. The first match in
    // the catalogue wins.
    const std::string tail = "(" + port_name + ")";
    for (const orv::PortInfo &port : orv::list_ports()) {
        const std::string candidate = port.friendly_name();
        if (candidate.size() > tail.size()
            && candidate.compare(candidate.size() - tail.size(), tail.size(), tail) == 0) {
            name = candidate;
            front = candidate.substr(0, candidate.size() - tail.size());
            return true;
        }
    }
    return false;
}

} // namespace

ClientProtocol::ClientProtocol() : ClientProtocol(orv::link_timeouts())
{
}

ClientProtocol::ClientProtocol(const orv::LinkTimeouts &timeouts)
    : m_link(nullptr, nullptr, orv::ClientProtocol::Receiving::synchronous), m_timeouts(timeouts.synchronous)
{
    // One snapshot for both: the session's limits and this layer's agree.
    m_link.set_timeouts(sessionTimeouts(timeouts));
}

ClientProtocol::~ClientProtocol()
{
    if (is_port_open())
        close();
}

bool ClientProtocol::open(const std::string &port_name)
{
    // Tests for a held port, not an open one, so a port object that is no longer open is released
    // too.
    if (m_link.port())
        close();
    return m_link.open(port_name);
}

void ClientProtocol::close()
{
    // The session goes first, because its closing frame needs the port still open.
    close_session();
    m_link.close();
}

void ClientProtocol::close_session()
{
    if (!is_session_open())
        return;
    // The id is copied for the frame and cleared before writing. The session thus counts as closed
    // even if the write fails or no answer comes, and a second call returns at once.
    const std::uint8_t session = m_link.session_id();
    m_link.set_session_id(0);
    if (!m_link.write_frame({0x55, 0xAA, orv::frame::close_session, session})) {
        const std::shared_ptr<orv::SerialPort> port = m_link.port();
        orv::trace("Writing serial port failed：%s", port ? port->error_string().c_str() : "");
        return;
    }
    std::vector<std::uint8_t> reply;
    // The order of the test matters: the reply is looked into only after a successful read. Its
    // byte 2 is compared because the command follows the two header bytes, as in the frame written
    // above. The outcome is only traced, so closing goes on either way.
    const bool answered = m_link.read_frame(reply, m_timeouts.close_reply_ms) == orv::code::success
                       && reply[2] == orv::frame::close_reply;
    orv::trace(answered ? "Close session successful" : "Close session failed");
}

int ClientProtocol::connect(std::int64_t timeout_ms)
{
    if (!is_port_open())
        return orv::code::port_not_open;
    // Ends any session still open, so its id is not left over when the link connects again.
    close_session();
    return m_link.connect(timeout_ms);
}

int ClientProtocol::send_request(std::uint8_t command, const std::uint8_t *arguments, std::size_t count,
                                 std::int64_t timeout_ms)
{
    return m_link.send_request(command, arguments, count, timeout_ms, orv::ClientProtocol::Answer::response);
}

int ClientProtocol::receive_response(std::uint8_t command, std::vector<std::uint8_t> &output,
                                     std::int64_t timeout_ms)
{
    return m_link.receive_response(command, output, timeout_ms);
}

int ClientProtocol::read_frame(std::vector<std::uint8_t> &output, std::int64_t timeout_ms)
{
    return m_link.read_frame(output, timeout_ms);
}

bool ClientProtocol::is_port_open() const
{
    // The local shared pointer keeps the port object alive between the null test and the is_open()
    // call.
    const std::shared_ptr<orv::SerialPort> port = m_link.port();
    return port && port->is_open();
}

bool ClientProtocol::is_session_open() const
{
    return is_port_open() && m_link.session_id() != 0;
}

// Falls back to the port name itself, so the caller has something to show even for an unlisted
// port.
std::string friendly_name(const std::string &port_name)
{
    std::string name, front;
    return friendlyNameOf(port_name, name, front) ? name : port_name;
}

// Gives an empty string when nothing matches, unlike friendly_name; "USB Serial (COM3)" gives "USB
// Serial".
std::string device_description(const std::string &port_name)
{
    std::string name, front;
    return friendlyNameOf(port_name, name, front) ? trimmed(front) : std::string();
}

std::vector<std::string> com_names()
{
    std::vector<std::string> names;
    for (const orv::PortInfo &port : orv::list_ports()) {
        const std::string friendly = port.friendly_name();
        for (std::size_t open = friendly.find("(COM"); open != std::string::npos;
             open = friendly.find("(COM", open + 1)) {
            // Steps over "(COM" and then the digits. In "USB (COM12)" open is 4 and end runs from
            // 8 to 10, so the 5 characters from index 5 give "COM12".
            std::size_t end = open + 4;
            while (end < friendly.size() && std::isdigit(static_cast<unsigned char>(friendly[end])))
                ++end;
            // Needs at least one digit and a closing bracket: "(COM)" and a name cut off after
            // "(COM3" are passed over. The search then goes on, so one friendly name can yield
            // several ports.
            if (end > open + 4 && end < friendly.size() && friendly[end] == ')')
                names.push_back(friendly.substr(open + 1, end - open - 1));
        }
    }
    return names;
}

} // namespace KPL
