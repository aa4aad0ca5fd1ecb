#pragma once

#include "DeviceChangeSource.h"

class QSocketNotifier;
struct udev;
struct udev_monitor;

// Serial devices as the udev daemon announces them. udev speaks only once a port's
// properties are in place, so the recount that follows sees its description; the kernel's
// own notices come before that.
class UdevDeviceSource : public DeviceChangeSource
{
    Q_OBJECT

public:
    explicit UdevDeviceSource(QObject *parent = nullptr);
    ~UdevDeviceSource() override;

    // False when the monitor could not be opened; such a source never announces.
    bool isListening() const { return m_notifier != nullptr; }

private:
    void readDevices();

    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
};
