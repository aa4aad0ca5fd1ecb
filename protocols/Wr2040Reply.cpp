/*
 * Builds request frames and reads reply frames held in byte arrays, keeping no state between
 * calls. The requests all go through frame(), which adds the length and checksum. For replies,
 * replyComplete tells when enough bytes are gathered; parseMeasurement then reads the values, and
 * interpret sorts a whole reply by size, type and status, handing measurements to
 * parseMeasurement. takeStatusReplies instead works on a running buffer and cuts out what it
 * recognises. The small byte helpers check no bounds, so the size must be tested before they are
 * called.
 */
#include "Wr2040Reply.h"

#include "ReflectanceRange.h"

#include <QtEndian>
#include <cstring>

namespace wr2040 {

namespace {

constexpr quint8 statusType = 0xA1;
constexpr quint8 calibrationType = 0xA5;
constexpr quint8 measurementType = 0xA6;
constexpr quint8 calibrationRefused = 0x1E;
constexpr quint8 measurementError = 0xEE;
// The length field fills bytes 4 to 7, so announcedValues needs at least this many bytes.
constexpr int lengthEnd = 8;
constexpr int firstValue = 10;

// Plain char may be signed, and a byte such as A1 would then compare as a negative number with the
// type constants.
quint8 byteAt(const QByteArray &bytes, int index)
{
    return quint8(bytes[index]);
}

const uchar *at(const QByteArray &reply, int offset)
{
    return reinterpret_cast<const uchar *>(reply.constData()) + offset;
}

bool isMeasurement(const QByteArray &reply)
{
    return byteAt(reply, 2) == measurementType && byteAt(reply, 3) == 0;
}

bool isStatus(const QByteArray &reply)
{
    return byteAt(reply, 2) == statusType && byteAt(reply, 3) == 0;
}

// How many values the length field announces: positions 10, 14, ... up to L - 2, at most
// mostValuesRead. The length is taken in 64 bits so that 0 and 1 announce nothing.
int announcedValues(const QByteArray &reply)
{
    const qint64 last = qint64(qFromBigEndian<quint32>(at(reply, 4))) - 2;
    if (last < firstValue)
        return 0;
    // Length 128 gives last = 126 and (126 - 10) / 4 + 1 = 30 values; length 252 gives 61. The cap
    // is applied before narrowing to int, so a huge length cannot overflow.
    return int(qMin<qint64>((last - firstValue) / 4 + 1, mostValuesRead));
}

bool hasEveryValue(const QByteArray &reply)
{
    return reply.size() >= firstValue + 4 * announcedValues(reply);
}

float valueAt(const QByteArray &reply, int index)
{
    const quint32 bits = qFromBigEndian<quint32>(at(reply, firstValue + 4 * index));
    float value;
    // Copying the bits avoids an unaligned or aliased read through a float pointer; the bytes 3F
    // 80 00 00 become 1.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A status reply says little; a length field past this is no status reply's.
constexpr quint32 longestStatusData = 1024;

Reply::Kind shortReplyKind(const QByteArray &reply)
{
    if (calibrationAccepted(reply))
        return Reply::calibrationDone;
    const quint8 type = byteAt(reply, 2);
    const quint8 status = byteAt(reply, 3);
    if (type == calibrationType && status == calibrationRefused)
        return Reply::calibrationFailed;
    if (type == measurementType && status == measurementError)
        return Reply::measurementRefused;
    return Reply::ignored;
}

} // namespace

QByteArray frame(quint8 type, const QByteArray &data)
{
    QByteArray bytes("\x55\xAA", 2);
    bytes.append(char(type));
    char length[4];
    // The 2 counts the checksum bytes. A status query has length 2 and becomes 55 AA A1 00 00 00
    // 02 00 02.
    qToBigEndian<quint32>(quint32(data.size() + 2), length);
    bytes.append(length, 4).append(data);
    quint16 sum = 0;
    // Starts at 3 to leave the marker and the type out of the sum. For a white calibration, length
    // 3 and data byte 1 add up to 4.
    for (int i = 3; i < bytes.size(); ++i)
        sum = quint16(sum + byteAt(bytes, i));
    char checksum[2];
    qToBigEndian<quint16>(sum, checksum);
    return bytes.append(checksum, 2);
}

QByteArray statusQuery()
{
    return frame(statusType, QByteArray());
}

QByteArray calibrationRequest(bool white)
{
    return frame(calibrationType, QByteArray(1, white ? '\x01' : '\x00'));
}

QByteArray measurementRequest()
{
    return frame(measurementType, QByteArray());
}

QByteArray measurementRequest(quint8 mode)
{
    return frame(measurementType, QByteArray(1, char(mode)));
}

int measurementMode(int type, int option)
{
    // Type 1 with option 1 gives 9; type 7 with option 0 gives 0.
    const int mode = type >= 0 && type <= 2 ? type : 0;
    return option == 1 ? mode + 8 : mode;
}

bool calibrationAccepted(const QByteArray &reply)
{
    // The explicit 4 is needed because the literal holds a zero byte: without it the status byte
    // would drop out of the comparison.
    return reply.size() == calibrationReplySize && reply.startsWith(QByteArray("\x55\xAA\xA5\x00", 4));
}

bool replyComplete(const QByteArray &reply, Gathering gathering)
{
    const int head = gathering == Gathering::everyReply ? headerSize : lengthEnd;
    // Has to come before the type tests, which read bytes 2 and 3 unchecked.
    if (reply.size() < head)
        return false;
    if (isMeasurement(reply))
        return hasEveryValue(reply);
    // Exactly 10 bytes of a status reply are held back, because interpret() would call them
    // ignored rather than statusDone.
    if (gathering == Gathering::everyReply && isStatus(reply))
        return reply.size() > headerSize;
    return true;
}

bool measurementReplyComplete(const QByteArray &reply)
{
    return replyComplete(reply, Gathering::measurementAnswer);
}

QVector<float> valuesReceived(const QByteArray &reply)
{
    QVector<float> values;
    if (reply.size() < headerSize)
        return values;
    // A reply of 24 bytes holds (24 - 10) / 4 = 3 whole values; the 2 bytes left over are not
    // read.
    const int count = qMin(announcedValues(reply), (reply.size() - firstValue) / 4);
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(valueAt(reply, i));
    return values;
}

QVector<double> reflectancesOf(const QVector<float> &values)
{
    if (values.size() != 30 && values.size() != 61)
        return QVector<double>();
    // 30 values end at 690 nm, 61 at 700 nm (the rest unused); 710 nm and, for 30, 700 nm
    // continue the last two bands in a straight line.
    const int measured = values.size() == 30 ? 30 : 31;
    QVector<double> r;
    r.reserve(reflectanceCount);
    for (int k = 0; k < measured; ++k)
        r.append(100.0 * double(values[k]));
    // Each pass builds on the one before: bands ending in 40 and 41 go on with 42, then 43. With
    // 61 values a single pass is enough.
    while (r.size() < reflectanceCount)
        r.append(2 * r[r.size() - 1] - r[r.size() - 2]);
    return r;
}

bool parseMeasurement(const QByteArray &reply, Measurement &measurement, const ValueRules &rules)
{
    // Cleared first, so that nothing from an earlier reply survives a refusal. The field read
    // stays filled even when the values are then refused.
    measurement = Measurement();
    if (reply.size() <= headerSize || !isMeasurement(reply))
        return false;
    if (rules.missingValueRefuses && !hasEveryValue(reply))
        return false;
    measurement.read = valuesReceived(reply);
    const QVector<double> reflectances = reflectancesOf(measurement.read);
    if (reflectances.isEmpty())
        return false;
    // Extrapolated bands may leave the range without a fault: 1.0 and 0.2 percent continue to
    // -0.6.
    const int measuredBands = measurement.read.size() == 30 ? 30 : 31;
    for (int band = 0; band < measuredBands; ++band) {
        if (!reflectancerange::contains(reflectances[band])) {
            measurement.refusal = reflectancerange::refusal(reflectances[band], 400 + 10 * band);
            return false;
        }
    }
    measurement.reflectances = reflectances;
    return true;
}

Reply interpret(const QByteArray &reply)
{
    Reply meaning;
    if (reply.size() == headerSize && reply.startsWith("\x55\xAA")) {
        meaning.kind = shortReplyKind(reply);
    } else if (reply.size() > headerSize && isMeasurement(reply)) {
        Measurement measurement;
        if (parseMeasurement(reply, measurement, olderWindowValues)) {
            meaning.kind = Reply::measurement;
            meaning.spectrum = measurement.reflectances;
        }
        // Copied on failure too: the kind then stays ignored, and the text is filled only if a
        // band was out of range.
        meaning.refusal = measurement.refusal;
    } else if (reply.size() > headerSize && isStatus(reply)) {
        meaning.kind = Reply::statusDone;
    }
    return meaning;
}

int takeStatusReplies(QByteArray &bytes)
{
    const QByteArray marker("\x55\xAA", 2);
    int taken = 0;
    for (;;) {
        const int start = bytes.indexOf(marker);
        if (start < 0) {
            // Everything before a marker is no status reply; a last 55 may begin one.
            bytes.remove(0, bytes.endsWith('\x55') ? bytes.size() - 1 : bytes.size());
            return taken;
        }
        // The marker now stands at the front, so an unfinished reply is found there again on the
        // next call with more bytes.
        bytes.remove(0, start);
        if (bytes.size() < lengthEnd)
            return taken;
        const quint32 length = qFromBigEndian<quint32>(at(bytes, 4));
        // Whatever its status byte says, it answers the query.
        if (byteAt(bytes, 2) != statusType || length > longestStatusData) {
            // Another reply, or a marker inside one's values: look past this marker.
            bytes.remove(0, marker.size());
            continue;
        }
        // The length is at most 1024 here, so the conversion to int cannot overflow and no more
        // than 1032 bytes are ever waited for.
        if (bytes.size() < lengthEnd + int(length))
            return taken;
        bytes.remove(0, lengthEnd + int(length));
        ++taken;
    }
}

} // namespace wr2040
