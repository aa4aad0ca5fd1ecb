#include "SpectrometerDriver.h"

#include "portcatalogue.h"

#include <QDebug>
#include <QSerialPort>
#include <QtEndian>
#include <cstring>

namespace kq {

namespace {

constexpr quint8 statusType = 0xA1;
constexpr quint8 calibrationType = 0xA5;
constexpr quint8 measurementType = 0xA6;
constexpr quint8 calibrationRefused = 0x1E;
constexpr quint8 measurementError = 0xEE;
constexpr quint8 measurementPayload = 0x09;
constexpr int firstValue = 10;
constexpr int unfinishedReplyMs = 1000;

// The three commands the instrument has always been sent as fixed bytes.
const QByteArray statusQueryBytes("\x55\xAA\xA1\x00\x00\x00\x02\x00\x02", 9);
const QByteArray blackCalibrationBytes("\x55\xAA\xA5\x00\x00\x00\x03\x00\x00\x03", 10);
const QByteArray whiteCalibrationBytes("\x55\xAA\xA5\x00\x00\x00\x03\x01\x00\x04", 10);

quint8 byteAt(const QByteArray &bytes, int index)
{
    return quint8(bytes[index]);
}

// How many floats the length field announces, at most mostValuesRead.
int announcedValues(const QByteArray &reply)
{
    const qint64 last = qint64(qFromBigEndian<quint32>(reply.constData() + 4)) - 2;
    if (last < firstValue)
        return 0;
    return int(qMin<qint64>((last - firstValue) / 4 + 1, framed::mostValuesRead));
}

bool isMeasurement(const QByteArray &reply)
{
    return byteAt(reply, 2) == measurementType && byteAt(reply, 3) == 0;
}

} // namespace

namespace framed {

QByteArray frame(quint8 type, const QByteArray &payload)
{
    QByteArray bytes("\x55\xAA", 2);
    bytes.append(char(type));
    char length[4];
    qToBigEndian<quint32>(quint32(payload.size() + 2), length);
    bytes.append(length, 4).append(payload);
    quint16 sum = 0;
    for (int i = 3; i < bytes.size(); ++i)
        sum = quint16(sum + byteAt(bytes, i));
    char checksum[2];
    qToBigEndian<quint16>(sum, checksum);
    return bytes.append(checksum, 2);
}

QByteArray statusQueryFrame()
{
    return statusQueryBytes;
}

QByteArray calibrationFrame(bool white)
{
    return white ? whiteCalibrationBytes : blackCalibrationBytes;
}

QByteArray measurementFrame()
{
    return frame(measurementType, QByteArray(1, char(measurementPayload)));
}

bool replyComplete(const QByteArray &pending)
{
    if (pending.size() < headerSize)
        return false;
    if (isMeasurement(pending))
        return pending.size() >= firstValue + 4 * announcedValues(pending);
    if (byteAt(pending, 2) == statusType && byteAt(pending, 3) == 0)
        return pending.size() > headerSize;
    return true;
}

QVector<float> measurementValues(const QByteArray &reply)
{
    QVector<float> values;
    if (reply.size() < headerSize)
        return values;
    const int count = qMin(announcedValues(reply), (reply.size() - firstValue) / 4);
    for (int i = 0; i < count; ++i) {
        const quint32 bits = qFromBigEndian<quint32>(reply.constData() + firstValue + 4 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        values.append(value);
    }
    return values;
}

QVector<double> spectrumOf(const QVector<float> &values)
{
    if (values.size() != 30 && values.size() != 61)
        return QVector<double>();
    // 30 floats end at 690 nm, 61 at 700 nm (the rest unused).
    const int measured = values.size() == 30 ? 30 : 31;
    QVector<double> spectrum;
    spectrum.reserve(reflectanceCount);
    for (int band = 0; band < measured; ++band)
        spectrum.append(100.0 * double(values[band]));
    while (spectrum.size() < reflectanceCount)
        spectrum.append(2 * spectrum[spectrum.size() - 1] - spectrum[spectrum.size() - 2]);
    return spectrum;
}

Reply interpret(const QByteArray &reply)
{
    Reply meaning;
    if (reply.size() == headerSize && reply.startsWith("\x55\xAA")) {
        const quint8 type = byteAt(reply, 2);
        const quint8 status = byteAt(reply, 3);
        if (type == calibrationType && status == 0)
            meaning.kind = Reply::calibrationDone;
        else if (type == calibrationType && status == calibrationRefused)
            meaning.kind = Reply::calibrationFailed;
        else if (type == measurementType && status == measurementError)
            meaning.kind = Reply::measurementRefused;
    } else if (reply.size() > headerSize) {
        if (isMeasurement(reply)) {
            meaning.spectrum = spectrumOf(measurementValues(reply));
            if (!meaning.spectrum.isEmpty())
                meaning.kind = Reply::measurement;
        } else if (byteAt(reply, 2) == statusType && byteAt(reply, 3) == 0) {
            meaning.kind = Reply::statusDone;
        }
    }
    return meaning;
}

int measurementMode(int type, int option)
{
    const int mode = type >= 0 && type <= 2 ? type : 0;
    return option == 1 ? mode + 8 : mode;
}

} // namespace framed

Spectrometer::Spectrometer(QObject *parent) : QObject(parent)
{
    staleReply.setSingleShot(true);
    staleReply.setInterval(unfinishedReplyMs);
    connect(&staleReply, &QTimer::timeout, this, &Spectrometer::dropUnfinishedReply);
}

Spectrometer::~Spectrometer()
{
    delete port;
}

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
    if (!port->open(QIODevice::ReadWrite))
        return false;
    port->setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->setStopBits(QSerialPort::OneStop);
    return true;
}

void Spectrometer::close()
{
    if (!port)
        return;
    port->close();
    port->deleteLater();
    port = nullptr;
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
    const bool written = port->write(frame) == frame.size();
    if (flush)
        port->flush();
    return written;
}

bool Spectrometer::queryStatus()
{
    return send(framed::statusQueryFrame(), false);
}

bool Spectrometer::blackCalibration()
{
    return send(framed::calibrationFrame(false), true);
}

bool Spectrometer::whiteCalibration()
{
    return send(framed::calibrationFrame(true), true);
}

bool Spectrometer::measure()
{
    return send(framed::measurementFrame(), false);
}

void Spectrometer::readyRead()
{
    if (!port)
        return;
    pending += port->readAll();
    if (pending.isEmpty())
        return;
    if (!framed::replyComplete(pending)) {
        staleReply.start();
        return;
    }
    staleReply.stop();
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
    const framed::Reply meaning = framed::interpret(reply);
    switch (meaning.kind) {
    case framed::Reply::calibrationDone:
        emit newMessage(tr("The spectrometer calibration is <a style=\"color: Green;\">successful</a>!"));
        break;
    case framed::Reply::calibrationFailed:
        emit newMessage(tr("The spectrometer calibration is <a style=\"color: Red;\">failed</a>!"));
        break;
    case framed::Reply::measurementRefused:
        emit newMessage(tr("Spectrometer measurement instruction sent <a style=\"color: Red;\">error</a>!"));
        break;
    case framed::Reply::measurement:
        emit newMessage(tr("Spectrometer measurement data is <a style=\"color: Green;\">successful</a>!"));
        emit newData(meaning.spectrum);
        break;
    case framed::Reply::statusDone:
        emit deviceConnectionSuccess();
        break;
    case framed::Reply::ignored:
        qDebug("kq::Spectrometer: ignored a reply of %d bytes", int(reply.size()));
        break;
    }
}

} // namespace kq
