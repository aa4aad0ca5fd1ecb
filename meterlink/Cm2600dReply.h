#pragma once

// The CM-2600d's ASCII replies, judged as pure functions over the received bytes.
//
// A reply is text up to the first zero byte, with white space around it. Calibration:
// "OK" and a two-digit code, "00" for success ("OK00"). Measurement: "OK00", one
// separator, then comma-separated fields, at least 40; fields 4 to 35 are the
// reflectances in percent at 400, 410, ..., 710 nm.

#include <QByteArray>
#include <QString>
#include <QVector>

namespace cm2600d {

inline constexpr int reflectanceCount = 32;

// The reply text: the bytes before the first zero byte, trimmed.
QString replyText(const QByteArray &reply);

// True when the code at characters 2 and 3 is the number 0; a short reply or a code that
// is not a number is a refusal.
bool calibrationAccepted(const QByteArray &reply);

// Fills values with the 32 reflectances and gives true; on any fault values is left as
// it was. A field that is not a finite number is a fault, never a zero.
bool parseMeasurement(const QByteArray &reply, QVector<double> &values);

} // namespace cm2600d
