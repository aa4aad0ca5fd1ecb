#include "CLogManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <iterator>
#include <memory>
#include <vector>

// The log is one object per process and stop() ends it for good, so the cases run in
// order: first the written lines, then stop, then what is logged after it.
class TestLogManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linesHaveTheExactFormat();
    void bulkLinesReadAsSingleLines();
    void stampsFollowTheClockAcrossASecond();
    void everyLineFromSeveralThreadsIsWrittenByStop();
    void nothingLoggedAfterStopIsWritten();

private:
    QString logFolder() const { return m_workingFolder.filePath(QStringLiteral("log")); }
    QString logFilePath() const;
    QStringList loggedLines() const;

    QTemporaryDir m_workingFolder;
};

// The log folder follows the working directory of the first use, not the executable.
void TestLogManager::initTestCase()
{
    QVERIFY(m_workingFolder.isValid());
    QVERIFY(QDir::setCurrent(m_workingFolder.path()));
    QVERIFY(!QDir(logFolder()).exists());
    CLogManager::instance();
}

QString TestLogManager::logFilePath() const
{
    const QStringList files = QDir(logFolder()).entryList(QDir::Files);
    return files.size() == 1 ? QDir(logFolder()).filePath(files.first()) : QString();
}

QStringList TestLogManager::loggedLines() const
{
    QFile file(logFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void TestLogManager::linesHaveTheExactFormat()
{
    const QString firstDay = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QDateTime before = QDateTime::currentDateTime();
    CLogManager &log = CLogManager::instance();
    log.log(0, "%s", "disk full");
    log.log(1, "%s", "port busy");
    log.log(2, "%s", "main start...");
    log.log(7, "%s", "unknown level");
    log.log(2, "%s", "MainWindow Setup UI ");
    log.log(2, "Comb cal end，const time：%d ms", 35);
    log.log(2, "Spectrometer::measure, bRet=%d", 1);
    log.log(2, "%s", "reply 100%d%s");
    const QDateTime after = QDateTime::currentDateTime();
    const QStringList tails = {
        QStringLiteral("err,disk full"),
        QStringLiteral("wrn,port busy"),
        QStringLiteral("tip,main start..."),
        QStringLiteral(",unknown level"),
        QStringLiteral("tip,MainWindow Setup UI "),
        QStringLiteral("tip,Comb cal end，const time：35 ms"),
        QStringLiteral("tip,Spectrometer::measure, bRet=1"),
        QStringLiteral("tip,reply 100%d%s"),
    };

    QTRY_COMPARE_WITH_TIMEOUT(loggedLines().size(), tails.size(), 10000);
    const QString fileName = QFileInfo(logFilePath()).fileName();
    const QString lastDay = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QVERIFY2(fileName == QStringLiteral("Tintrix_%1.log").arg(firstDay)
                 || fileName == QStringLiteral("Tintrix_%1.log").arg(lastDay),
             qPrintable(fileName));

    const QStringList lines = loggedLines();
    for (int i = 0; i < tails.size(); ++i) {
        const QString &line = lines.at(i);
        QCOMPARE(line.mid(21), tails.at(i));
        const QDateTime stamp = QDateTime::fromString(line.left(21), QStringLiteral("[yyyy-MM-dd hh:mm:ss]"));
        QVERIFY2(stamp.isValid(), qPrintable(line));
        QVERIFY(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after);
    }
}

// Lines handed over in one block reach the file as the same messages logged one by one:
// the tag, an empty line, text taken as UTF-8 (a malformed byte becomes the replacement
// character) and a last line without its newline.
void TestLogManager::bulkLinesReadAsSingleLines()
{
    const QByteArray messages[] = {"Comb01: 0,1,2,3,", "", "Comb cal end，const time：35 ms",
                                   "bad \xff byte", "last"};
    const int before = loggedLines().size();
    CLogManager &log = CLogManager::instance();
    QByteArray block;
    for (const QByteArray &message : messages) {
        log.log(1, "%s", message.constData());
        block += message + '\n';
    }
    block.chop(1);
    log.logLines(1, block.constData(), block.size());

    const int count = int(std::size(messages));
    QTRY_COMPARE_WITH_TIMEOUT(loggedLines().size(), before + 2 * count, 10000);
    const QStringList lines = loggedLines();
    for (int i = 0; i < count; ++i) {
        QCOMPARE(lines.at(before + count + i).mid(21), lines.at(before + i).mid(21));
        QVERIFY(lines.at(before + i).startsWith(QLatin1Char('[')));
    }
    QCOMPARE(lines.at(before + 3).mid(21), QStringLiteral("wrn,bad \uFFFD byte"));
}

// The stamp text is kept for a second: lines logged while the second turns, from two
// threads, each carry the time of their own call.
void TestLogManager::stampsFollowTheClockAcrossASecond()
{
    struct Call
    {
        QDateTime before;
        QDateTime after;
    };
    const int earlier = loggedLines().size();
    QVector<QVector<Call>> calls(2);
    auto logAcrossASecond = [](QVector<Call> &mine, int thread) {
        const qint64 firstSecond = QDateTime::currentSecsSinceEpoch();
        // Until a few lines were logged wholly within the next second.
        int afterTheTurn = 0;
        while (afterTheTurn < 3) {
            Call call{QDateTime::currentDateTime(), {}};
            CLogManager::instance().log(2, "stamp %d %d", thread, int(mine.size()));
            call.after = QDateTime::currentDateTime();
            mine << call;
            if (call.before.toSecsSinceEpoch() > firstSecond)
                ++afterTheTurn;
            QThread::usleep(200);
        }
    };
    std::unique_ptr<QThread> other(QThread::create(logAcrossASecond, std::ref(calls[1]), 1));
    other->start();
    logAcrossASecond(calls[0], 0);
    QVERIFY(other->wait(10000));

    const int total = calls[0].size() + calls[1].size();
    QTRY_COMPARE_WITH_TIMEOUT(loggedLines().size(), earlier + total, 10000);
    const QRegularExpression pattern(QStringLiteral("^(\\[.{19}\\])tip,stamp (\\d) (\\d+)$"));
    for (const QString &line : loggedLines().mid(earlier)) {
        const QRegularExpressionMatch match = pattern.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        const Call &call = calls[match.captured(2).toInt()][match.captured(3).toInt()];
        const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("[yyyy-MM-dd hh:mm:ss]"));
        QVERIFY2(stamp >= call.before.addMSecs(-call.before.time().msec()) && stamp <= call.after, qPrintable(line));
    }
}

// Lines logged at the same time from four threads all arrive, each whole and each
// thread's in its own order, and stop() writes them without waiting for the pace.
void TestLogManager::everyLineFromSeveralThreadsIsWrittenByStop()
{
    const int threadCount = 4;
    const int linesPerThread = 50;
    const int earlier = loggedLines().size();
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < linesPerThread; ++i)
                CLogManager::instance().log(2, "thread %d line %03d", t, i);
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait(10000));

    CLogManager &log = CLogManager::instance();
    log.stop();
    QVERIFY(log.isFinished());

    const QStringList lines = loggedLines().mid(earlier);
    QCOMPARE(lines.size(), threadCount * linesPerThread);
    const QRegularExpression pattern(
        QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\]tip,thread (\\d) line (\\d{3})$"));
    QVector<int> next(threadCount, 0);
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = pattern.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        const int thread = match.captured(1).toInt();
        QCOMPARE(match.captured(2).toInt(), next[thread]++);
    }
}

void TestLogManager::nothingLoggedAfterStopIsWritten()
{
    const int written = loggedLines().size();
    // The accessor starts the thread again, which ends at once.
    CLogManager &log = CLogManager::instance();
    log.log(2, "%s", "after stop");
    QTRY_VERIFY(log.isFinished());
    log.stop();
    const QStringList lines = loggedLines();
    QCOMPARE(lines.size(), written);
    QVERIFY(!lines.last().endsWith(QStringLiteral("after stop")));
}

QTEST_GUILESS_MAIN(TestLogManager)
#include "TestLogManager.moc"
