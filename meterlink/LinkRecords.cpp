/*
 * Turns raw measurement records into 43 percentages on one wavelength grid. Both readers check the
 * record size before percentAt() reads by offset, and build a local result so that values changes
 * only on success.
 */
#include "LinkRecords.h"

#include <QtEndian>

namespace linkrecords {

namespace {

constexpr int qs4100Bands = 31;
constexpr int qs4100BlockA = 25;
constexpr int qs4100BlockB = 87;
constexpr int qs4100BandsBelow = 4;    // 360 to 390 nm
constexpr int wr5040Values = 32;

double percentAt(const QByteArray &record, int offset)
{
    // Bytes 10 27 (hex) read as 10000, which gives 100.0 percent. The offset is not checked here.
    return 0.01 * qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(record.constData()) + offset);
}

} // namespace

bool qs4100Reflectances(const QByteArray &record, QVector<double> &values)
{
    if (record.size() != recordSize)
        return false;
    // A first byte of 0x02 gives mode 1 and block B; 0x06 gives mode 3 and is rejected.
    const int mode = (quint8(record[0]) >> 1) & 3;
    if (mode == 3)
        return false;
    const int block = mode == 1 ? qs4100BlockB : qs4100BlockA;
    QVector<double> result;
    result.reserve(bandCount);
    const double first = percentAt(record, block);
    result.fill(first, qs4100BandsBelow);
    for (int band = 0; band < qs4100Bands; ++band)
        result.append(percentAt(record, block + 2 * band));
    const double last = result.last();
    // Four leading and 31 measured values make 35, so the last one is repeated eight times.
    while (result.size() < bandCount)
        result.append(last);
    values = result;
    return true;
}

bool wr5040Reflectances(const QByteArray &record, QVector<double> &values)
{
    if (record.size() != recordSize)
        return false;
    QVector<double> result;
    result.reserve(bandCount);
    for (int band = 0; band < bandCount; ++band)
        result.append(percentAt(record, wr5040Values + 2 * band));
    values = result;
    return true;
}

} // namespace linkrecords
