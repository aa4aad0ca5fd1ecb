#include "KonicaMinolta.h"

#include "ComPort.h"

#include "portcatalogue.h"

#include <QDebug>
#include <cmath>
#include <cstdio>

namespace kq {

namespace {

constexpr int baudRate = 9600;
constexpr int shortReply = 255;
constexpr int identificationReply = 1024;
constexpr int measurementReply = 1023;
constexpr int parameterCommandSize = 12;
constexpr int firstReflectanceField = 4;
constexpr int loggedIdentificationLength = 32;
const char manufacturer[] = "KONICA MINOLTA,INC.";
constexpr std::uint16_t vendorId = 0x0584;
constexpr std::uint16_t productId = 0xB03C;

bool isInstrumentPort(const orv::PortInfo &port)
{
    return port.manufacturer == manufacturer
        || (port.has_usb_id && port.vendor == vendorId && port.product == productId);
}

// Every byte read counts, a zero byte too: the reply is not a C string.
QString trimmedText(const QByteArray &reply)
{
    return QString::fromLatin1(reply.constData(), reply.size()).trimmed();
}

} // namespace

namespace minolta {

QStringList fields(const QByteArray &reply)
{
    return trimmedText(reply).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

int calibrationCode(const QByteArray &reply)
{
    const QString text = trimmedText(reply);
    if (text.size() < 4)
        return -1;
    bool isNumber = false;
    const int code = text.mid(2, 2).toInt(&isNumber);
    return isNumber ? code : -1;
}

int statusCode(const QByteArray &reply)
{
    const QStringList parts = trimmedText(reply).split(QLatin1Char(','));
    if (parts.size() < 3)
        return -1;
    for (int field : {1, 2}) {
        bool isNumber = false;
        if (parts[field].toInt(&isNumber) != 0 || !isNumber)
            return -1;
    }
    return 0;
}

bool measurement(const QByteArray &reply, QVector<double> &values)
{
    const QString text = trimmedText(reply);
    if (!text.startsWith(QLatin1String("OK00")))
        return false;
    const QStringList parts = text.mid(5).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() < firstReflectanceField + reflectanceCount)
        return false;
    QVector<double> read;
    for (int band = 0; band < reflectanceCount; ++band) {
        bool isNumber = false;
        const double value = parts[firstReflectanceField + band].toDouble(&isNumber);
        if (!isNumber || !std::isfinite(value))
            return false;
        read.append(value);
    }
    values = read;
    return true;
}

int errorCode(const QByteArray &reply)
{
    if (reply.size() < 4 || !reply.startsWith("ER"))
        return 0;
    return reply.mid(2, 2).toInt();
}

int identificationCheck(const QByteArray &reply)
{
    return errorCode(reply) > 0 ? -1 : 0;
}

QByteArray parameterCommand(int first, int second)
{
    char text[64];
    const int length = std::snprintf(text, sizeof text, "CPS,%d,%d\r\n", first, second);
    if (length < 0 || length > parameterCommandSize)
        return QByteArray();
    QByteArray command(text, length);
    command.append(parameterCommandSize - length, '\0');
    return command;
}

} // namespace minolta

KonicaMinolta::KonicaMinolta(QObject *parent) : QObject(parent), comPort(new ComPort)
{
}

KonicaMinolta::~KonicaMinolta()
{
    comPort->close();
    delete comPort;
}

bool KonicaMinolta::open()
{
    std::string name;
    for (const orv::PortInfo &port : orv::list_ports()) {
        if (isInstrumentPort(port))
            name = port.name;
    }
    if (name.empty())
        return false;
    comPort->setPortName(QByteArray::fromStdString(name));
    comPort->setBaudRate(baudRate);
    return comPort->open();
}

void KonicaMinolta::dropStaleInput()
{
    // A reply line ends at its CR: the LF behind it, or a late answer to an earlier
    // command, would otherwise be read as the answer to this one.
    char stale[256];
    for (int waiting = comPort->bytesAvailable(); waiting > 0; waiting = comPort->bytesAvailable())
        comPort->readLine(stale, qMin<int>(waiting, sizeof stale));
}

QByteArray KonicaMinolta::exchange(const QByteArray &command, int maximum)
{
    dropStaleInput();
    if (comPort->write(command.constData(), command.size()) != command.size())
        return QByteArray();
    QByteArray reply(maximum, '\0');
    reply.resize(qMax(0, comPort->readLine(reply.data(), maximum)));
    return reply;
}

int KonicaMinolta::checkIdentification()
{
    const QByteArray reply = exchange("IDR\r\n", identificationReply);
    if (reply.size() >= loggedIdentificationLength)
        qDebug("%s", reply.constData());
    return minolta::identificationCheck(reply);
}

QStringList KonicaMinolta::identification()
{
    return minolta::fields(exchange("IDR\r\n", shortReply));
}

bool KonicaMinolta::setParameters(int first, int second)
{
    const QByteArray command = minolta::parameterCommand(first, second);
    return !command.isEmpty() && exchange(command, shortReply).startsWith("OK");
}

QStringList KonicaMinolta::parameters()
{
    return minolta::fields(exchange("CPR\r\n", shortReply));
}

int KonicaMinolta::zeroCalibration()
{
    return minolta::calibrationCode(exchange("UZC\r\n", shortReply));
}

int KonicaMinolta::whiteCalibration()
{
    return minolta::calibrationCode(exchange("CAL\r\n", shortReply));
}

int KonicaMinolta::status()
{
    return minolta::statusCode(exchange("STR\r\n", shortReply));
}

int KonicaMinolta::measure()
{
    QVector<double> values;
    if (!minolta::measurement(exchange("MES\r\n", measurementReply), values))
        return -1;
    emit newData(values);
    return 0;
}

} // namespace kq
