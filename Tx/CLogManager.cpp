#include "CLogManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTextStream>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// The log thread's pause between passes, and the queue length that ends it early.
constexpr unsigned long passPause = 500;
constexpr int burstLines = 65536;

} // namespace

CLogManager &CLogManager::instance()
{
    static CLogManager manager;
    if (!manager.isRunning())
        manager.start(QThread::InheritPriority);
    return manager;
}

CLogManager::CLogManager()
    : basePath(QDir::currentPath())
{
}

CLogManager::~CLogManager()
{
    stop();
}

void CLogManager::log(int level, const char *format, ...)
{
    char buffer[8192];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    const int length = std::clamp(written, 0, int(sizeof buffer) - 1);

    const QLatin1String time = stamp();
    const QString tag = levelTag(level);
    QString line;
    line.reserve(time.size() + tag.size() + 1 + length);
    line.append(time).append(tag).append(QLatin1Char(',')).append(QString::fromUtf8(buffer, length));
    QMutexLocker locker(&mutex);
    queue.append(std::move(line));
    if (queue.size() == burstLines)
        wakeWriter.wakeAll();
}

// "[yyyy-MM-dd hh:mm:ss]" of the local time now. Formatting the time takes nearly all of a
// log() call, so each thread keeps the text for the second it names, in storage that
// needs no destruction: lines may still be logged while the process exits. Local time
// moves by whole minutes against the epoch, so its seconds turn when the epoch's do.
QLatin1String CLogManager::stamp()
{
    thread_local qint64 stampSecond = -1;
    thread_local char stampText[32];
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second != stampSecond) {
        stampSecond = second;
        const QByteArray text = QDateTime::fromMSecsSinceEpoch(second * 1000)
                                    .toString(QStringLiteral("[yyyy-MM-dd hh:mm:ss]"))
                                    .toLatin1();
        qstrncpy(stampText, text.constData(), sizeof stampText);
    }
    return QLatin1String(stampText);
}

void CLogManager::stop()
{
    runFlag = false;
    {
        QMutexLocker locker(&mutex);
        wakeWriter.wakeAll();
    }
    wait();
}

void CLogManager::run()
{
    while (runFlag) {
        writeQueued();
        pause(passPause);
    }
    if (!finalPassDone.exchange(true))
        writeQueued();
}

QString CLogManager::levelTag(int level)
{
    switch (level) {
    case 0:
        return QStringLiteral("err");
    case 1:
        return QStringLiteral("wrn");
    case 2:
        return QStringLiteral("tip");
    default:
        return QString();
    }
}

QString CLogManager::logFilePath() const
{
    QString folder = basePath;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("log/Tintrix_")
           + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

// One pass: appends the queued lines, oldest first, taking the whole queue at once so
// that loggers never wait for the disk. A file that cannot be opened leaves them queued
// for the next pass.
void CLogManager::writeQueued()
{
    {
        QMutexLocker locker(&mutex);
        if (queue.isEmpty())
            return;
    }
    const QString path = logFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text))
        return;
    QVector<QString> lines;
    {
        QMutexLocker locker(&mutex);
        lines.swap(queue);
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    for (const QString &line : qAsConst(lines))
        stream << line << '\n';
    stream.flush();
}

// Sleeps without holding the mutex; stop() or a long queue cuts the sleep short.
void CLogManager::pause(unsigned long milliseconds)
{
    QMutexLocker locker(&mutex);
    if (runFlag && queue.size() < burstLines)
        wakeWriter.wait(&mutex, milliseconds);
}
