#pragma once

// The WR2040's framed protocol as pure functions over bytes: the requests both of its
// drivers send (Meterlink's and the older instrument window's) and the replies they read.
//
// Request frame (big-endian): 55 AA, type, u32 length L = data bytes + 2, data, u16
// checksum = sum of the four length bytes and the data bytes mod 65536.
//
// Reply frame (big-endian): 55 AA, [2] frame type of the request, [3] status (0 success),
// [4-7] u32 length L, [8-9] unread, then from byte 10 IEEE-754 single-precision values,
// 4 bytes each, at the positions 10, 14, 18, ... up to N = L - 2. A calibration reply is
// exactly 10 bytes beginning 55 AA A5 00; a status reply is longer than 10 bytes. A
// measurement (type A6) carries 30 values (400 to 690 nm) or 61 (400 to 700 nm and beyond);
// the missing bands up to 710 nm are extrapolated. The reply checksum is not verified.
//
// Where the two drivers read a reply differently, the difference is an option below, with
// Meterlink's rule first and the older window's second.

#include <QByteArray>
#include <QString>
#include <QVector>

namespace wr2040 {

inline constexpr int reflectanceCount = 32;
inline constexpr int calibrationReplySize = 10;
inline constexpr int headerSize = 10;
inline constexpr int mostValuesRead = 62;
// The older window's measurement request carries this mode byte; Meterlink's carries none.
inline constexpr quint8 olderWindowMeasurementMode = 0x09;

QByteArray frame(quint8 type, const QByteArray &data);
QByteArray statusQuery();
QByteArray calibrationRequest(bool white);
QByteArray measurementRequest();
QByteArray measurementRequest(quint8 mode);

// The protocol's measurement mode: types 0 to 2 stand, others become 0; 8 is added when
// the second argument is 1.
int measurementMode(int type, int option);

bool calibrationAccepted(const QByteArray &reply);

// When a reply is whole enough to be judged.
enum class Gathering {
    // Meterlink waits for the answer to its measurement: the 8 bytes up to the length
    // field decide, a head that refuses is complete, a measurement needs every value.
    measurementAnswer,
    // The older window reads every reply off one stream: at least 10 bytes, a measurement
    // needs every value, a status reply more than 10 bytes.
    everyReply,
};

// Complete once the head is there and, for a measurement, every announced value (bytes
// after the last value are not waited for); at most 62 values are ever waited for.
bool replyComplete(const QByteArray &reply, Gathering gathering);
bool measurementReplyComplete(const QByteArray &reply);

// The values the length field announces (at most 62), as far as the reply holds them
// whole. The length is taken in 64 bits so that 0 and 1 announce nothing.
QVector<float> valuesReceived(const QByteArray &reply);

// The 32 values in percent for 30 or 61 values (the missing bands up to 710 nm continue
// the last two in a straight line); empty for any other count.
QVector<double> reflectancesOf(const QVector<float> &values);

// How a measurement reply's values are judged.
struct ValueRules
{
    // Meterlink: a value the length announces but the reply lacks refuses the reply. The
    // older window reads the values wholly received (it judges only complete replies).
    bool missingValueRefuses;
};
inline constexpr ValueRules meterlinkValues{true};
inline constexpr ValueRules olderWindowValues{false};

struct Measurement
{
    QVector<float> read;          // the values as the instrument sent them
    QVector<double> reflectances; // 32 values in percent, filled only on success
    QString refusal;              // names a measured value outside ReflectanceRange
};

// True with the 32 reflectances when the reply is a successful measurement of 30 or 61
// values by the rules given; missing bytes are never read as zeros. A measured band
// outside ReflectanceRange (NaN and the infinities with it) refuses the reply; the bands
// extrapolated from the last two measured ones are not judged.
bool parseMeasurement(const QByteArray &reply, Measurement &measurement,
                      const ValueRules &rules = meterlinkValues);

// What one whole reply means to the older window.
struct Reply
{
    enum Kind { ignored, calibrationDone, calibrationFailed, measurementRefused, measurement, statusDone };
    Kind kind = ignored;
    QVector<double> spectrum;   // for a measurement
    QString refusal;            // for a measurement refused for a value outside ReflectanceRange
};

Reply interpret(const QByteArray &reply);

// Removes the whole status replies (55 AA A1, a status byte, the u32 length L of what
// follows the 8-byte head, L bytes) at the front of bytes, with anything before and between
// them that is no status reply, leaving the start of an unfinished one, and gives how many
// it removed. The instrument answers a status query after every request sent before it.
int takeStatusReplies(QByteArray &bytes);

} // namespace wr2040
