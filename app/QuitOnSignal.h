#pragma once

#include <QObject>

#include <signal.h>

class QSocketNotifier;

// SIGTERM and SIGINT end the program as closing its main window does: the handler only
// writes a byte to a pipe, and the event loop, seeing it, asks the application to quit,
// which also ends the event loops of open dialogs. Before this object exists the signals
// keep their default action; its destructor restores it.
class QuitOnSignal : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

    bool isInstalled() const { return m_notifier != nullptr; }

private:
    static void handleSignal(int number);
    void readSignal();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previousTerm = {};
    struct sigaction m_previousInt = {};
};
