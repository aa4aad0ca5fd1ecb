#include "CM2600D.h"

#include "SerialLine.h"
#include "Cm2600dReply.h"

#include "portcatalogue.h"

#include <QDebug>
#include <QSerialPort>

CM2600D::CM2600D(const orv::PortInfo &port, QObject *parent)
    : SpectroAbstract(parent), port(new QSerialPort(QString::fromStdString(port.path), this))
{
}

bool CM2600D::open()
{
    close();
    if (!serialexchange::openReadWrite(*port))
        return false;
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
    if (!m_lateReplies.drain(*port, waits, "CM2600D"))
        return false;
    if (!serialexchange::writeAll(*port, QByteArray(command), QDeadlineTimer(waits.firstBytesMs)))
        return false;
    reply = serialexchange::firstBytesThenSettle(*port, waits.firstBytesMs, waits.*settleMs);
    // Nothing, or a reply cut short: the rest may still come.
    if (!reply.endsWith("\r\n"))
        m_lateReplies.requestFailed();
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
    return cm2600d::parseMeasurement(reply, values);
}

void CM2600D::setMode(int)
{
}

bool CM2600D::isValid()
{
    return port->isOpen();
}
