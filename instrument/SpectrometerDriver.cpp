/*
 * Finds the instrument's serial port, sends it request frames and turns the bytes that come back
 * into signals. Sending returns at once; replies arrive in pieces through readyRead, are gathered
 * until wr2040 calls them complete, and are then interpreted and announced. A timer discards a
 * reply that stops halfway, so that it cannot spoil the next one. findPort must succeed before
 * open, because it stores the location to use.
 */
#include "SpectrometerDriver.h"

#include "SerialLine.h"
#include "Wr2040Reply.h"
#include "portcatalogue.h"

#include <QDebug>
#include <QSerialPort>

namespace kq {

namespace {

constexpr int unfinishedReplyMs = 1000;

} // namespace

Spectrometer::Spectrometer(QObject *parent) : QObject(parent)
{
    staleReply.setSingleShot(true);
    staleReply.setInterval(unfinishedReplyMs);
    connect(&staleReply, &QTimer::timeout, this, &Spectrometer::dropUnfinishedReply);
}

Spectrometer::~Spectrometer()
{
    // The port is created without a parent, so it has to be deleted here; after close() the
    // pointer is null and this does nothing.
    delete port;
}

// The first match wins. Without one, the port information from an earlier search stays as it was.
bool Spectrometer::findPort(const QString &description)
{
    for (const orv::PortInfo &candidate : orv::list_ports()) {
        if (QString::fromStdString(candidate.description).compare(description, Qt::CaseInsensitive) == 0) {
            portInfo.name = QString::fromStdString(candidate.name);
            portInfo.location = QString::fromStdString(candidate.path);
            return true;
        }
    }
    return false;
}

bool Spectrometer::open()
{
    if (!port) {
        port = new QSerialPort;
        connect(port, &QSerialPort::readyRead, this, &Spectrometer::readyRead);
    }
    // The port found last, even when an earlier open without one left the object behind.
    if (!port->isOpen())
        port->setPortName(portInfo.location);
    // QSerialPort refuses to open a port that is already open, so a second call gives false and
    // leaves the running connection alone.
    if (!port->open(QIODevice::ReadWrite))
        return false;
    serialline::setRaw8N1(*port, QSerialPort::Baud115200);
    return true;
}

void Spectrometer::close()
{
    if (!port)
        return;
    port->close();
    // Deleted later rather than now, since a slot reached from this port's own readyRead may call
    // close(). The pointer is cleared at once, so isOpen() and readyRead() already see no port.
    port->deleteLater();
    port = nullptr;
    // Half a reply from this connection must not be joined to the first bytes of the next.
    pending.clear();
    staleReply.stop();
}

bool Spectrometer::isOpen() const
{
    return port && port->isOpen();
}

bool Spectrometer::send(const QByteArray &frame, bool flush)
{
    if (!isOpen())
        return false;
    // The write is buffered, so true means the frame was accepted, not that the instrument
    // received it. Without flush it leaves when control returns to the event loop.
    const bool written = port->write(frame) == frame.size();
    if (flush)
        port->flush();
    return written;
}

bool Spectrometer::queryStatus()
{
    return send(wr2040::statusQuery(), false);
}

bool Spectrometer::blackCalibration()
{
    return send(wr2040::calibrationRequest(false), true);
}

bool Spectrometer::whiteCalibration()
{
    return send(wr2040::calibrationRequest(true), true);
}

bool Spectrometer::measure()
{
    return send(wr2040::measurementRequest(wr2040::olderWindowMeasurementMode), false);
}

void Spectrometer::readyRead()
{
    if (!port)
        return;
    pending += port->readAll();
    if (pending.isEmpty())
        return;
    if (!wr2040::replyComplete(pending, wr2040::Gathering::everyReply)) {
        // Each incomplete piece restarts the full second: a piece at 0 ms and another at 400 ms
        // are dropped at 1400 ms, not at 1000 ms.
        staleReply.start();
        return;
    }
    staleReply.stop();
    // Copied and cleared before the signals go out, so that a slot which closes the port or causes
    // more reading finds an empty buffer.
    const QByteArray reply = pending;
    pending.clear();
    handleReply(reply);
}

void Spectrometer::dropUnfinishedReply()
{
    qDebug("kq::Spectrometer: dropped an unfinished reply of %d bytes", int(pending.size()));
    pending.clear();
}

void Spectrometer::handleReply(const QByteArray &reply)
{
    const wr2040::Reply meaning = wr2040::interpret(reply);
    switch (meaning.kind) {
    case wr2040::Reply::calibrationDone:
        emit newMessage(tr("The spectrometer calibration is <a style=\"color: Green;\">successful</a>!"));
        break;
    case wr2040::Reply::calibrationFailed:
        emit newMessage(tr("The spectrometer calibration is <a style=\"color: Red;\">failed</a>!"));
        break;
    case wr2040::Reply::measurementRefused:
        emit newMessage(tr("Spectrometer measurement instruction sent <a style=\"color: Red;\">error</a>!"));
        break;
    case wr2040::Reply::measurement:
        // The message goes first, so a log shows it above the spectrum that the data signal
        // brings.
        emit newMessage(tr("Spectrometer measurement data is <a style=\"color: Green;\">successful</a>!"));
        emit newData(meaning.spectrum);
        break;
    case wr2040::Reply::statusDone:
        emit deviceConnectionSuccess();
        break;
    case wr2040::Reply::ignored:
        // A measurement that was turned down also arrives as ignored; its reason goes to the debug
        // output only, and no signal is sent.
        if (!meaning.refusal.isEmpty())
            qDebug("kq::Spectrometer: measurement refused: %s", qPrintable(meaning.refusal));
        qDebug("kq::Spectrometer: ignored a reply of %d bytes", int(reply.size()));
        break;
    }
}

} // namespace kq
