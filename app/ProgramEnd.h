#pragma once

#include <QString>

#include <functional>

// The program's end after a fatal stop: the message in a critical box, then every saver
// that registered (the quality-control list, ...), then the message in the log and the
// log's stop, then exit status 1. Subsystems that must save before such an end register
// here, never with the code that stops.
using ProgramExit = std::function<void(int status)>;

// Installs the handler of tx::fatalStop. Tests pass an exit of their own, which returns.
void installProgramEnd(ProgramExit exit = {});

// The saver runs on every fatal stop until it is removed; the number removes it.
int registerFatalStopSaver(std::function<void()> save);
void unregisterFatalStopSaver(int id);
