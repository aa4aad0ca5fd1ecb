#include "AppFolderFixture.h"
#include "MenuLayoutFile.h"
#include "QcListFile.h"
#include "SampleEx.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>


namespace {

// The start-up lines, in the order a start writes them.
const QStringList startUpLines = {
    "main start...",
    "Register Meta Type",
    "MainWindow Setup UI ",
    "MainWindow Init GUI ",
    "MainWindow Init Warehouse ",
    "MainWindow Init Spectoro ",
    "MainWindow Init QualityControl ",
    "MainWindow Init Spectoro Watcher ",
    "MainWindow Init Combina ",
    "MainWindow Init Character ",
    "MainWindow Init Correct Formula ",
    "MainWindow Init AutoMatch ",
    "MainWindow Init Curve ",
    "MainWindow Init GUI end ",
    "MainWindow Read Layout ",
    "MainWindow End ",
    "Close Splash",
    "main end!",
};

kq::SampleEx spectrumEntry(const QString &name, double low, double high)
{
    tx::sample record;
    for (int band = 0; band < tx::bandCount; ++band)
        record.reflectance[band] = low + (high - low) * band / (tx::bandCount - 1);
    record.flag_spec = 1;
    record.visible = 1;
    return kq::SampleEx(name, record, kq::OriginMeasurement);
}

} // namespace

// The real program, copied into a folder of its own (its application folder, which is also
// its working directory), started and ended by a signal as a service manager would.
class TestProgramProcess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void terminationSavesWhatClosingSaves();
    void logOutlivesTheListWrite();
    void signalBeforeTheWindowEndsWithoutSaving();
    void installedProgramStartsFromItsFolder();

private:
    QString path(const QString &name) const { return m_folder->filePath(name); }
    // The copy in the test's folder, or the program given; the test's folder is the working
    // directory either way.
    void start(const QString &program = QString());
    void waitForLogLine(const QString &line);
    // Every level-2 line of the log, one list per start.
    QVector<QStringList> linesByRun() const;
    void writeFirstList();

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QProcess> m_program;
    int m_earlierRuns = 0;
};

void TestProgramProcess::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(QFile::copy(QStringLiteral(TINTRIX_EXECUTABLE), path(QStringLiteral("Tintrix"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("Databases"))));
    QVERIFY(QFile::copy(QStringLiteral(TINTRIX_DEMO_DATABASE), path(QStringLiteral("Databases/Demo.sqlite"))));
}

void TestProgramProcess::cleanup()
{
    if (m_program && m_program->state() != QProcess::NotRunning) {
        m_program->kill();
        m_program->waitForFinished();
    }
    m_program.reset();
    m_folder.reset();
}

void TestProgramProcess::start(const QString &program)
{
    m_earlierRuns = linesByRun().size();
    m_program = std::make_unique<QProcess>();
    m_program->setWorkingDirectory(m_folder->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QString());
    m_program->setProcessEnvironment(environment);
    m_program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program->setStandardOutputFile(QProcess::nullDevice());
    m_program->start(program.isEmpty() ? path(QStringLiteral("Tintrix")) : program, QStringList());
    QVERIFY(m_program->waitForStarted());
}

// In the log of the run started last.
void TestProgramProcess::waitForLogLine(const QString &line)
{
    auto logged = [&] {
        const QVector<QStringList> runs = linesByRun();
        return runs.size() > m_earlierRuns && runs.last().contains(line);
    };
    QTRY_VERIFY_WITH_TIMEOUT(logged(), 120000);
}

QVector<QStringList> TestProgramProcess::linesByRun() const
{
    QVector<QStringList> runs;
    const QDir logs(path(QStringLiteral("log")));
    for (const QString &name : logs.entryList(QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!file.atEnd()) {
            QString line = QString::fromUtf8(file.readLine());
            line.chop(line.endsWith(QLatin1Char('\n')) ? 1 : 0);
            const int text = line.indexOf(QLatin1String("]tip,"));
            if (text < 0)
                continue;
            line = line.mid(text + 5);
            if (line == startUpLines.first())
                runs.append(QStringList());
            if (!runs.isEmpty())
                runs.last() << line;
        }
    }
    return runs;
}

void TestProgramProcess::writeFirstList()
{
    QFile file(path(QStringLiteral("qc.dat")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(writeQcList(file, {spectrumEntry(QStringLiteral("standard"), 20.0, 80.0)},
                        {spectrumEntry(QStringLiteral("first"), 22.0, 78.0),
                         spectrumEntry(QStringLiteral("second"), 18.0, 83.0)}));
}

// SIGTERM takes the path of the close box: the quality-control list and the layout are
// written and the program ends with status 0. A list the program wrote itself comes back
// byte for byte from the next run.
void TestProgramProcess::terminationSavesWhatClosingSaves()
{
    writeFirstList();
    const QByteArray typedIn = fileBytes(path(QStringLiteral("qc.dat")));
    QByteArray written;
    for (int run = 0; run < 2; ++run) {
        start();
        waitForLogLine(QStringLiteral("main end!"));
        waitForLogLine(QStringLiteral("qc.dat: 3 entries read"));
        m_program->terminate();
        QVERIFY(m_program->waitForFinished(60000));
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program->exitCode(), 0);

        const QByteArray list = fileBytes(path(QStringLiteral("qc.dat")));
        QBuffer buffer;
        buffer.setData(list);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const QcList entries = parseQcList(buffer);
        QVERIFY2(entries.damage.isEmpty(), qPrintable(entries.damage));
        QCOMPARE(entries.standards.size(), 1);
        QCOMPARE(entries.samples.size(), 2);
        QCOMPARE(entries.samples.last().name(0), QStringLiteral("second"));
        if (run == 0) {
            // The computed colour values were added: the program wrote the list.
            QVERIFY(list != typedIn);
            written = list;
            const QDateTime past = QDateTime::currentDateTime().addDays(-2);
            QFile file(path(QStringLiteral("qc.dat")));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(past, QFileDevice::FileModificationTime));
        } else {
            QCOMPARE(list, written);
            QVERIFY(QFileInfo(path(QStringLiteral("qc.dat"))).lastModified() > QDateTime::currentDateTime().addDays(-1));
        }

        QFile layoutFile(path(QStringLiteral("MenuLayout.ini")));
        QVERIFY(layoutFile.open(QIODevice::ReadOnly));
        const MenuLayout layout = parseMenuLayout(layoutFile);
        QVERIFY(!layout.windowState.isEmpty());
        QCOMPARE(layout.mainSizes.size(), 2);
        QVERIFY(!layout.rightSizes.isEmpty());
    }
    const QVector<QStringList> runs = linesByRun();
    QCOMPARE(runs.size(), 2);
    for (const QStringList &lines : runs) {
        QStringList startUp;
        for (const QString &line : lines) {
            if (startUpLines.contains(line))
                startUp << line;
        }
        QCOMPARE(startUp, startUpLines);
    }
}

// The log stops last: what writing the list at the end reports still reaches it. A folder
// put in the place of qc.dat after the list was read makes that write fail.
void TestProgramProcess::logOutlivesTheListWrite()
{
    writeFirstList();
    start();
    waitForLogLine(QStringLiteral("main end!"));
    waitForLogLine(QStringLiteral("qc.dat: 3 entries read"));
    QVERIFY(QFile::remove(path(QStringLiteral("qc.dat"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("qc.dat"))));
    m_program->terminate();
    QVERIFY(m_program->waitForFinished(60000));
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->exitCode(), 0);
    QByteArray log;
    const QDir logs(path(QStringLiteral("log")));
    for (const QString &name : logs.entryList(QDir::Files))
        log += fileBytes(logs.filePath(name));
    QVERIFY2(log.contains("/qc.dat: not written, the previous file is kept: "), log.constData());
}

// Before the window exists there is nothing to save: the signal ends the program at once.
void TestProgramProcess::signalBeforeTheWindowEndsWithoutSaving()
{
    writeFirstList();
    const QByteArray typedIn = fileBytes(path(QStringLiteral("qc.dat")));
    start();
    waitForLogLine(startUpLines.first());
    m_program->terminate();
    QVERIFY(m_program->waitForFinished(60000));
    QCOMPARE(m_program->exitStatus(), QProcess::CrashExit);
    QCOMPARE(fileBytes(path(QStringLiteral("qc.dat"))), typedIn);
    QVERIFY(!QFile::exists(path(QStringLiteral("MenuLayout.ini"))));
    QVERIFY(!linesByRun().last().contains(QStringLiteral("MainWindow Setup UI ")));
}

// cmake --install gives the libraries and their headers to other programs, and the program a
// folder of its own with what it needs beside it. Started from another working directory
// with an empty LD_LIBRARY_PATH, it loads its libraries and keeps its list in that folder.
void TestProgramProcess::installedProgramStartsFromItsFolder()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::ForwardedChannels);
    install.start(QStringLiteral(TINTRIX_CMAKE),
                  {QStringLiteral("--install"), QStringLiteral(TINTRIX_BUILD_FOLDER), QStringLiteral("--prefix"), prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QCOMPARE(install.exitCode(), 0);
    const QDir root(prefix.path());
    const QStringList installed = {
        "lib/libQsApi.so", "lib/libMeterlink.so", "include/QsApi.h", "include/Meterlink.h",
        "Tintrix/Tintrix", "Tintrix/libMeterlink.so", "Tintrix/libQsApi.so", "Tintrix/Databases/Demo.sqlite",
        "Tintrix/ReadMe.html", "Tintrix/Tintrix User Manual.doc", "Tintrix/Tintrix 用户手册.pdf",
    };
    for (const QString &name : installed)
        QVERIFY2(root.exists(name), qPrintable(name));

    const QString folder = root.filePath(QStringLiteral("Tintrix"));
    start(folder + QStringLiteral("/Tintrix"));
    waitForLogLine(QStringLiteral("main end!"));
    m_program->terminate();
    QVERIFY(m_program->waitForFinished(60000));
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->exitCode(), 0);
    QVERIFY(QFile::exists(folder + QStringLiteral("/qc.dat")));
    QVERIFY(!QFile::exists(path(QStringLiteral("qc.dat"))));
    QVERIFY(QFile::exists(path(QStringLiteral("MenuLayout.ini"))));
}

QTEST_MAIN(TestProgramProcess)
#include "TestProgramProcess.moc"
