/*
 * Drives a WR2040 through its fixture, which holds the simulated instrument and the driver that
 * the tests share as m_instrument and m_driver. A test shortens the waits if it expects silence,
 * opens the driver, sets the answer for a request type (0xA5 calibrates, 0xA6 measures) and then
 * calls the driver. Failed measurements are checked twice, by the return value and by a vector
 * holding 7.0 that must come back untouched.
 */
#include "DebugCapture.h"
#include "SerialDriverFixture.h"
#include "SimulatedWr2040.h"
#include "WR2040.h"
#include "Wr2040Reply.h"

#include <QtTest>
#include <limits>
#include <memory>

// The WR2040 driver against the simulated instrument on a pseudo-terminal pair.
class TestWR2040 : public QObject, private SerialDriverFixture<SimulatedWr2040, WR2040>
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultWait();
    void framesOnTheWire();
    void openIgnoresASilentInstrument();
    void measurementValues();
    void replyInPieces_data();
    void replyInPieces();
    void lateReplyIsNeverTheNextMeasurement_data();
    void lateReplyIsNeverTheNextMeasurement();
    void impossibleReflectances_data();
    void impossibleReflectances();
    void calibrationReplies_data();
    void calibrationReplies();
    void measurementRefusals_data();
    void measurementRefusals();
    void unpluggedDuringMeasurement();
    void closedPortSendsNothing();

private:
    void openDriver();
};

namespace {

// The size is passed explicitly because the frames contain zero bytes, at which a plain C string
// would end.
QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), int(text.size()));
}

// The values 1/64, 2/64, ..., 30/64 sent (exact in binary): 1.5625 to 46.875 percent, and
// 48.4375 and 50 on the straight line beyond.
void answerWithRamp(SimulatedWr2040 &instrument)
{
    std::vector<float> values;
    for (int i = 1; i <= 30; ++i)
        values.push_back(float(i) / 64);
    instrument.setAnswer(0xA6, SimulatedWr2040::measurementReply(values));
}

// All 32 bands come from one formula, since the two extrapolated ones stay on the ramp: 2 * 30/64
// - 29/64 = 31/64, which is 48.4375 percent.
QVector<double> rampPercent()
{
    QVector<double> r;
    for (int band = 1; band <= 32; ++band)
        r.append(100.0 * band / 64);
    return r;
}

QVector<double> defaultPercent()
{
    QVector<double> r;
    for (float value : SimulatedWr2040::defaultValues())
        r.append(100.0 * double(value));
    // Each appended band continues the line through the two before it, so the order matters: the
    // second uses r[30], which the first has just added. Last values of 70 and 71 would give 72
    // and then 73.
    r.append(2 * r[29] - r[28]);
    r.append(2 * r[30] - r[29]);
    return r;
}

} // namespace

void TestWR2040::init()
{
    createDriver();
}

// A failed QVERIFY returns from this helper only. The test is marked as failed, but the calling
// test function still runs on.
void TestWR2040::openDriver()
{
    QVERIFY(m_driver->open());
    QVERIFY(m_driver->isValid());
}

void TestWR2040::cleanup()
{
    destroyDriver();
}

void TestWR2040::defaultWait()
{
    // Read before any setWaits(), so this is the wait the driver is built with.
    QCOMPARE(m_driver->timeouts().firstBytesMs, 12000);
}

void TestWR2040::framesOnTheWire()
{
    openDriver();
    QVector<double> values;
    QVERIFY(m_driver->zeroCalibration());
    QVERIFY(m_driver->whiteCalibration());
    QVERIFY(m_driver->measure(values));
    // Opening sends the A1 query, then come zero (A5 with 00), white (A5 with 01) and measurement
    // (A6). After the type stand a four-byte length, the data and a two-byte sum: for white,
    // length 3 covers one data byte and the sum, and 3 + 1 gives 0004.
    QCOMPARE(bytes(m_instrument->received()),
             QByteArray::fromHex("55aaa1000000020002" "55aaa500000003000003" "55aaa500000003010004"
                                 "55aaa6000000020002"));
}

void TestWR2040::openIgnoresASilentInstrument()
{
    // Each command here runs into its timeout, so the default first wait of 12 seconds would be
    // spent again and again.
    setWaits(shortWaits());
    PtyInstrument::Switches silent;
    silent.silent = true;
    m_instrument->setSwitches(silent);
    // open() must succeed and leave the driver valid although its status query gets no answer; the
    // silence shows only in the commands that follow.
    openDriver();
    QVERIFY(!m_driver->zeroCalibration());
    QVector<double> values{7.0};
    QVERIFY(!m_driver->measure(values));
    QCOMPARE(values, QVector<double>{7.0});
}

void TestWR2040::measurementValues()
{
    openDriver();
    answerWithRamp(*m_instrument);
    QVector<double> values{1.0};
    QVERIFY(m_driver->measure(values));
    QCOMPARE(values, rampPercent());
}

void TestWR2040::replyInPieces_data()
{
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("3-byte pieces 2 ms apart") << 3 << 2;
    // The 10-byte status and calibration replies in two halves.
    QTest::newRow("two pieces 150 ms apart") << 5 << 150;
}

// Every reply in pieces from the status reply on: none is judged before it is whole, and
// no piece of one is left for the next.
void TestWR2040::replyInPieces()
{
    QFETCH(int, chunk);
    QFETCH(int, pauseMs);
    PtyInstrument::Switches pieces;
    pieces.chunk = std::size_t(chunk);
    pieces.chunkPauseMs = pauseMs;
    // Set before opening, so that the status reply is already cut up.
    m_instrument->setSwitches(pieces);
    openDriver();
    QVERIFY(m_driver->zeroCalibration());
    QVERIFY(m_driver->whiteCalibration());
    answerWithRamp(*m_instrument);
    QVector<double> values;
    QVERIFY(m_driver->measure(values));
    QCOMPARE(values, rampPercent());
}

void TestWR2040::lateReplyIsNeverTheNextMeasurement_data()
{
    lateReplyRows();
}

// A measurement times out; its reply comes later, ahead of the answers to everything asked
// after it. The next measurement that succeeds gives its own spectrum, never the late one.
void TestWR2040::lateReplyIsNeverTheNextMeasurement()
{
    setWaits(lateReplyWaits());
    openDriver();
    DebugCapture log;
    // The ramp is the spectrum of the measurement that times out. The callback below changes the
    // answer to the default values, so the two spectra cannot be confused.
    answerWithRamp(*m_instrument);
    bool measured = false;
    QVector<double> values;
    measureAfterALateReply([this] {
        m_instrument->setAnswer(0xA6, SimulatedWr2040::measurementReply(SimulatedWr2040::defaultValues()));
    }, measured, values);
    // A check that fails inside the helper leaves only the helper; without this return the test
    // would go on to judge values that were never measured.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(measured);
    QCOMPARE(values, defaultPercent());
    QVERIFY(log.contains("WR2040: in step again"));
}

void TestWR2040::impossibleReflectances_data()
{
    QTest::addColumn<float>("value");   // sent for 550 nm
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("logged");
    // Values are sent as fractions and judged in percent, with 0 and 200 both still allowed: 2.0f
    // gives 200 and passes, 2.0001f gives 200.01 and fails.
    QTest::newRow("-1e32 percent") << -1e30f << false << "reflectance -1e+32 at 550 nm";
    QTest::newRow("just below 0") << -1e-6f << false << "reflectance -0.0001 at 550 nm";
    QTest::newRow("just above 200 percent") << 2.0001f << false << "reflectance 200.01 at 550 nm";
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << false << "reflectance nan at 550 nm";
    QTest::newRow("0") << 0.0f << true << QString();
    QTest::newRow("200 percent") << 2.0f << true << QString();
}

// A value no sample can have fails the measurement, with a log line that names it, as the
// database would refuse to store it.
void TestWR2040::impossibleReflectances()
{
    QFETCH(float, value);
    QFETCH(bool, accepted);
    QFETCH(QString, logged);
    openDriver();
    std::vector<float> values = SimulatedWr2040::defaultValues();
    // Bands start at 400 nm in steps of 10, so index 15 is 550 nm, the wavelength the log line
    // must name.
    values[15] = value;
    m_instrument->setAnswer(0xA6, SimulatedWr2040::measurementReply(values));
    DebugCapture log;
    QVector<double> measured{7.0};
    QCOMPARE(m_driver->measure(measured), accepted);
    if (accepted) {
        QCOMPARE(measured[15], 100.0 * double(value));
        return;
    }
    QCOMPARE(measured, QVector<double>{7.0});
    QVERIFY2(log.contains("WR2040: measurement refused: " + logged), qPrintable(log.text().join(QLatin1Char('\n'))));
}

void TestWR2040::calibrationReplies_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("accepted");
    // Only the first four bytes and the total of ten are judged; the six bytes behind them may
    // hold anything.
    QTest::newRow("55 AA A5 00 and six bytes") << QByteArray::fromHex("55aaa500010203040506") << true;
    // One byte too many is refused as well, even though the first ten would pass alone.
    QTest::newRow("11 bytes in one write") << QByteArray::fromHex("55aaa50000000002000200") << false;
    QTest::newRow("status refused") << QByteArray::fromHex("55aaa501000000020002") << false;
    QTest::newRow("nine bytes, then silence") << QByteArray::fromHex("55aaa5000000000200") << false;
}

void TestWR2040::calibrationReplies()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, accepted);
    setWaits(shortWaits());
    openDriver();
    m_instrument->setAnswer(0xA5, answer.toStdString());
    QCOMPARE(m_driver->zeroCalibration(), accepted);
}

void TestWR2040::measurementRefusals_data()
{
    QTest::addColumn<QByteArray>("answer");
    const std::vector<float> thirty = SimulatedWr2040::defaultValues();
    QTest::newRow("31 values") << bytes(SimulatedWr2040::measurementReply(std::vector<float>(31, 0.5f)));
    // A length of -1 lets the simulator work out the right one, so that only the status is wrong
    // in this row.
    QTest::newRow("status 2") << bytes(SimulatedWr2040::measurementReply(thirty, -1, 2));
    QTest::newRow("length 1") << bytes(SimulatedWr2040::measurementReply(thirty, 1));
    // 70 bytes of the 130 needed to hold all 30 values, so the driver waits for the rest until its
    // time runs out.
    QTest::newRow("shorter than announced, then silence")
        << bytes(SimulatedWr2040::measurementReply(thirty)).left(70);
    QTest::newRow("garbage") << QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12);
}

void TestWR2040::measurementRefusals()
{
    QFETCH(QByteArray, answer);
    setWaits(shortWaits());
    openDriver();
    m_instrument->setAnswer(0xA6, answer.toStdString());
    QVector<double> values{7.0};
    QVERIFY(!m_driver->measure(values));
    QCOMPARE(values, QVector<double>{7.0});
}

void TestWR2040::unpluggedDuringMeasurement()
{
    openDriver();
    PtyInstrument::Switches unplug;
    unplug.unplugOnRequest = true;
    // Set after opening, because the status query of open() is a request too and would already
    // pull the plug.
    m_instrument->setSwitches(unplug);
    QVector<double> values{7.0};
    QVERIFY(!m_driver->measure(values));
    QCOMPARE(values, QVector<double>{7.0});
    // The driver must go on failing once the port is gone, not only in the call that was
    // interrupted.
    QVERIFY(!m_driver->whiteCalibration());
}

void TestWR2040::closedPortSendsNothing()
{
    openDriver();
    m_driver->close();
    QVERIFY(!m_driver->isValid());
    // Taken after close(), so that only bytes written by the two refused commands could make a
    // difference.
    const std::string before = m_instrument->received();
    QVector<double> values{7.0};
    QVERIFY(!m_driver->zeroCalibration());
    QVERIFY(!m_driver->measure(values));
    QCOMPARE(values, QVector<double>{7.0});
    QCOMPARE(m_instrument->received(), before);
}

QTEST_GUILESS_MAIN(TestWR2040)
#include "TestWR2040.moc"
