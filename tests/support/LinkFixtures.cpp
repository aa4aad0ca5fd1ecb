#include "LinkFixtures.h"

TraceCapture::TraceCapture()
{
    orv::set_trace_sink(this);
}

TraceCapture::~TraceCapture()
{
    orv::set_trace_sink(nullptr);
}

void TraceCapture::write(const std::string &, const std::string &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(text);
}

std::vector<std::string> TraceCapture::lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

int TraceCapture::count(const std::string &text) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int found = 0;
    for (const std::string &line : m_lines)
        found += line.compare(0, text.size(), text) == 0;
    return found;
}

void TraceCapture::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

SerialPortsVariable::SerialPortsVariable(const std::string &entries)
    : m_previous(orv::port_variable_setting(orv::PortVariable::Ports))
{
    set(entries);
}

void SerialPortsVariable::set(const std::string &entries)
{
    orv::set_port_variable(orv::PortVariable::Ports, {true, entries});
}

SerialPortsVariable::~SerialPortsVariable()
{
    orv::set_port_variable(orv::PortVariable::Ports, m_previous);
}
