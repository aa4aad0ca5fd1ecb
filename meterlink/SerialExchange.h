#pragma once

// Blocking exchanges on a QSerialPort for the drivers that own one. Every wait blocks on
// the port itself against a deadline and never runs the thread's event loop, so no other
// event of the caller's thread (a second request, a reconnection, a deletion) can run
// inside a waiting call.

#include <QByteArray>
#include <QDeadlineTimer>
#include <functional>

class QSerialPort;

// The waits of the serial drivers, in milliseconds. Tests shorten them; the defaults are
// what the instruments need.
struct SerialTimeouts
{
    int firstBytesMs = 12000;         // until the instrument starts to answer
    int calibrationSettleMs = 500;    // CM2600D: the rest of a calibration reply
    int measurementSettleMs = 1000;   // CM2600D: the rest of a measurement reply
};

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

} // namespace serialexchange
