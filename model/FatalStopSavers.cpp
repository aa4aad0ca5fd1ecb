#include "FatalStopSavers.h"

#include <QMap>

namespace {

// Registration order is the order of saving.
QMap<int, std::function<void()>> &savers()
{
    static QMap<int, std::function<void()>> registered;
    return registered;
}

} // namespace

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

void runFatalStopSavers()
{
    // A saver may unregister another one; run over a copy.
    const auto toRun = savers();
    for (const auto &save : toRun)
        save();
}
