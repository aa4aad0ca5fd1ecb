#pragma once

// The WR2040-type instrument on its 0x55 0xAA framed protocol at 115200 baud 8N1, driven
// from the GUI thread: commands are written at once, replies arrive through the port's
// ready-read notification and come out as signals.
//
// Frames to the instrument (big-endian): 55 AA, type, u32 length L = payload bytes + 2,
// payload, u16 checksum = sum of the four length bytes and the payload bytes mod 65536.
//
// Replies: [0-1] 55 AA, [2] the type answered, [3] status (0 success), [4-7] u32 length L,
// [8-9] unread, and for a measurement big-endian IEEE single floats (reflectance factors)
// at 10, 14, 18, ... up to L - 2. A calibration reply or a refused measurement is 10
// bytes; a status reply is longer than 10 bytes; the reply checksum is not verified.

#include "KonicaMinolta.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

class QSerialPort;

namespace kq {

class Spectrometer : public QObject
{
    Q_OBJECT
public:
    explicit Spectrometer(QObject *parent = nullptr);
    ~Spectrometer() override;

    // Takes the first catalogue port whose description equals the text, ignoring case.
    bool findPort(const QString &description);
    bool open();
    void close();
    bool isOpen() const;

    // Each writes its frame; false when the port is not open or the write fails.
    bool queryStatus();
    bool blackCalibration();
    bool whiteCalibration();
    bool measure();

signals:
    void newData(QVector<double> values);
    void deviceConnectionSuccess();
    void blackOrWhiteCorrectionSuccess();
    void blackOrWhiteCorrectionFailed();
    void newMessage(QString message);

public slots:
    void readyRead();

private:
    struct PortRecord
    {
        QString name;       // "COMn"
        QString location;   // the device path
    };

    bool send(const QByteArray &frame, bool flush);
    void handleReply(const QByteArray &reply);
    void dropUnfinishedReply();

    PortRecord portInfo;
    KonicaMinolta minolta;
    QSerialPort *port = nullptr;
    QByteArray pending;    // a reply gathered over several notifications
    QTimer staleReply;
};

// The protocol as pure functions over bytes.
namespace framed {

inline constexpr int headerSize = 10;
inline constexpr int mostValuesRead = 62;
inline constexpr int reflectanceCount = 32;

QByteArray frame(quint8 type, const QByteArray &payload);
QByteArray statusQueryFrame();
QByteArray calibrationFrame(bool white);
QByteArray measurementFrame();

// True once the bytes at hand make the whole reply: 10 bytes for a calibration reply or a
// refused measurement, every announced value (at most 62) for a measurement, more than 10
// bytes for a status reply.
bool replyComplete(const QByteArray &pending);

// The floats a measurement reply carries: at 10, 14, ... up to L - 2 (L taken in 64 bits,
// so that 0 and 1 announce none), at most 62, and only those wholly received.
QVector<float> measurementValues(const QByteArray &reply);

// The 32 values in percent for 30 or 61 floats (the missing bands up to 710 nm continue
// the last two in a straight line); empty for any other count.
QVector<double> spectrumOf(const QVector<float> &values);

struct Reply
{
    enum Kind { ignored, calibrationDone, calibrationFailed, measurementRefused, measurement, statusDone };
    Kind kind = ignored;
    QVector<double> spectrum;   // for a measurement
};

// What one whole reply means.
Reply interpret(const QByteArray &reply);

// The protocol's measurement mode: types 0 to 2 stand, others become 0; 8 is added when
// the second argument is 1.
int measurementMode(int type, int option);

} // namespace framed

} // namespace kq
