/*
 * Does blocking, deadline-bound reads and writes on a serial port and keeps replies matched to
 * their requests. A driver calls prepare() before a command and requestFailed() after a bad one;
 * the next prepare() then runs resynchronise(), which sends a status query and discards input
 * until no counted reply is owed. The owed count and the partial reply outlive a failed attempt,
 * so the next one continues from them.
 */
#include "SerialExchange.h"

#include <QDebug>
#include <QSerialPort>

#include <utility>

namespace serialexchange {

namespace {

bool portFailed(const QSerialPort &port)
{
    const QSerialPort::SerialPortError error = port.error();
    // A wait that merely ran out leaves TimeoutError on the port, which says nothing about the
    // device.
    return !port.isOpen() || (error != QSerialPort::NoError && error != QSerialPort::TimeoutError);
}

int remainingMs(QDeadlineTimer deadline)
{
    // A deadline without end reports -1 and becomes 0 here, so the waits expect finite deadlines.
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

bool openReadWrite(QSerialPort &port)
{
    if (!port.open(QIODevice::ReadWrite))
        return false;
    // An error left over from opening would make portFailed() end the first read.
    port.clearError();
    return true;
}

bool writeAll(QSerialPort &port, const QByteArray &bytes, QDeadlineTimer deadline)
{
    port.clearError();
    // write() only queues the bytes; the loop below waits until they have gone out.
    if (port.write(bytes) != bytes.size())
        return false;
    while (port.bytesToWrite() > 0) {
        // The queue decides, not the wait: it may have emptied just as the time ran out.
        if (deadline.hasExpired() || !port.waitForBytesWritten(remainingMs(deadline)))
            return port.bytesToWrite() == 0;
    }
    return true;
}

void gather(QSerialPort &port, QByteArray &reply, QDeadlineTimer deadline,
            const std::function<bool(const QByteArray &)> &isComplete)
{
    for (;;) {
        // Read before the deadline is tested, so bytes that have already arrived are kept even
        // when time is up.
        reply += port.readAll();
        if (isComplete(reply) || deadline.hasExpired() || portFailed(port))
            return;
        // Any error seen after the wait then comes from that wait.
        port.clearError();
        if (!port.waitForReadyRead(remainingMs(deadline)) && portFailed(port))
            return;
    }
}

QByteArray firstBytesThenSettle(QSerialPort &port, int firstBytesMs, int settleMs)
{
    QByteArray reply;
    // With 1000 ms for the first bytes and 200 ms to settle, a reply starting at 300 ms is
    // returned at about 500 ms.
    gather(port, reply, QDeadlineTimer(firstBytesMs),
           [](const QByteArray &bytes) { return !bytes.isEmpty(); });
    // The condition never holds, so this reads for the whole settle time unless the port fails.
    gather(port, reply, QDeadlineTimer(settleMs), [](const QByteArray &) { return false; });
    return reply;
}

LateReplyGuard::LateReplyGuard(Protocol protocol) : m_protocol(std::move(protocol))
{
}

void LateReplyGuard::reset()
{
    m_outOfStep = false;
    m_owed = 0;
    m_unfinished.clear();
}

void LateReplyGuard::requestFailed(int unanswered, const QByteArray &received)
{
    // Set even when no counted reply is owed, as uncounted bytes may still arrive late.
    m_outOfStep = true;
    m_owed += unanswered;
    m_unfinished += received;
}

bool LateReplyGuard::prepare(QSerialPort &port, int resyncMs)
{
    if (m_outOfStep)
        return resynchronise(port, resyncMs);
    const QByteArray stale = port.readAll();
    if (!stale.isEmpty())
        qDebug().noquote() << QString("%1: dropped %2 bytes nothing asked for: %3")
                                  .arg(QLatin1String(m_protocol.instrument))
                                  .arg(stale.size())
                                  .arg(QString::fromLatin1(stale.toHex(' ')));
    return true;
}

bool LateReplyGuard::resynchronise(QSerialPort &port, int waitMs)
{
    // One deadline covers both sending the query and waiting for the replies.
    const QDeadlineTimer deadline(waitMs);
    QByteArray read;
    const auto takeArrived = [&] {
        const QByteArray arrived = port.readAll();
        read += arrived;
        m_unfinished += arrived;
        // An incomplete reply stays in m_unfinished until its remaining bytes arrive.
        m_owed -= m_protocol.takeReplies(m_unfinished);
    };
    // What came before the query is counted first, so that a reply owed is never lost; a
    // reply more than owed (to a query of an earlier connection) never stands for this one.
    takeArrived();
    // With one reply owed and two arrived the count is -1; raised to 0, it still makes the new
    // query wait for its own reply.
    m_owed = qMax(0, m_owed);
    // open() may come here straight after reset(), and a failed attempt has to leave the guard out
    // of step.
    m_outOfStep = true;
    // A query that did not go out whole may or may not reach the instrument; it is not
    // counted, and the next command sends another.
    bool answered = serialexchange::writeAll(port, m_protocol.statusQuery, deadline);
    if (answered) {
        // With one older reply owed the count is now 2, so the first reply to arrive does not end
        // the wait.
        ++m_owed;
        for (;;) {
            takeArrived();
            if (m_owed <= 0)
                break;
            // Tested after the count, so a reply that arrived at the last moment still succeeds.
            if (deadline.hasExpired() || portFailed(port)) {
                answered = false;
                break;
            }
            port.clearError();
            if (!port.waitForReadyRead(remainingMs(deadline)) && portFailed(port)) {
                answered = false;
                break;
            }
        }
    }
    const QString instrument = QLatin1String(m_protocol.instrument);
    // The count keeps this query's reply as owed, so the next attempt waits for it as well as for
    // its own.
    if (!answered) {
        qDebug().noquote() << QString("%1: the instrument did not answer the status query within %2 ms; "
                                      "the command is not sent (%3 bytes read meanwhile: %4)")
                                  .arg(instrument)
                                  .arg(waitMs)
                                  .arg(read.size())
                                  .arg(QString::fromLatin1(read.toHex(' ')));
        return false;
    }
    // Nothing was asked after the query, so nothing after its reply is owed either.
    reset();
    qDebug().noquote() << QString("%1: in step again; dropped %2 bytes up to the status reply: %3")
                              .arg(instrument)
                              .arg(read.size())
                              .arg(QString::fromLatin1(read.toHex(' ')));
    return true;
}

} // namespace serialexchange
