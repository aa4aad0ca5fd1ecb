#include "WR2040.h"

#include "Wr2040Reply.h"
#include "SerialLine.h"

#include "portcatalogue.h"

#include <QDebug>
#include <QSerialPort>

namespace {

// The status reply: 55 AA A1, a status byte, the u32 length L of what follows the 8-byte
// head, then L bytes. Gathered whole, so that none of it is left for the next command.
bool statusReplyComplete(const QByteArray &reply)
{
    if (reply.size() < 8)
        return false;
    quint32 length = 0;
    for (int i = 4; i < 8; ++i)
        length = (length << 8) | quint8(reply[i]);
    return quint64(reply.size()) >= 8 + quint64(length);
}

} // namespace

WR2040::WR2040(const orv::PortInfo &port, QObject *parent)
    : SpectroAbstract(parent), port(new QSerialPort(QString::fromStdString(port.path), this))
{
}

bool WR2040::open()
{
    close();
    const bool opened = serialexchange::openReadWrite(*port);
    qInfo() << port->errorString();
    if (!opened)
        return false;
    serialline::setRaw8N1(*port, QSerialPort::Baud115200);
    // The status reply only wakes the instrument up; what it says does not matter.
    exchange(wr2040::statusQuery(), statusReplyComplete);
    port->readAll();
    return true;
}

void WR2040::close()
{
    port->close();
}

QByteArray WR2040::exchange(const QByteArray &request, const std::function<bool(const QByteArray &)> &isComplete)
{
    QByteArray reply;
    const SerialTimeouts waits = timeouts();
    if (!m_lateReplies.drain(*port, waits, "WR2040"))
        return reply;
    const QDeadlineTimer deadline(waits.firstBytesMs);
    if (serialexchange::writeAll(*port, request, deadline))
        serialexchange::gather(*port, reply, deadline, isComplete);
    if (!isComplete(reply))
        m_lateReplies.requestFailed();
    return reply;
}

bool WR2040::calibrate(bool white)
{
    if (!port->isOpen())
        return false;
    const QByteArray reply = exchange(wr2040::calibrationRequest(white), [](const QByteArray &bytes) {
        return bytes.size() >= wr2040::calibrationReplySize;
    });
    return wr2040::calibrationAccepted(reply);
}

bool WR2040::zeroCalibration()
{
    return calibrate(false);
}

bool WR2040::whiteCalibration()
{
    return calibrate(true);
}

bool WR2040::measure(QVector<double> &values)
{
    if (!port->isOpen())
        return false;
    port->clear(QSerialPort::AllDirections);
    const QByteArray reply = exchange(wr2040::measurementRequest(), wr2040::measurementReplyComplete);
    port->clear(QSerialPort::AllDirections);
    wr2040::Measurement measurement;
    const bool complete = wr2040::parseMeasurement(reply, measurement);
    qDebug() << measurement.read;
    if (!complete)
        return false;
    qDebug() << "result:::" << measurement.reflectances;
    values = measurement.reflectances;
    return true;
}

void WR2040::setMode(int)
{
}

bool WR2040::isValid()
{
    return port->isOpen();
}
