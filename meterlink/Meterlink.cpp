/*
 * Picks a driver from what the serial ports report and forwards the instrument calls to it.
 * connection() drops the old driver, findSpecroDevice() stores the matching port in the private
 * data, and Private::connect() builds the driver from that stored port, so the search has to come
 * first. Without a driver, calibration, measurement and isValid() return false and setMode() does
 * nothing.
 */
#include "Meterlink.h"

#include "CM2600D.h"
#include "QS4100.h"
#include "WR2040.h"
#include "WR5040.h"
#include "portcatalogue.h"

#include <QDebug>
#include <QThread>

namespace {

// Text, not an empty string: callers see it as the result, and createDriver() matches no model to
// it and returns null.
const QString noModel = QStringLiteral("NULL");

struct KnownPort
{
    enum Field { description, manufacturer } field;
    const char *text;
    const char *model;
};

// Tried in this order on each port: within one port the descriptions come before the
// manufacturer.
const KnownPort knownPorts[] = {
    {KnownPort::description, "SCI USB2Serial", "WR2040"},
    {KnownPort::description, "STMicroelectronics Virtual COM Port", "WR5040"},
    {KnownPort::manufacturer, "KONICA MINOLTA,INC.", "CM2600D"},
    {KnownPort::description, "USB-SERIAL CH340", "QS4100"},
};

QString modelOf(const orv::PortInfo &port)
{
    for (const KnownPort &known : knownPorts) {
        const std::string &field = known.field == KnownPort::description ? port.description : port.manufacturer;
        // The whole text has to match apart from case: "usb-serial ch340" is found, "USB-SERIAL
        // CH340 (COM3)" is not.
        if (QString::fromStdString(field).compare(QLatin1String(known.text), Qt::CaseInsensitive) == 0)
            return QLatin1String(known.model);
    }
    return QString();
}

} // namespace

struct Meterlink::Private
{
    SpectroAbstract *device = nullptr;
    orv::PortInfo port;

    void dropDevice()
    {
        // Makes repeated calls harmless, such as disconnect() followed by the destructor.
        if (!device)
            return;
        device->close();
        delete device;
        device = nullptr;
    }

    SpectroAbstract *createDriver(const QString &model) const
    {
        if (model == QLatin1String("WR2040"))
            return new WR2040(port);
        if (model == QLatin1String("WR5040"))
            return new WR5040(port);
        if (model == QLatin1String("QS4100"))
            return new QS4100(port);
        if (model == QLatin1String("CM2600D"))
            return new CM2600D(port);
        return nullptr;
    }

    // Behind the WR5040's port description may sit a QS4100 instead: when no WR5040
    // answers, the QS4100 driver gets the same port. The driver created last stays, open
    // or not.
    bool connect(const QString &model)
    {
        device = createDriver(model);
        // Reached with "NULL" when no known port was found.
        if (!device)
            return false;
        if (device->open())
            return true;
        if (model != QLatin1String("WR5040"))
            return false;
        // The first driver is closed and deleted before the second is made, as both work on the
        // same port and share the one device pointer.
        dropDevice();
        device = createDriver(QStringLiteral("QS4100"));
        return device && device->open();
    }
};

Meterlink::Meterlink() : d(new Private)
{
}

Meterlink::~Meterlink()
{
    d->dropDevice();
    delete d;
}

QString Meterlink::findSpecroDevice()
{
    for (const orv::PortInfo &port : orv::list_ports()) {
        const QString model = modelOf(port);
        if (!model.isEmpty()) {
            // Kept for createDriver(), which hands it to the driver. A later search without a
            // match leaves the earlier port here, but then no driver is created from it.
            d->port = port;
            return model;
        }
    }
    return noModel;
}

bool Meterlink::connection()
{
    // Done before the search, so that the old driver has let go of its port when the new one opens
    // it.
    d->dropDevice();
    const bool opened = d->connect(findSpecroDevice());
    // A driver can exist although opening failed. The class name also shows a fallback: QS4100
    // where the search had named WR5040.
    if (d->device) {
        qWarning().noquote().nospace() << QStringLiteral("实例类名称：%1 线程ID：").arg(d->device->metaObject()->className())
                                       << QThread::currentThreadId();
    }
    return opened;
}

void Meterlink::disconnect()
{
    d->dropDevice();
}

bool Meterlink::zeroCalibration()
{
    return d->device && d->device->zeroCalibration();
}

bool Meterlink::whiteCalibration()
{
    return d->device && d->device->whiteCalibration();
}

bool Meterlink::measure(QVector<double> &values)
{
    return d->device && d->device->measure(values);
}

void Meterlink::setMode(Meterlink::Mode mode)
{
    if (d->device)
        d->device->setMode(int(mode));
}

bool Meterlink::isValid()
{
    // Asks the driver, since one whose open() failed is still held here.
    return d->device && d->device->isValid();
}
