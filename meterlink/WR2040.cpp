#include "WR2040.h"

#include "Wr2040Reply.h"
#include "SerialLine.h"

#include "portcatalogue.h"

#include <QDebug>
#include <QSerialPort>

namespace {

serialexchange::LateReplyGuard::Protocol resyncProtocol()
{
    return {"WR2040", wr2040::statusQuery(), wr2040::takeStatusReplies};
}

} // namespace

WR2040::WR2040(const orv::PortInfo &port, QObject *parent)
    : SpectroAbstract(parent)
    , port(new QSerialPort(QString::fromStdString(port.path), this))
    , m_lateReplies(resyncProtocol())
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
    // The status reply only wakes the instrument up; what it says does not matter. Waiting
    // for it is a resynchronisation: whatever an earlier connection left on the line goes.
    // Unanswered, the next command tries again.
    m_lateReplies.reset();
    m_lateReplies.resynchronise(*port, timeouts().firstBytesMs);
    return true;
}

void WR2040::close()
{
    port->close();
}

QByteArray WR2040::exchange(const QByteArray &request, const std::function<bool(const QByteArray &)> &isComplete,
                            bool clearFirst)
{
    QByteArray reply;
    const SerialTimeouts waits = timeouts();
    if (!m_lateReplies.prepare(*port, waits.resyncMs))
        return reply;
    if (clearFirst)
        port->clear(QSerialPort::AllDirections);
    const QDeadlineTimer deadline(waits.firstBytesMs);
    if (serialexchange::writeAll(*port, request, deadline))
        serialexchange::gather(*port, reply, deadline, isComplete);
    return reply;
}

bool WR2040::calibrate(bool white)
{
    if (!port->isOpen())
        return false;
    const QByteArray reply = exchange(wr2040::calibrationRequest(white), [](const QByteArray &bytes) {
        return bytes.size() >= wr2040::calibrationReplySize;
    });
    const bool accepted = wr2040::calibrationAccepted(reply);
    // Whatever went wrong, what comes next may belong to this request.
    if (!accepted)
        m_lateReplies.requestFailed();
    return accepted;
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
    // The buffers are cleared only while the line is in step: a status reply that a
    // resynchronisation still waits for must be counted, not cleared away.
    const QByteArray reply = exchange(wr2040::measurementRequest(), wr2040::measurementReplyComplete, true);
    // Not sent because the line is still out of step: what arrives now is to be counted.
    if (m_lateReplies.inStep())
        port->clear(QSerialPort::AllDirections);
    wr2040::Measurement measurement;
    const bool complete = wr2040::parseMeasurement(reply, measurement);
    qDebug() << measurement.read;
    if (!measurement.refusal.isEmpty())
        qDebug().noquote() << QString("WR2040: measurement refused: %1").arg(measurement.refusal);
    if (!complete) {
        m_lateReplies.requestFailed();
        return false;
    }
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
