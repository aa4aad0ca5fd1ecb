#include "ProgramEnd.h"

#include "CLogManager.h"
#include "FatalStop.h"
#include "MessageBox.h"

#include <QMap>

#include <cstdio>
#include <cstdlib>

namespace {

// Registration order is the order of saving.
QMap<int, std::function<void()>> &savers()
{
    static QMap<int, std::function<void()>> registered;
    return registered;
}

void endProcess(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

void endProgram(const QString &message, const ProgramExit &exit)
{
    criticalBox(message);
    // A saver may unregister another one; run over a copy.
    const auto toRun = savers();
    for (const auto &save : toRun)
        save();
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

int registerFatalStopSaver(std::function<void()> save)
{
    static int lastId = 0;
    savers().insert(++lastId, std::move(save));
    return lastId;
}

void unregisterFatalStopSaver(int id)
{
    savers().remove(id);
}
