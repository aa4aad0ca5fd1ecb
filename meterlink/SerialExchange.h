#pragma once

// Blocking exchanges on a QSerialPort for the drivers that own one. Every wait blocks on
// the port itself against a deadline and never runs the thread's event loop, so no other
// event of the caller's thread (a second request, a reconnection, a deletion) can run
// inside a waiting call.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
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

// Keeps the late answer to a request that timed out from being read as the answer to the
// next one: both drivers call drain() before every command and requestFailed() when a
// reply did not come whole.
class LateReplyGuard
{
public:
    void requestFailed();
    // Drops what is waiting on the line; after a failed request, also what arrives until
    // the line has been quiet for the quiet interval. False (and the command is not to be
    // sent) when the line did not go quiet within the limit or the port failed.
    bool drain(QSerialPort &port, const SerialTimeouts &timeouts, const char *instrument);

private:
    bool m_failed = false;
    QElapsedTimer m_quiet;   // since the failure or the last byte dropped
};

} // namespace serialexchange
