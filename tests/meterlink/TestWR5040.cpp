/*
 * Checks how the WR5040 driver picks its port, opens and closes a session, and reads calibration
 * and measurement answers. The driver gets an empty PortInfo and searches the ports that
 * listPorts() has published, so a test creates its instruments, lists them and only then calls
 * open(). The frames kept by the instruments and the messages kept by m_trace show what happened
 * on the way. Instruments are declared before the driver in each test, so the driver is destroyed
 * first and its peer outlives it.
 */
#include "KplClientProtocol.h"
#include "portcatalogue.h"
#include "LinkFixtures.h"
#include "SimulatedLinkInstrument.h"
#include "WR5040.h"

#include <QtTest>
#include <memory>

// The WR5040 driver on Meterlink's synchronous link, against simulated link instruments
// listed in the port catalogue.
class TestWR5040 : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultWaits();
    void noInstrumentPort();
    void connectsToTypeZero();
    void secondPortWhenTheFirstIsAnotherType();
    void onlyAnotherTypeClosesItsSession();
    void portThatDoesNotOpenIsPassedOver();
    void sessionIdZeroLeavesCommandsFailing();
    void calibrationVerdicts_data();
    void calibrationVerdicts();
    void measurementRecord_data();
    void measurementRecord();
    void refusedMeasurementLeavesValues();
    void lateFramesAreNotTheNextAnswer();
    void closeSessionWithoutAnswer();
    void unpluggedDuringMeasurement();

private:
    // Device type 0 is the one the driver accepts; type 2 stands for an instrument it must leave
    // again.
    std::unique_ptr<SimulatedLinkInstrument> instrument(std::uint32_t deviceType);
    void listPorts(const std::vector<std::string> &entries);

    std::unique_ptr<TraceCapture> m_trace;
    std::unique_ptr<LinkTimeoutsFixture> m_waits;
    std::unique_ptr<SerialPortsVariable> m_ports;
};

namespace {

// The driver tries only ports with a fitting description, so entries written by hand need this
// text to be tried at all.
const char *const description = "STMicroelectronics Virtual COM Port";

KPL::Timeouts shortWaits()
{
    KPL::Timeouts waits;
    waits.connect_ms = 2000;
    waits.command_ms = 2000;
    // Kept shortest because one test lets it run out on purpose. frame_inactivity_ms is not set
    // and stays at its default of 5000.
    waits.close_reply_ms = 200;
    return waits;
}

} // namespace

void TestWR5040::init()
{
    m_trace = std::make_unique<TraceCapture>();
    m_waits = std::make_unique<LinkTimeoutsFixture>();
    // Must come before the driver is used. Only the synchronous waits are replaced; the other
    // timeouts stay as they are.
    m_waits->change([](orv::LinkTimeouts &timeouts) { timeouts.synchronous = shortWaits(); });
}

void TestWR5040::cleanup()
{
    // Released in the reverse order of creation. m_ports is still null in a test that lists no
    // port, and reset() then does nothing.
    m_ports.reset();
    m_waits.reset();
    m_trace.reset();
}

std::unique_ptr<SimulatedLinkInstrument> TestWR5040::instrument(std::uint32_t deviceType)
{
    auto simulated = std::make_unique<SimulatedLinkInstrument>();
    simulated->set_connect_reply(7, 128, deviceType);
    SimulatedLinkInstrument::Switches switches;
    // With this the instrument answers the closing frame. Without it, each close would wait out
    // close_reply_ms and be traced as failed.
    switches.close_reply = true;
    simulated->set_switches(switches);
    return simulated;
}

// Joins the entries with semicolons and puts none in front of the first: A and B become "A;B". The
// driver meets the ports in this order. Call it once per test, since a second call would build the
// new variable before the former one is destroyed.
void TestWR5040::listPorts(const std::vector<std::string> &entries)
{
    std::string text;
    for (const std::string &entry : entries)
        text += (text.empty() ? "" : ";") + entry;
    m_ports = std::make_unique<SerialPortsVariable>(text);
}

void TestWR5040::defaultWaits()
{
    const KPL::Timeouts defaults;
    QCOMPARE(defaults.connect_ms, 30000);
    QCOMPARE(defaults.command_ms, 10000);
    QCOMPARE(defaults.close_reply_ms, 10000);
    QCOMPARE(defaults.frame_inactivity_ms, 5000);
}

void TestWR5040::noInstrumentPort()
{
    const auto other = instrument(0);
    listPorts({other->catalogue_entry("COM3", "USB Serial Device")});
    WR5040 driver{orv::PortInfo()};
    QVERIFY(!driver.open());
    QVERIFY(!driver.isValid());
    QVERIFY(!driver.zeroCalibration());
    // No frame at all may arrive: a port with a foreign description must not even be asked for its
    // type.
    QCOMPARE(other->frame_count(), std::size_t(0));
}

void TestWR5040::connectsToTypeZero()
{
    const auto wr5040 = instrument(0);
    listPorts({wr5040->catalogue_entry("COM7")});
    WR5040 driver{orv::PortInfo()};
    QVERIFY(driver.open());
    QVERIFY(driver.isValid());
    // The confirmation gets no answer, so open() may return before the instrument has read it.
    // Without the wait the frame count could still be 1.
    QVERIFY(wr5040->wait_for_frames(2, 2000));
    const auto frames = wr5040->frames();
    QCOMPARE(frames.size(), std::size_t(2));
    QCOMPARE(frames[0], SimulatedLinkInstrument::Bytes({0x55, 0xAA, 0xA1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02}));
    QCOMPARE(frames[1], SimulatedLinkInstrument::Bytes({0x55, 0xAA, 0xA3, 0x07}));
}

void TestWR5040::secondPortWhenTheFirstIsAnotherType()
{
    const auto qs4100 = instrument(2);
    const auto wr5040 = instrument(0);
    // The unsuitable instrument has to come first, otherwise the driver would connect to the other
    // and never reach it.
    listPorts({qs4100->catalogue_entry("COM5"), wr5040->catalogue_entry("COM6")});
    WR5040 driver{orv::PortInfo()};
    QVERIFY(driver.open());
    // Three frames: connect request, confirmation and close. The session with the wrong type is
    // fully set up before it is ended, so that the instrument is not left with an open one.
    QVERIFY(qs4100->wait_for_frames(3, 2000));
    QCOMPARE(qs4100->frames().back(), SimulatedLinkInstrument::Bytes({0x55, 0xAA, 0xA4, 0x07}));
    QCOMPARE(m_trace->count("Close session successful"), 1);
    QVERIFY(driver.isValid());
    QVERIFY(wr5040->wait_for_frames(2, 2000));
    QCOMPARE(wr5040->frames()[1], SimulatedLinkInstrument::Bytes({0x55, 0xAA, 0xA3, 0x07}));
}

void TestWR5040::onlyAnotherTypeClosesItsSession()
{
    const auto qs4100 = instrument(2);
    listPorts({qs4100->catalogue_entry("COM5")});
    WR5040 driver{orv::PortInfo()};
    QVERIFY(!driver.open());
    QVERIFY(!driver.isValid());
    // Read without a wait, which relies on open() having received the answer to its closing frame
    // before it gives up.
    QCOMPARE(qs4100->frames().back(), SimulatedLinkInstrument::Bytes({0x55, 0xAA, 0xA4, 0x07}));
    QCOMPARE(m_trace->count("Close session successful"), 1);
}

void TestWR5040::portThatDoesNotOpenIsPassedOver()
{
    const auto wr5040 = instrument(0);
    // Entries have the form name=device|description|. The device path does not exist, so opening
    // it fails; the trace must show exactly one such failure before the driver moves on to COM7.
    listPorts({std::string("COM4=/dev/nonexistent-tintrix-port|") + description + "|", wr5040->catalogue_entry("COM7")});
    WR5040 driver{orv::PortInfo()};
    QVERIFY(driver.open());
    QVERIFY(driver.isValid());
    QCOMPARE(m_trace->count("Open serial port failed: "), 1);
}

void TestWR5040::sessionIdZeroLeavesCommandsFailing()
{
    const auto wr5040 = instrument(0);
    // Session id 0 counts as no session: open() still reports success, but isValid() is false and
    // the commands fail.
    wr5040->set_connect_reply(0, 128, 0);
    listPorts({wr5040->catalogue_entry("COM7")});
    WR5040 driver{orv::PortInfo()};
    QVERIFY(driver.open());
    QVERIFY(!driver.isValid());
    QVERIFY(!driver.zeroCalibration());
    QVector<double> values{7.0};
    QVERIFY(!driver.measure(values));
    QCOMPARE(values, QVector<double>{7.0});
    driver.close();
    QVERIFY(wr5040->wait_for_frames(1, 2000));
    // The connect request stays the only frame. Neither a confirmation, nor a command, nor a
    // closing frame may go out under id 0.
    QCOMPARE(wr5040->frame_count(), std::size_t(1));
}

void TestWR5040::calibrationVerdicts_data()
{
    QTest::addColumn<SimulatedLinkInstrument::Bytes>("reply");
    QTest::addColumn<bool>("accepted");
    // A calibration counts only if the answer is exactly one byte with the value 1; a second byte
    // spoils it even if both are 1.
    QTest::newRow("1 accepted") << SimulatedLinkInstrument::Bytes{1} << true;
    QTest::newRow("0 refused") << SimulatedLinkInstrument::Bytes{0} << false;
    QTest::newRow("two bytes") << SimulatedLinkInstrument::Bytes{1, 1} << false;
    QTest::newRow("no byte") << SimulatedLinkInstrument::Bytes{} << false;
}

void TestWR5040::calibrationVerdicts()
{
    QFETCH(SimulatedLinkInstrument::Bytes, reply);
    QFETCH(bool, accepted);
    const auto wr5040 = instrument(0);
    wr5040->set_data(37, reply);
    listPorts({wr5040->catalogue_entry("COM7")});
    WR5040 driver{orv::PortInfo()};
    QVERIFY(driver.open());
    QCOMPARE(driver.zeroCalibration(), accepted);
    QCOMPARE(driver.whiteCalibration(), accepted);
    // Both calibrations use command 37 and differ in the argument: 0 for zero, 1 for white. There
    // are two requests in the refused rows too, so a refusal does not block the next command.
    const auto requests = wr5040->requests();
    QCOMPARE(requests.size(), std::size_t(2));
    QCOMPARE(requests[0].command, std::uint8_t(37));
    QCOMPARE(requests[0].arguments, SimulatedLinkInstrument::Bytes{0});
    QCOMPARE(requests[1].arguments, SimulatedLinkInstrument::Bytes{1});
}

void TestWR5040::measurementRecord_data()
{
    QTest::addColumn<int>("chunk");
    QTest::newRow("whole frames") << 0;
    QTest::newRow("in pieces of 5 bytes") << 5;
}

void TestWR5040::measurementRecord()
{
    QFETCH(int, chunk);
    const auto wr5040 = instrument(0);
    // Starts from the current switches, so the answer to the closing frame stays on.
    SimulatedLinkInstrument::Switches switches = wr5040->switches();
    switches.chunk = std::size_t(chunk);
    switches.chunk_pause_ms = chunk ? 1 : 0;
    wr5040->set_switches(switches);
    SimulatedLinkInstrument::Bytes record(256, 0);
    // The low byte comes first: 0x1388 is 5000, read as 50.0 percent. The 43 values start at
    // offset 32, so the last one is at 32 + 2 * 42 = 116, where 0x2710 is 10000, or 100.0 percent.
    record[32] = 0x88;
    record[33] = 0x13;
    record[116] = 0x10;
    record[117] = 0x27;
    wr5040->set_data(35, record);
    listPorts({wr5040->catalogue_entry("COM7")});
    WR5040 driver{orv::PortInfo()};
    QVERIFY(driver.open());
    QVector<double> values{1.0};
    QVERIFY(driver.measure(values));
    // The old content is replaced, not extended; appending would give 44 values.
    QCOMPARE(values.size(), 43);
    QCOMPARE(values.first(), 50.0);
    QCOMPARE(values.last(), 100.0);
}

void TestWR5040::refusedMeasurementLeavesValues()
{
    const auto wr5040 = instrument(0);
    // One byte less than a whole record of 256.
    wr5040->set_data(35, SimulatedLinkInstrument::Bytes(255, 1));
    listPorts({wr5040->catalogue_entry("COM7")});
    WR5040 driver{orv::PortInfo()};
    QVERIFY(driver.open());
    QVector<double> values{7.0};
    QVERIFY(!driver.measure(values));
    QCOMPARE(values, QVector<double>{7.0});
}

// A measurement fails while the instrument is still to send its acknowledgement and
// response; the next one, called at once, gets its own record, and the late frames go to
// the trace.
void TestWR5040::lateFramesAreNotTheNextAnswer()
{
    KPL::Timeouts waits = shortWaits();
    waits.command_ms = 300;
    m_waits->change([&](orv::LinkTimeouts &timeouts) { timeouts.synchronous = waits; });
    const auto wr5040 = instrument(0);
    const auto recordStartingWith = [](std::uint8_t low, std::uint8_t high) {
        SimulatedLinkInstrument::Bytes record(256, 0);
        record[32] = low;   // the first reflectance, in hundredths of a percent
        record[33] = high;
        return record;
    };
    wr5040->set_data(35, recordStartingWith(0x88, 0x13)); // 5000: 50 %
    listPorts({wr5040->catalogue_entry("COM7")});
    WR5040 driver{orv::PortInfo()};
    QVERIFY(driver.open());
    SimulatedLinkInstrument::Switches late = wr5040->switches();
    // 300 + 300 gives 600 ms, twice the command wait. The first measurement has thus given up
    // before its answer is sent.
    late.answer_delay_ms = int(waits.command_ms) + 300;
    wr5040->set_switches(late);
    QVector<double> values{7.0};
    QVERIFY(!driver.measure(values));

    late.answer_delay_ms = 0;
    wr5040->set_switches(late);
    wr5040->set_data(35, recordStartingWith(0x70, 0x17)); // 6000: 60 %
    QVERIFY(driver.measure(values));
    // 50.0 here would mean that the late record was taken for this answer.
    QCOMPARE(values.first(), 60.0);
    // At least one, as the acknowledgement and the response are separate frames and may be dropped
    // separately.
    QVERIFY(m_trace->count("Dropped ") >= 1);
}

void TestWR5040::closeSessionWithoutAnswer()
{
    const auto wr5040 = instrument(0);
    // Default switches take back the answer to the closing frame that instrument() had turned on.
    wr5040->set_switches(SimulatedLinkInstrument::Switches());
    listPorts({wr5040->catalogue_entry("COM7")});
    WR5040 driver{orv::PortInfo()};
    QVERIFY(driver.open());
    driver.close();
    // The session counts as ended even though the instrument never confirmed it, and the closing
    // frame was still sent.
    QVERIFY(!driver.isValid());
    QCOMPARE(wr5040->frames().back(), SimulatedLinkInstrument::Bytes({0x55, 0xAA, 0xA4, 0x07}));
    QCOMPARE(m_trace->count("Close session failed"), 1);
    QVERIFY(!driver.zeroCalibration());
}

void TestWR5040::unpluggedDuringMeasurement()
{
    const auto wr5040 = instrument(0);
    listPorts({wr5040->catalogue_entry("COM7")});
    WR5040 driver{orv::PortInfo()};
    QVERIFY(driver.open());
    SimulatedLinkInstrument::Switches unplug;
    // Command 35 is the measurement, so the connection is made normally and breaks only when
    // measure() asks.
    unplug.close_on_command = 35;
    wr5040->set_switches(unplug);
    QVector<double> values{7.0};
    QVERIFY(!driver.measure(values));
    QCOMPARE(values, QVector<double>{7.0});
}

QTEST_GUILESS_MAIN(TestWR5040)
#include "TestWR5040.moc"
