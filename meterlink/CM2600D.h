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

    // The waits the next exchange takes: the link's current set.
    SerialTimeouts timeouts() const { return orv::link_timeouts().serial; }

private:
    // Sends the command and gives what arrived, waiting the settle time the member names;
    // false, with nothing sent, when the port is closed or the line could not be brought
    // back in step after an earlier failure. A reply that is not one whole line puts the
    // line out of step.
    bool exchange(const char *command, int SerialTimeouts::*settleMs, QByteArray &reply);

    QSerialPort *port;
    serialexchange::LateReplyGuard m_lateReplies;
};
