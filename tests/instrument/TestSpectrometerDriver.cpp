/*
 * Checks the frames the driver sends and how it sorts the replies into messages, spectra,
 * connection signals and trace lines. Commands return as soon as the frame is on its way and
 * results arrive later as signals, so the tests wait with the QTRY macros and need the event loop
 * running. init() publishes the simulated port, then calls findPort() and open() in that order,
 * since open() fails until a port was found. The table in replies_data() pairs each answer with
 * everything it may cause, and replies() then sends a status query to show that no bytes were left
 * over.
 */
#include "DebugCapture.h"
#include "LinkFixtures.h"
#include "SimulatedWr2040.h"
#include "SpectrometerDriver.h"
#include "Wr2040Reply.h"

#include <QtTest>
#include <QTranslator>
#include <functional>
#include <memory>

// The framed-protocol driver against the simulated WR2040 on a pseudo-terminal pair.
class TestSpectrometerDriver : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void framesOnTheWire_data();
    void framesOnTheWire();
    void replies_data();
    void replies();
    void portLookup();
    void closedPortSendsNothing();
    void chineseMessages();

private:
    void useCatalogue(const QStringList &entries);

    std::unique_ptr<SimulatedWr2040> m_instrument;
    SerialPortsVariable m_ports;
    std::unique_ptr<kq::Spectrometer> m_driver;
};

using Command = std::function<bool(kq::Spectrometer &)>;
// Lets QTest carry a Command in a data column. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Command)

namespace {

const Command status = [](kq::Spectrometer &d) { return d.queryStatus(); };
const Command black = [](kq::Spectrometer &d) { return d.blackCalibration(); };
const Command white = [](kq::Spectrometer &d) { return d.whiteCalibration(); };
const Command measure = [](kq::Spectrometer &d) { return d.measure(); };

// These four texts must equal the driver's messages to the letter, markup included: replies()
// compares them, and chineseMessages() uses three of them as keys for the translation.
const QString calibrationDone = "The spectrometer calibration is <a style=\"color: Green;\">successful</a>!";
const QString calibrationFailed = "The spectrometer calibration is <a style=\"color: Red;\">failed</a>!";
const QString measurementRefused = "Spectrometer measurement instruction sent <a style=\"color: Red;\">error</a>!";
const QString measurementDone = "Spectrometer measurement data is <a style=\"color: Green;\">successful</a>!";

// Two different ends for a bad reply: "ignored" is traced for one that was gathered but not
// accepted, "dropped" for one whose remaining bytes never came. Both are searched for as part of a
// trace line.
const char ignored[] = "ignored a reply";
const char dropped[] = "dropped an unfinished reply";

QByteArray bytes(const std::string &text)
{
    // The size is passed on because frames contain zero bytes, at which a conversion from a C
    // string would stop.
    return QByteArray(text.data(), int(text.size()));
}

QByteArray hex(const char *text)
{
    // fromHex() skips characters that are not hex digits, so the space ahead of the last byte in
    // the frames is only for the reader.
    return QByteArray::fromHex(text);
}

// The floats start, start + step, ... (count of them).
std::vector<float> ramp(int count, float start = 1.0f, float step = 1.0f)
{
    // Each value is computed from its index instead of adding up steps, so rounding errors do not
    // pile up along the ramp.
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(start + step * float(i));
    return values;
}

QVector<double> percent(const std::vector<float> &values, int count)
{
    // Takes the first count values as percent, so 0.2 becomes 20. The caller keeps count within
    // values.size().
    QVector<double> r;
    for (int i = 0; i < count; ++i)
        r.append(100.0 * double(values[std::size_t(i)]));
    return r;
}

QByteArray shortReply(quint8 type, quint8 status)
{
    return QByteArray::fromStdString(SimulatedWr2040::shortReply(type, status));
}

} // namespace

void TestSpectrometerDriver::init()
{
    m_instrument = std::make_unique<SimulatedWr2040>();
    QVERIFY(m_instrument->ok());
    useCatalogue({QString::fromStdString(m_instrument->catalogueEntry("COM4", "SCI USB2Serial"))});
    m_driver = std::make_unique<kq::Spectrometer>();
    QVERIFY(m_driver->findPort("sci usb2serial"));
    QVERIFY(m_driver->open());
    QVERIFY(m_driver->isOpen());
    // The simulator notices the opened port a little later than open() returns, so this has to be
    // waited for.
    QTRY_VERIFY(m_instrument->hostOpen());
}

void TestSpectrometerDriver::cleanup()
{
    // Driver before instrument, so that no driver is left on a port whose other end is gone.
    m_driver.reset();
    m_instrument.reset();
    m_ports.set(std::string());
}

void TestSpectrometerDriver::useCatalogue(const QStringList &entries)
{
    m_ports.set(entries.join(';').toStdString());
}

void TestSpectrometerDriver::framesOnTheWire_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    // In these frames the byte ahead of the payload is the payload size plus 2, and the last byte
    // is that number plus the payload. For the measurement, one payload byte 09 gives 03, and 03 +
    // 09 = 0C.
    QTest::newRow("status query") << status << 0xA1 << QByteArray() << hex("55AAA10000000200 02");
    QTest::newRow("black calibration") << black << 0xA5 << hex("00") << hex("55AAA5000000030000 03");
    QTest::newRow("white calibration") << white << 0xA5 << hex("01") << hex("55AAA5000000030100 04");
    QTest::newRow("measurement") << measure << 0xA6 << hex("09") << hex("55AAA6000000030900 0C");
}

void TestSpectrometerDriver::framesOnTheWire()
{
    QFETCH(Command, command);
    QFETCH(int, type);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    QCOMPARE(wr2040::frame(quint8(type), payload), frame);
    // A true result says only that the command was sent; the bytes are waited for on the
    // instrument's side.
    QVERIFY(command(*m_driver));
    QTRY_COMPARE(bytes(m_instrument->received()), frame);
}

void TestSpectrometerDriver::replies_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("connections");
    QTest::addColumn<QVector<double>>("spectrum");   // empty: no newData
    QTest::addColumn<QString>("trace");              // the trace line to wait for, if any

    const QStringList none;
    const QVector<double> noData;
    // 1/64, 2/64, ...: exact in binary, 1.5625 to 46.875 percent.
    const std::vector<float> thirty = ramp(30, 1.0f / 64, 1.0f / 64);
    QVector<double> thirtyPercent = percent(thirty, 30);
    // The reply has 30 values but the spectrum 32 bands. The last two continue the line: 46.875 +
    // 1.5625 = 48.4375, and once more gives 50.
    thirtyPercent << 48.4375 << 50.0;
    std::vector<float> impossible = thirty;
    // As percent this is -1e32, the number in the expected trace line; index 2 is the band
    // reported as 420 nm.
    impossible[2] = -1e30f;
    const std::vector<float> sixtyOne = ramp(61, 0.2f, 0.005f);
    // Of 61 floats the first 31 are used, about 20 to 35 percent in steps of 0.5. Band 31 is
    // extended from the two before it: 2 * 35 - 34.5 = 35.5.
    QVector<double> sixtyOnePercent = percent(sixtyOne, 31);
    sixtyOnePercent << 2 * sixtyOnePercent[30] - sixtyOnePercent[29];
    auto measurement = [](const std::vector<float> &values, qint64 length = -1, quint8 state = 0) {
        return bytes(SimulatedWr2040::measurementReply(values, length, state));
    };

    QTest::newRow("calibration done") << black << 0xA5 << shortReply(0xA5, 0x00) << 1 << QStringList{calibrationDone}
                                      << 0 << noData << QString();
    // The byte behind the type is the status: 1E means failed and 00 done. A status that is
    // neither, such as 07 in the next row, gives no message at all.
    QTest::newRow("calibration failed") << white << 0xA5 << hex("55AAA51E000000000000") << 1
                                        << QStringList{calibrationFailed} << 0 << noData << QString();
    QTest::newRow("calibration, other status") << black << 0xA5 << shortReply(0xA5, 0x07) << 1 << none << 0
                                               << noData << QString(ignored);
    // A calibration reply is 10 bytes long. Two more make it invalid although the first ten are in
    // order.
    QTest::newRow("calibration, 12 bytes") << white << 0xA5 << shortReply(0xA5, 0x00) + "ab" << 1 << none << 0
                                           << noData << QString(ignored);
    QTest::newRow("calibration, no marker") << black << 0xA5 << hex("0000A500000000020002") << 1 << none << 0
                                            << noData << QString(ignored);
    QTest::newRow("calibration, 9 bytes") << black << 0xA5 << shortReply(0xA5, 0x00).left(9) << 1 << none << 0
                                          << noData << QString(dropped);
    QTest::newRow("measurement refused") << measure << 0xA6 << shortReply(0xA6, 0xEE) << 1
                                         << QStringList{measurementRefused} << 0 << noData << QString();
    // A refusal counts only as a short reply; status EE on a full measurement gives neither a
    // message nor data.
    QTest::newRow("measurement refused, long") << measure << 0xA6 << measurement(thirty, -1, 0xEE) << 1 << none << 0
                                               << noData << QString(ignored);
    QTest::newRow("status") << status << 0xA1 << bytes(SimulatedWr2040::statusReply()) << 1 << none << 1 << noData
                            << QString();
    QTest::newRow("status refused") << status << 0xA1 << bytes(SimulatedWr2040::statusReply(5)) << 1 << none << 0
                                    << noData << QString(ignored);
    // Ten bytes complete a calibration reply but not a status reply, so the driver keeps waiting
    // for the rest and then drops what it has.
    QTest::newRow("status, 10 bytes") << status << 0xA1 << shortReply(0xA1, 0x00) << 1 << none << 0 << noData
                                      << QString(dropped);
    QTest::newRow("30 floats") << measure << 0xA6 << measurement(thirty) << 1 << QStringList{measurementDone} << 0
                               << thirtyPercent << QString();
    QTest::newRow("30 floats in three pieces") << measure << 0xA6 << measurement(thirty) << 3
                                               << QStringList{measurementDone} << 0 << thirtyPercent << QString();
    QTest::newRow("61 floats") << measure << 0xA6 << measurement(sixtyOne) << 1 << QStringList{measurementDone} << 0
                               << sixtyOnePercent << QString();
    QTest::newRow("61 floats in three pieces") << measure << 0xA6 << measurement(sixtyOne) << 3
                                               << QStringList{measurementDone} << 0 << sixtyOnePercent << QString();
    // L announces 30 of the 61 floats sent: only those are read.
    QVector<double> firstThirty = percent(sixtyOne, 30);
    // With 30 values two bands are missing, and the second is extended from the first one added
    // here: about 34.5, then 35, then 35.5. The order of the two lines matters.
    firstThirty << 2 * firstThirty[29] - firstThirty[28];
    firstThirty << 2 * firstThirty[30] - firstThirty[29];
    // L = 10 + 4 * 30 = 130 stands for 30 floats; the 31 behind them must not leak into the next
    // reply.
    QTest::newRow("L shorter than the floats") << measure << 0xA6 << measurement(sixtyOne, 10 + 4 * 30) << 1
                                               << QStringList{measurementDone} << 0 << firstThirty << QString();
    // Only 30 and 61 floats are accepted; these counts lie next to them and in between.
    for (int count : {29, 31, 45, 60, 62}) {
        QTest::addRow("%d floats", count) << measure << 0xA6 << measurement(ramp(count)) << 1 << none << 0 << noData
                                          << QString(ignored);
    }
    QTest::newRow("a reflectance of -1e32") << measure << 0xA6 << measurement(impossible) << 1 << none << 0 << noData
                                            << QString("measurement refused: reflectance -1e+32 at 420 nm");
    QTest::newRow("L = 0") << measure << 0xA6 << measurement({}, 0) << 1 << none << 0 << noData << QString(ignored);
    QTest::newRow("L = 1") << measure << 0xA6 << measurement(thirty, 1) << 1 << none << 0 << noData
                           << QString(ignored);
    // Announces more floats than ever come: gathered up to 62 of them, then given up.
    QTest::newRow("L = 2^32 - 1") << measure << 0xA6 << measurement(thirty, 0xFFFFFFFFLL) << 1 << none << 0
                                  << noData << QString(dropped);
    QTest::newRow("floats cut short") << measure << 0xA6 << measurement(thirty).left(100) << 1 << none << 0
                                      << noData << QString(dropped);
}

void TestSpectrometerDriver::replies()
{
    QFETCH(Command, command);
    QFETCH(int, type);
    QFETCH(QByteArray, answer);
    QFETCH(int, pieces);
    QFETCH(QStringList, messages);
    QFETCH(int, connections);
    QFETCH(QVector<double>, spectrum);
    QFETCH(QString, trace);
    DebugCapture debug;
    QSignalSpy messageSpy(m_driver.get(), &kq::Spectrometer::newMessage);
    QSignalSpy dataSpy(m_driver.get(), &kq::Spectrometer::newData);
    QSignalSpy connectionSpy(m_driver.get(), &kq::Spectrometer::deviceConnectionSuccess);
    m_instrument->setAnswer(quint8(type), answer.toStdString());
    PtyInstrument::Switches switches;
    // Rounded up, so that there are never more pieces than asked for: 100 bytes in three pieces
    // give 102 / 3 = 34, sent as 34, 34 and 32. Rounding down to 33 would leave a fourth.
    switches.chunk = std::size_t((answer.size() + pieces - 1) / pieces);
    switches.chunkPauseMs = pieces > 1 ? 30 : 0;
    m_instrument->setSwitches(switches);

    QVERIFY(command(*m_driver));
    QTRY_COMPARE(m_instrument->answersSent(), 1);
    // Has to come before the counts: where no signal is expected these are right from the start
    // and prove nothing, while the trace line shows that the driver is done with the reply. It
    // also keeps the next query from running into a reply still being gathered.
    if (!trace.isEmpty())
        QTRY_VERIFY(debug.contains(trace));
    QTRY_COMPARE(messageSpy.count(), messages.size());
    QTRY_COMPARE(connectionSpy.count(), connections);
    QTRY_COMPARE(dataSpy.count(), spectrum.isEmpty() ? 0 : 1);

    // Nothing of the reply stays behind: the next reply is read on its own.
    m_instrument->setSwitches(PtyInstrument::Switches());
    // Replaces the row's own answer where that was for 0xA1 too, as with the refused status, so
    // the query below is always answered well.
    m_instrument->setAnswer(0xA1, SimulatedWr2040::statusReply());
    QVERIFY(m_driver->queryStatus());
    QTRY_COMPARE(connectionSpy.count(), connections + 1);

    QStringList seen;
    for (const QList<QVariant> &arguments : messageSpy)
        seen << arguments.first().toString();
    // Compared only now, after a whole further exchange, so that a message or spectrum sent late
    // or twice would be in the spies.
    QCOMPARE(seen, messages);
    QCOMPARE(dataSpy.count(), spectrum.isEmpty() ? 0 : 1);
    if (!spectrum.isEmpty()) {
        const QVector<double> values = dataSpy.first().first().value<QVector<double>>();
        QCOMPARE(values.size(), spectrum.size());
        // The tolerance is relative above 1 and absolute below, so small reflectances do not
        // demand more digits than large ones.
        for (int band = 0; band < spectrum.size(); ++band)
            QVERIFY2(qAbs(values[band] - spectrum[band]) <= 1e-9 * qMax(1.0, qAbs(spectrum[band])),
                     qPrintable(QString("band %1: %2, expected %3").arg(band).arg(values[band]).arg(spectrum[band])));
    }
    // Surplus bytes kept from a complete reply would later be given up as an unfinished one, and
    // this line would betray them.
    if (trace != dropped)
        QVERIFY(!debug.contains(dropped));
}

void TestSpectrometerDriver::portLookup()
{
    m_driver.reset();
    SimulatedWr2040 second;
    // COM2 and COM6 both lead to second, so a wrong choice shows there. COM4 matches although its
    // case differs, and as the first match it is taken ahead of COM6.
    useCatalogue({QString::fromStdString(second.catalogueEntry("COM2", "USB-SERIAL CH340")),
                  QString::fromStdString(m_instrument->catalogueEntry("COM4", "SCI USB2SERIAL")),
                  QString::fromStdString(second.catalogueEntry("COM6", "SCI USB2Serial"))});
    kq::Spectrometer driver;
    QVERIFY(!driver.open());
    // The name has to match as a whole: the trailing space is enough to fail. The failed search
    // does not spoil the next one.
    QVERIFY(!driver.findPort("SCI USB2Serial "));
    QVERIFY(driver.findPort("SCI USB2Serial"));
    QVERIFY(driver.open());
    QVERIFY(driver.measure());
    QTRY_COMPARE(m_instrument->requests(), 1);
    QCOMPARE(second.requests(), 0);
}

void TestSpectrometerDriver::closedPortSendsNothing()
{
    QSignalSpy dataSpy(m_driver.get(), &kq::Spectrometer::newData);
    m_driver->close();
    QVERIFY(!m_driver->isOpen());
    QVERIFY(!m_driver->queryStatus());
    QVERIFY(!m_driver->blackCalibration());
    QVERIFY(!m_driver->whiteCalibration());
    QVERIFY(!m_driver->measure());
    // The simulator sees the closing with a delay; once it has, nothing more can arrive and the
    // empty received() is final.
    QTRY_VERIFY(!m_instrument->hostOpen());
    QVERIFY(m_instrument->received().empty());
    // Opened again, it answers as before.
    QVERIFY(m_driver->open());
    QVERIFY(m_driver->measure());
    QTRY_COMPARE(dataSpy.count(), 1);
}

void TestSpectrometerDriver::chineseMessages()
{
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(":/Language/Tintrix_zh.qm")));
    QCoreApplication::installTranslator(&chinese);
    QSignalSpy messageSpy(m_driver.get(), &kq::Spectrometer::newMessage);
    m_instrument->setAnswer(0xA5, shortReply(0xA5, 0x1E).toStdString());
    QVERIFY(m_driver->whiteCalibration());
    QTRY_COMPARE(messageSpy.count(), 1);
    const auto translated = [](const QString &source) {
        // The context must be the class name the messages were translated under. A text without a
        // translation comes back unchanged, which is why calibrationDone is expected in English
        // below.
        return QCoreApplication::translate("kq::Spectrometer", source.toUtf8().constData());
    };
    // Looked up while the translator is still installed; after its removal the lookups would
    // return the English texts.
    const QStringList texts{translated(calibrationDone), translated(measurementRefused), translated(measurementDone)};
    QCoreApplication::removeTranslator(&chinese);
    QCOMPARE(messageSpy.first().first().toString(), QStringLiteral("光谱仪校正<a style=\"color:Red;\">失败</a>！"));
    QCOMPARE(texts, (QStringList{calibrationDone, QStringLiteral("光谱仪测量指令<a style=\"color:Red;\">发送错误</a>！"),
                                 QStringLiteral("光谱仪<a style=\"color:Green\">测量成功</a>！")}));
}

// The signals need an event loop but no windows, so a display is not required.
QTEST_GUILESS_MAIN(TestSpectrometerDriver)
#include "TestSpectrometerDriver.moc"
