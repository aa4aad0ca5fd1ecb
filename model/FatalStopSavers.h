#pragma once

#include <functional>

// What must be saved before the program ends after a fatal stop (the quality-control list,
// ...). Subsystems register their savers here, never with the code that stops; the
// program's end runs them after it has shown the message.

// The saver runs on every fatal stop until it is removed; the number removes it.
int registerFatalStopSaver(std::function<void()> save);
void unregisterFatalStopSaver(int id);

// Runs every saver registered now, in the order they registered.
void runFatalStopSavers();
