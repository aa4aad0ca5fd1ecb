#pragma once

#include "FatalStopSavers.h"

#include <QString>

#include <functional>

// The program's end after a fatal stop: the message in a critical box, then every saver
// that registered (FatalStopSavers.h), then the message in the log and the log's stop,
// then exit status 1.
using ProgramExit = std::function<void(int status)>;

// Installs the handler of tx::fatalStop. Tests pass an exit of their own, which returns.
void installProgramEnd(ProgramExit exit = {});
