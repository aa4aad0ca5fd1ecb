#include "UdevDeviceSource.h"

#include <QSocketNotifier>
#include <libudev.h>

UdevDeviceSource::UdevDeviceSource(QObject *parent)
    : DeviceChangeSource(parent)
    , m_udev(udev_new())
{
    if (!m_udev)
        return;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor)
        return;
    if (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0
        || udev_monitor_enable_receiving(m_monitor) < 0)
        return;
    const int socket = udev_monitor_get_fd(m_monitor);
    if (socket < 0)
        return;
    // The notifier belongs to the thread that builds the source, the GUI thread.
    m_notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UdevDeviceSource::readDevices);
}

UdevDeviceSource::~UdevDeviceSource()
{
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

// The monitor's socket does not block: every waiting notice is taken, and one burst (a
// port and its parents come together) is one announcement.
void UdevDeviceSource::readDevices()
{
    bool changed = false;
    while (udev_device *device = udev_monitor_receive_device(m_monitor)) {
        udev_device_unref(device);
        changed = true;
    }
    if (changed)
        announce();
}
