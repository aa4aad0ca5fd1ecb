/*
 * Runs Meterlink end to end against a simulated instrument and checks both what comes back to the
 * caller and what goes over the wire. init() makes a fresh instrument for each test, and the test
 * then lists that instrument's catalogue entry in m_ports before it calls connection(), since the
 * port list is how the instrument is found. Canned records go in through set_data() and are judged
 * by the values measure() returns, while frames() and requests() show which sessions and commands
 * were sent.
 */
#include "LinkFixtures.h"
#include "Meterlink.h"
#include "SimulatedLinkInstrument.h"

#include <QtTest>
#include <algorithm>
#include <memory>

// The QS4100 through Meterlink and QsApi, against a simulated link instrument of device
// type 2: behind a "USB-SERIAL CH340" port directly, and behind a "STMicroelectronics
// Virtual COM Port" port, where the WR5040 driver gives way to it.
class TestQS4100 : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void measuresTheBlockOfItsMode_data();
    void measuresTheBlockOfItsMode();
    void modeSendsTheParameter();
    void calibrations();
    void refusedMeasurementLeavesValues();
    void disconnectClosesTheSession();

private:
    std::unique_ptr<SimulatedLinkInstrument> m_instrument;
    SerialPortsVariable m_ports;
};

namespace {

using Bytes = SimulatedLinkInstrument::Bytes;

constexpr std::uint8_t measureStandard = 35;
constexpr std::uint8_t calibrate = 37;
constexpr std::uint8_t setMeasurementParameter = 180;

// Stores the low byte first: 5000 is 0x1388, so 0x88 goes to offset and 0x13 to offset + 1. The
// caller keeps offset + 1 inside the record, as operator[] does not check it.
void putValue(Bytes &record, std::size_t offset, std::uint16_t value)
{
    record[offset] = std::uint8_t(value & 0xFF);
    record[offset + 1] = std::uint8_t(value >> 8);
}

// Block A: 5000 first, 7000 last; block B: 1000 first, 3000 last.
Bytes record(std::uint8_t flags)
{
    // The two blocks lie back to back: 31 values of two bytes from offset 25 fill 25 to 86, and
    // the second block fills 87 to 148. Only the last band differs, so a reader that is off by one
    // value, or takes the wrong block, gives another number at one of the ends.
    Bytes bytes(256, 0);
    bytes[0] = flags;
    for (std::size_t band = 0; band < 31; ++band) {
        putValue(bytes, 25 + 2 * band, band == 30 ? 7000 : 5000);
        putValue(bytes, 87 + 2 * band, band == 30 ? 3000 : 1000);
    }
    return bytes;
}

} // namespace

void TestQS4100::init()
{
    m_instrument = std::make_unique<SimulatedLinkInstrument>();
    // The 7 is the session id, which comes back as the last byte of the closing frame. The 2 is
    // the device type, which the WR5040 driver turns down.
    m_instrument->set_connect_reply(7, 128, 2);
    SimulatedLinkInstrument::Switches answersClose;
    answersClose.close_reply = true;
    m_instrument->set_switches(answersClose);
}

void TestQS4100::cleanup()
{
    m_instrument.reset();
    m_ports.set(std::string());
}

void TestQS4100::measuresTheBlockOfItsMode_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("flags");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    // The mode sits in the bits 0x02 and 0x04 of the flags: 0x02 selects block B, while 0x00 and
    // 0x04 select block A. Values are hundredths of a percent, so 5000 is expected as 50.0 and
    // 3000 as 30.0.
    for (const char *description : {"USB-SERIAL CH340", "STMicroelectronics Virtual COM Port"}) {
        QTest::addRow("%s, mode 0", description) << description << 0x00 << 50.0 << 70.0;
        QTest::addRow("%s, mode 1", description) << description << 0x02 << 10.0 << 30.0;
        QTest::addRow("%s, mode 2", description) << description << 0x04 << 50.0 << 70.0;
    }
}

void TestQS4100::measuresTheBlockOfItsMode()
{
    QFETCH(QString, description);
    QFETCH(int, flags);
    QFETCH(double, first);
    QFETCH(double, last);
    m_instrument->set_data(measureStandard, record(std::uint8_t(flags)));
    m_ports.set(m_instrument->catalogue_entry("COM9", description.toStdString()));
    Meterlink meterlink;
    QVERIFY(meterlink.connection());
    QVERIFY(meterlink.isValid());
    // The name follows the port's description, not the device type: the same simulated instrument
    // is reported as WR5040 behind the second description.
    QCOMPARE(meterlink.findSpecroDevice(),
             QString(description.startsWith("USB") ? "QS4100" : "WR5040"));
    // Behind the WR5040's description the WR5040 driver connects first and closes its
    // session again before QsApi connects anew.
    const std::vector<Bytes> frames = m_instrument->frames();
    const auto closing = std::find(frames.begin(), frames.end(), Bytes({0x55, 0xAA, 0xA4, 0x07}));
    const long connects = std::count_if(frames.begin(), frames.end(), [](const Bytes &frame) { return frame[2] == 0xA1; });
    QCOMPARE(closing != frames.end(), !description.startsWith("USB"));
    QCOMPARE(connects, description.startsWith("USB") ? 1L : 2L);
    QVector<double> values;
    QVERIFY(meterlink.measure(values));
    QCOMPARE(values.size(), 43);
    // 31 measured bands become 43 values: four copies of the first in front and eight of the last
    // behind, 4 + 31 + 8. Index 34 is the last measured band itself, 4 + 30.
    for (int band = 0; band < 4; ++band)
        QCOMPARE(values[band], first);
    for (int band = 34; band < 43; ++band)
        QCOMPARE(values[band], last);
}

void TestQS4100::modeSendsTheParameter()
{
    m_ports.set(m_instrument->catalogue_entry("COM9", "USB-SERIAL CH340"));
    Meterlink meterlink;
    QVERIFY(meterlink.connection());
    meterlink.setMode(Meterlink::ModeOne);
    meterlink.setMode(Meterlink::ModeTwo);
    meterlink.setMode(Meterlink::ModeZero);
    std::vector<Bytes> arguments;
    for (const SimulatedLinkInstrument::Request &request : m_instrument->requests()) {
        if (request.command == setMeasurementParameter)
            arguments.push_back(request.arguments);
    }
    // Only ModeOne sends 1; the other two send 0, even when the parameter is 0 already. The exact
    // list also shows that connection() sends no such command itself.
    QCOMPARE(arguments, (std::vector<Bytes>{{1}, {0}, {0}}));
}

void TestQS4100::calibrations()
{
    m_ports.set(m_instrument->catalogue_entry("COM9", "USB-SERIAL CH340"));
    Meterlink meterlink;
    QVERIFY(meterlink.connection());
    QVERIFY(meterlink.zeroCalibration());
    QVERIFY(meterlink.whiteCalibration());
    SimulatedLinkInstrument::Answer refusal;
    refusal.kind = SimulatedLinkInstrument::Answer::refusal;
    refusal.code = 3;
    // Set only after both calibrations have passed, so that the same command is seen accepted
    // first and refused afterwards.
    m_instrument->set_answer(calibrate, refusal);
    QVERIFY(!meterlink.whiteCalibration());
}

void TestQS4100::refusedMeasurementLeavesValues()
{
    // 0x06 sets both mode bits, which names none of the three modes, so the record is refused
    // although its length is right.
    m_instrument->set_data(measureStandard, record(0x06));
    m_ports.set(m_instrument->catalogue_entry("COM9", "USB-SERIAL CH340"));
    Meterlink meterlink;
    QVERIFY(meterlink.connection());
    QVector<double> values{7.0};
    QVERIFY(!meterlink.measure(values));
    QCOMPARE(values, QVector<double>{7.0});
    // One byte short of the 256 of a whole record. Byte 0 is 1 and has neither mode bit set, so
    // the mode is not what is refused here.
    m_instrument->set_data(measureStandard, Bytes(255, 1));
    QVERIFY(!meterlink.measure(values));
    QCOMPARE(values, QVector<double>{7.0});
}

void TestQS4100::disconnectClosesTheSession()
{
    m_ports.set(m_instrument->catalogue_entry("COM9", "USB-SERIAL CH340"));
    Meterlink meterlink;
    QVERIFY(meterlink.connection());
    meterlink.disconnect();
    // The confirmation of the connect may reach the instrument only now: wait for the
    // closing frame itself.
    QTRY_COMPARE(m_instrument->frames().back(), Bytes({0x55, 0xAA, 0xA4, 0x07}));
    QVERIFY(!meterlink.isValid());
    QVERIFY(!meterlink.zeroCalibration());
}

QTEST_GUILESS_MAIN(TestQS4100)
#include "TestQS4100.moc"
