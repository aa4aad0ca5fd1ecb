/*
 * Drives the Spectrometer window and compares four things: the messages from showMessage, the
 * lines of its log, the bytes the simulated instrument received and the samples in the shared
 * QualityControlEx model. A test publishes a port entry, then calls detectDevice or fires a device
 * change. The window looks for the instrument by its description, opens the port and sends a
 * status query. Messages about finding and opening come within that call, while the instrument's
 * answers need the event loop and are awaited. Received bytes add up over the instrument's life,
 * so the frames expected on a connected instrument begin with the status query.
 */
#include "AppFolderFixture.h"
#include "DeviceChangeFixture.h"
#include "LinkFixtures.h"
#include "QualityControlEx.h"
#include "SimulatedWr2040.h"
#include "Spectrometer.h"
#include "SpectrometerThread.h"
#include "WidgetParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <memory>

// The older instrument window against the simulated WR2040 on a pseudo-terminal, with a
// device-change source the test fires itself.
class TestSpectrometerWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void withoutTheInstrumentNothingOpens_data();
    void withoutTheInstrumentNothingOpens();
    void foundInstrumentConnectsAndAnswersTheStatusQuery();
    void measureNeedsAName();
    void measurementBecomesASample();
    void measurementWithAutomaticMatching();
    void calibrations_data();
    void calibrations();
    void deviceChanges();
    void chineseTexts();
    void threadEndsAtOnce();

private:
    std::unique_ptr<AppFolderFixture> m_folder;
    // Created in init before a test builds its window and dropped in cleanup after the window, a
    // local of the test, is gone.
    std::unique_ptr<DeviceChangeFixture> m_devices;
    SerialPortsVariable m_ports;
};

namespace {

// The length is given because the frames contain zero bytes. Without it the array would end at the
// first zero, after three bytes.
const QByteArray statusQuery("\x55\xAA\xA1\x00\x00\x00\x02\x00\x02", 9);
const QByteArray measureFrame("\x55\xAA\xA6\x00\x00\x00\x03\x09\x00\x0C", 10);
const QByteArray whiteFrame("\x55\xAA\xA5\x00\x00\x00\x03\x01\x00\x04", 10);
const QByteArray blackFrame("\x55\xAA\xA5\x00\x00\x00\x03\x00\x00\x03", 10);

// The message texts are compared word for word with their markup, so a changed space or colour
// name in the window breaks these tests. The log is compared as plain text.
const QString notFound = "<a style=\"color: Red;\">Failed</a> to find the spectrometer device, please confirm that the "
                         "device is connected properly!";
const QString found = "The spectrometer device is connected <a style=\"color: Green;\">properly</a>!";
const QString connected = "Spectrometer device connected <a style=\"color: Green;\">successfully</a>!";
const QString statusAnswered = "Device status query <a style=\"color: Green;\">succeeded</a>!";
const QString measured = "Spectrometer measurement data is <a style=\"color: Green;\">successful</a>!";

// The instrument as the window knows it: its status answer is longer than 10 bytes.
class Wr2040 : public SimulatedWr2040
{
public:
    // Replaced in the constructor, so the longer answer is in place before a window can open the
    // port.
    Wr2040() { setAnswer(0xA1, statusReply()); }
};

// The description decides whether a port counts as the instrument's. An entry described as
// "USB-SERIAL CH340" is passed over.
std::string wr2040Entry(const SimulatedWr2040 &instrument)
{
    return instrument.catalogueEntry("COM7", "SCI USB2Serial");
}

// The controls that follow the connection. Here the name field is among them, while the checkbox
// for automatic matching is not.
QList<QWidget *> controls(QWidget &window)
{
    return {part<QPushButton>(window, "pushButton_configutation"), part<QPushButton>(window, "pushButton_white_calibration"),
            part<QPushButton>(window, "pushButton_black_calibration"), part<QPushButton>(window, "pushButton_print"),
            part<QToolButton>(window, "toolButton_measure"),         part<QLineEdit>(window, "lineEdit_name")};
}

// A single control out of step makes the result false for either value of enabled.
bool controlsEnabled(QWidget &window, bool enabled)
{
    for (QWidget *widget : controls(window))
        if (widget->isEnabled() != enabled)
            return false;
    return true;
}

QStringList messages(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts << arguments.at(0).toString();
    return texts;
}

// Everything received since the instrument was created. Nothing clears it between requests, so a
// check on it also shows that no other bytes were sent.
QByteArray received(const SimulatedWr2040 &instrument)
{
    return QByteArray::fromStdString(instrument.received());
}

// An empty log still gives one line, the empty string, because split keeps empty parts.
QStringList logLines(QWidget &window)
{
    return part<QTextEdit>(window, "textEdit_message")->toPlainText().split('\n');
}

// The simulator's default reply: 30 factors 0.10, 0.11, ... 0.39 for 400 to 690 nm; the
// window shows them in percent, continued in a straight line to 700 and 710 nm.
QStringList defaultSpectrumLines()
{
    QStringList lines;
    // Band 0 gives "400nm 10" and band 29 "690nm 39". Bands 30 and 31 are the continued ones,
    // "700nm 40" and "710nm 41".
    for (int band = 0; band < 32; ++band)
        lines << QString("%1nm %2").arg(400 + 10 * band).arg(10 + band);
    return lines;
}

// Fills the whole spectrum with one level, so a sample that changed places in the model can be
// told from a measurement by any single band.
kq::SampleEx namedSample(const QString &name, double level)
{
    tx::sample record;
    record.flag_spec = 1;
    record.visible = 1;
    std::fill(std::begin(record.reflectance), std::end(record.reflectance), level);
    return kq::SampleEx(name, record, kq::OriginNone);
}

// Lists the simulated instrument, shows the window and lets it find the instrument, up to
// the status answer.
void connectWindow(Spectrometer &window, SimulatedWr2040 &instrument, SerialPortsVariable &ports)
{
    ports.set(wr2040Entry(instrument));
    window.show();
    // This spy takes the messages of connecting. Because the status answer has come before the
    // function returns, a spy attached afterwards sees only what the test itself causes.
    QSignalSpy shown(&window, &Spectrometer::showMessage);
    window.detectDevice();
    [&] { QTRY_VERIFY(messages(shown).contains(statusAnswered)); }();
}

// Only starts the request. The sample appears later through the event loop, so callers wait for
// it; an empty name is refused within the click.
void measure(Spectrometer &window, const QString &name)
{
    part<QLineEdit>(window, "lineEdit_name")->setText(name);
    QTest::mouseClick(part<QToolButton>(window, "toolButton_measure"), Qt::LeftButton);
}

} // namespace

void TestSpectrometerWindow::init()
{
    m_folder = std::make_unique<AppFolderFixture>();
    m_devices = std::make_unique<DeviceChangeFixture>();
    kq::QualityControlEx::instance()->clear();
}

// Releases the fixtures in reverse order of their creation and empties the port list, so the next
// test starts without an instrument.
void TestSpectrometerWindow::cleanup()
{
    m_devices.reset();
    m_folder.reset();
    m_ports.set(std::string());
}

void TestSpectrometerWindow::withoutTheInstrumentNothingOpens_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("comboItems");
    QTest::newRow("no port") << "" << QStringList{notFound} << 0;
    QTest::newRow("another instrument's port") << "COM4=/dev/null|USB-SERIAL CH340|" << QStringList{notFound} << 0;
    // The description fits but the path does not exist, so the window reports the device as found,
    // lists it in the combo box and then fails to open it.
    QTest::newRow("listed but cannot open")
        << "COM4=/nonexistent/tty|SCI USB2Serial|"
        << QStringList{found, "Spectrometer device connection <a style=\"color: Red;\">failed</a>!"} << 1;
}

void TestSpectrometerWindow::withoutTheInstrumentNothingOpens()
{
    QFETCH(QString, entries);
    QFETCH(QStringList, shown);
    QFETCH(int, comboItems);
    m_ports.set(entries.toStdString());
    Spectrometer window;
    // isVisibleTo tells whether the button would show if the window did. The window is not shown
    // in this test, so isVisible would be false for any button.
    QVERIFY(!part<QPushButton>(window, "pushButton_print")->isVisibleTo(&window));
    // Gives the search something to clear, as an unsuccessful one empties the name field and turns
    // the controls off.
    part<QLineEdit>(window, "lineEdit_name")->setText("left over");
    QSignalSpy spy(&window, &Spectrometer::showMessage);
    window.detectDevice();
    QCOMPARE(messages(spy), shown);
    QCOMPARE(part<QComboBox>(window, "comboBox_spectro")->count(), comboItems);
    QVERIFY(controlsEnabled(window, false));
    QVERIFY(part<QLineEdit>(window, "lineEdit_name")->text().isEmpty());
    // Every message is one time-stamped line of the log.
    const QStringList lines = logLines(window);
    QCOMPARE(lines.size(), shown.size());
    // The last field of the stamp has one to three digits, so its width varies. The text after it
    // is therefore cut at the length of the match and not at a fixed column.
    const QRegularExpression stamp("^\\d{4}:\\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{1,3} ");
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY2(stamp.match(lines[i]).hasMatch(), qPrintable(lines[i]));
        // The log holds the message without its markup, so the expected text goes through the same
        // conversion from HTML.
        QCOMPARE(lines[i].mid(stamp.match(lines[i]).capturedLength()), QTextDocumentFragment::fromHtml(shown[i]).toPlainText());
    }
}

void TestSpectrometerWindow::foundInstrumentConnectsAndAnswersTheStatusQuery()
{
    Wr2040 instrument;
    QVERIFY(instrument.ok());
    m_ports.set(wr2040Entry(instrument));
    Spectrometer window;
    QSignalSpy spy(&window, &Spectrometer::showMessage);
    window.detectDevice();
    // Compared without waiting: finding and opening are reported inside detectDevice, while the
    // status answer can only come once the event loop runs.
    QCOMPARE(messages(spy), (QStringList{found, connected}));
    QCOMPARE(part<QComboBox>(window, "comboBox_spectro")->itemText(0), QString("SCI USB2Serial"));
    QCOMPARE(part<QComboBox>(window, "comboBox_spectro")->count(), 1);
    QVERIFY(controlsEnabled(window, true));
    QTRY_COMPARE(messages(spy), (QStringList{found, connected, statusAnswered}));
    QCOMPARE(received(instrument), statusQuery);

    // Looking again starts afresh: the log is cleared and the port opened once more.
    window.detectDevice();
    // The spy still holds the first three messages, so the second round starts at index 3. The log
    // was cleared and has 3 lines, not 6, while the instrument's bytes add up to two queries.
    QTRY_COMPARE(messages(spy).mid(3), (QStringList{found, connected, statusAnswered}));
    QCOMPARE(logLines(window).size(), 3);
    QCOMPARE(received(instrument), statusQuery + statusQuery);
}

void TestSpectrometerWindow::measureNeedsAName()
{
    Wr2040 instrument;
    Spectrometer window;
    connectWindow(window, instrument, m_ports);
    QSignalSpy spy(&window, &Spectrometer::showMessage);
    measure(window, QString());
    // The refusal comes within the click. That nothing was sent is only shown further down, by the
    // bytes the instrument has received after a named measurement.
    QCOMPARE(messages(spy), QStringList{"<a style=\"color: Red;\">Please enter the spectral data name</a>!"});
    QVERIFY(kq::QualityControlEx::instance()->samples().isEmpty());
    // The instrument sees requests in order: only the named measurement follows the status query.
    measure(window, "named");
    QTRY_COMPARE(kq::QualityControlEx::instance()->samples().size(), 1);
    QCOMPARE(received(instrument), statusQuery + measureFrame);
}

void TestSpectrometerWindow::measurementBecomesASample()
{
    Wr2040 instrument;
    Spectrometer window;
    connectWindow(window, instrument, m_ports);
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    // Together with the spy on autoColorMatching this shows that, with the checkbox left alone, a
    // measurement is appended once and neither starts matching nor sets a standard.
    QSignalSpy added(model, &kq::QualityControlEx::sampleChanged);
    QSignalSpy matching(model, &kq::QualityControlEx::autoColorMatching);
    QSignalSpy spy(&window, &Spectrometer::showMessage);
    measure(window, "batch 1");
    QTRY_COMPARE(model->samples().size(), 1);
    QCOMPARE(received(instrument), statusQuery + measureFrame);
    QCOMPARE(messages(spy), QStringList{measured});
    QCOMPARE(added.size(), 1);
    QCOMPARE(matching.size(), 0);
    QVERIFY(!model->hasStandarSample());

    const kq::SampleEx &sample = model->samples().first();
    QCOMPARE(sample.name(0), QString("batch 1"));
    QCOMPARE(sample.origin(), int(kq::OriginNone));
    QCOMPARE(sample.sample().flag_spec, 1);
    QCOMPARE(sample.sample().visible, 1);
    // Band 0 is 0.10 sent and 10 stored, band 29 is 39. Bands 30 and 31 are not in the reply and
    // must come out as 40 and 41. The tolerance covers rounding on the way from factor to percent.
    for (int band = 0; band < 32; ++band)
        QVERIFY2(qAbs(sample.sample().reflectance[band] - (10 + band)) < 1e-5, qPrintable(QString::number(band)));
    const QStringList lines = logLines(window);
    QVERIFY(lines.contains("Spectral data:"));
    // The 32 lines after the heading must follow without a gap and without a time stamp.
    QCOMPARE(lines.mid(lines.indexOf("Spectral data:") + 1, 32), defaultSpectrumLines());

    // Print shows the last spectrum again.
    part<QPushButton>(window, "pushButton_print")->click();
    // Counts whole lines equal to "400nm 10": one from the measurement and one from printing.
    QCOMPARE(logLines(window).count("400nm 10"), 2);
}

void TestSpectrometerWindow::measurementWithAutomaticMatching()
{
    Wr2040 instrument;
    Spectrometer window;
    connectWindow(window, instrument, m_ports);
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    // Set before the connections below are made, so its own signal does not enter the expected
    // order.
    model->setStandarSample(namedSample("old standard", 50.0));
    // Declared before context, so it is destroyed after it and the connections end while the list
    // still exists.
    QStringList order;
    QObject context;
    connect(model, &kq::QualityControlEx::sampleChanged, &context, [&] { order << "sampleChanged"; });
    connect(model, &kq::QualityControlEx::standarSampleChanged, &context, [&] { order << "standarSampleChanged"; });
    // Matching starts when the measurement is already the standard.
    connect(model, &kq::QualityControlEx::autoColorMatching, &context,
            [&] { order << "autoColorMatching with " + model->standarSamples().value(0).name(0); });

    part<QCheckBox>(window, "checkBox_is_auto_color_matching")->setChecked(true);
    measure(window, "new standard");
    QTRY_COMPARE(order, (QStringList{"sampleChanged", "standarSampleChanged", "autoColorMatching with new standard"}));
    QCOMPARE(model->samples().size(), 1);
    // The old standard moves to the samples with its name and values, and the measurement takes
    // its place as the only standard.
    QCOMPARE(model->samples().first().name(0), QString("old standard"));
    QCOMPARE(model->samples().first().sample().reflectance[0], 50.0);
    QCOMPARE(model->standarSamples().size(), 1);
    QCOMPARE(model->standarSamples().first().origin(), int(kq::OriginNone));
    // Index 31 is 710 nm, one of the two continued bands: 10 + 31 = 41.
    QVERIFY(qAbs(model->standarSamples().first().sample().reflectance[31] - 41.0) < 1e-5);
    QVERIFY(logLines(window).contains("710nm 41"));

    // Without a standard nothing is appended; the measurement becomes the standard.
    model->clear();
    // Emptied after the model is cleared, so that signals from the clearing do not count. The
    // checkbox is still ticked from the first part.
    order.clear();
    measure(window, "first standard");
    QTRY_COMPARE(order, (QStringList{"standarSampleChanged", "autoColorMatching with first standard"}));
    QVERIFY(model->samples().isEmpty());
}

void TestSpectrometerWindow::calibrations_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("connect");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("shown");
    QTest::newRow("white") << "pushButton_white_calibration" << true << whiteFrame
                           << "The spectrometer whiteboard correction command was sent <a style=\"color: Green;\">successful</a>!";
    QTest::newRow("black") << "pushButton_black_calibration" << true << blackFrame
                           << "The spectrometer blackboard correction command was sent <a style=\"color: Green;\">successful</a>!";
    // With the port closed no frame may leave the window, which the empty byte array stands for.
    QTest::newRow("white, port closed") << "pushButton_white_calibration" << false << QByteArray()
                                        << "Spectrometer whiteboard calibration <a style=\"color: Red;\">failed</a>!";
    QTest::newRow("black, port closed") << "pushButton_black_calibration" << false << QByteArray()
                                        << "Spectrometer blackboard calibration <a style=\"color: Red;\">failed</a>!";
}

void TestSpectrometerWindow::calibrations()
{
    QFETCH(QString, button);
    // Hides QObject::connect inside this function, so a connection added here needs the qualified
    // name.
    QFETCH(bool, connect);
    QFETCH(QByteArray, frame);
    QFETCH(QString, shown);
    Wr2040 instrument;
    Spectrometer window;
    window.show();
    if (connect)
        connectWindow(window, instrument, m_ports);
    QSignalSpy spy(&window, &Spectrometer::showMessage);
    QTest::mouseClick(part<QPushButton>(window, button.toLatin1().constData()), Qt::LeftButton);
    // value(0) gives an empty string if no message came, so the comparison fails with a readable
    // text instead of an index error.
    QCOMPARE(messages(spy).value(0), shown);
    if (!connect) {
        // The failure is the only message, and it comes at once: no request was sent, so there is
        // no answer to wait for.
        QCOMPARE(messages(spy).size(), 1);
        QVERIFY(received(instrument).isEmpty());
        return;
    }
    // The instrument's answer comes later, as the driver words it.
    QTRY_COMPARE(messages(spy).size(), 2);
    QCOMPARE(messages(spy).at(1), QString("The spectrometer calibration is <a style=\"color: Green;\">successful</a>!"));
    QCOMPARE(received(instrument), statusQuery + frame);
}

void TestSpectrometerWindow::deviceChanges()
{
    std::unique_ptr<Wr2040> instrument = std::make_unique<Wr2040>();
    Spectrometer window;
    QSignalSpy spy(&window, &Spectrometer::showMessage);

    // Another device came: the window looks and finds nothing, and says nothing was removed.
    m_ports.set("COM4=/dev/null|USB-SERIAL CH340|");
    m_devices->fire();
    // A search caused by a device change stays silent when it finds nothing, whereas a direct call
    // of detectDevice reports the failure.
    QCOMPARE(messages(spy), QStringList{});

    // The instrument came: the window looks again and connects.
    m_ports.set(wr2040Entry(*instrument));
    m_devices->fire();
    QTRY_COMPARE(messages(spy), (QStringList{found, connected, statusAnswered}));
    QVERIFY(controlsEnabled(window, true));

    // It went: the name is cleared and the controls are off, once for one removal.
    part<QLineEdit>(window, "lineEdit_name")->setText("batch 2");
    // The instrument goes before the list changes, so the window handles the removal with its port
    // already dead. Another port stays listed, so the removal is not recognised by an empty list.
    instrument.reset();
    m_ports.set("COM4=/dev/null|USB-SERIAL CH340|");
    m_devices->fire();
    // Index 3 skips the messages of connecting. The removal is reported within fire, so nothing is
    // awaited.
    QCOMPARE(messages(spy).mid(3), QStringList{"Spectrometer device removed!"});
    QVERIFY(controlsEnabled(window, false));
    QVERIFY(part<QLineEdit>(window, "lineEdit_name")->text().isEmpty());
    m_devices->fire();
    // Three messages of connecting and one removal. The second change finds no instrument to lose
    // and adds nothing.
    QCOMPARE(messages(spy).size(), 4);

    // It came back on another pseudo-terminal: the window connects to that one.
    instrument = std::make_unique<Wr2040>();
    m_ports.set(wr2040Entry(*instrument));
    m_devices->fire();
    QTRY_COMPARE(messages(spy).mid(4), (QStringList{found, connected, statusAnswered}));
    // A new simulator starts with no received bytes, so a single query shows that the window
    // opened the new terminal once.
    QCOMPARE(received(*instrument), statusQuery);
}

void TestSpectrometerWindow::chineseTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(":/Language/Tintrix_zh.qm"));
    QCoreApplication::installTranslator(&translator);
    Spectrometer window;
    window.detectDevice();
    // Clears the log as well, so the message that detectDevice has just written is gone when the
    // log is checked below.
    window.updateLanguage();
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(part<QTextEdit>(window, "textEdit_message")->toPlainText().isEmpty());
    QCOMPARE(part<QGroupBox>(window, "groupBox_message")->title(), QString("消息"));
    QCOMPARE(part<QCheckBox>(window, "checkBox_is_auto_color_matching")->text(), QString("一键配色"));
    QCOMPARE(part<QPushButton>(window, "pushButton_configutation")->text(), QString("配置"));

    // Installed again because messages are translated at the moment they are made, unlike the
    // titles above, which keep the text once set.
    QCoreApplication::installTranslator(&translator);
    QSignalSpy spy(&window, &Spectrometer::showMessage);
    window.deviceChanged(false);
    // The name field is empty, so this ends in the request for a name. The Chinese text has its
    // own markup, without the space after "color:", and is compared as it stands.
    window.on_toolButton_measure_clicked();
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(messages(spy), (QStringList{"光谱仪移除！", "<a style=\"color:Red;\">请输入光谱数据名称</a>!"}));
}

void TestSpectrometerWindow::threadEndsAtOnce()
{
    QObject worker;
    SpectrometerThread thread(&worker);
    QSignalSpy finished(&thread, &QThread::finished);
    thread.start();
    // A thread that runs an event loop would stay until told to quit. Nothing asks this one to, so
    // wait returns true within its limit only if the thread ends by itself.
    QVERIFY(thread.wait(10000));
    // QSignalSpy records directly in the thread that emits, so the count is there without an event
    // loop on this side.
    QCOMPARE(finished.size(), 1);
}

QTEST_MAIN(TestSpectrometerWindow)
#include "TestSpectrometerWindow.moc"
