/*
 * Runs each driver command against a simulated instrument and checks three things: the bytes that
 * reached it, the value returned and the newData signal. init() builds a fresh instrument,
 * publishes its port through m_ports and only then opens the driver, which picks its port from
 * that catalogue; cleanup() undoes this after every test and data row. Answers are set per command
 * before the call. A call returns only with its result or after the read time-out, so the checks
 * follow it without waiting. received() gathers everything sent since the instrument was made.
 */
#include "Cm2600dReply.h"
#include "DebugCapture.h"
#include "LinkFixtures.h"
#include "KonicaMinolta.h"
#include "SimulatedCm2600d.h"

#include <QtTest>
#include <climits>
#include <functional>
#include <memory>

// The Konica Minolta driver against the simulated CM-2600d on a pseudo-terminal pair.
class TestKonicaMinolta : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandLines_data();
    void commandLines();
    void commandResults_data();
    void commandResults();
    void consecutiveCommands();
    void measurementValues();
    void replyLists();
    void parameterCommandLength_data();
    void parameterCommandLength();
    void silenceFails();
    void lateReplyIsNeverTheNextMeasurement();
    void identificationLogIsText();
    void lastMatchingPortOpens();
    void noMatchingPort();

private:
    void useCatalogue(const QStringList &entries);

    std::unique_ptr<SimulatedCm2600d> m_instrument;
    SerialPortsVariable m_ports;
    std::unique_ptr<kq::KonicaMinolta> m_driver;
};

namespace {

const char manufacturer[] = "KONICA MINOLTA,INC.";

using Operation = std::function<int(kq::KonicaMinolta &)>;

// Every command of the driver, by name, with its result as an int.
int run(const QString &operation, kq::KonicaMinolta &driver)
{
    // One int column serves all commands: a bool becomes 1 or 0, a list its number of entries.
    static const QMap<QString, Operation> operations{
        {"checkIdentification", [](kq::KonicaMinolta &d) { return d.checkIdentification(); }},
        {"identification", [](kq::KonicaMinolta &d) { return int(d.identification().size()); }},
        {"setParameters", [](kq::KonicaMinolta &d) { return int(d.setParameters(1, 2)); }},
        {"parameters", [](kq::KonicaMinolta &d) { return int(d.parameters().size()); }},
        {"zeroCalibration", [](kq::KonicaMinolta &d) { return d.zeroCalibration(); }},
        {"whiteCalibration", [](kq::KonicaMinolta &d) { return d.whiteCalibration(); }},
        {"status", [](kq::KonicaMinolta &d) { return d.status(); }},
        {"measure", [](kq::KonicaMinolta &d) { return d.measure(); }},
    };
    // A name missing from the map yields an empty std::function, and calling that throws
    // std::bad_function_call, so a new data row needs its entry here first.
    return operations.value(operation)(driver);
}

// "OK00," with fields 0 to 3 and then count further fields, each "12.5".
QByteArray measurementWith(int count, const QByteArray &field = "12.5")
{
    // The four fixed fields count towards the total: a count of 31 gives 35 fields, one short of
    // the 36 that measurementValues() shows to be enough.
    QByteArray reply("OK00,1,0,2,3");
    for (int i = 0; i < count; ++i)
        reply += "," + field;
    return reply + "\r\n";
}

QVector<double> sentReflectances()
{
    const std::vector<double> sent = SimulatedCm2600d::defaultReflectances();
    return QVector<double>(sent.begin(), sent.end());
}

} // namespace

void TestKonicaMinolta::init()
{
    m_instrument = std::make_unique<SimulatedCm2600d>();
    QVERIFY(m_instrument->ok());
    useCatalogue({QString::fromStdString(m_instrument->catalogueEntry("COM5", "Konica Minolta", manufacturer))});
    m_driver = std::make_unique<kq::KonicaMinolta>();
    QVERIFY(m_driver->open());
}

void TestKonicaMinolta::cleanup()
{
    // The driver goes first, so that it never outlives the instrument at the other end of its
    // port. The emptied catalogue keeps a stale entry out of the next test.
    m_driver.reset();
    m_instrument.reset();
    m_ports.set(std::string());
}

void TestKonicaMinolta::useCatalogue(const QStringList &entries)
{
    m_ports.set(entries.join(';').toStdString());
}

void TestKonicaMinolta::commandLines_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("checkIdentification") << "checkIdentification" << QByteArray("IDR\r\n");
    QTest::newRow("identification") << "identification" << QByteArray("IDR\r\n");
    // The length is passed because of the zero bytes: nine characters up to the LF and three zeros
    // make 12, while a plain literal would end at the first zero.
    QTest::newRow("setParameters") << "setParameters" << QByteArray("CPS,1,2\r\n\0\0\0", 12);
    QTest::newRow("parameters") << "parameters" << QByteArray("CPR\r\n");
    QTest::newRow("zeroCalibration") << "zeroCalibration" << QByteArray("UZC\r\n");
    QTest::newRow("whiteCalibration") << "whiteCalibration" << QByteArray("CAL\r\n");
    QTest::newRow("status") << "status" << QByteArray("STR\r\n");
    QTest::newRow("measure") << "measure" << QByteArray("MES\r\n");
}

void TestKonicaMinolta::commandLines()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, line);
    run(operation, *m_driver);
    QCOMPARE(QByteArray::fromStdString(m_instrument->received()), line);
}

void TestKonicaMinolta::commandResults_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("zero accepted") << "zeroCalibration" << "UZC" << QByteArray("OK00\r\n") << 0;
    // A refused calibration returns the number behind the letters, so ER10 gives 10; measure()
    // turns the same reply into -1.
    QTest::newRow("zero refused") << "zeroCalibration" << "UZC" << QByteArray("ER10\r\n") << 10;
    QTest::newRow("white accepted") << "whiteCalibration" << "CAL" << QByteArray("OK00\r\n") << 0;
    QTest::newRow("white refused") << "whiteCalibration" << "CAL" << QByteArray("ER10\r\n") << 10;
    // Characters that are no number must not be read as 0, which would mean accepted.
    QTest::newRow("white code not a number") << "whiteCalibration" << "CAL" << QByteArray("OK?!\r\n") << -1;
    // Counting OK00 as field 0, fields 1 and 2 decide: both must be there and be 0. The 1 in field
    // 3 does not matter.
    QTest::newRow("status ready") << "status" << "STR" << QByteArray("OK00,0,0,1\r\n") << 0;
    QTest::newRow("status field 1 set") << "status" << "STR" << QByteArray("OK00,1,0\r\n") << -1;
    QTest::newRow("status field 2 set") << "status" << "STR" << QByteArray("OK00,0,2\r\n") << -1;
    QTest::newRow("status short") << "status" << "STR" << QByteArray("OK00,0\r\n") << -1;
    QTest::newRow("measure short") << "measure" << "MES" << measurementWith(31) << -1;
    QTest::newRow("measure refused") << "measure" << "MES" << QByteArray("ER10\r\n") << -1;
    QTest::newRow("identification error") << "checkIdentification" << "IDR" << QByteArray("ER12\r\n") << -1;
    // For an ER reply the number decides, not the letters: ER00 passes as 0, while ER12 gives -1
    // and not 12.
    QTest::newRow("identification error 0") << "checkIdentification" << "IDR" << QByteArray("ER00\r\n") << 0;
    QTest::newRow("identification") << "checkIdentification" << "IDR" << QByteArray("CM-2600d,1.10\r\n") << 0;
    QTest::newRow("parameters set") << "setParameters" << "CPS,1,2" << QByteArray("OK00\r\n") << 1;
    QTest::newRow("parameters refused") << "setParameters" << "CPS,1,2" << QByteArray("ER10\r\n") << 0;
    QTest::newRow("parameters lower case") << "setParameters" << "CPS,1,2" << QByteArray("ok00\r\n") << 0;
}

void TestKonicaMinolta::commandResults()
{
    QFETCH(QString, operation);
    QFETCH(QString, command);
    QFETCH(QByteArray, answer);
    QFETCH(int, result);
    // The simulator looks answers up by the command text without line end or padding, hence
    // "CPS,1,2" here against the 12 bytes on the wire.
    m_instrument->setAnswer(command.toStdString(), answer.toStdString());
    QSignalSpy data(m_driver.get(), &kq::KonicaMinolta::newData);
    QCOMPARE(run(operation, *m_driver), result);
    // The measure rows in the table are all failures, so no row may send data.
    QCOMPARE(data.count(), 0);
}

void TestKonicaMinolta::consecutiveCommands()
{
    // Each reply line ends at its CR; the LF behind it is not the next command's answer.
    m_instrument->setAnswer("STR", "OK00,0,0\r\n");
    m_instrument->setAnswer("CAL", "ER10\r\n");
    QCOMPARE(m_driver->zeroCalibration(), 0);
    QCOMPARE(m_driver->whiteCalibration(), 10);
    QCOMPARE(m_driver->status(), 0);
    QCOMPARE(m_driver->measure(), 0);
    QCOMPARE(m_driver->zeroCalibration(), 0);
    // A measurement after successful commands sends MES alone; after a time-out an STR goes ahead
    // of it, as lateReplyIsNeverTheNextMeasurement() shows.
    QCOMPARE(QByteArray::fromStdString(m_instrument->received()), QByteArray("UZC\r\nCAL\r\nSTR\r\nMES\r\nUZC\r\n"));
}

void TestKonicaMinolta::measurementValues()
{
    QSignalSpy data(m_driver.get(), &kq::KonicaMinolta::newData);
    QCOMPARE(m_driver->measure(), 0);
    QCOMPARE(data.count(), 1);
    QCOMPARE(data.first().first().value<QVector<double>>(), sentReflectances());
    // Exactly 36 fields after "OK00," are enough.
    m_instrument->setAnswer("MES", SimulatedCm2600d::measurementReply(SimulatedCm2600d::defaultReflectances(), 36));
    QCOMPARE(m_driver->measure(), 0);
    // The spy still holds the first measurement, so the second one is its last entry.
    QCOMPARE(data.last().first().value<QVector<double>>(), sentReflectances());
}

void TestKonicaMinolta::replyLists()
{
    m_instrument->setAnswer("IDR", "  CM-2600d,,1.10,0001234,\r\n");
    m_instrument->setAnswer("CPR", "OK00,1,2\r\n");
    // Leading spaces are cut and empty fields left out, so neither the double comma nor the
    // trailing one makes an entry. Fields stay text, which keeps the zeros of 0001234.
    QCOMPARE(m_driver->identification(), QStringList({"CM-2600d", "1.10", "0001234"}));
    QCOMPARE(m_driver->parameters(), QStringList({"OK00", "1", "2"}));
    // A zero byte is one more byte of the reply, not its end.
    m_instrument->setAnswer("IDR", std::string("CM\0X,1.10\r\n", 11));
    QCOMPARE(m_driver->identification(), QStringList({QString::fromLatin1("CM\0X", 4), "1.10"}));
}

void TestKonicaMinolta::parameterCommandLength_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QByteArray>("sent");   // empty: refused, nothing sent
    QTest::newRow("padded") << 1 << 2 << QByteArray("CPS,1,2\r\n\0\0\0", 12);
    // "CPS,100,20" has ten characters and the line end two, which fills the 12 bytes without
    // padding. With 1000 in place of 100 it is 13 bytes and refused.
    QTest::newRow("exactly 12") << 100 << 20 << QByteArray("CPS,100,20\r\n");
    QTest::newRow("13 bytes") << 1000 << 20 << QByteArray();
    QTest::newRow("largest") << INT_MAX << INT_MAX << QByteArray();
    QTest::newRow("smallest") << INT_MIN << INT_MIN << QByteArray();
}

void TestKonicaMinolta::parameterCommandLength()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QByteArray, sent);
    QCOMPARE(cm2600d::parameterCommand(first, second), sent);
    const QString command = QString("CPS,%1,%2").arg(first).arg(second);
    // The accepting answer is set for the refused rows too, so a false result there comes from the
    // length check and not from the instrument.
    m_instrument->setAnswer(command.toStdString(), "OK00\r\n");
    QCOMPARE(m_driver->setParameters(first, second), !sent.isEmpty());
    QCOMPARE(QByteArray::fromStdString(m_instrument->received()), sent);
}

void TestKonicaMinolta::silenceFails()
{
    // Takes the full read time-out of the open port, 5000 ms for the first byte.
    PtyInstrument::Switches silent;
    silent.silent = true;
    m_instrument->setSwitches(silent);
    QCOMPARE(m_driver->zeroCalibration(), -1);
    // One request: the command did go out, and the time-out does not make the driver send it
    // again.
    QCOMPARE(m_instrument->requests(), 1);
}

// A measurement's line comes after the read gave up, ahead of the answer to the next
// command: the next measurement gives its own spectrum.
void TestKonicaMinolta::lateReplyIsNeverTheNextMeasurement()
{
    LinkTimeoutsFixture waits;
    waits.change([](orv::LinkTimeouts &timeouts) { timeouts.com_port_ms = 200; });
    // The driver is already open from init(); it is opened again after the change to run with the
    // 200 ms.
    QVERIFY(m_driver->open());
    PtyInstrument::Switches held;
    held.holdAnswers = true;
    m_instrument->setSwitches(held);
    // 32 values of 55.0 differ from the default spectrum, so a late line taken for the new
    // measurement would show in the values.
    m_instrument->setAnswer("MES", SimulatedCm2600d::measurementReply(std::vector<double>(32, 55.0)));
    QSignalSpy data(m_driver.get(), &kq::KonicaMinolta::newData);
    QCOMPARE(m_driver->measure(), -1);

    PtyInstrument::Switches releasedByTheRequest;
    releasedByTheRequest.releaseHeldOnRequest = true;
    m_instrument->setSwitches(releasedByTheRequest);
    m_instrument->setAnswer("MES", SimulatedCm2600d::measurementReply(SimulatedCm2600d::defaultReflectances()));
    // The second measure() first sends STR. That request releases the held 55.0 line, which the
    // driver reads past before it sends its own MES.
    QCOMPARE(m_driver->measure(), 0);
    // Only the second measurement sends data; the late line is not delivered afterwards either.
    QCOMPARE(data.count(), 1);
    QCOMPARE(data.first().first().value<QVector<double>>(), sentReflectances());
    QCOMPARE(QByteArray::fromStdString(m_instrument->received()), QByteArray("MES\r\nSTR\r\nMES\r\n"));
}

void TestKonicaMinolta::identificationLogIsText()
{
    // A reply of 32 characters or more is logged as text, never as a format.
    const QByteArray reply = "%s%n%s%n CM-2600d 1.10 0001234 ABCDEF";
    m_instrument->setAnswer("IDR", (reply + "\r\n").toStdString());
    DebugCapture debug;
    QCOMPARE(m_driver->checkIdentification(), 0);
    // One log entry, with the percent signs untouched. It keeps the CR, at which the reply line
    // ends, but not the LF. The text has 37 characters, enough for the long case.
    QCOMPARE(debug.text(), QStringList{QString::fromLatin1(reply + "\r")});
}

void TestKonicaMinolta::lastMatchingPortOpens()
{
    // The driver from init() holds the port of m_instrument, so it has to go before another one
    // searches the catalogue.
    m_driver.reset();
    SimulatedCm2600d second;
    SimulatedCm2600d other;
    // COM5 matches by its manufacturer and COM6 by the id 0584:B03C alone. COM9 comes last but has
    // only part of the manufacturer text, so it does not count and COM6 is the last match.
    useCatalogue({QString::fromStdString(m_instrument->catalogueEntry("COM5", "Konica Minolta", manufacturer)),
                  QString::fromStdString(second.catalogueEntry("COM6", "USB serial", "Maker") + "|0584:B03C"),
                  QString::fromStdString(other.catalogueEntry("COM9", "USB serial", "KONICA MINOLTA"))});
    kq::KonicaMinolta driver;
    QVERIFY(driver.open());
    QCOMPARE(driver.zeroCalibration(), 0);
    QCOMPARE(second.received(), std::string("UZC\r\n"));
    QVERIFY(m_instrument->received().empty());
    QVERIFY(other.received().empty());
}

void TestKonicaMinolta::noMatchingPort()
{
    m_driver.reset();
    // Three near misses in one entry: the port name, the manufacturer in lower case and an id that
    // differs in its last digit. None of them may match.
    useCatalogue({QString::fromStdString(m_instrument->catalogueEntry("COM5", "Konica Minolta", "konica minolta,inc.")
                                         + "|0584:B03D")});
    kq::KonicaMinolta driver;
    QVERIFY(!driver.open());
    // Commands on the closed port fail and send nothing.
    QCOMPARE(driver.zeroCalibration(), -1);
    QCOMPARE(driver.measure(), -1);
    QVERIFY(m_instrument->received().empty());
}

// The driver needs an event loop application but no windows, so the test runs without a display.
QTEST_GUILESS_MAIN(TestKonicaMinolta)
#include "TestKonicaMinolta.moc"
