/*
 * Checks what the driver sends, what it accepts and how it recovers when the line misbehaves. Qt
 * Test calls init and cleanup around every test function and data row, so each starts with a new,
 * open driver. A test first scripts the instrument with setAnswer or setSwitches, then calls the
 * driver and judges it by the return value, the caller's vector and the bytes received. Vectors
 * are often seeded with 7.0, because a failed measurement must leave them as they were.
 */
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
    void lateCalibrationReplyIsNotTheNextAnswer();
    void lateReplyIsNeverTheNextMeasurement_data();
    void lateReplyIsNeverTheNextMeasurement();
    void impossibleReflectances_data();
    void impossibleReflectances();
    void unpluggedDuringMeasurement();
    void closedPortSendsNothing();
    void reopenKeepsWorking();
    void missingDeviceDoesNotOpen();
};

namespace {

// The simulator's own default spectrum, converted so that QCOMPARE can set it against the driver's
// QVector.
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
    // Pins the waits in milliseconds without running them; tests that let a command time out
    // replace them through setWaits.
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
    // Compares everything received since the port was opened, so opening must send nothing and the
    // command must go out exactly once.
    QCOMPARE(QByteArray::fromStdString(m_instrument->received()), command);
}

void TestCM2600D::measurementValues()
{
    // The three old values must be replaced by the spectrum, not kept in front of it.
    QVector<double> values{1.0, 2.0, 3.0};
    QVERIFY(m_driver->measure(values));
    QCOMPARE(values, sentReflectances());
}

void TestCM2600D::replyInPieces()
{
    PtyInstrument::Switches pieces;
    // With pieces this small the first read can't hold the whole reply, so the driver must go on
    // collecting until it is complete.
    pieces.chunk = 7;
    pieces.chunkPauseMs = 2;
    m_instrument->setSwitches(pieces);
    QVector<double> values;
    QVERIFY(m_driver->measure(values));
    QCOMPARE(values, sentReflectances());
    // A second command shows that no rest of the long reply is left to be taken for its answer.
    QVERIFY(m_driver->whiteCalibration());
}

void TestCM2600D::refusals_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("answer");
    // The reply starts with OK, yet the code 12 after it makes it a refusal.
    QTest::newRow("zero refused") << QByteArray("UZC") << QByteArray("OK12\r\n");
    QTest::newRow("white code not a number") << QByteArray("CAL") << QByteArray("OK?!\r\n");
    QTest::newRow("measure refused") << QByteArray("MES") << QByteArray("ER20\r\n");
    // One field short of a full reply. Its values are all 5.0, so a spectrum wrongly taken over
    // would show in the caller's vector.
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
    // Must come before the calls: with the default wait of 12 s for the first bytes, three silent
    // commands would take about 36 s.
    setWaits(shortWaits());
    PtyInstrument::Switches silent;
    silent.silent = true;
    m_instrument->setSwitches(silent);
    QVector<double> values{7.0};
    QVERIFY(!m_driver->zeroCalibration());
    QVERIFY(!m_driver->whiteCalibration());
    QVERIFY(!m_driver->measure(values));
    QCOMPARE(values, QVector<double>{7.0});
    // Three calls make three requests, so a command without an answer is not sent again.
    QCOMPARE(m_instrument->requests(), 3);
}

void TestCM2600D::lateCalibrationReplyIsNotTheNextAnswer()
{
    setWaits(lateReplyWaits());
    PtyInstrument::Switches held;
    // The instrument keeps its answer back, so the calibration times out while its reply is still
    // to come.
    held.holdAnswers = true;
    m_instrument->setSwitches(held);
    QVERIFY(!m_driver->zeroCalibration());

    // The late "OK00" comes ahead of the next answer; the refusal that answers the next
    // command decides.
    PtyInstrument::Switches releasedByTheRequest;
    releasedByTheRequest.releaseHeldOnRequest = true;
    m_instrument->setSwitches(releasedByTheRequest);
    // The refusal makes the two answers distinguishable: a driver that took the late OK00 for this
    // command would report success.
    m_instrument->setAnswer("CAL", "OK05\r\n");
    QVERIFY(!m_driver->whiteCalibration());
    // A plain success afterwards shows that commands and answers are paired again.
    m_instrument->setAnswer("CAL", "OK00\r\n");
    QVERIFY(m_driver->whiteCalibration());
}

void TestCM2600D::lateReplyIsNeverTheNextMeasurement_data()
{
    lateReplyRows();
}

// A measurement times out; its reply comes later, ahead of the answers to everything asked
// after it. The next measurement that succeeds gives its own spectrum, never the late one.
void TestCM2600D::lateReplyIsNeverTheNextMeasurement()
{
    setWaits(lateReplyWaits());
    DebugCapture log;
    // The late spectrum is 55.0 in all 32 bands, unlike the default one, so the last comparison
    // tells which reply was used.
    m_instrument->setAnswer("MES", SimulatedCm2600d::measurementReply(std::vector<double>(32, 55.0)));
    bool measured = false;
    QVector<double> values;
    // The callback changes the instrument's answer to the default spectrum; the fixture decides
    // when it runs, between the late reply and the measurements that follow.
    measureAfterALateReply([this] {
        m_instrument->setAnswer("MES", SimulatedCm2600d::measurementReply(SimulatedCm2600d::defaultReflectances()));
    }, measured, values);
    // A failed check inside the helper returns only from the helper, so this test has to stop by
    // itself.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(measured);
    QCOMPARE(values, sentReflectances());
    QVERIFY(log.contains("CM2600D: in step again"));
}

void TestCM2600D::impossibleReflectances_data()
{
    QTest::addColumn<QString>("field");   // sent for 550 nm
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("logged");
    // Still a finite double, so it is the range check that must refuse it and not the number
    // parsing.
    QTest::newRow("1e308") << "1e308" << false << "reflectance 1e+308 at 550 nm";
    QTest::newRow("-1e32") << "-1e32" << false << "reflectance -1e+32 at 550 nm";
    QTest::newRow("just above 200") << "200.001" << false << "reflectance 200.001 at 550 nm";
    QTest::newRow("just below 0") << "-0.001" << false << "reflectance -0.001 at 550 nm";
    // Both ends of the range, 0 and 200, are themselves allowed; the rows before this one lie just
    // outside them.
    QTest::newRow("0") << "0" << true << QString();
    QTest::newRow("200") << "200.000" << true << QString();
}

// A value no sample can have fails the measurement, with a log line that names it, as the
// database would refuse to store it.
void TestCM2600D::impossibleReflectances()
{
    QFETCH(QString, field);
    QFETCH(bool, accepted);
    QFETCH(QString, logged);
    QStringList fields = QString::fromStdString(SimulatedCm2600d::measurementReply(
                                                    SimulatedCm2600d::defaultReflectances()))
                             .trimmed()
                             .split(QLatin1Char(','));
    // Index 20 is band 15, and bands are 10 nm apart: 400 + 15 * 10 = 550 nm. The same band is
    // values[15] in the result.
    fields[1 + 4 + 15] = field;   // after "OK00", fields 0 to 3, then 400 nm on
    // The line break that trimmed() removed has to be put back to end the reply.
    m_instrument->setAnswer("MES", (fields.join(QLatin1Char(',')) + "\r\n").toStdString());
    DebugCapture log;
    QVector<double> values{7.0};
    QCOMPARE(m_driver->measure(values), accepted);
    if (accepted) {
        QCOMPARE(values[15], field.toDouble());
        return;
    }
    QCOMPARE(values, QVector<double>{7.0});
    QVERIFY2(log.contains("CM2600D: measurement refused: " + logged), qPrintable(log.text().join(QLatin1Char('\n'))));
}

void TestCM2600D::unpluggedDuringMeasurement()
{
    PtyInstrument::Switches unplug;
    // The device goes away when the command arrives, so the driver is already waiting for the
    // answer. The later calibration must fail too instead of using the dead port.
    unplug.unplugOnRequest = true;
    m_instrument->setSwitches(unplug);
    QVector<double> values{7.0};
    QVERIFY(!m_driver->measure(values));
    QCOMPARE(values, QVector<double>{7.0});
    QVERIFY(!m_driver->whiteCalibration());
}

void TestCM2600D::closedPortSendsNothing()
{
    // The simulator notices the open with a delay. Closing before it has done so could leave
    // hostCloses without a close to count.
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
    // init has already opened the port, so these are a second and a third open on the same driver.
    QVERIFY(m_driver->open());
    QVERIFY(m_driver->open());
    QVERIFY(m_driver->isValid());
    QVERIFY(m_driver->zeroCalibration());
}

void TestCM2600D::missingDeviceDoesNotOpen()
{
    // Uses a driver of its own on a path that doesn't exist; the fixture's driver stays open
    // beside it.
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
