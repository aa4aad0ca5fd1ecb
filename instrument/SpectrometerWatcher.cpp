/*
 * Forwards the shared source's devicesChanged as its own signal, and returns false for each native
 * event so that normal handling goes on.
 */
#include "SpectrometerWatcher.h"

#include "DeviceChangeSource.h"

SpectrometerWatcher::SpectrometerWatcher(QWidget *parent)
    : QWidget(parent)
{
    connect(DeviceChangeSource::instance(), &DeviceChangeSource::devicesChanged, this,
            &SpectrometerWatcher::spectrometerStauts);
}

bool SpectrometerWatcher::nativeEventFilter(const QByteArray &, void *, long *)
{
    return false;
}
