/*
 * Runs the instrument requests one at a time on the thread this object lives on. Each slot first
 * checks the stop flag, then makes one blocking Meterlink call, emits the outcome as a signal and
 * logs it last. The caller gets no return value, so the signal is its only answer, and a request
 * dropped by the stop flag gets no answer at all.
 */
#include "SpectrometerMediator.h"

#include "CLogManager.h"
#include "Meterlink.h"

SpectrometerMediator::SpectrometerMediator(QObject *parent)
    : QObject(parent)
    , meterlink(new Meterlink)
{
}

SpectrometerMediator::~SpectrometerMediator()
{
    // Runs on whichever thread destroys the mediator; the panel arranges for that to be the
    // worker, where the Meterlink calls were made.
    delete meterlink;
    meterlink = nullptr;
}

void SpectrometerMediator::connection()
{
    // The flag is read only before the call starts, so stop() never interrupts one that is already
    // running.
    if (m_stopped)
        return;
    const bool result = meterlink->connection();
    emit connectionResult(result);
    CLogManager::instance().log(2, "Spectrometer::Connect, bRet=%d", result ? 1 : 0);
}

// Hides QObject::disconnect inside this class: code here that wants to break a signal connection
// has to write QObject::disconnect.
void SpectrometerMediator::disconnect()
{
    if (m_stopped)
        return;
    meterlink->disconnect();
    emit disconnectResult();
    CLogManager::instance().log(2, "Spectrometer::Disconnect");
}

void SpectrometerMediator::zeroCalibration()
{
    if (m_stopped)
        return;
    const bool result = meterlink->zeroCalibration();
    emit zeroCalibrationResult(result);
    CLogManager::instance().log(2, "Spectrometer::zeroCalibration, bRet=%d", result ? 1 : 0);
}

void SpectrometerMediator::whiteCalibration()
{
    if (m_stopped)
        return;
    const bool result = meterlink->whiteCalibration();
    emit whiteCalibrationResult(result);
    CLogManager::instance().log(2, "Spectrometer::whiteCalibration, bRet=%d", result ? 1 : 0);
}

void SpectrometerMediator::measure()
{
    if (m_stopped)
        return;
    QVector<double> values;
    const bool result = meterlink->measure(values);
    // The vector is sent even when the call failed, so a receiver has to look at ok before using
    // the values.
    emit measureResult(result, values);
    CLogManager::instance().log(2, "Spectrometer::measure, bRet=%d", result ? 1 : 0);
}
