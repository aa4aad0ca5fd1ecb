#pragma once

// The WR2040-type instrument on its 0x55 0xAA framed protocol at 115200 baud 8N1, driven
// from the GUI thread: commands are written at once, replies arrive through the port's
// ready-read notification and come out as signals.
//
// The frames and replies are those of Wr2040Reply, read by the older window's rules.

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

} // namespace kq
