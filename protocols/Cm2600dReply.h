#pragma once

// The CM-2600d's ASCII line protocol as pure functions over the received bytes, for both of
// its drivers: Meterlink's and the older instrument window's.
//
// Commands are three capital letters (with arguments after commas) and CR LF. A reply is
// text with white space around it. Calibration: two characters and a two-digit code, "00"
// for success ("OK00"). Status: comma-separated fields, fields 1 and 2 are 0 when the
// instrument is ready. Measurement: "OK00", one separator, then comma-separated fields;
// fields 4 to 35 are the reflectances in percent at 400, 410, ..., 710 nm.
//
// The two drivers read a reply's text differently; ReplyRules names each difference, with
// Meterlink's rule first and the older window's second.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace cm2600d {

inline constexpr int reflectanceCount = 32;

struct ReplyRules
{
    enum class Text {
        untilZeroByte, // the bytes before the first zero byte, as UTF-8 (Meterlink)
        everyByte,     // every byte read, a zero byte too, as Latin-1 (the older window)
    };
    enum class EmptyFields {
        count,   // "a,,b" is three fields (Meterlink)
        dropped, // "a,,b" is two fields (the older window)
    };
    Text text;
    EmptyFields emptyFields;
    int fieldsNeeded;   // after "OK00,": 40 for Meterlink, 36 (fields 0 to 35) for the older window
};

inline constexpr ReplyRules meterlinkRules{ReplyRules::Text::untilZeroByte, ReplyRules::EmptyFields::count, 40};
inline constexpr ReplyRules olderWindowRules{ReplyRules::Text::everyByte, ReplyRules::EmptyFields::dropped, 36};

// The reply text by the rules, trimmed.
QString replyText(const QByteArray &reply, const ReplyRules &rules = meterlinkRules);

// The code at characters 2 and 3 of the reply text; -1 when the text is shorter than 4
// characters or the code is not a number.
int calibrationCode(const QByteArray &reply, const ReplyRules &rules);
// True when the calibration code by Meterlink's rules is 0.
bool calibrationAccepted(const QByteArray &reply);

// Fills values with the 32 reflectances and gives true; on any fault values is left as
// it was. A field that is not a number, or a reflectance no sample can have (outside
// ReflectanceRange, NaN and the infinities with it), is a fault, never a zero; for the
// latter refusal, when given, names the value for the log.
bool parseMeasurement(const QByteArray &reply, QVector<double> &values, const ReplyRules &rules = meterlinkRules,
                      QString *refusal = nullptr);

// The status query: its reply is never taken for a measurement, and the instrument answers
// it after every command sent before it.
inline constexpr char statusCommand[] = "STR\r\n";

// Every reply is one line ended by CR LF. Removes the whole lines at the front of bytes,
// leaving the start of an unfinished one, and gives how many it removed.
int takeReplyLines(QByteArray &bytes);

// The older window's other replies, read by its rules.
// The reply text split at commas, empty parts dropped.
QStringList fields(const QByteArray &reply);
// 0 when fields 1 and 2 are the number 0; -1 otherwise.
int statusCode(const QByteArray &reply);
// For a reply of at least 4 bytes that starts with "ER", the number formed by its third
// and fourth characters; else 0.
int errorCode(const QByteArray &reply);
// -1 when the reply is an error reply with a code above 0, else 0.
int identificationCheck(const QByteArray &reply);
// The command line "CPS,first,second" CR LF padded with zero bytes to the 12 bytes the
// instrument reads; empty when the text does not fit.
QByteArray parameterCommand(int first, int second);

} // namespace cm2600d
