#pragma once

// Blocking exchanges on a QSerialPort for the drivers that own one. Every wait blocks on
// the port itself against a deadline and never runs the thread's event loop, so no other
// event of the caller's thread (a second request, a reconnection, a deletion) can run
// inside a waiting call.

#include <QByteArray>
#include <QDeadlineTimer>
#include <functional>

#include "linktimeouts.h"

class QSerialPort;

// The waits of the serial drivers: the link's current set (orv::link_timeouts) when an
// exchange starts.
using SerialTimeouts = orv::SerialTimeouts;

namespace serialexchange {

// Opens for reading and writing; false when the device cannot be opened.
bool openReadWrite(QSerialPort &port);

// Writes all bytes before the deadline; false on a short write or a port failure.
bool writeAll(QSerialPort &port, const QByteArray &bytes, QDeadlineTimer deadline);

// Reads into reply until isComplete(reply) holds, the deadline passes or the port fails
// (an unplugged instrument ends the wait at once instead of spinning on it).
void gather(QSerialPort &port, QByteArray &reply, QDeadlineTimer deadline,
            const std::function<bool(const QByteArray &)> &isComplete);

// Reads until the first bytes arrive (or the deadline passes), then keeps reading for
// settleMs more: the fixed pause in which a slow instrument finishes its reply.
QByteArray firstBytesThenSettle(QSerialPort &port, int firstBytesMs, int settleMs);

// Keeps the late reply to a request that went unanswered from being read as the reply to a
// later one, however late it comes. The instruments answer every request once and in the
// order sent, so once the reply to a status query sent after the failure has come, every
// earlier reply has come before it. The status query's reply is never taken for a
// measurement or a calibration.
class LateReplyGuard
{
public:
    struct Protocol
    {
        const char *instrument;   // for the log
        QByteArray statusQuery;
        // Removes the whole replies that are counted (the WR2040's status replies, every
        // CM2600D line) at the front of bytes, leaving the start of an unfinished one, and
        // gives how many it removed.
        int (*takeReplies)(QByteArray &bytes);
    };

    explicit LateReplyGuard(Protocol protocol);

    // The port was opened anew: nothing is owed.
    void reset();
    // A request did not end with its own whole reply: the next command resynchronises first.
    // unanswered counted replies are still to come from it; received is what came of them.
    void requestFailed(int unanswered = 0, const QByteArray &received = QByteArray());
    bool inStep() const { return !m_outOfStep; }
    // Before every command: in step, drops what waits on the line; out of step,
    // resynchronises. False (the command is not to be sent) when that failed.
    bool prepare(QSerialPort &port, int resyncMs);
    // Sends the status query, and drops everything the instrument sends until every reply
    // owed has come. False when they did not come within waitMs or the port failed; the
    // driver stays out of step and the next command tries again with another query.
    bool resynchronise(QSerialPort &port, int waitMs);

private:
    Protocol m_protocol;
    bool m_outOfStep = false;
    int m_owed = 0;           // counted replies still to come
    QByteArray m_unfinished;  // the start of one
};

} // namespace serialexchange
