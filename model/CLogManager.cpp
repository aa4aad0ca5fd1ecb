#include "CLogManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The log thread's pause between passes, and the queue length in bytes that ends it early.
constexpr unsigned long passPause = 500;
constexpr int burstBytes = 4 << 20;

// The stamp (at most 31 characters), the longest tag and the comma.
constexpr int prefixCapacity = 40;

bool isAscii(const char *text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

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
    char prefix[prefixCapacity];
    const int prefixLength = linePrefix(level, prefix);
    QMutexLocker locker(&mutex);
    appendLine(prefix, prefixLength, buffer, length);
    if (queue.size() >= burstBytes)
        wakeWriter.wakeAll();
}

void CLogManager::logLines(int level, const char *text, qsizetype length)
{
    char prefix[prefixCapacity];
    const int prefixLength = linePrefix(level, prefix);
    const char *const end = text + length;
    QMutexLocker locker(&mutex);
    while (text < end) {
        const char *newline = static_cast<const char *>(std::memchr(text, '\n', size_t(end - text)));
        const char *lineEnd = newline ? newline : end;
        appendLine(prefix, prefixLength, text, int(lineEnd - text));
        text = newline ? newline + 1 : end;
    }
    writeSoon = true;
    wakeWriter.wakeAll();
}

// The stamp of now, the level's tag and the comma; returns their length.
int CLogManager::linePrefix(int level, char *prefix)
{
    const QLatin1String time = stamp();
    const QLatin1String tag = levelTag(level);
    std::memcpy(prefix, time.data(), size_t(time.size()));
    std::memcpy(prefix + time.size(), tag.data(), size_t(tag.size()));
    prefix[time.size() + tag.size()] = ',';
    return time.size() + tag.size() + 1;
}

// The message is taken as UTF-8: a malformed sequence reaches the file as the replacement
// character, as it would through a QString.
void CLogManager::appendLine(const char *prefix, int prefixLength, const char *text, int length)
{
    queue.append(prefix, prefixLength);
    if (isAscii(text, length))
        queue.append(text, length);
    else
        queue.append(QString::fromUtf8(text, length).toUtf8());
    queue.append('\n');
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

QLatin1String CLogManager::levelTag(int level)
{
    switch (level) {
    case 0:
        return QLatin1String("err");
    case 1:
        return QLatin1String("wrn");
    case 2:
        return QLatin1String("tip");
    default:
        return QLatin1String("");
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
        writeSoon = false;
        if (queue.isEmpty())
            return;
    }
    const QString path = logFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text))
        return;
    QByteArray lines;
    {
        QMutexLocker locker(&mutex);
        lines.swap(queue);
    }
    file.write(lines);
}

// Sleeps without holding the mutex; stop() or a long queue cuts the sleep short.
void CLogManager::pause(unsigned long milliseconds)
{
    QMutexLocker locker(&mutex);
    if (runFlag && !writeSoon && queue.size() < burstBytes)
        wakeWriter.wait(&mutex, milliseconds);
}
