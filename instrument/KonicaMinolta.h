#pragma once

// The Konica Minolta spectrophotometer on its ASCII line protocol at 9600 baud 8N1: each
// command is a three-letter word (with arguments after commas) ended by CR LF; each reply
// is one line read back with the port's time-out.
//
// Replies, as the parsers below read them:
//     calibration  "OK00" or "ERnn": characters 2 and 3 are the result code;
//     status       comma-separated fields, fields 1 and 2 must be 0;
//     measurement  "OK00," then comma-separated fields; fields 4 to 35 are the
//                  reflectances in percent at 400, 410, ..., 710 nm.

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVector>

class ComPort;

namespace kq {

class KonicaMinolta : public QObject
{
    Q_OBJECT
public:
    explicit KonicaMinolta(QObject *parent = nullptr);
    ~KonicaMinolta() override;

    // Opens the last catalogue port that is the instrument's (by manufacturer or USB ids).
    bool open();
    int checkIdentification();
    QStringList identification();
    bool setParameters(int first, int second);
    QStringList parameters();
    int zeroCalibration();
    int whiteCalibration();
    int status();
    // 0 with newData emitted, -1 otherwise.
    int measure();

signals:
    void newData(QVector<double> values);

private:
    QByteArray exchange(const QByteArray &command, int maximum);
    void dropStaleInput();

    ComPort *comPort;
};

// The reply parsers, pure functions over the bytes read.
namespace minolta {

inline constexpr int reflectanceCount = 32;

// The trimmed reply split at commas, empty parts dropped.
QStringList fields(const QByteArray &reply);
// The code at characters 2 and 3 of the trimmed reply; -1 when it is shorter than 4
// characters or the code is not a number.
int calibrationCode(const QByteArray &reply);
// 0 when fields 1 and 2 of the trimmed reply are the number 0; -1 otherwise.
int statusCode(const QByteArray &reply);
// True with the 32 reflectances; values is left as it was on any fault.
bool measurement(const QByteArray &reply, QVector<double> &values);
// -1 when the reply is an error reply with a code above 0, else 0.
int identificationCheck(const QByteArray &reply);
// For a text of at least 4 characters that starts with "ER", the number formed by its
// third and fourth characters; else 0.
int errorCode(const QByteArray &reply);
// The command line "CPS,first,second" CR LF padded with zero bytes to the 12 bytes the
// instrument reads; empty when the text does not fit.
QByteArray parameterCommand(int first, int second);

} // namespace minolta

} // namespace kq
