#pragma once

#include "SpectroAbstract.h"

#include "QsApi.h"

#include <QString>

namespace orv {
struct PortInfo;
}

// The QS4100, reached through QsApi: every exchange is a qs* call on one handle.
class QS4100 : public SpectroAbstract
{
    Q_OBJECT
public:
    // port: the catalogue's record; QsApi resolves its "COMn" through the same catalogue.
    explicit QS4100(const orv::PortInfo &port, QObject *parent = nullptr);

    bool open() override;
    void close() override;
    bool zeroCalibration() override;
    bool whiteCalibration() override;
    bool measure(QVector<double> &values) override;
    void setMode(int mode) override;
    bool isValid() override;

private:
    QsHandle handle = nullptr;
    QString portName;
};
