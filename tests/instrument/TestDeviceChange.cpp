#include "DeviceChangeFixture.h"
#include "LinkFixtures.h"
#include "SpectrometerWatcher.h"
#include "UdevDeviceSource.h"

#include <QSocketNotifier>

#include <QtTest>
#include <memory>

// The device-change source and the watcher that passes its announcements on.
class TestDeviceChange : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void watcherSignalsOncePerAnnouncement();
    void pollAnnouncesChangedListings();
    void udevSourceOpensAndClosesWithoutADaemon();
    void sourceFollowsTheUdevDaemon_data();
    void sourceFollowsTheUdevDaemon();

private:
    SerialPortsVariable m_ports;
};

void TestDeviceChange::cleanup()
{
    m_ports.set(std::string());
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
    m_ports.set("COM3=/dev/a|Modem|");
    CataloguePollSource source(10);
    QSignalSpy spy(&source, &DeviceChangeSource::devicesChanged);

    // A new description of the same port is a change, as is a new port.
    m_ports.set("COM3=/dev/a|SCI USB2Serial|");
    QTRY_COMPARE(spy.size(), 1);
    m_ports.set("COM3=/dev/a|SCI USB2Serial|;COM4=/dev/b||");
    QTRY_COMPARE(spy.size(), 2);
    // The same listing again announces nothing, however often it is read: the spy on the
    // timer was connected after the poll, so three more ticks mean three more polls.
    auto *timer = source.findChild<QTimer *>();
    QVERIFY(timer);
    QSignalSpy ticks(timer, &QTimer::timeout);
    QTRY_VERIFY(ticks.size() >= 3);
    QCOMPARE(spy.size(), 2);
}

// No udev daemon runs here, yet the netlink monitor usually opens; either way the source is
// built and taken down whole (the sanitizers see what it leaves behind).
void TestDeviceChange::udevSourceOpensAndClosesWithoutADaemon()
{
    for (int round = 0; round < 2; ++round) {
        auto source = std::make_unique<UdevDeviceSource>();
        auto *notifier = source->findChild<QSocketNotifier *>();
        QCOMPARE(notifier != nullptr, source->isListening());
        if (notifier) {
            QVERIFY(notifier->isEnabled());
            QCOMPARE(notifier->type(), QSocketNotifier::Read);
            QCOMPARE(notifier->thread(), QThread::currentThread());
        }
        QSignalSpy spy(source.get(), &DeviceChangeSource::devicesChanged);
        QCoreApplication::processEvents();
        QCOMPARE(spy.size(), 0);
    }
}

void TestDeviceChange::sourceFollowsTheUdevDaemon_data()
{
    QTest::addColumn<bool>("daemonRuns");
    QTest::newRow("control socket present") << true;
    QTest::newRow("no control socket") << false;
}

void TestDeviceChange::sourceFollowsTheUdevDaemon()
{
    QFETCH(bool, daemonRuns);
    QTemporaryDir run;
    QVERIFY(run.isValid());
    const QString control = run.filePath(QStringLiteral("control"));
    if (daemonRuns) {
        QFile socket(control);
        QVERIFY(socket.open(QIODevice::WriteOnly));
    }
    QObject owner;
    DeviceChangeSource *source = DeviceChangeSource::create(control, &owner);
    QCOMPARE(source->parent(), &owner);
    // A monitor that cannot be opened would never speak: the poll stands in for it.
    const bool udevUsable = daemonRuns && UdevDeviceSource().isListening();
    QCOMPARE(qobject_cast<UdevDeviceSource *>(source) != nullptr, udevUsable);
    QCOMPARE(qobject_cast<CataloguePollSource *>(source) != nullptr, !udevUsable);
    if (!udevUsable)
        QCOMPARE(source->findChild<QTimer *>()->interval(), 2000);
}

QTEST_MAIN(TestDeviceChange)
#include "TestDeviceChange.moc"
