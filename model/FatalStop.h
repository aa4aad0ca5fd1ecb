#pragma once

#include <QString>

#include <functional>

namespace tx {

// The one way to end the program after a failure it cannot go on from (a failed database
// statement, say). Storage and core code call fatalStop and know nothing of windows or
// files to save: the program installs a handler that shows the message, saves what must
// be saved and exits. Tests install a handler that records the stop instead.
using FatalStopHandler = std::function<void(const QString &message)>;

// Hands the message to the installed handler. Without one, the message goes to the
// standard error and the process ends with status 1. A handler that returns (a test's)
// lets the caller go on, so callers return a failure after it.
void fatalStop(const QString &message);

// Installs the handler and returns the one it replaces; an empty handler restores the
// default end.
FatalStopHandler setFatalStopHandler(FatalStopHandler handler);

} // namespace tx
