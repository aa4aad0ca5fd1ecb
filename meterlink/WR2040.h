#pragma once

#include "SerialExchange.h"
#include "SpectroAbstract.h"

class QSerialPort;

namespace orv {
struct PortInfo;
}

// The WR2040: one binary request frame and one reply frame per exchange, 115200 baud.
class WR2040 : public SpectroAbstract
{
    Q_OBJECT
public:
    // port: the catalogue's record of the instrument's port; its device is opened.
    explicit WR2040(const orv::PortInfo &port, QObject *parent = nullptr);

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
    bool calibrate(bool white);
    // Sends the frame and gathers the reply until isComplete or the first-bytes time-out;
    // out of step after a failed request, it first resynchronises (nothing is sent when
    // that fails). clearFirst: the port's buffers are cleared once the line is in step.
    QByteArray exchange(const QByteArray &request, const std::function<bool(const QByteArray &)> &isComplete,
                        bool clearFirst = false);

    QSerialPort *port;
    serialexchange::LateReplyGuard m_lateReplies;
};
