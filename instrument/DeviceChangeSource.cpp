#include "DeviceChangeSource.h"

#include "portcatalogue.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

QPointer<DeviceChangeSource> &processSource()
{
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
        processSource() = new CataloguePollSource(2000, QCoreApplication::instance());
    return processSource();
}

void DeviceChangeSource::setInstance(DeviceChangeSource *source)
{
    replacement() = source;
}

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
    m_last = now;
    announce();
}
