#include "CM2600D.h"

#include "SerialLine.h"
#include "Cm2600dReply.h"

#include "portcatalogue.h"

#include <QDebug>
#include <QSerialPort>

namespace {

serialexchange::LateReplyGuard::Protocol resyncProtocol()
{
    return {"CM2600D", QByteArray(cm2600d::statusCommand), cm2600d::takeReplyLines};
}

} // namespace

CM2600D::CM2600D(const orv::PortInfo &port, QObject *parent)
    : SpectroAbstract(parent)
    , port(new QSerialPort(QString::fromStdString(port.path), this))
    , m_lateReplies(resyncProtocol())
{
}

bool CM2600D::open()
{
    close();
    if (!serialexchange::openReadWrite(*port))
        return false;
    m_lateReplies.reset();
    serialline::setRaw8N1(*port, QSerialPort::Baud9600);
    // A USB adapter without modem lines (or a pseudo-terminal) refuses these; the
    // instrument talks all the same.
    port->setRequestToSend(true);
    port->setDataTerminalReady(true);
    port->clearError();
    return true;
}

void CM2600D::close()
{
    port->close();
}

bool CM2600D::exchange(const char *command, int SerialTimeouts::*settleMs, QByteArray &reply)
{
    if (!port->isOpen())
        return false;
    const SerialTimeouts waits = timeouts();
    // A late answer to an earlier command must not be read as the answer to this one.
    if (!m_lateReplies.prepare(*port, waits.resyncMs))
        return false;
    if (!serialexchange::writeAll(*port, QByteArray(command), QDeadlineTimer(waits.firstBytesMs))) {
        m_lateReplies.requestFailed();
        return false;
    }
    reply = serialexchange::firstBytesThenSettle(*port, waits.firstBytesMs, waits.*settleMs);
    // The instrument answers each command with one line. Nothing, or a reply cut short: the
    // rest is still to come. More than a line: the count of replies owed is lost too.
    QByteArray rest = reply;
    const int lines = cm2600d::takeReplyLines(rest);
    if (lines != 1 || !rest.isEmpty())
        m_lateReplies.requestFailed(lines == 0 ? 1 : 0, rest);
    return true;
}

bool CM2600D::zeroCalibration()
{
    QByteArray reply;
    return exchange("UZC\r\n", &SerialTimeouts::calibrationSettleMs, reply) && cm2600d::calibrationAccepted(reply);
}

bool CM2600D::whiteCalibration()
{
    QByteArray reply;
    return exchange("CAL\r\n", &SerialTimeouts::calibrationSettleMs, reply) && cm2600d::calibrationAccepted(reply);
}

bool CM2600D::measure(QVector<double> &values)
{
    QByteArray reply;
    if (!exchange("MES\r\n", &SerialTimeouts::measurementSettleMs, reply))
        return false;
    const int zero = reply.indexOf('\0');
    qDebug() << QString::fromUtf8(zero < 0 ? reply : reply.left(zero)) << "length:" << reply.size();
    QString refusal;
    if (cm2600d::parseMeasurement(reply, values, cm2600d::meterlinkRules, &refusal))
        return true;
    if (!refusal.isEmpty())
        qDebug().noquote() << QString("CM2600D: measurement refused: %1").arg(refusal);
    return false;
}

void CM2600D::setMode(int)
{
}

bool CM2600D::isValid()
{
    return port->isOpen();
}
