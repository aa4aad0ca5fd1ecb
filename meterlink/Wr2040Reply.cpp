/*
 * Builds the request frames and decodes the replies, without touching the port.
 * measurementReplyComplete() tells the reader when enough bytes have come; parseMeasurement() then
 * repeats the header and length checks, because a reply cut off by a time-out reaches it too.
 * Multi-byte numbers are big-endian.
 */
#include "Wr2040Reply.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace wr2040 {

namespace {

constexpr quint8 measurementType = 0xA6;
constexpr int headerSize = 8;
constexpr int firstValue = 10;

QByteArray frame(quint8 type, const QByteArray &data)
{
    QByteArray bytes("\x55\xAA", 2);
    bytes.append(char(type));
    char length[4];
    // The length counts the data and the two checksum bytes: 2 for a request without data, 3 for a
    // calibration.
    qToBigEndian<quint32>(quint32(data.size() + 2), length);
    bytes.append(length, 4).append(data);
    quint16 sum = 0;
    // The sum starts at the length field and leaves out the type byte. The status query becomes 55
    // AA A1 00 00 00 02 00 02.
    for (int i = 3; i < bytes.size(); ++i)
        sum = quint16(sum + quint8(bytes[i]));
    char checksum[2];
    qToBigEndian<quint16>(sum, checksum);
    return bytes.append(checksum, 2);
}

const uchar *at(const QByteArray &reply, int offset)
{
    return reinterpret_cast<const uchar *>(reply.constData()) + offset;
}

bool headerRefuses(const QByteArray &reply)
{
    // The reply needs at least four bytes; callers check that first.
    return quint8(reply[2]) != measurementType || reply[3] != 0;
}

// How many values the length field announces: positions 10, 14, ... up to L - 2, at most
// mostValuesRead. The length is taken in 64 bits so that 0 and 1 announce nothing.
int announcedValues(const QByteArray &reply)
{
    // A length of 252 gives last = 250 and 61 values; 128 gives 126 and 30 values.
    const qint64 last = qint64(qFromBigEndian<quint32>(at(reply, 4))) - 2;
    if (last < firstValue)
        return 0;
    return int(qMin<qint64>((last - firstValue) / 4 + 1, mostValuesRead));
}

float valueAt(const QByteArray &reply, int index)
{
    const quint32 bits = qFromBigEndian<quint32>(at(reply, firstValue + 4 * index));
    // Copying the bits reinterprets them as a float without breaking the aliasing rules.
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QVector<double> reflectancesOf(const QVector<float> &read)
{
    // 30 values end at 690 nm, 61 at 700 nm (the rest unused); 710 nm and, for 30, 700 nm
    // continue the last two bands in a straight line.
    const int measured = read.size() == 30 ? 30 : 31;
    QVector<double> r;
    r.reserve(reflectanceCount);
    for (int k = 0; k < measured; ++k)
        r.append(100.0 * double(read[k]));
    // After 40 and 42 comes 44. With 30 measured values the second round builds on the first
    // round's result.
    while (r.size() < reflectanceCount)
        r.append(2 * r[r.size() - 1] - r[r.size() - 2]);
    return r;
}

} // namespace

QByteArray statusQuery()
{
    return frame(0xA1, QByteArray());
}

QByteArray calibrationRequest(bool white)
{
    return frame(0xA5, QByteArray(1, white ? '\x01' : '\x00'));
}

QByteArray measurementRequest()
{
    return frame(measurementType, QByteArray());
}

bool calibrationAccepted(const QByteArray &reply)
{
    // The size is given because the pattern ends in a zero byte, which a plain C string would
    // lose.
    return reply.size() == calibrationReplySize && reply.startsWith(QByteArray("\x55\xAA\xA5\x00", 4));
}

bool measurementReplyComplete(const QByteArray &reply)
{
    if (reply.size() < headerSize)
        return false;
    // A refusal carries no values to wait for, so reading ends at once.
    if (headerRefuses(reply))
        return true;
    // Bytes behind the last value are not awaited: 61 values are complete at 254 bytes.
    return reply.size() >= firstValue + 4 * announcedValues(reply);
}

bool parseMeasurement(const QByteArray &reply, Measurement &measurement)
{
    measurement = Measurement();
    if (reply.size() <= firstValue || headerRefuses(reply))
        return false;
    const int count = announcedValues(reply);
    if (reply.size() < firstValue + 4 * count)
        return false;
    for (int i = 0; i < count; ++i)
        measurement.read.append(valueAt(reply, i));
    // Checked after the values are read, so the caller can still log them when the count is
    // unusable.
    if (count != 30 && count != 61)
        return false;
    for (float value : measurement.read) {
        // One NaN or infinity rejects the whole measurement.
        if (!std::isfinite(value))
            return false;
    }
    measurement.reflectances = reflectancesOf(measurement.read);
    return true;
}

} // namespace wr2040
