#include "CLogManager.h"
#include "DatabaseFixture.h"
#include "LateWr2040.h"
#include "LinkFixtures.h"
#include "MainWindow.h"
#include "MessageBoxFixture.h"
#include "QcListFile.h"
#include "QualityControl.h"
#include "QualityControlEx.h"
#include "Spectrometernew.h"

#include <QDirIterator>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// The instrument panel in its place in the main window, over the real Meterlink and a
// simulated WR2040 on a pseudo-terminal.
class TestPanelInMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // First: a main window stops the log when it goes, and lines logged after that are
    // never written, so only the first window's lines can be waited for.
    void closingDuringAMeasurementLetsItEnd();
    void measurementReachesTheTableAndTheStatusBar();

private:
    std::unique_ptr<MainWindow> connectedWindow(const PtyInstrument &instrument);

    QString logText() const;

    QTemporaryDir m_logFolder;
    std::unique_ptr<DatabaseFixture> m_database;
    std::unique_ptr<MessageBoxFixture> m_boxes;
    SerialPortsVariable m_ports;
};

namespace {

constexpr std::uint8_t measurementRequest = 0xA6;

Spectrometernew *panelOf(MainWindow &window)
{
    return window.findChild<Spectrometernew *>();
}

QPushButton *button(MainWindow &window, const char *name)
{
    return panelOf(window)->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

// The log stays where the first call found the working directory, for the whole process.
void TestPanelInMainWindow::initTestCase()
{
    QVERIFY(m_logFolder.isValid());
    QVERIFY(QDir::setCurrent(m_logFolder.path()));
    CLogManager::instance();
}

QString TestPanelInMainWindow::logText() const
{
    QString text;
    QDirIterator files(m_logFolder.filePath(QStringLiteral("log")), {QStringLiteral("*.log")}, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

void TestPanelInMainWindow::init()
{
    kq::QualityControlEx::instance()->clear();
    m_database = std::make_unique<DatabaseFixture>();
    QVERIFY(QDir::setCurrent(m_database->folder().path()));
    m_boxes = std::make_unique<MessageBoxFixture>();
}

void TestPanelInMainWindow::cleanup()
{
    m_ports.set(std::string());
    m_boxes.reset();
    QDir::setCurrent(QDir::tempPath());
    m_database.reset();
    kq::QualityControlEx::instance()->clear();
}

// Connected through the Connect button; the first connection of the timer is not waited for.
std::unique_ptr<MainWindow> TestPanelInMainWindow::connectedWindow(const PtyInstrument &instrument)
{
    m_ports.set(instrument.catalogueEntry("COM7", "SCI USB2Serial"));
    auto window = std::make_unique<MainWindow>();
    window->findChild<QTimer *>(QStringLiteral("connectTimer"))->stop();
    QTest::mouseClick(button(*window, "pbConnect"), Qt::LeftButton);
    QStatusBar *status = window->statusBar();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(status->currentMessage().endsWith(QStringLiteral("] Connect success!")), 20000); }();
    return window;
}

void TestPanelInMainWindow::measurementReachesTheTableAndTheStatusBar()
{
    SimulatedWr2040 instrument;
    std::unique_ptr<MainWindow> window = connectedWindow(instrument);
    panelOf(*window)->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->setText(QStringLiteral("red 12"));
    QTest::mouseClick(button(*window, "pushButton_measure"), Qt::LeftButton);

    QStatusBar *status = window->statusBar();
    QTRY_VERIFY_WITH_TIMEOUT(status->currentMessage().endsWith(QStringLiteral(" measure success")), 20000);
    const QRegularExpression form(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] measure success$"));
    QVERIFY2(form.match(status->currentMessage()).hasMatch(), qPrintable(status->currentMessage()));
    auto *table = window->findChild<QualityControl *>()->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    QTRY_COMPARE(table->rowCount(), 1);
    int nameColumn = -1;
    for (int column = 0; column < table->columnCount() && nameColumn < 0; ++column) {
        if (table->horizontalHeaderItem(column)->text() == QStringLiteral("Name"))
            nameColumn = column;
    }
    QVERIFY(nameColumn >= 0);
    QCOMPARE(table->item(0, nameColumn)->text(), QStringLiteral("red 12"));
    QCOMPARE(kq::QualityControlEx::instance()->samples().first().origin(), int(kq::OriginMeasurement));
}

// The window writes its list, then waits for the running measurement instead of cutting it
// off: the instrument, holding its reply, sees the new qc.dat, answers while its port is
// still open, and only then is closed. The measurement's own log line still reaches the log.
void TestPanelInMainWindow::closingDuringAMeasurementLetsItEnd()
{
    const QString qcFile = m_database->folder().filePath(QStringLiteral("qc.dat"));
    std::atomic<bool> listWritten{false};
    std::atomic<bool> openAtReply{false};
    LateWr2040 *self = nullptr;
    LateWr2040 instrument([&](std::uint8_t type) {
        if (type != measurementRequest)
            return;
        // A measurement of 3 s, longer if the window is slow to write its list; the driver
        // waits 12 s for a reply.
        const auto start = std::chrono::steady_clock::now();
        while (!QFile::exists(qcFile) && std::chrono::steady_clock::now() < start + std::chrono::seconds(8))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        listWritten = QFile::exists(qcFile);
        std::this_thread::sleep_until(start + std::chrono::seconds(3));
        openAtReply = self->hostOpen();
    });
    self = &instrument;
    // The window writes its list only once it has read it, 300 ms after it was built: a
    // list to read, and its log line, tell when that happened, however fast the rest runs.
    QVERIFY(saveQcFile());
    const QRegularExpression listRead(QStringLiteral("qc\\.dat: \\d+ entries read"));
    const int listsReadBefore = logText().count(listRead);
    std::unique_ptr<MainWindow> window = connectedWindow(instrument);
    QTRY_VERIFY_WITH_TIMEOUT(logText().count(listRead) > listsReadBefore, 20000);

    QFile::remove(qcFile);
    QTest::mouseClick(button(*window, "pushButton_measure"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(instrument.types().back() == measurementRequest, 20000);
    const int closes = instrument.hostCloses();
    window.reset();

    QVERIFY(listWritten);
    QVERIFY(openAtReply);
    QTRY_COMPARE_WITH_TIMEOUT(instrument.hostCloses(), closes + 1, 20000);
    QVERIFY(!instrument.hostOpen());
    QVERIFY(logText().contains(QStringLiteral("Spectrometer::measure, bRet=1")));
}

QTEST_MAIN(TestPanelInMainWindow)
#include "TestPanelInMainWindow.moc"
