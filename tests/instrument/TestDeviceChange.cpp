#include "DeviceChangeFixture.h"
#include "SpectrometerWatcher.h"

#include <QtTest>

// The device-change source and the watcher that passes its announcements on.
class TestDeviceChange : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void watcherSignalsOncePerAnnouncement();
    void pollAnnouncesChangedListings();
};

void TestDeviceChange::cleanup()
{
    qunsetenv("TINTRIX_SERIAL_PORTS");
}

void TestDeviceChange::watcherSignalsOncePerAnnouncement()
{
    DeviceChangeFixture devices;
    SpectrometerWatcher watcher;
    QSignalSpy spy(&watcher, &SpectrometerWatcher::spectrometerStauts);
    devices.fire();
    QCOMPARE(spy.size(), 1);
    devices.fire();
    devices.fire();
    QCOMPARE(spy.size(), 3);
    long result = 0;
    int message = 0;
    QVERIFY(!watcher.nativeEventFilter("xcb_generic_event_t", &message, &result));
    QVERIFY(watcher.isHidden());
}

void TestDeviceChange::pollAnnouncesChangedListings()
{
    qputenv("TINTRIX_SERIAL_PORTS", "COM3=/dev/a|Modem|");
    CataloguePollSource source(10);
    QSignalSpy spy(&source, &DeviceChangeSource::devicesChanged);

    // A new description of the same port is a change, as is a new port.
    qputenv("TINTRIX_SERIAL_PORTS", "COM3=/dev/a|SCI USB2Serial|");
    QTRY_COMPARE(spy.size(), 1);
    qputenv("TINTRIX_SERIAL_PORTS", "COM3=/dev/a|SCI USB2Serial|;COM4=/dev/b||");
    QTRY_COMPARE(spy.size(), 2);
    // The same listing again announces nothing, however often it is read: the spy on the
    // timer was connected after the poll, so three more ticks mean three more polls.
    auto *timer = source.findChild<QTimer *>();
    QVERIFY(timer);
    QSignalSpy ticks(timer, &QTimer::timeout);
    QTRY_VERIFY(ticks.size() >= 3);
    QCOMPARE(spy.size(), 2);
}

QTEST_MAIN(TestDeviceChange)
#include "TestDeviceChange.moc"
