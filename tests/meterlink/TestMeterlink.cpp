/*
 * Takes the exported class through search, connection, measurement and disconnection. Each test
 * writes a port list that names simulated instruments, and Meterlink picks a model from the
 * description or manufacturer found there. connection() searches by itself, so most tests don't
 * call findSpecroDevice first. The instruments' records of opens, closes and received bytes show
 * what reached the port, and a message handler collects the warnings that a successful connection
 * logs.
 */
#include "LinkFixtures.h"
#include "Meterlink.h"
#include "SimulatedCm2600d.h"
#include "SimulatedLinkInstrument.h"
#include "SimulatedWr2040.h"

#include <QtTest>
#include <memory>

// The exported class over the port catalogue, with simulated instruments behind the ports
// it finds.
class TestMeterlink : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void search_data();
    void search();
    void noPortConnectsNothing();
    void connectsAndMeasuresTheModelFound_data();
    void connectsAndMeasuresTheModelFound();
    void failedSearchConnectsNothing();
    void connectionClosesTheOpenDriverFirst();
    void disconnectEndsEveryCall();
    void deletionClosesThePort();
    void modesChangeNothingOnTheSerialModels();
    void wr5040ConnectsMeasuresAndClosesOnDeletion();

private:
    QStringList warnings() const;
    void listPorts(const QString &entries);

    // Sets the port list that the search reads, so what is plugged into the machine running the
    // tests doesn't matter.
    SerialPortsVariable m_ports;
};

namespace {

// Kept outside the class because a Qt message handler is a plain function and gets no object to
// store into.
QStringList capturedWarnings;

// Only warnings are kept; messages of other types are dropped while the handler is installed.
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        capturedWarnings << text;
}

// The catalogue entry points to the instrument's own pseudo-terminal. The number only has to
// change when a second instrument is listed.
QString entry(const PtyInstrument &instrument, const std::string &description, const std::string &manufacturer = "",
              int number = 7)
{
    return QString::fromStdString(instrument.catalogueEntry("COM" + std::to_string(number), description, manufacturer));
}

} // namespace

// Clearing comes first, so the count of warnings starts at zero for every row.
void TestMeterlink::init()
{
    capturedWarnings.clear();
    qInstallMessageHandler(captureWarnings);
}

void TestMeterlink::cleanup()
{
    // A null pointer brings back Qt's default handler. The port list is reset as well, so no test
    // finds the instrument of the one before.
    qInstallMessageHandler(nullptr);
    m_ports.set(std::string());
}

QStringList TestMeterlink::warnings() const
{
    return capturedWarnings;
}

void TestMeterlink::listPorts(const QString &entries)
{
    m_ports.set(entries.toStdString());
}

void TestMeterlink::search_data()
{
    QTest::addColumn<QString>("ports");
    QTest::addColumn<QString>("model");
    // An entry reads name=path|description|manufacturer, and a semicolon separates entries. These
    // two supply the part up to the description.
    const QString a = "COM3=/dev/a|", b = "COM4=/dev/b|";
    QTest::newRow("no port") << QString() << "NULL";
    QTest::newRow("unknown port") << a + "USB Serial Device|Acme" << "NULL";
    QTest::newRow("WR2040") << a + "SCI USB2Serial|" << "WR2040";
    QTest::newRow("WR5040") << a + "STMicroelectronics Virtual COM Port|STMicroelectronics" << "WR5040";
    QTest::newRow("WR5040, case ignored") << a + "stmicroelectronics VIRTUAL com port|" << "WR5040";
    QTest::newRow("CM2600D by manufacturer") << a + "USB Serial Device|KONICA MINOLTA,INC." << "CM2600D";
    QTest::newRow("CM2600D, case ignored") << a + "|konica minolta,inc." << "CM2600D";
    QTest::newRow("QS4100") << a + "USB-SERIAL CH340|wch.cn" << "QS4100";
    // When both texts name a known model, the description wins.
    QTest::newRow("description before manufacturer") << a + "SCI USB2Serial|KONICA MINOLTA,INC." << "WR2040";
    // The text must match as a whole: a known description with a word added finds nothing.
    QTest::newRow("whole text only") << a + "SCI USB2Serial adapter|" << "NULL";
    QTest::newRow("manufacturer text as description") << a + "KONICA MINOLTA,INC.|" << "NULL";
    // Both ports are known here, so the order of the list decides and the second is not
    // considered.
    QTest::newRow("first known port decides") << a + "USB-SERIAL CH340|;" + b + "SCI USB2Serial|" << "QS4100";
    QTest::newRow("unknown ports are passed over") << a + "Modem|;" + b + "|KONICA MINOLTA,INC." << "CM2600D";
}

void TestMeterlink::search()
{
    QFETCH(QString, ports);
    QFETCH(QString, model);
    listPorts(ports);
    Meterlink meterlink;
    QCOMPARE(meterlink.findSpecroDevice(), model);
}

void TestMeterlink::noPortConnectsNothing()
{
    Meterlink meterlink;
    QVERIFY(!meterlink.connection());
    QVERIFY(warnings().isEmpty());
    QVERIFY(!meterlink.isValid());
    QVERIFY(!meterlink.zeroCalibration());
    QVERIFY(!meterlink.whiteCalibration());
    QVector<double> values{7.0};
    QVERIFY(!meterlink.measure(values));
    QCOMPARE(values, QVector<double>{7.0});
    // Setting a mode and disconnecting must also work when no driver was ever created.
    meterlink.setMode(Meterlink::ModeOne);
    meterlink.disconnect();
}

void TestMeterlink::connectsAndMeasuresTheModelFound_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("bands");
    QTest::newRow("WR2040") << "WR2040" << 32;
    QTest::newRow("CM2600D") << "CM2600D" << 32;
}

void TestMeterlink::connectsAndMeasuresTheModelFound()
{
    QFETCH(QString, model);
    QFETCH(int, bands);
    // Declared before the Meterlink, so it is destroyed after it and the port still has its other
    // end when the driver closes.
    std::unique_ptr<PtyInstrument> instrument;
    if (model == "WR2040") {
        instrument = std::make_unique<SimulatedWr2040>();
        listPorts(entry(*instrument, "SCI USB2Serial"));
    } else {
        instrument = std::make_unique<SimulatedCm2600d>();
        listPorts(entry(*instrument, "USB Serial Device", "KONICA MINOLTA,INC."));
    }
    Meterlink meterlink;
    QVERIFY(meterlink.connection());
    QCOMPARE(warnings().size(), 1);
    // Only the start is compared, since the thread id that follows differs from run to run.
    QVERIFY(warnings().first().startsWith(QStringLiteral("实例类名称：%1 线程ID：").arg(model)));
    QVERIFY(meterlink.isValid());
    QVERIFY(meterlink.zeroCalibration());
    QVERIFY(meterlink.whiteCalibration());
    QVector<double> values;
    QVERIFY(meterlink.measure(values));
    QCOMPARE(values.size(), bands);
}

void TestMeterlink::failedSearchConnectsNothing()
{
    SimulatedCm2600d instrument;
    listPorts(entry(instrument, "", "KONICA MINOLTA,INC."));
    Meterlink meterlink;
    QCOMPARE(meterlink.findSpecroDevice(), QStringLiteral("CM2600D"));
    // The instrument is still there but no longer listed. The model found a moment ago must not be
    // remembered and connected.
    listPorts(QString());
    QCOMPARE(meterlink.findSpecroDevice(), QStringLiteral("NULL"));
    QVERIFY(!meterlink.connection());
    QVERIFY(!meterlink.isValid());
    QVERIFY(warnings().isEmpty());
}

void TestMeterlink::connectionClosesTheOpenDriverFirst()
{
    SimulatedWr2040 first;
    listPorts(entry(first, "SCI USB2Serial"));
    Meterlink meterlink;
    QVERIFY(meterlink.connection());
    // The simulator sees the open with a delay; waiting for it makes the later count of one close
    // reliable.
    QTRY_VERIFY(first.hostOpen());

    // Now another model sits on another port: the old one is closed, the new one opened.
    SimulatedCm2600d second;
    // Replaces the whole list, so the first instrument can't be found again although it still
    // exists.
    listPorts(entry(second, "", "KONICA MINOLTA,INC.", 8));
    QVERIFY(meterlink.connection());
    QTRY_COMPARE(first.hostCloses(), 1);
    QVERIFY(meterlink.zeroCalibration());
    // The calibration reaches the second instrument and is all it has received, so the calls now
    // go to the new driver.
    QCOMPARE(second.received(), std::string("UZC\r\n"));
}

void TestMeterlink::disconnectEndsEveryCall()
{
    SimulatedWr2040 instrument;
    listPorts(entry(instrument, "SCI USB2Serial"));
    Meterlink meterlink;
    QVERIFY(meterlink.connection());
    QTRY_VERIFY(instrument.hostOpen());
    meterlink.disconnect();
    QTRY_COMPARE(instrument.hostCloses(), 1);
    // Taken after the close, as connecting may have sent something. The calls below must add
    // nothing to it.
    const std::string sent = instrument.received();
    QVector<double> values{7.0};
    QVERIFY(!meterlink.zeroCalibration());
    QVERIFY(!meterlink.whiteCalibration());
    QVERIFY(!meterlink.measure(values));
    QVERIFY(!meterlink.isValid());
    QCOMPARE(values, QVector<double>{7.0});
    QCOMPARE(instrument.received(), sent);
}

void TestMeterlink::deletionClosesThePort()
{
    SimulatedWr2040 instrument;
    listPorts(entry(instrument, "SCI USB2Serial"));
    // Held by pointer so that the test can delete it while the instrument is still there to count
    // the close.
    auto meterlink = std::make_unique<Meterlink>();
    QVERIFY(meterlink->connection());
    QTRY_VERIFY(instrument.hostOpen());
    meterlink.reset();
    QTRY_COMPARE(instrument.hostCloses(), 1);
}

void TestMeterlink::modesChangeNothingOnTheSerialModels()
{
    SimulatedWr2040 instrument;
    listPorts(entry(instrument, "SCI USB2Serial"));
    Meterlink meterlink;
    QVERIFY(meterlink.connection());
    // The comparison is with what was sent up to now, so the test doesn't depend on what
    // connecting sends.
    const std::string sent = instrument.received();
    meterlink.setMode(Meterlink::ModeOne);
    meterlink.setMode(Meterlink::ModeTwo);
    QCOMPARE(instrument.received(), sent);
}

void TestMeterlink::wr5040ConnectsMeasuresAndClosesOnDeletion()
{
    SimulatedLinkInstrument instrument;
    // The first number, 7, comes back as the last byte of the closing frame checked at the end.
    instrument.set_connect_reply(7, 128, 0);
    SimulatedLinkInstrument::Switches answersClose;
    // The instrument answers the close, so the deletion below doesn't have to go without a reply.
    answersClose.close_reply = true;
    instrument.set_switches(answersClose);
    listPorts(QString::fromStdString(instrument.catalogue_entry("COM9")));
    auto meterlink = std::make_unique<Meterlink>();
    QCOMPARE(meterlink->findSpecroDevice(), QStringLiteral("WR5040"));
    QVERIFY(meterlink->connection());
    QCOMPARE(warnings().size(), 1);
    QVERIFY(warnings().first().startsWith(QStringLiteral("实例类名称：WR5040 线程ID：")));
    QVector<double> values;
    QVERIFY(meterlink->measure(values));
    QCOMPARE(values.size(), 43);
    // Counted just before the deletion, so the wait below ends only when a new frame has arrived.
    const std::size_t before = instrument.frame_count();
    meterlink.reset();
    QVERIFY(instrument.wait_for_frames(before + 1, 5000));
    // The last frame must be the close: the header 55 AA, the type A4 and the 7 given in the
    // connect reply.
    QCOMPARE(instrument.frames().back(), SimulatedLinkInstrument::Bytes({0x55, 0xAA, 0xA4, 0x07}));
}

QTEST_GUILESS_MAIN(TestMeterlink)
#include "TestMeterlink.moc"
