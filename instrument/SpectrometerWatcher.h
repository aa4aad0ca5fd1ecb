#pragma once

#include <QAbstractNativeEventFilter>
#include <QWidget>

// Tells the program that devices came or went. It stays hidden; the announcements come from
// the process's device-change source, the native messages are only looked at, never taken.
class SpectrometerWatcher : public QWidget, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit SpectrometerWatcher(QWidget *parent = nullptr);

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

signals:
    void spectrometerStauts();
};
