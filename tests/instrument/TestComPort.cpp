/*
 * Drives a ComPort against a simulated instrument at the other end of a pseudo-terminal and checks
 * what it reads, writes, refuses and prints. Before each test row init() builds a new instrument
 * and lists it as COM7, and cleanup() drops both afterwards, so no row inherits unread bytes or an
 * open device. Data-driven tests take their rows from the method of the same name ending in _data.
 * Failures are compared with the exact stderr text, so the wording and line ends of those messages
 * are part of what is tested.
 */
#include "ComPort.h"
#include "LinkFixtures.h"
#include "SimulatedCm2600d.h"
#include "StderrCapture.h"

#include <QtTest>
#include <climits>
#include <memory>

// The synchronous serial port on the slave side of a pseudo-terminal pair; the simulated
// instrument on the master side writes what each test needs.
class TestComPort : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void catalogueNameOpensTheDevice();
    void readLineStops_data();
    void readLineStops();
    void silenceEndsTheRead();
    void readTimeoutRule_data();
    void readTimeoutRule();
    void secondOpenIsRefused();
    void failedOpens_data();
    void failedOpens();
    void closedPortCalls();

private:
    void openPort(ComPort &port);

    std::unique_ptr<SimulatedCm2600d> m_instrument;
    SerialPortsVariable m_ports;
};

namespace {

// Turns a negative result into "<failed>", so a failed read cannot be mistaken for an empty one.
QByteArray readLineOf(ComPort &port, int maximum)
{
    // The buffer has at least one byte even for maximum 0, while readLine() still gets the real
    // limit.
    QByteArray line(qMax(maximum, 1), '\0');
    const int stored = port.readLine(line.data(), maximum);
    return stored < 0 ? QByteArray("<failed>") : line.left(stored);
}

} // namespace

void TestComPort::init()
{
    m_instrument = std::make_unique<SimulatedCm2600d>();
    QVERIFY(m_instrument->ok());
    m_ports.set(m_instrument->catalogueEntry("COM7", "Serial"));
}

void TestComPort::cleanup()
{
    // The entry is replaced before the instrument goes, so the variable does not name a device
    // that no longer exists.
    m_ports.set(std::string());
    m_instrument.reset();
}

// A failed QVERIFY here marks the test as failed but returns only from this helper, not from the
// calling test.
void TestComPort::openPort(ComPort &port)
{
    port.setPortName("COM7");
    port.setBaudRate(9600);
    QVERIFY(port.open());
}

void TestComPort::catalogueNameOpensTheDevice()
{
    ComPort port;
    openPort(port);
    // The instrument may notice the open a little later, hence the repeated check.
    QTRY_VERIFY(m_instrument->hostOpen());
    QCOMPARE(port.write("UZC\r\n", 5), 5);
    QCOMPARE(readLineOf(port, 255), QByteArray("OK00\r"));
    // The command must arrive byte for byte, with CR and LF neither changed nor dropped.
    QCOMPARE(QByteArray::fromStdString(m_instrument->received()), QByteArray("UZC\r\n"));
}

void TestComPort::readLineStops_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QByteArrayList>("lines");
    // The line feed of CR LF stays for the next read.
    QTest::newRow("CR LF") << QByteArray("OK00\r\n") << 255 << QByteArrayList{"OK00\r", "\n"};
    // A line feed ends a line just as a carriage return does, and the end character is part of the
    // returned line.
    QTest::newRow("LF alone") << QByteArray("AB\nCD\r") << 255 << QByteArrayList{"AB\n", "CD\r"};
    // The limit ends the read before any line end: four bytes are taken and "EF\r" waits for the
    // next read.
    QTest::newRow("maximum") << QByteArray("ABCDEF\r") << 4 << QByteArrayList{"ABCD", "EF\r"};
    // A limit of 0 succeeds with nothing stored and consumes nothing, so "A\r" is still whole
    // afterwards.
    QTest::newRow("maximum 0") << QByteArray("A\r") << 0 << QByteArrayList{"", "A\r"};
    // Raw mode: control bytes and zero bytes pass untouched, a CR is not turned into LF.
    QTest::newRow("raw bytes") << QByteArray("\x03\x1a\x00\x7f\xff\r", 6) << 255
                               << QByteArrayList{QByteArray("\x03\x1a\x00\x7f\xff\r", 6)};
}

void TestComPort::readLineStops()
{
    QFETCH(QByteArray, sent);
    QFETCH(int, maximum);
    QFETCH(QByteArrayList, lines);
    ComPort port;
    openPort(port);
    m_instrument->write(sent.toStdString());
    // All bytes must be there before the first read, so that only the stop rules and not the
    // timing decide where a line is cut.
    QTRY_COMPARE(port.bytesAvailable(), sent.size());
    // The row's maximum applies to the first read; the later ones use 255 and show what was left
    // behind.
    QCOMPARE(readLineOf(port, maximum), lines.first());
    for (int i = 1; i < lines.size(); ++i)
        QCOMPARE(readLineOf(port, 255), lines[i]);
}

void TestComPort::silenceEndsTheRead()
{
    ComPort port;
    openPort(port);
    // Shorter timeouts keep the test quick: by the rule in readTimeoutRule_data() one byte now
    // waits 20 + 10 * 1 = 30 ms instead of 5000.
    QVERIFY(port.setTimeouts(20, 10, 2500, 2500));
    // Running out of time is not an error: the result is an empty line, not "<failed>".
    QCOMPARE(readLineOf(port, 255), QByteArray());
    // Bytes that came keep their place when the line does not end.
    m_instrument->write("OK0");
    QTRY_COMPARE(port.bytesAvailable(), 3);
    QCOMPARE(readLineOf(port, 255), QByteArray("OK0"));
    QCOMPARE(port.bytesAvailable(), 0);
}

// The wait in milliseconds is the first timeout plus the second times the byte count. As open()
// leaves them both are 2500, so 255 bytes give 2500 + 2500 * 255 = 640000.
void TestComPort::readTimeoutRule_data()
{
    QTest::addColumn<QVector<int>>("timeouts");   // empty: as open() leaves them
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("waitMs");
    QTest::newRow("open, one byte") << QVector<int>() << 1 << qint64(5000);
    QTest::newRow("open, 255 bytes") << QVector<int>() << 255 << qint64(2500 + 2500 * 255);
    QTest::newRow("constant only") << QVector<int>{100, 0, 0, 0} << 1023 << qint64(100);
    QTest::newRow("multiplier only") << QVector<int>{0, 3, 0, 0} << 10 << qint64(30);
    QTest::newRow("no wait") << QVector<int>{0, 0, 0, 0} << 1 << qint64(0);
    // The sum must be worked out in 64 bits: INT_MAX squared is about 4.6e18, far beyond an int
    // but still within qint64.
    QTest::newRow("largest, no overflow") << QVector<int>{INT_MAX, INT_MAX, 0, 0} << INT_MAX
                                          << qint64(INT_MAX) + qint64(INT_MAX) * INT_MAX;
    // -10 + 1 * 5 is -5, which is raised to 0.
    QTest::newRow("negative sum waits nothing") << QVector<int>{-10, 1, 0, 0} << 5 << qint64(0);
}

void TestComPort::readTimeoutRule()
{
    QFETCH(QVector<int>, timeouts);
    QFETCH(int, count);
    QFETCH(qint64, waitMs);
    ComPort port;
    openPort(port);
    if (!timeouts.isEmpty())
        QVERIFY(port.setTimeouts(timeouts[0], timeouts[1], timeouts[2], timeouts[3]));
    QCOMPARE(port.readTimeout(count), waitMs);
}

void TestComPort::secondOpenIsRefused()
{
    ComPort first;
    openPort(first);
    ComPort second;
    // The second port names the device by its path, not as COM7, so the refusal has to come from
    // the device being in use and not from the catalogue name.
    second.setPortName(QByteArray::fromStdString(m_instrument->slavePath()));
    {
        StderrCapture capture;
        QVERIFY(!second.open());
        QCOMPARE(capture.text(), QByteArray("CreateFileA\r\n"));
    }
    // Closing the first port must free the device at once, without waiting for its destructor.
    first.close();
    QVERIFY(second.open());
}

void TestComPort::failedOpens_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("name not in the catalogue") << QByteArray("COM8") << 9600 << QByteArray("CreateFileA\r\n");
    QTest::newRow("no such device") << QByteArray("/nonexistent/tty") << 9600 << QByteArray("CreateFileA\r\n");
    // The message tells which step failed: /dev/null can be opened but has no terminal settings to
    // read, while the rate in the next row fails only when the settings are built.
    QTest::newRow("not a terminal") << QByteArray("/dev/null") << 9600 << QByteArray("GetCommState\r\n");
    QTest::newRow("rate the line cannot run") << QByteArray("COM7") << 12345 << QByteArray("BuildCommDCBA\r\n");
}

void TestComPort::failedOpens()
{
    QFETCH(QByteArray, name);
    QFETCH(int, baudRate);
    QFETCH(QByteArray, line);
    ComPort port;
    port.setPortName(name);
    port.setBaudRate(baudRate);
    StderrCapture capture;
    QVERIFY(!port.open());
    // A port that failed to open counts as closed, and holds no device.
    QCOMPARE(port.bytesAvailable(), -1);
    // The first message comes from open(), the second from the bytesAvailable() call above.
    QCOMPARE(capture.text(), line + "not open\r\n");
    // The failed port is still in scope, so COM7 opens here only if open() itself let go of the
    // device.
    ComPort other;
    openPort(other);
}

void TestComPort::closedPortCalls()
{
    ComPort port;
    openPort(port);
    port.close();
    char buffer[8];
    StderrCapture capture;
    QVERIFY(!port.setTimeouts(1, 1, 1, 1));
    QCOMPARE(port.bytesAvailable(), -1);
    QCOMPARE(port.write("MES\r\n", 5), -1);
    QCOMPARE(port.readLine(buffer, sizeof buffer), -1);
    // One message for each of the four refused calls.
    QCOMPARE(capture.text(), QByteArray("not open\r\nnot open\r\nnot open\r\nnot open\r\n"));
    QVERIFY(m_instrument->received().empty());
}

QTEST_GUILESS_MAIN(TestComPort)
#include "TestComPort.moc"
