/*
 * Sets what a fatal stop does: tell the user, run the savers, log the message, then leave with a
 * failure status.
 */
#include "ProgramEnd.h"

#include "CLogManager.h"
#include "FatalStop.h"
#include "FatalStopSavers.h"
#include "MessageBox.h"

#include <cstdio>
#include <cstdlib>

namespace {

void endProcess(int status)
{
    // _Exit runs no destructors or atexit handlers and need not flush open streams, so they are
    // flushed first.
    std::fflush(nullptr);
    std::_Exit(status);
}

void endProgram(const QString &message, const ProgramExit &exit)
{
    criticalBox(message);
    runFatalStopSavers();
    CLogManager::instance().log(0, "%s", qUtf8Printable(message));
    CLogManager::instance().stop();
    if (exit)
        exit(EXIT_FAILURE);
    else
        endProcess(EXIT_FAILURE);
}

} // namespace

void installProgramEnd(ProgramExit exit)
{
    tx::setFatalStopHandler([exit](const QString &message) { endProgram(message, exit); });
}
