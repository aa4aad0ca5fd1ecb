#pragma once

#include "SerialExchange.h"
#include "SpectroAbstract.h"

class QSerialPort;

// The Konica Minolta CM-2600d: three-letter ASCII commands at 9600 baud, ASCII replies.
class CM2600D : public SpectroAbstract
{
    Q_OBJECT
public:
    // devicePath: the serial device the port catalogue names for the instrument's port.
    explicit CM2600D(const QString &devicePath, QObject *parent = nullptr);

    bool open() override;
    void close() override;
    bool zeroCalibration() override;
    bool whiteCalibration() override;
    bool measure(QVector<double> &values) override;
    void setMode(int mode) override;
    bool isValid() override;

    void setTimeouts(const SerialTimeouts &timeouts) { m_timeouts = timeouts; }
    const SerialTimeouts &timeouts() const { return m_timeouts; }

private:
    // Sends the command and gives what arrived; an empty reply when the port is closed.
    bool exchange(const char *command, int settleMs, QByteArray &reply);

    QSerialPort *port;
    SerialTimeouts m_timeouts;
};
