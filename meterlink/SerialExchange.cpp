#include "SerialExchange.h"

#include <QSerialPort>

namespace serialexchange {

namespace {

bool portFailed(const QSerialPort &port)
{
    const QSerialPort::SerialPortError error = port.error();
    return !port.isOpen() || (error != QSerialPort::NoError && error != QSerialPort::TimeoutError);
}

int remainingMs(QDeadlineTimer deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

bool openReadWrite(QSerialPort &port)
{
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.clearError();
    return true;
}

bool writeAll(QSerialPort &port, const QByteArray &bytes, QDeadlineTimer deadline)
{
    port.clearError();
    if (port.write(bytes) != bytes.size())
        return false;
    while (port.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !port.waitForBytesWritten(remainingMs(deadline)))
            return port.bytesToWrite() == 0;
    }
    return true;
}

void gather(QSerialPort &port, QByteArray &reply, QDeadlineTimer deadline,
            const std::function<bool(const QByteArray &)> &isComplete)
{
    for (;;) {
        reply += port.readAll();
        if (isComplete(reply) || deadline.hasExpired() || portFailed(port))
            return;
        port.clearError();
        if (!port.waitForReadyRead(remainingMs(deadline)) && portFailed(port))
            return;
    }
}

QByteArray firstBytesThenSettle(QSerialPort &port, int firstBytesMs, int settleMs)
{
    QByteArray reply;
    gather(port, reply, QDeadlineTimer(firstBytesMs),
           [](const QByteArray &bytes) { return !bytes.isEmpty(); });
    gather(port, reply, QDeadlineTimer(settleMs), [](const QByteArray &) { return false; });
    return reply;
}

} // namespace serialexchange
