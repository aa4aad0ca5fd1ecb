/*
 * Installs a trace sink and port variable settings for a scope. The sink's mutex lets one thread
 * write lines while another reads or clears them.
 */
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

// Compares only the start of each line: "open" counts "open COM7" but not "reopen", and an empty
// text counts every line.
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

// The earlier setting is read in the initializer list, before set() replaces it; nested scopes
// must therefore end in reverse order.
PortVariableScope::PortVariableScope(orv::PortVariable variable, const std::optional<std::string> &value)
    : m_variable(variable), m_previous(heldPortVariable(variable))
{
    set(value);
}

void PortVariableScope::set(const std::optional<std::string> &value)
{
    holdPortVariable(m_variable, {true, value});
}

PortVariableScope::~PortVariableScope()
{
    holdPortVariable(m_variable, m_previous);
}
