#pragma once

#include <cstdint>
#include <string>

// The trace of the instrument link: one line per event, prefixed with the time of day.
// Off unless TINTRIX_LINK_TRACE is set (then stderr) or a test installs a sink; the
// line is only formatted when somebody listens.
namespace orv {

class TraceSink
{
public:
    virtual ~TraceSink() = default;
    // Called from any thread of the link; prefix is "[h:m:s.ms]".
    virtual void write(const std::string &prefix, const std::string &text) = 0;
};

// Installs a sink (null: back to the environment's choice). The caller keeps it alive
// until it has been replaced and no link thread is running.
void set_trace_sink(TraceSink *sink);

bool trace_enabled();

void trace(const char *format, ...) __attribute__((format(printf, 1, 2)));

// "[h:m:s.ms]" for a time in milliseconds since the epoch (UTC), shown at UTC+8
// without leading zeros.
std::string trace_time_prefix(std::int64_t milliseconds_since_epoch);

// The text as a trace line: cut to 1023 characters, a newline added unless it is empty,
// ends in one already or is 1022 characters or longer.
std::string trace_text(const char *formatted);

} // namespace orv
