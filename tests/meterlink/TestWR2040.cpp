#include "DebugCapture.h"
#include "SerialDriverFixture.h"
#include "SimulatedWr2040.h"
#include "WR2040.h"
#include "Wr2040Reply.h"

#include <QtTest>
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
    void lateReplyIsNeverTheNextAnswer();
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

QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), int(text.size()));
}

// The values 1, 2, ..., 30 sent: 100 to 3000 percent, and 3100 and 3200 on the straight
// line beyond.
void answerWithRamp(SimulatedWr2040 &instrument)
{
    std::vector<float> values;
    for (int i = 1; i <= 30; ++i)
        values.push_back(float(i));
    instrument.setAnswer(0xA6, SimulatedWr2040::measurementReply(values));
}

QVector<double> rampPercent()
{
    QVector<double> r;
    for (int band = 1; band <= 32; ++band)
        r.append(100.0 * band);
    return r;
}

} // namespace

void TestWR2040::init()
{
    createDriver();
}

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
    QCOMPARE(m_driver->timeouts().firstBytesMs, 12000);
}

void TestWR2040::framesOnTheWire()
{
    openDriver();
    QVector<double> values;
    QVERIFY(m_driver->zeroCalibration());
    QVERIFY(m_driver->whiteCalibration());
    QVERIFY(m_driver->measure(values));
    QCOMPARE(bytes(m_instrument->received()),
             QByteArray::fromHex("55aaa1000000020002" "55aaa500000003000003" "55aaa500000003010004"
                                 "55aaa6000000020002"));
}

void TestWR2040::openIgnoresASilentInstrument()
{
    setWaits(shortWaits());
    PtyInstrument::Switches silent;
    silent.silent = true;
    m_instrument->setSwitches(silent);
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
    m_instrument->setSwitches(pieces);
    openDriver();
    QVERIFY(m_driver->zeroCalibration());
    QVERIFY(m_driver->whiteCalibration());
    answerWithRamp(*m_instrument);
    QVector<double> values;
    QVERIFY(m_driver->measure(values));
    QCOMPARE(values, rampPercent());
}

// The first measurement times out and its reply comes 1 s later, well inside the wait of
// the next measurement, which is called at once: that one gets its own reply, and the
// late one goes to the log.
void TestWR2040::lateReplyIsNeverTheNextAnswer()
{
    SerialTimeouts waits;
    waits.firstBytesMs = 1500;
    setWaits(waits);
    openDriver();
    DebugCapture log;
    PtyInstrument::Switches late;
    late.answerDelayMs = waits.firstBytesMs + 1000;
    m_instrument->setSwitches(late);
    answerWithRamp(*m_instrument);
    QVector<double> values{7.0};
    QVERIFY(!m_driver->measure(values));

    m_instrument->setSwitches(PtyInstrument::Switches());
    m_instrument->setAnswer(0xA6, SimulatedWr2040::measurementReply(SimulatedWr2040::defaultValues()));
    QVERIFY(m_driver->measure(values));
    QCOMPARE(values.size(), wr2040::reflectanceCount);
    QCOMPARE(values[0], 100.0 * double(0.10f));
    QCOMPARE(values[29], 100.0 * double(0.10f + 0.01f * 29));
    // The count rises once the answer is written whole, which may be after the driver read it.
    QTRY_COMPARE(m_instrument->answersSent(), 3); // the status, the late and the prompt measurement
    QVERIFY(log.contains("WR2040: dropped"));
}

void TestWR2040::calibrationReplies_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("55 AA A5 00 and six bytes") << QByteArray::fromHex("55aaa500010203040506") << true;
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
    QTest::newRow("status 2") << bytes(SimulatedWr2040::measurementReply(thirty, -1, 2));
    QTest::newRow("length 1") << bytes(SimulatedWr2040::measurementReply(thirty, 1));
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
    m_instrument->setSwitches(unplug);
    QVector<double> values{7.0};
    QVERIFY(!m_driver->measure(values));
    QCOMPARE(values, QVector<double>{7.0});
    QVERIFY(!m_driver->whiteCalibration());
}

void TestWR2040::closedPortSendsNothing()
{
    openDriver();
    m_driver->close();
    QVERIFY(!m_driver->isValid());
    const std::string before = m_instrument->received();
    QVector<double> values{7.0};
    QVERIFY(!m_driver->zeroCalibration());
    QVERIFY(!m_driver->measure(values));
    QCOMPARE(values, QVector<double>{7.0});
    QCOMPARE(m_instrument->received(), before);
}

QTEST_GUILESS_MAIN(TestWR2040)
#include "TestWR2040.moc"
