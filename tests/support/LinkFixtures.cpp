#include "LinkFixtures.h"

#include <cstdlib>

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
{
    const char *previous = std::getenv("TINTRIX_SERIAL_PORTS");
    m_had = previous != nullptr;
    if (m_had)
        m_previous = previous;
    set(entries);
}

void SerialPortsVariable::set(const std::string &entries)
{
    setenv("TINTRIX_SERIAL_PORTS", entries.c_str(), 1);
}

SerialPortsVariable::~SerialPortsVariable()
{
    if (m_had)
        setenv("TINTRIX_SERIAL_PORTS", m_previous.c_str(), 1);
    else
        unsetenv("TINTRIX_SERIAL_PORTS");
}
