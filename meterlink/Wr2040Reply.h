#pragma once

// The WR2040's framed replies, judged as pure functions over the received bytes.
//
// Reply frame (big-endian): 55 AA, [2] frame type of the request, [3] status (0 success),
// [4-7] u32 length L, then from byte 10 IEEE-754 single-precision values, 4 bytes each,
// at the positions 10, 14, 18, ... up to N = L - 2. A calibration reply is exactly 10
// bytes beginning 55 AA A5 00. A measurement (type A6) carries 30 values (400 to 690 nm)
// or 61 (400 to 700 nm and beyond); the missing bands up to 710 nm are extrapolated.

#include <QByteArray>
#include <QVector>

namespace wr2040 {

inline constexpr int reflectanceCount = 32;
inline constexpr int calibrationReplySize = 10;
inline constexpr int mostValuesRead = 62;

QByteArray statusQuery();
QByteArray calibrationRequest(bool white);
QByteArray measurementRequest();

bool calibrationAccepted(const QByteArray &reply);

// Complete once the header is there and, for a measurement, every announced value (bytes
// after the last value are not waited for); a header that already refuses is complete.
bool measurementReplyComplete(const QByteArray &reply);

struct Measurement
{
    QVector<float> read;         // the values as the instrument sent them
    QVector<double> reflectances; // 32 values in percent, filled only on success
};

// True with the 32 reflectances when the reply is a whole successful measurement of 30 or
// 61 finite values; missing bytes are a fault, never zeros.
bool parseMeasurement(const QByteArray &reply, Measurement &measurement);

} // namespace wr2040
