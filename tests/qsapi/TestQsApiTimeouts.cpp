// QsApi's functions with the link's time-outs shortened. The library keeps its own copy
// of the link's time-outs, out of a test's reach, so this test builds QsApi's sources into
// itself and shortens those of that copy.

#include "LinkFixtures.h"
#include "QsApi.h"
#include "SimulatedLinkInstrument.h"
#include "clientprotocol.h"
#include "spectrophotometer.h"

#include <QtTest>

class TestQsApiTimeouts : public QObject {
    Q_OBJECT

private slots:
    void silentPortGivesNoHandle();
    void unansweredParameterQueryWritesZero();
};

void TestQsApiTimeouts::silentPortGivesNoHandle()
{
    QCOMPARE(orv::link_timeouts().session.connect_ms, std::int64_t(30000));
    LinkTimeoutsFixture waits;
    waits.change([](orv::LinkTimeouts &timeouts) { timeouts.session.connect_ms = 200; });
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
    LinkTimeoutsFixture waits;
    waits.change([](orv::LinkTimeouts &timeouts) { timeouts.commands.measurement_parameter = 200; });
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
