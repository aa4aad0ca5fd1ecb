#include "SpectrometerMediator.h"

#include "CLogManager.h"
#include "Meterlink.h"

#include <QMetaObject>

namespace {

// Marks the mediator busy for the length of one Meterlink call.
class BusyScope
{
public:
    explicit BusyScope(bool &busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }

private:
    bool &m_busy;
};

} // namespace

SpectrometerMediator::SpectrometerMediator(QObject *parent)
    : QObject(parent)
    , meterlink(new Meterlink)
{
}

SpectrometerMediator::~SpectrometerMediator()
{
    delete meterlink;
    meterlink = nullptr;
}

// A request that arrives while a call is running (a driver spinning an event loop) goes back
// into the queue, so that it runs after that call has ended.
bool SpectrometerMediator::mayStart(const char *slot)
{
    if (m_stopped)
        return false;
    if (m_busy) {
        QMetaObject::invokeMethod(this, slot, Qt::QueuedConnection);
        return false;
    }
    return true;
}

void SpectrometerMediator::connection()
{
    if (!mayStart("connection"))
        return;
    BusyScope busy(m_busy);
    const bool result = meterlink->connection();
    emit connectionResult(result);
    CLogManager::instance().log(2, "Spectrometer::Connect, bRet=%d", result ? 1 : 0);
}

void SpectrometerMediator::disconnect()
{
    if (!mayStart("disconnect"))
        return;
    BusyScope busy(m_busy);
    meterlink->disconnect();
    emit disconnectResult();
    CLogManager::instance().log(2, "Spectrometer::Disconnect");
}

void SpectrometerMediator::zeroCalibration()
{
    if (!mayStart("zeroCalibration"))
        return;
    BusyScope busy(m_busy);
    const bool result = meterlink->zeroCalibration();
    emit zeroCalibrationResult(result);
    CLogManager::instance().log(2, "Spectrometer::zeroCalibration, bRet=%d", result ? 1 : 0);
}

void SpectrometerMediator::whiteCalibration()
{
    if (!mayStart("whiteCalibration"))
        return;
    BusyScope busy(m_busy);
    const bool result = meterlink->whiteCalibration();
    emit whiteCalibrationResult(result);
    CLogManager::instance().log(2, "Spectrometer::whiteCalibration, bRet=%d", result ? 1 : 0);
}

void SpectrometerMediator::measure()
{
    if (!mayStart("measure"))
        return;
    BusyScope busy(m_busy);
    QVector<double> values;
    const bool result = meterlink->measure(values);
    emit measureResult(result, values);
    CLogManager::instance().log(2, "Spectrometer::measure, bRet=%d", result ? 1 : 0);
}
