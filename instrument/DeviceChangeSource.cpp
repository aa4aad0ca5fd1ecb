/*
 * Hands out one shared announcer of serial device changes and supplies the variant that works by
 * polling. A source set through setInstance takes precedence; otherwise the first request builds
 * one, owned by the application object, and later requests reuse it. The poller compares a fresh
 * port listing with its last one and announces only a difference.
 */
#include "DeviceChangeSource.h"

#include "UdevDeviceSource.h"
#include "portcatalogue.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

QPointer<DeviceChangeSource> &processSource()
{
    // A QPointer turns null when its source is destroyed, so the next instance() call builds a new
    // one instead of returning a dangling pointer.
    static QPointer<DeviceChangeSource> source;
    return source;
}

QPointer<DeviceChangeSource> &replacement()
{
    static QPointer<DeviceChangeSource> source;
    return source;
}

} // namespace

DeviceChangeSource::DeviceChangeSource(QObject *parent)
    : QObject(parent)
{
}

DeviceChangeSource *DeviceChangeSource::instance()
{
    if (replacement())
        return replacement();
    if (!processSource())
        processSource() = create(QStringLiteral("/run/udev/control"), QCoreApplication::instance());
    return processSource();
}

// Containers and build machines run no udev daemon, and a monitor without one stays silent:
// there, and where the monitor cannot be opened, the catalogue is polled.
DeviceChangeSource *DeviceChangeSource::create(const QString &udevControl, QObject *parent)
{
    if (QFileInfo::exists(udevControl)) {
        auto *source = new UdevDeviceSource(parent);
        if (source->isListening())
            return source;
        delete source;
    }
    return new CataloguePollSource(2000, parent);
}

void DeviceChangeSource::setInstance(DeviceChangeSource *source)
{
    replacement() = source;
}

// The first listing is taken here, so ports already present at start are not announced as new.
CataloguePollSource::CataloguePollSource(int intervalMs, QObject *parent)
    : DeviceChangeSource(parent)
    , m_timer(new QTimer(this))
    , m_last(listing())
{
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &CataloguePollSource::poll);
    m_timer->start();
}

QStringList CataloguePollSource::listing()
{
    QStringList pairs;
    for (const orv::PortInfo &port : orv::list_ports())
        pairs << QString::fromStdString(port.name) + '\n' + QString::fromStdString(port.description);
    return pairs;
}

void CataloguePollSource::poll()
{
    QStringList now = listing();
    if (now == m_last)
        return;
    // Stored before announcing: if a slot lets the timer fire again, the same change is not
    // announced twice.
    m_last = now;
    announce();
}
