/*
 * Turns a termination signal into an ordinary quit of the event loop. The constructor opens a
 * pipe, watches its read end and then installs the handler; the handler's byte wakes readSignal,
 * which empties the pipe and quits. The static handler reaches the pipe only through signalPipe,
 * so one object at a time can serve.
 */
#include "QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end, for the handler; only async-signal-safe calls touch it there.
volatile sig_atomic_t signalPipe = -1;

} // namespace

QuitOnSignal::QuitOnSignal(QObject *parent)
    : QObject(parent)
{
    if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("QuitOnSignal: no pipe, SIGTERM and SIGINT keep their default action");
        return;
    }
    // Set before the handler is installed, so that its first run finds the pipe.
    signalPipe = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignal::readSignal);
    struct sigaction action = {};
    action.sa_handler = &QuitOnSignal::handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &m_previousTerm);
    sigaction(SIGINT, &action, &m_previousInt);
}

QuitOnSignal::~QuitOnSignal()
{
    if (!m_notifier)
        return;
    // The old actions return before the pipe closes, so that a later signal does not meet a closed
    // descriptor.
    sigaction(SIGTERM, &m_previousTerm, nullptr);
    sigaction(SIGINT, &m_previousInt, nullptr);
    signalPipe = -1;
    close(m_pipe[0]);
    close(m_pipe[1]);
}

void QuitOnSignal::handleSignal(int number)
{
    // write may change errno under the code that the signal interrupted.
    const int savedErrno = errno;
    const char byte = char(number);
    if (signalPipe >= 0 && write(signalPipe, &byte, 1) < 0) {
        // A full pipe already holds a request to quit.
    }
    errno = savedErrno;
}

void QuitOnSignal::readSignal()
{
    char bytes[16];
    while (read(m_pipe[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}
