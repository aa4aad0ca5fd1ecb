#pragma once

#include "SpectroAbstract.h"

#include <memory>

namespace KPL {
class Spectrophotometer;
}
namespace orv {
struct PortInfo;
}

// The WR5040 on the instrument link, spoken synchronously in the calling thread. It finds
// its port itself among the ports described "STMicroelectronics Virtual COM Port".
class WR5040 : public SpectroAbstract
{
    Q_OBJECT
public:
    // The port is not used: the driver finds its own among the instrument's ports.
    explicit WR5040(const orv::PortInfo &port, QObject *parent = nullptr);
    ~WR5040() override;

    bool open() override;
    void close() override;
    bool zeroCalibration() override;
    bool whiteCalibration() override;
    bool measure(QVector<double> &values) override;
    void setMode(int mode) override;
    bool isValid() override;

private:
    std::shared_ptr<KPL::Spectrophotometer> spectrophotometer;
};
