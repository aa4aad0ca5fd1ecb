/*
 * Drives the Spectrometernew panel through its widgets, signals and public methods, and checks the
 * texts it emits with signalShowMsg, the state of its lamp and controls, and what ends up in the
 * shared QualityControlEx model. Tests with an instrument publish its port entry before they build
 * the panel, then ask for a connection and wait for its message. Tests of result handling call
 * measureResult directly and need no instrument. Replies come from another thread through the
 * event loop, so outcomes of a request are awaited with the QTRY macros. The model, the port list
 * and the captured warnings outlive a single test, so init and cleanup reset them.
 */
#include "CLogManager.h"
#include "LateWr2040.h"
#include "LinkFixtures.h"
#include "QualityControlEx.h"
#include "Spectrometernew.h"
#include "WidgetParts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTranslator>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <memory>
#include <thread>

// The panel over the real Meterlink on its worker thread, with a simulated WR2040 behind a
// pseudo-terminal.
class TestSpectrometerPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstConnectionComesFromTheTimerAndRunsOnTheWorker();
    void failedConnectionDisablesTheControls();
    void measurementAddsOneRow();
    void calibrationsReportAndEnableTheControls();
    // QtTest calls the slot ending in _data once to fill a table, then runs the slot of the same
    // name once per row, with init and cleanup around each row.
    void resultsBecomeSpectra_data();
    void resultsBecomeSpectra();
    void shortOrFailedResultsAddNothing_data();
    void shortOrFailedResultsAddNothing();
    void autoMatchWithAStandard();
    void autoMatchWithoutAStandard();
    void keysRequestOneMeasurementEach();
    void requestsRunInRequestOrder();
    void unplugDuringAMeasurement();
    void portCountChangeReconnects();
    void closingWaitsForTheRunningCall();
    void languageChangeRestoresTheName();
    void translatedTexts_data();
    void translatedTexts();

private:
    // Callers declare the instrument before the panel, so that destruction in reverse order ends
    // the panel while the pseudo-terminal still exists.
    std::unique_ptr<Spectrometernew> connectedPanel(SimulatedWr2040 &instrument);
    QTemporaryDir m_folder;
    // Holds the port list the panel reads. Entries have the form "COM3=/dev/null|Modem|" and are
    // separated by semicolons.
    SerialPortsVariable m_ports;
};

namespace {

// Guards capturedWarnings, because Qt runs a message handler on the thread that raised the
// message, which here includes the worker.
QMutex capturedMutex;
QStringList capturedWarnings;

// Serves as the Qt message handler while a test runs. It keeps the text of warnings and drops
// messages of other types, so debug output does not reach the console during a test.
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtWarningMsg)
        return;
    QMutexLocker lock(&capturedMutex);
    capturedWarnings << text;
}

// Hands out a copy made under the lock, so a test can go through the lines while another thread
// still appends.
QStringList warnings()
{
    QMutexLocker lock(&capturedMutex);
    return capturedWarnings;
}

// The number only forms the port's name, so 7 gives "COM7". The description is the part that marks
// the port as the instrument's.
QString wr2040Entry(const SimulatedWr2040 &instrument, int number = 7)
{
    return QString::fromStdString(instrument.catalogueEntry("COM" + std::to_string(number), "SCI USB2Serial"));
}

// The controls that go off while a request runs and after a failed connection. The connect button
// and the name field are left out because they stay usable after a failure.
QList<QWidget *> controls(QWidget &panel)
{
    return {part<QPushButton>(panel, "pushButton_measure"), part<QPushButton>(panel, "pushButton_whiteCalibration"),
            part<QPushButton>(panel, "pushButton_zerosCalibration"), part<QCheckBox>(panel, "checkBox_automatic_match")};
}

// True only if the four controls agree with the argument. With a mixture the result is false for
// both values of enabled, so !controlsEnabled(panel, true) is not the same check as
// controlsEnabled(panel, false).
bool controlsEnabled(QWidget &panel, bool enabled)
{
    for (QWidget *widget : controls(panel))
        if (widget->isEnabled() != enabled)
            return false;
    return true;
}

// Reads the colour from the palette's Window role, so a lamp coloured by a style sheet instead
// would not be noticed here.
QColor lamp(QWidget &panel)
{
    return part<QWidget>(panel, "widget")->palette().color(QPalette::Window);
}

// Shortens the panel's own delay instead of calling its slot, so the real path from the timer is
// tested. Even with interval 0 the timeout comes from the event loop and not inside this call,
// which lets the caller attach a spy first and wait afterwards.
void fireConnectTimer(QWidget &panel)
{
    QTimer *timer = part<QTimer>(panel, "connectTimer");
    timer->stop();
    timer->setInterval(0);
    timer->start();
}

// Takes the first argument of each recorded emission, in order, so the spied signal needs at least
// one argument. QTRY_COMPARE evaluates this call again on each retry and so sees messages that
// arrive meanwhile.
QStringList messages(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts << arguments.at(0).toString();
    return texts;
}

// Makes neighbouring values differ by 1, so a spectrum cut at the wrong index shows up: ramp(43,
// 1.0) runs from 1.0 to 43.0 and holds i + 1 at index i.
QVector<double> ramp(int count, double first)
{
    QVector<double> values;
    for (int i = 0; i < count; ++i)
        values << first + i;
    return values;
}

// The model's change signals and the start of matching, in the order they come, while
// context lives.
void recordModelSignals(QObject &context, QStringList &order)
{
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    // The lambdas write to the caller's list by reference. No model signal may come after that
    // list is gone while context still exists.
    QObject::connect(model, &kq::QualityControlEx::sampleChanged, &context, [&] { order << "sampleChanged"; });
    QObject::connect(model, &kq::QualityControlEx::standarSampleChanged, &context,
                     [&] { order << "standarSampleChanged"; });
    QObject::connect(model, &kq::QualityControlEx::autoColorMatching, &context, [&] { order << "autoColorMatching"; });
}

} // namespace

// The working directory moves to the temporary folder before the log manager is asked for, so that
// relative paths resolved from then on fall inside that folder.
void TestSpectrometerPanel::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir::setCurrent(m_folder.path()));
    CLogManager::instance();
}

void TestSpectrometerPanel::init()
{
    kq::QualityControlEx::instance()->clear();
    {
        // The inner braces release the lock before the handler is installed. The mutex is not
        // recursive, so a warning raised on this thread while it is held would block in
        // captureWarnings.
        QMutexLocker lock(&capturedMutex);
        capturedWarnings.clear();
    }
    qInstallMessageHandler(captureWarnings);
}

// Runs after a failed test as well. A null handler brings back Qt's default one, and the empty
// port list is what failedConnectionDisablesTheControls relies on to find no instrument.
void TestSpectrometerPanel::cleanup()
{
    qInstallMessageHandler(nullptr);
    m_ports.set(std::string());
}

// Publishes the port before the panel exists, because a later change in the number of ports is
// itself a reason to reconnect. The spy here takes the connection message, so a spy the test
// attaches afterwards starts empty.
std::unique_ptr<Spectrometernew> TestSpectrometerPanel::connectedPanel(SimulatedWr2040 &instrument)
{
    m_ports.set(wr2040Entry(instrument).toStdString());
    auto panel = std::make_unique<Spectrometernew>();
    QSignalSpy shown(panel.get(), &Spectrometernew::signalShowMsg);
    fireConnectTimer(*panel);
    // On failure the macro executes a plain return, which would not compile in a function that
    // returns a pointer. Inside the lambda it does, but a failed wait then only marks the test as
    // failed, and the panel is still returned to the caller.
    [&] { QTRY_COMPARE(messages(shown), QStringList{"Connect success!"}); }();
    return panel;
}

void TestSpectrometerPanel::firstConnectionComesFromTheTimerAndRunsOnTheWorker()
{
    SimulatedWr2040 instrument;
    m_ports.set(wr2040Entry(instrument).toStdString());
    Spectrometernew panel;
    // The timer is examined before fireConnectTimer changes its interval, as 1000 ms is the delay
    // the panel sets itself.
    QTimer *timer = part<QTimer>(panel, "connectTimer");
    QVERIFY(timer);
    QVERIFY(timer->isSingleShot());
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);

    QSignalSpy shown(&panel, &Spectrometernew::signalShowMsg);
    fireConnectTimer(panel);
    QTRY_COMPARE(messages(shown), QStringList{"Connect success!"});
    QCOMPARE(lamp(panel), QColor(Qt::green));
    QVERIFY(controlsEnabled(panel, true));

    QString guiThread;
    // Writes this thread's id in the form QDebug gives it, so it can be compared with the end of
    // the warning. The temporary QDebug is destroyed with this statement, so the string is
    // complete on the next line.
    QDebug(&guiThread).nospace() << QThread::currentThreadId();
    const QStringList lines = warnings();
    // The list was emptied in init, so a size of 1 also shows that building the panel and
    // connecting raised no other warning.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(QStringLiteral("实例类名称：WR2040 线程ID：")));
    QVERIFY(!lines.first().endsWith(guiThread.trimmed()));
}

// Sets no port, so the attempt has nothing to open. It starts from the button, which together with
// the timer and a changed port count is one of the ways to a connection.
void TestSpectrometerPanel::failedConnectionDisablesTheControls()
{
    Spectrometernew panel;
    QSignalSpy shown(&panel, &Spectrometernew::signalShowMsg);
    QTest::mouseClick(part<QPushButton>(panel, "pbConnect"), Qt::LeftButton);
    QTRY_COMPARE(messages(shown), QStringList{"Connect fail!"});
    QCOMPARE(lamp(panel), QColor(Qt::red));
    QVERIFY(controlsEnabled(panel, false));
    QVERIFY(part<QPushButton>(panel, "pbConnect")->isEnabled());
    QVERIFY(part<QLineEdit>(panel, "lineEdit_name")->isEnabled());
}

void TestSpectrometerPanel::measurementAddsOneRow()
{
    SimulatedWr2040 instrument;
    auto panel = connectedPanel(instrument);
    QSignalSpy shown(panel.get(), &Spectrometernew::signalShowMsg);
    part<QLineEdit>(*panel, "lineEdit_name")->setText("red 12");
    QTest::mouseClick(part<QPushButton>(*panel, "pushButton_measure"), Qt::LeftButton);
    // Must follow the click directly. The controls come back when the result is handled, so
    // running the event loop in between could hide the disabled state.
    QVERIFY(controlsEnabled(*panel, false));
    QTRY_COMPARE_WITH_TIMEOUT(messages(shown), QStringList{"measure success"}, 20000);
    QVERIFY(controlsEnabled(*panel, true));

    const QVector<kq::SampleEx> &samples = kq::QualityControlEx::instance()->samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.first().name(0), QStringLiteral("red 12"));
    QCOMPARE(samples.first().origin(), int(kq::OriginMeasurement));
    const std::vector<float> sent = SimulatedWr2040::defaultValues();
    // Accepts the value either in percent or as the factor sent: 0.10 passes as 10.0 or as 0.10.
    // The tolerance absorbs the float rounding, which becomes about 100 times larger in percent.
    QVERIFY(qAbs(samples.first().sample().reflectance[0] - double(sent.front()) * 100.0) < 1e-3
            || qAbs(samples.first().sample().reflectance[0] - double(sent.front())) < 1e-3);
    QCOMPARE(samples.first().sample().flag_spec, 1);
    QCOMPARE(samples.first().sample().visible, 1);
}

void TestSpectrometerPanel::calibrationsReportAndEnableTheControls()
{
    SimulatedWr2040 instrument;
    auto panel = connectedPanel(instrument);
    QSignalSpy shown(panel.get(), &Spectrometernew::signalShowMsg);
    QTest::mouseClick(part<QPushButton>(*panel, "pushButton_zerosCalibration"), Qt::LeftButton);
    QVERIFY(controlsEnabled(*panel, false));
    QTRY_COMPARE(messages(shown), QStringList{"ZeroCalibration success"});
    QVERIFY(controlsEnabled(*panel, true));
    QTest::mouseClick(part<QPushButton>(*panel, "pushButton_whiteCalibration"), Qt::LeftButton);
    // The spy is not cleared between steps, so the expected list grows. The extra parentheses keep
    // the preprocessor from splitting the braced list at its comma.
    QTRY_COMPARE(messages(shown), (QStringList{"ZeroCalibration success", "WhiteCalibration success"}));
    QVERIFY(controlsEnabled(*panel, true));

    // Without an instrument both fail, and the controls come back all the same.
    instrument.unplug();
    QTest::mouseClick(part<QPushButton>(*panel, "pushButton_zerosCalibration"), Qt::LeftButton);
    QTRY_COMPARE(shown.size(), 3);
    QCOMPARE(messages(shown).last(), QStringLiteral("ZeroCalibration failed"));
    QVERIFY(controlsEnabled(*panel, true));
    // The lamp shows the outcome of the last connection attempt. A failed calibration does not
    // change it, even with the instrument unplugged.
    QCOMPARE(lamp(*panel), QColor(Qt::green));
}

void TestSpectrometerPanel::resultsBecomeSpectra_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QVector<double>>("spectrum");
    // Runs from 10.0 to 41.0 with the last value set to 0. The row shows that a result of 32
    // values is taken as it is, without the replacement that a low last value gets in a result of
    // 43.
    QVector<double> narrow = ramp(32, 10.0);
    narrow.last() = 0.0;
    QTest::newRow("32 values, a final 0 kept") << narrow << narrow;
    // Holds i + 1 at index i, so the 32 entries from index 4 are the values 5.0 to 36.0. A result
    // of this size is cut down to them.
    const QVector<double> wide = ramp(43, 1.0);
    QTest::newRow("43 values: entries 4 to 35") << wide << wide.mid(4, 32);
    QVector<double> dark = wide;
    // Index 35 becomes the last of the 32 entries. As 0.004 lies below 0.01, the value before it
    // is used instead, so the spectrum ends in 35.0, 35.0.
    dark[35] = 0.004;
    QVector<double> darkSpectrum = wide.mid(4, 32);
    darkSpectrum.last() = wide[34];
    QTest::newRow("43 values, 710 nm below 0.01") << dark << darkSpectrum;
    // Fixes the limit itself: exactly 0.01 is not below it and stays in the spectrum.
    QVector<double> edge = wide;
    edge[35] = 0.01;
    QTest::newRow("43 values, 710 nm at 0.01") << edge << edge.mid(4, 32);
}

void TestSpectrometerPanel::resultsBecomeSpectra()
{
    QFETCH(QVector<double>, values);
    QFETCH(QVector<double>, spectrum);
    Spectrometernew panel;
    QSignalSpy shown(&panel, &Spectrometernew::signalShowMsg);
    // Called directly on this thread, so the message and the sample are there when it returns and
    // nothing has to be awaited.
    panel.measureResult(true, values);
    QCOMPARE(messages(shown), QStringList{"measure success"});
    const QVector<kq::SampleEx> &samples = kq::QualityControlEx::instance()->samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.first().name(0), QStringLiteral("unknown"));
    QVector<double> added;
    // Collecting the whole array also checks its length, since two vectors of different size do
    // not compare equal.
    for (double value : samples.first().sample().reflectance)
        added << value;
    QCOMPARE(added, spectrum);
}

void TestSpectrometerPanel::shortOrFailedResultsAddNothing_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVector<double>>("values");
    // These 32 values would be accepted with ok set to true, so the row shows that the flag
    // decides by itself. The last row stops one short of the smallest accepted size.
    QTest::newRow("failure with values") << false << ramp(32, 1.0);
    QTest::newRow("success without values") << true << QVector<double>();
    QTest::newRow("success with 31 values") << true << ramp(31, 1.0);
}

void TestSpectrometerPanel::shortOrFailedResultsAddNothing()
{
    QFETCH(bool, ok);
    QFETCH(QVector<double>, values);
    Spectrometernew panel;
    // Turned off first, so that the check at the end proves the failed result turned the controls
    // on again.
    panel.changeButtonStatus(false);
    QSignalSpy shown(&panel, &Spectrometernew::signalShowMsg);
    QSignalSpy changed(kq::QualityControlEx::instance(), &kq::QualityControlEx::sampleChanged);
    QSignalSpy standard(kq::QualityControlEx::instance(), &kq::QualityControlEx::standarSampleChanged);
    // With matching switched on, a failed result that still went on to the model would replace the
    // standard, and the spy on standarSampleChanged would show it.
    part<QCheckBox>(panel, "checkBox_automatic_match")->setChecked(true);
    panel.measureResult(ok, values);
    QCOMPARE(messages(shown), QStringList{"measure failed"});
    QVERIFY(kq::QualityControlEx::instance()->samples().isEmpty());
    QVERIFY(!kq::QualityControlEx::instance()->hasStandarSample());
    QCOMPARE(changed.size() + standard.size(), 0);
    QVERIFY(controlsEnabled(panel, true));
}

void TestSpectrometerPanel::autoMatchWithAStandard()
{
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    tx::sample old;
    old.flag_spec = 1;
    old.reflectance[0] = 42.0;
    // Set before the signals are recorded, so that its own change signal does not appear in the
    // expected order.
    model->setStandarSample(kq::SampleEx("old standard", old, kq::OriginStandardRecord));

    Spectrometernew panel;
    part<QLineEdit>(panel, "lineEdit_name")->setText("new");
    part<QCheckBox>(panel, "checkBox_automatic_match")->setChecked(true);
    QStringList order;
    recordModelSignals(panel, order);
    panel.measureResult(true, ramp(32, 5.0));

    // The old standard is first appended to the samples, then the measurement takes its place, and
    // matching starts last. Starting it earlier would match against the old standard.
    QCOMPARE(order, (QStringList{"sampleChanged", "standarSampleChanged", "autoColorMatching"}));
    QCOMPARE(model->samples().size(), 1);
    QCOMPARE(model->samples().last().name(0), QStringLiteral("old standard"));
    QCOMPARE(model->samples().last().origin(), int(kq::OriginStandardRecord));
    QCOMPARE(model->samples().last().sample().reflectance[0], 42.0);
    QCOMPARE(model->standarSamples().size(), 1);
    QCOMPARE(model->standarSamples().first().name(0), QStringLiteral("new"));
    QCOMPARE(model->standarSamples().first().origin(), int(kq::OriginMeasurement));
    QCOMPARE(model->standarSamples().first().sample().reflectance[0], 5.0);
}

void TestSpectrometerPanel::autoMatchWithoutAStandard()
{
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    Spectrometernew panel;
    part<QCheckBox>(panel, "checkBox_automatic_match")->setChecked(true);
    QStringList order;
    recordModelSignals(panel, order);
    panel.measureResult(true, ramp(32, 5.0));
    // With no old standard there is nothing to move to the samples, so sampleChanged is missing
    // from the list.
    QCOMPARE(order, (QStringList{"standarSampleChanged", "autoColorMatching"}));
    QVERIFY(model->samples().isEmpty());
    QCOMPARE(model->standarSamples().first().name(0), QStringLiteral("unknown"));
}

void TestSpectrometerPanel::keysRequestOneMeasurementEach()
{
    Spectrometernew panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy measure(&panel, &Spectrometernew::callMeasure);
    // Shows that Enter on the calibration button asks for a measurement and does not press the
    // button.
    QSignalSpy others(&panel, &Spectrometernew::callZeroCalibration);

    QTest::keyClick(part<QLineEdit>(panel, "lineEdit_name"), Qt::Key_Return);
    QCOMPARE(measure.size(), 1);
    // A measurement leaves the controls off until its result comes, and the next key goes to one
    // of those buttons. Turning them on by hand avoids waiting for an answer.
    panel.changeButtonStatus(true);
    QTest::keyClick(part<QPushButton>(panel, "pushButton_zerosCalibration"), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(measure.size(), 2);
    QCOMPARE(others.size(), 0);
    panel.changeButtonStatus(true);
    QPushButton *button = part<QPushButton>(panel, "pushButton_measure");
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    // One more and not two: Return on the focused measure button must not count both as a press of
    // the button and as the panel's key.
    QCOMPARE(measure.size(), 3);
    // Other keys end in the panel without effect.
    QSignalSpy connection(&panel, &Spectrometernew::callConnection);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // A key event starts out accepted. Ignoring it first makes the later isAccepted check prove
    // that the panel accepted it.
    other.ignore();
    QApplication::sendEvent(&panel, &other);
    QVERIFY(other.isAccepted());
    QCOMPARE(measure.size(), 3);
    QCOMPARE(connection.size(), 0);
}

// Requests made while the instrument is slow to answer: the instrument sees each one only
// after it has answered the one before, and the results come back in request order.
void TestSpectrometerPanel::requestsRunInRequestOrder()
{
    LateWr2040 instrument([](std::uint8_t) { std::this_thread::sleep_for(std::chrono::milliseconds(150)); });
    auto panel = connectedPanel(instrument);
    // Connecting already left requests in the log. Their number is used below to skip them in the
    // list of types.
    const std::size_t connecting = instrument.log().size();
    QSignalSpy shown(panel.get(), &Spectrometernew::signalShowMsg);
    // The signals are emitted directly because the controls go off with the first request, so
    // clicks could not queue the others. The four calls return long before an answer delayed by
    // 150 ms.
    emit panel->callMeasure();
    emit panel->callZeroCalibration();
    emit panel->callMeasure();
    emit panel->callConnection();
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 4, 20000);
    QCOMPARE(messages(shown),
             (QStringList{"measure success", "ZeroCalibration success", "measure success", "Connect success!"}));
    QCOMPARE(kq::QualityControlEx::instance()->samples().size(), 2);

    QList<int> types;
    for (std::uint8_t type : instrument.types())
        types << type;
    // Measurement, calibration, measurement, and the status query that opens the port again.
    QCOMPARE(types.mid(int(connecting)), (QList<int>{0xA6, 0xA5, 0xA6, 0xA1}));
    for (const LateWr2040::Request &request : instrument.log())
        QVERIFY(!request.beforePreviousReply);
}

void TestSpectrometerPanel::unplugDuringAMeasurement()
{
    SimulatedWr2040 instrument;
    auto panel = connectedPanel(instrument);
    PtyInstrument::Switches unplug;
    unplug.unplugOnRequest = true;
    // Set only after the connection stands, since the switch acts on the next request and would
    // otherwise cut off the connection's own query.
    instrument.setSwitches(unplug);
    QSignalSpy shown(panel.get(), &Spectrometernew::signalShowMsg);
    QTest::mouseClick(part<QPushButton>(*panel, "pushButton_measure"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(messages(shown), QStringList{"measure failed"}, 20000);
    QVERIFY(kq::QualityControlEx::instance()->samples().isEmpty());
    QVERIFY(controlsEnabled(*panel, true));
}

void TestSpectrometerPanel::portCountChangeReconnects()
{
    SimulatedWr2040 instrument;
    // The final semicolon lets the instrument's entry be appended directly, which makes three
    // ports.
    const QString others = "COM3=/dev/null|Modem|;COM4=/dev/null|Printer|;";
    m_ports.set((others + wr2040Entry(instrument)).toStdString());
    Spectrometernew panel;
    QSignalSpy shown(&panel, &Spectrometernew::signalShowMsg);
    QSignalSpy requests(&panel, &Spectrometernew::callConnection);

    // The number of ports is the same as when the panel was built, so no connection is requested.
    panel.updateSpectorometer();
    QCOMPARE(requests.size(), 0);

    // Three ports to two, the instrument gone: one attempt, and it fails.
    m_ports.set(others.toStdString());
    panel.updateSpectorometer();
    // Finds two ports again, so the count of requests stays at 1.
    panel.updateSpectorometer();
    QCOMPARE(requests.size(), 1);
    QTRY_COMPARE(messages(shown), QStringList{"Connect fail!"});
    QCOMPARE(lamp(panel), QColor(Qt::red));
    QVERIFY(warnings().contains(QStringLiteral("add device2:2")));
}

void TestSpectrometerPanel::closingWaitsForTheRunningCall()
{
    SimulatedWr2040 instrument;
    auto panel = connectedPanel(instrument);
    PtyInstrument::Switches slow;
    // Long enough for the panel to be destroyed in the middle of the measurement. It is set after
    // connecting so that the connection itself stays fast.
    slow.answerDelayMs = 3000;
    instrument.setSwitches(slow);
    const int before = instrument.requests();
    QTest::mouseClick(part<QPushButton>(*panel, "pushButton_measure"), Qt::LeftButton);
    // Queued by signal, because the click has already turned the button off.
    emit panel->callMeasure();
    // Without this wait the panel could be destroyed before the worker has begun the first
    // measurement, and there would be no running call to wait for.
    QTRY_VERIFY(instrument.requests() > before);
    QVERIFY(instrument.hostOpen());
    panel.reset();
    // The running measurement ended, the queued one never started, and the instrument is closed.
    QCOMPARE(instrument.requests(), before + 1);
    // Polled, since the simulator may notice the closed port slightly after the panel is gone.
    QTRY_VERIFY(!instrument.hostOpen());
    QVERIFY(kq::QualityControlEx::instance()->samples().isEmpty());
}

void TestSpectrometerPanel::languageChangeRestoresTheName()
{
    Spectrometernew panel;
    QLineEdit *name = part<QLineEdit>(panel, "lineEdit_name");
    name->setText("typed");
    // Sets the texts anew, the name field included, so a typed name is lost. No translator is
    // installed here, which is why the button shows its source text.
    panel.updateLanguage();
    QCOMPARE(name->text(), QStringLiteral("unknown"));
    QCOMPARE(part<QPushButton>(panel, "pushButton_measure")->text(), QStringLiteral("Measure"));
}

void TestSpectrometerPanel::translatedTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("zero");
    QTest::addColumn<QString>("status");
    QTest::newRow("English") << ":/Language/Tintrix_en.qm" << "Measure" << "zeroCal" << "Connect status:";
    QTest::newRow("Chinese") << ":/Language/Tintrix_zh.qm" << "测量配置" << "黑板" << "连接状态：";
}

void TestSpectrometerPanel::translatedTexts()
{
    QFETCH(QString, file);
    QFETCH(QString, group);
    QFETCH(QString, zero);
    QFETCH(QString, status);
    QTranslator translator;
    QVERIFY(translator.load(file));
    QCoreApplication::installTranslator(&translator);
    Spectrometernew panel;
    panel.updateLanguage();
    // Texts already set keep their translation, so the translator can be removed before the
    // checks, which may leave the function early.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(part<QGroupBox>(panel, "groupBox_2")->title(), group);
    QCOMPARE(part<QPushButton>(panel, "pushButton_zerosCalibration")->text(), zero);
    QCOMPARE(part<QLabel>(panel, "label_device_name")->text(), status);
    QCOMPARE(part<QLineEdit>(panel, "lineEdit_name")->text(), QStringLiteral("unknown"));
}

// Creates the application object before the test object. The moc file is included below because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestSpectrometerPanel)
#include "TestSpectrometerPanel.moc"
