/*
 * Formats printf-style messages into time-stamped text and hands them to whichever sink is
 * current. trace() looks up the sink first and returns before any formatting when there is none;
 * otherwise it formats into a stack buffer and passes prefix and text separately. An installed
 * sink takes precedence over the one chosen by the environment.
 */
#include "trace.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orv {

namespace {

class StandardErrorSink : public TraceSink
{
public:
    void write(const std::string &prefix, const std::string &text) override
    {
        std::fprintf(stderr, "%s%s", prefix.c_str(), text.c_str());
    }
};

TraceSink *environment_sink()
{
    static StandardErrorSink standard_error;
    // Read once, at the first call that finds no installed sink: later changes to the variable
    // have no effect, and even an empty value turns tracing on.
    static TraceSink *const chosen = std::getenv("TINTRIX_LINK_TRACE") ? &standard_error : nullptr;
    return chosen;
}

std::atomic<TraceSink *> installed_sink{nullptr};

TraceSink *current_sink()
{
    TraceSink *sink = installed_sink.load(std::memory_order_acquire);
    return sink ? sink : environment_sink();
}

constexpr std::size_t trace_buffer_size = 1024;

} // namespace

void set_trace_sink(TraceSink *sink)
{
    // Pairs with the acquire load in current_sink(), so a thread that sees the pointer also sees
    // the sink fully constructed.
    installed_sink.store(sink, std::memory_order_release);
}

bool trace_enabled()
{
    return current_sink() != nullptr;
}

std::string trace_time_prefix(std::int64_t milliseconds_since_epoch)
{
    constexpr std::int64_t day = 24LL * 3600 * 1000;
    std::int64_t of_day = milliseconds_since_epoch % day;
    // The remainder is negative for times before the epoch: -1 becomes 86399999 and prints as
    // [7:59:59.999].
    if (of_day < 0)
        of_day += day;
    const std::int64_t hour = (of_day / 3600000 + 8) % 24;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "[%d:%d:%d.%d]", int(hour), int(of_day / 60000 % 60),
                  int(of_day / 1000 % 60), int(of_day % 1000));
    return prefix;
}

std::string trace_text(const char *formatted)
{
    std::string text(formatted, strnlen(formatted, trace_buffer_size - 1));
    if (!text.empty() && text.size() < trace_buffer_size - 2 && text.back() != '\n')
        text += '\n';
    return text;
}

void trace(const char *format, ...)
{
    TraceSink *sink = current_sink();
    if (!sink)
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    char buffer[trace_buffer_size];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // After a formatting error the buffer's content can't be relied on; emptied, it yields a line
    // with the prefix alone.
    if (written < 0)
        buffer[0] = '\0';
    sink->write(trace_time_prefix(milliseconds), trace_text(buffer));
}

} // namespace orv
