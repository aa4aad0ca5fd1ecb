#pragma once

// Fixtures of the instrument link tests; plain C++, no Qt.

#include "PortVariableHolder.h"
#include "linktimeouts.h"
#include "trace.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Captures the link's trace lines for its lifetime.
class TraceCapture : public orv::TraceSink
{
public:
    TraceCapture();
    ~TraceCapture() override;

    void write(const std::string &prefix, const std::string &text) override;
    std::vector<std::string> lines() const;    // the texts, without prefixes
    int count(const std::string &text) const;  // lines that begin with text
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Puts a value of one of the catalogue's variables in force for its lifetime (std::nullopt:
// the variable is absent) and restores the setting it found; set() puts another meanwhile.
// The value goes to the process's one holder of the catalogue's variables
// (PortVariableHolder.h), never into the environment, so that listings running on other
// threads, in QsApi and Meterlink as in the test, see each value whole.
class PortVariableScope
{
public:
    PortVariableScope(orv::PortVariable variable, const std::optional<std::string> &value);
    ~PortVariableScope();
    PortVariableScope(const PortVariableScope &) = delete;
    PortVariableScope &operator=(const PortVariableScope &) = delete;

    void set(const std::optional<std::string> &value);

private:
    const orv::PortVariable m_variable;
    const PortVariableSetting m_previous;
};

// TINTRIX_SERIAL_PORTS for its lifetime; set() lists other ports meanwhile.
class SerialPortsVariable : public PortVariableScope
{
public:
    explicit SerialPortsVariable(const std::string &entries = std::string())
        : PortVariableScope(orv::PortVariable::Ports, entries)
    {
    }

    void set(const std::string &entries) { PortVariableScope::set(entries); }
};

// The one way tests shorten the link's time-outs: change() edits the current set for every
// session, command object and driver started afterwards; the set found at construction is
// put back when the fixture goes.
class LinkTimeoutsFixture
{
public:
    LinkTimeoutsFixture() : m_saved(orv::link_timeouts()) {}
    ~LinkTimeoutsFixture() { orv::set_link_timeouts(m_saved); }
    LinkTimeoutsFixture(const LinkTimeoutsFixture &) = delete;
    LinkTimeoutsFixture &operator=(const LinkTimeoutsFixture &) = delete;

    template <typename Change>
    void change(Change edit)
    {
        orv::LinkTimeouts timeouts = orv::link_timeouts();
        edit(timeouts);
        orv::set_link_timeouts(timeouts);
    }

private:
    const orv::LinkTimeouts m_saved;
};
