#include "CM2600D.h"
#include "DebugCapture.h"
#include "SerialDriverFixture.h"
#include "SimulatedCm2600d.h"

#include <QtTest>
#include <memory>

// The CM-2600d driver against the simulated instrument on a pseudo-terminal pair.
class TestCM2600D : public QObject, private SerialDriverFixture<SimulatedCm2600d, CM2600D>
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultWaits();
    void commandsOnTheWire_data();
    void commandsOnTheWire();
    void measurementValues();
    void replyInPieces();
    void refusals_data();
    void refusals();
    void silenceFails();
    void lateReplyIsNotTheNextAnswer();
    void lateMeasurementIsNeverTheNextAnswer();
    void unpluggedDuringMeasurement();
    void closedPortSendsNothing();
    void reopenKeepsWorking();
    void missingDeviceDoesNotOpen();
};

namespace {

QVector<double> sentReflectances()
{
    const std::vector<double> sent = SimulatedCm2600d::defaultReflectances();
    return QVector<double>(sent.begin(), sent.end());
}

} // namespace

void TestCM2600D::init()
{
    createDriver();
    QVERIFY(m_driver->open());
    QVERIFY(m_driver->isValid());
}

void TestCM2600D::cleanup()
{
    destroyDriver();
}

void TestCM2600D::defaultWaits()
{
    QCOMPARE(m_driver->timeouts().firstBytesMs, 12000);
    QCOMPARE(m_driver->timeouts().calibrationSettleMs, 500);
    QCOMPARE(m_driver->timeouts().measurementSettleMs, 1000);
}

void TestCM2600D::commandsOnTheWire_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("zero") << 0 << QByteArray("UZC\r\n");
    QTest::newRow("white") << 1 << QByteArray("CAL\r\n");
    QTest::newRow("measure") << 2 << QByteArray("MES\r\n");
}

void TestCM2600D::commandsOnTheWire()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, command);
    QVector<double> values;
    const bool done = operation == 0 ? m_driver->zeroCalibration()
                    : operation == 1 ? m_driver->whiteCalibration()
                                     : m_driver->measure(values);
    QVERIFY(done);
    QCOMPARE(QByteArray::fromStdString(m_instrument->received()), command);
}

void TestCM2600D::measurementValues()
{
    QVector<double> values{1.0, 2.0, 3.0};
    QVERIFY(m_driver->measure(values));
    QCOMPARE(values, sentReflectances());
}

void TestCM2600D::replyInPieces()
{
    PtyInstrument::Switches pieces;
    pieces.chunk = 7;
    pieces.chunkPauseMs = 2;
    m_instrument->setSwitches(pieces);
    QVector<double> values;
    QVERIFY(m_driver->measure(values));
    QCOMPARE(values, sentReflectances());
    QVERIFY(m_driver->whiteCalibration());
}

void TestCM2600D::refusals_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("zero refused") << QByteArray("UZC") << QByteArray("OK12\r\n");
    QTest::newRow("white code not a number") << QByteArray("CAL") << QByteArray("OK?!\r\n");
    QTest::newRow("measure refused") << QByteArray("MES") << QByteArray("ER20\r\n");
    QTest::newRow("measure 39 fields")
        << QByteArray("MES")
        << QByteArray::fromStdString(SimulatedCm2600d::measurementReply(std::vector<double>(32, 5.0), 39));
}

void TestCM2600D::refusals()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, answer);
    m_instrument->setAnswer(command.toStdString(), answer.toStdString());
    QVector<double> values{7.0};
    const bool done = command == "UZC" ? m_driver->zeroCalibration()
                    : command == "CAL" ? m_driver->whiteCalibration()
                                       : m_driver->measure(values);
    QVERIFY(!done);
    QCOMPARE(values, QVector<double>{7.0});
}

void TestCM2600D::silenceFails()
{
    setWaits(shortWaits());
    PtyInstrument::Switches silent;
    silent.silent = true;
    m_instrument->setSwitches(silent);
    QVector<double> values{7.0};
    QVERIFY(!m_driver->zeroCalibration());
    QVERIFY(!m_driver->whiteCalibration());
    QVERIFY(!m_driver->measure(values));
    QCOMPARE(values, QVector<double>{7.0});
    QCOMPARE(m_instrument->requests(), 3);
}

void TestCM2600D::lateReplyIsNotTheNextAnswer()
{
    // The line counts as quiet well after the late reply came.
    SerialTimeouts waits = shortWaits();
    waits.lateReplyQuietMs = 1000;
    setWaits(waits);
    PtyInstrument::Switches late;
    late.answerDelayMs = 400;
    m_instrument->setSwitches(late);
    m_instrument->setAnswer("UZC", "OK00\r\n");
    QVERIFY(!m_driver->zeroCalibration());
    QTRY_COMPARE(m_instrument->answersSent(), 1);

    // The late "OK00" waits in the port; the refusal that answers the next command decides.
    m_instrument->setSwitches(PtyInstrument::Switches());
    m_instrument->setAnswer("CAL", "OK05\r\n");
    QVERIFY(!m_driver->whiteCalibration());
}

// The first measurement times out and its reply comes 1 s later, well inside the wait of
// the next measurement, which is called at once: that one gets its own reply, and the
// late one goes to the log.
void TestCM2600D::lateMeasurementIsNeverTheNextAnswer()
{
    SerialTimeouts waits = shortWaits();
    waits.firstBytesMs = 1500;
    waits.lateReplyQuietMs = SerialTimeouts().lateReplyQuietMs;
    setWaits(waits);
    DebugCapture log;
    PtyInstrument::Switches late;
    late.answerDelayMs = waits.firstBytesMs + 1000;
    m_instrument->setSwitches(late);
    m_instrument->setAnswer("MES", SimulatedCm2600d::measurementReply(std::vector<double>(32, 55.0)));
    QVector<double> values{7.0};
    QVERIFY(!m_driver->measure(values));

    m_instrument->setSwitches(PtyInstrument::Switches());
    m_instrument->setAnswer("MES", SimulatedCm2600d::measurementReply(SimulatedCm2600d::defaultReflectances()));
    QVERIFY(m_driver->measure(values));
    QCOMPARE(values, sentReflectances());
    // The count rises once the answer is written whole, which may be after the driver read it.
    QTRY_COMPARE(m_instrument->answersSent(), 2);
    QVERIFY(log.contains("CM2600D: dropped"));
}

void TestCM2600D::unpluggedDuringMeasurement()
{
    PtyInstrument::Switches unplug;
    unplug.unplugOnRequest = true;
    m_instrument->setSwitches(unplug);
    QVector<double> values{7.0};
    QVERIFY(!m_driver->measure(values));
    QCOMPARE(values, QVector<double>{7.0});
    QVERIFY(!m_driver->whiteCalibration());
}

void TestCM2600D::closedPortSendsNothing()
{
    QTRY_VERIFY(m_instrument->hostOpen());
    m_driver->close();
    QVERIFY(!m_driver->isValid());
    QVector<double> values{7.0};
    QVERIFY(!m_driver->zeroCalibration());
    QVERIFY(!m_driver->whiteCalibration());
    QVERIFY(!m_driver->measure(values));
    QCOMPARE(values, QVector<double>{7.0});
    QTRY_COMPARE(m_instrument->hostCloses(), 1);
    QVERIFY(m_instrument->received().empty());
}

void TestCM2600D::reopenKeepsWorking()
{
    QVERIFY(m_driver->open());
    QVERIFY(m_driver->open());
    QVERIFY(m_driver->isValid());
    QVERIFY(m_driver->zeroCalibration());
}

void TestCM2600D::missingDeviceDoesNotOpen()
{
    orv::PortInfo missing;
    missing.name = "COM9";
    missing.path = "/dev/nonexistent-tintrix-port";
    CM2600D driver(missing);
    QVERIFY(!driver.open());
    QVERIFY(!driver.isValid());
    QVERIFY(!driver.zeroCalibration());
}

QTEST_GUILESS_MAIN(TestCM2600D)
#include "TestCM2600D.moc"
