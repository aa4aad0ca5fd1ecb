#include "SerialExchange.h"

#include <QDebug>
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

void LateReplyGuard::requestFailed()
{
    m_failed = true;
    m_quiet.start();
}

bool LateReplyGuard::drain(QSerialPort &port, const SerialTimeouts &timeouts, const char *instrument)
{
    QByteArray dropped = port.readAll();
    bool quiet = true;
    if (m_failed) {
        if (!dropped.isEmpty())
            m_quiet.start();
        const QDeadlineTimer limit(timeouts.lateReplyLimitMs);
        for (;;) {
            const qint64 left = timeouts.lateReplyQuietMs - m_quiet.elapsed();
            if (left <= 0)
                break;
            if (limit.hasExpired() || portFailed(port)) {
                quiet = false;
                break;
            }
            port.clearError();
            if (port.waitForReadyRead(int(qMin<qint64>(left, remainingMs(limit))))) {
                dropped += port.readAll();
                m_quiet.start();
            }
        }
        // A failed wait is tried again before the next command.
        m_failed = !quiet;
    }
    if (!dropped.isEmpty())
        qDebug().noquote() << QString("%1: dropped %2 bytes that answered an earlier request: %3")
                                  .arg(QLatin1String(instrument))
                                  .arg(dropped.size())
                                  .arg(QString::fromLatin1(dropped.toHex(' ')));
    if (!quiet)
        qDebug().noquote() << QString("%1: the line did not go quiet after a failed request; the command is not sent")
                                  .arg(QLatin1String(instrument));
    return quiet;
}

} // namespace serialexchange
