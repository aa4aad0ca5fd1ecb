/*
 * Keeps one process-wide handler; fatalStop calls it and returns, or, with none installed, prints
 * the message, flushes the open output streams and ends through _Exit, which runs no destructors.
 */
#include "FatalStop.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tx {

namespace {

FatalStopHandler &installedHandler()
{
    static FatalStopHandler handler;
    return handler;
}

} // namespace

void fatalStop(const QString &message)
{
    if (installedHandler()) {
        installedHandler()(message);
        return;
    }
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

FatalStopHandler setFatalStopHandler(FatalStopHandler handler)
{
    return std::exchange(installedHandler(), std::move(handler));
}

} // namespace tx
