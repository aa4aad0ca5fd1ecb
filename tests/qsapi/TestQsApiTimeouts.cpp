// QsApi's functions with the link's time-outs shortened. The library keeps its own copy
// of the link's defaults, out of a test's reach, so this test builds QsApi's sources into
// itself and sets the defaults of that copy.

#include "LinkFixtures.h"
#include "QsApi.h"
#include "SimulatedLinkInstrument.h"
#include "clientprotocol.h"
#include "spectrophotometer.h"

#include <QtTest>

class TestQsApiTimeouts : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void silentPortGivesNoHandle();
    void unansweredParameterQueryWritesZero();

private:
    orv::SessionTimeouts m_session;
    orv::qs::CommandTimeouts m_commands;
};

void TestQsApiTimeouts::init()
{
    m_session = orv::ClientProtocol::default_timeouts();
    m_commands = orv::qs::Spectrophotometer::default_timeouts();
}

void TestQsApiTimeouts::cleanup()
{
    orv::ClientProtocol::set_default_timeouts(m_session);
    orv::qs::Spectrophotometer::set_default_timeouts(m_commands);
}

void TestQsApiTimeouts::silentPortGivesNoHandle()
{
    QCOMPARE(m_session.connect_ms, std::int64_t(30000));
    orv::SessionTimeouts shortened = m_session;
    shortened.connect_ms = 200;
    orv::ClientProtocol::set_default_timeouts(shortened);
    SimulatedLinkInstrument instrument;
    SimulatedLinkInstrument::Switches silent;
    silent.silent = true;
    instrument.set_switches(silent);
    SerialPortsVariable ports(instrument.catalogue_entry("COM7"));
    QVERIFY(!qsOpen("COM7"));
    QVERIFY(!qsOpen(nullptr));
    // The port was let go: the instrument, answering again, opens.
    instrument.set_switches(SimulatedLinkInstrument::Switches());
    QsHandle handle = qsOpen("COM7");
    QVERIFY(handle);
    qsClose(handle);
}

void TestQsApiTimeouts::unansweredParameterQueryWritesZero()
{
    orv::qs::CommandTimeouts shortened = m_commands;
    shortened.measurement_parameter = 200;
    orv::qs::Spectrophotometer::set_default_timeouts(shortened);
    SimulatedLinkInstrument instrument;
    SerialPortsVariable ports(instrument.catalogue_entry("COM7"));
    QsHandle handle = qsOpen("COM7");
    QVERIFY(handle);
    SimulatedLinkInstrument::Switches silent;
    silent.silent = true;
    instrument.set_switches(silent);
    int value = 77;
    QCOMPARE(qsGetMeasurementParameter(handle, 1, &value), int(QS_ERROR_TIMEOUT));
    QCOMPARE(value, 0);
    qsClose(handle);
}

QTEST_GUILESS_MAIN(TestQsApiTimeouts)
#include "TestQsApiTimeouts.moc"
