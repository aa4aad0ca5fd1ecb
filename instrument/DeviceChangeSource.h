#pragma once

#include <QObject>
#include <QStringList>

class QTimer;

// Announces on the GUI thread that serial devices came or went. One source serves the whole
// process; tests put their own in its place and fire it themselves.
class DeviceChangeSource : public QObject
{
    Q_OBJECT

public:
    explicit DeviceChangeSource(QObject *parent = nullptr);

    // The process-wide source, made on first use; the one set by setInstance while set.
    static DeviceChangeSource *instance();
    static void setInstance(DeviceChangeSource *source);
    // The source this system supports: udev's while its daemon runs (its control socket
    // exists), else a poll of the port catalogue.
    static DeviceChangeSource *create(const QString &udevControl, QObject *parent = nullptr);

    void announce() { emit devicesChanged(); }

signals:
    void devicesChanged();
};

// Without a udev daemon nobody tells us about devices: the port catalogue is listed again
// every interval and a change of its name and description pairs is announced.
class CataloguePollSource : public DeviceChangeSource
{
    Q_OBJECT

public:
    explicit CataloguePollSource(int intervalMs = 2000, QObject *parent = nullptr);

    static QStringList listing();

private:
    void poll();

    QTimer *m_timer;
    QStringList m_last;
};
