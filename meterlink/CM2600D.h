#pragma once

#include "SerialExchange.h"
#include "SpectroAbstract.h"

class QSerialPort;

namespace orv {
struct PortInfo;
}

// The Konica Minolta CM-2600d: three-letter ASCII commands at 9600 baud, ASCII replies.
class CM2600D : public SpectroAbstract
{
    Q_OBJECT
public:
    // port: the catalogue's record of the instrument's port; its device is opened.
    explicit CM2600D(const orv::PortInfo &port, QObject *parent = nullptr);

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
    serialexchange::LateReplyGuard m_lateReplies;
};
