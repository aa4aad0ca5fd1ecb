/*
 * Runs the instrument as a strict command and reply dialogue over a blocking serial port. The
 * public commands go through one exchange routine and hand its reply to the cm2600d functions for
 * reading. That routine first settles any reply lines still owed from earlier commands, then
 * empties the input, sends, and reads one line. The owed count and the unfinished text carry over
 * between calls, so a slow reply affects the next command too.
 */
#include "KonicaMinolta.h"

#include "ComPort.h"
#include "Cm2600dReply.h"

#include "linktimeouts.h"
#include "portcatalogue.h"

#include <QDeadlineTimer>
#include <QDebug>

namespace kq {

namespace {

constexpr int baudRate = 9600;
constexpr int shortReply = 255;
constexpr int identificationReply = 1024;
constexpr int measurementReply = 1023;
constexpr int loggedIdentificationLength = 32;
const char manufacturer[] = "KONICA MINOLTA,INC.";
constexpr std::uint16_t vendorId = 0x0584;
constexpr std::uint16_t productId = 0xB03C;

// Either sign is enough. The ids are compared only when the port has them, so a port without USB
// ids can match by manufacturer alone.
bool isInstrumentPort(const orv::PortInfo &port)
{
    return port.manufacturer == manufacturer
        || (port.has_usb_id && port.vendor == vendorId && port.product == productId);
}

} // namespace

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
    // The loop does not stop at a match: with two matching ports the later one is opened.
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
    // Each read ends at a line end, so the queue is asked again until it is empty. The -1 of a
    // closed port or failed query ends the loop as well.
    for (int waiting = comPort->bytesAvailable(); waiting > 0; waiting = comPort->bytesAvailable())
        comPort->readLine(stale, qMin<int>(waiting, sizeof stale));
}

// Gives the line read, possibly cut short, or an empty array when nothing was sent or nothing
// came. An empty result therefore does not tell whether the instrument received the command.
QByteArray KonicaMinolta::exchange(const QByteArray &command, int maximum)
{
    if (m_owedLines > 0 && !resynchronise())
        return QByteArray();
    dropStaleInput();
    if (comPort->write(command.constData(), command.size()) != command.size())
        return QByteArray();
    QByteArray reply(maximum, '\0');
    // The buffer is cut to the bytes stored; qMax turns the -1 of a failed read into an empty
    // reply. A line that fills the maximum without a terminator also counts as unfinished below.
    reply.resize(qMax(0, comPort->readLine(reply.data(), maximum)));
    // Cut short by the time-out: the rest of this line is still to come.
    if (!reply.endsWith('\r') && !reply.endsWith('\n')) {
        ++m_owedLines;
        m_unfinished = reply;
    }
    return reply;
}

bool KonicaMinolta::resynchronise()
{
    const QByteArray query(cm2600d::statusCommand);
    if (comPort->write(query.constData(), query.size()) != query.size())
        return false;
    // The query's own answer is owed as well: after one late line the count is 2, and the loop
    // ends when both have been counted. If it gives up, the count stays and the next command tries
    // again with a further query.
    ++m_owedLines;
    // Bounded as Meterlink's drivers bound theirs: a line that keeps talking is given up.
    const QDeadlineTimer deadline(orv::link_timeouts().serial.resyncMs);
    int dropped = 0;
    while (m_owedLines > 0) {
        char line[256];
        const int read = deadline.hasExpired() ? 0 : comPort->readLine(line, sizeof line);
        if (read <= 0) {
            qDebug("kq::KonicaMinolta: %d reply lines still owed; the command is not sent", m_owedLines);
            return false;
        }
        dropped += read;
        // Appended to the piece kept from the cut-off reply, so that its beginning and its late
        // end are counted as one line.
        m_unfinished.append(line, read);
        m_owedLines -= cm2600d::takeReplyLines(m_unfinished);
    }
    m_owedLines = 0;
    m_unfinished.clear();
    qDebug("kq::KonicaMinolta: in step again; dropped %d bytes up to the status reply", dropped);
    return true;
}

int KonicaMinolta::checkIdentification()
{
    const QByteArray reply = exchange("IDR\r\n", identificationReply);
    // Only a reply of at least 32 bytes is logged; shorter ones still go to the check.
    if (reply.size() >= loggedIdentificationLength)
        qDebug("%s", reply.constData());
    return cm2600d::identificationCheck(reply);
}

QStringList KonicaMinolta::identification()
{
    return cm2600d::fields(exchange("IDR\r\n", shortReply));
}

bool KonicaMinolta::setParameters(int first, int second)
{
    const QByteArray command = cm2600d::parameterCommand(first, second);
    // An empty command is not sent and gives false at once.
    return !command.isEmpty() && exchange(command, shortReply).startsWith("OK");
}

QStringList KonicaMinolta::parameters()
{
    return cm2600d::fields(exchange("CPR\r\n", shortReply));
}

int KonicaMinolta::zeroCalibration()
{
    return cm2600d::calibrationCode(exchange("UZC\r\n", shortReply), cm2600d::olderWindowRules);
}

int KonicaMinolta::whiteCalibration()
{
    return cm2600d::calibrationCode(exchange("CAL\r\n", shortReply), cm2600d::olderWindowRules);
}

int KonicaMinolta::status()
{
    return cm2600d::statusCode(exchange("STR\r\n", shortReply));
}

int KonicaMinolta::measure()
{
    QVector<double> values;
    QString refusal;
    if (!cm2600d::parseMeasurement(exchange("MES\r\n", measurementReply), values, cm2600d::olderWindowRules,
                                   &refusal)) {
        if (!refusal.isEmpty())
            qDebug("kq::KonicaMinolta: measurement refused: %s", qPrintable(refusal));
        return -1;
    }
    // Slots connected directly run before measure() returns 0.
    emit newData(values);
    return 0;
}

} // namespace kq
