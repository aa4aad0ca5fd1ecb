/*
 * Collects log lines and writes them to a dated file on a thread of its own. Callers format a line
 * and queue it under the mutex, so they need not wait for the disk, and the thread empties the
 * queue in passes. Stopping clears the run flag, wakes the thread from its pause and waits while a
 * last pass without pauses writes the rest.
 */
#include "CLogManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTextStream>

#include <cstdarg>
#include <cstdio>

namespace {

// The log thread's pace: a pause after every line, a longer one between passes.
constexpr unsigned long linePause = 50;
constexpr unsigned long passPause = 500;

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
    // A QThread must not be destroyed while it still runs.
    stop();
}

void CLogManager::log(int level, const char *format, ...)
{
    // Longer text is cut to 8191 bytes, since vsnprintf() keeps the last one for the terminating
    // zero.
    char buffer[8192] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);

    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("[yyyy-MM-dd hh:mm:ss]"))
                         + levelTag(level) + QLatin1Char(',') + QString::fromUtf8(buffer);
    QMutexLocker locker(&mutex);
    queue.append(line);
}

void CLogManager::stop()
{
    // The flag falls before the wake-up, and pause() tests it under the same mutex. The thread
    // thus either skips its wait or is already waiting when wakeAll() comes.
    runFlag = false;
    {
        QMutexLocker locker(&mutex);
        stopRequested.wakeAll();
    }
    wait();
}

void CLogManager::run()
{
    while (runFlag) {
        writeQueued(true);
        pause(passPause);
    }
    // exchange() returns the earlier value, so the last pass is made once even if run() is entered
    // again.
    if (!finalPassDone.exchange(true))
        writeQueued(false);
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

// One pass: appends the queued lines, oldest first. A file that cannot be opened leaves
// them queued for the next pass.
void CLogManager::writeQueued(bool paced)
{
    {
        QMutexLocker locker(&mutex);
        if (queue.isEmpty())
            return;
    }
    // Worked out anew for each pass, so the first pass after midnight begins a new file.
    const QString path = logFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QString line;
    // The mutex is held only while a line is taken, so log() can add lines during a pass, and they
    // still join it.
    while (takeFirst(&line)) {
        stream << line << Qt::endl;
        if (paced)
            pause(linePause);
    }
}

bool CLogManager::takeFirst(QString *line)
{
    QMutexLocker locker(&mutex);
    if (queue.isEmpty())
        return false;
    *line = queue.takeFirst();
    return true;
}

// Sleeps without holding the mutex; stop() cuts the sleep short.
void CLogManager::pause(unsigned long milliseconds)
{
    QMutexLocker locker(&mutex);
    if (runFlag)
        stopRequested.wait(&mutex, milliseconds);
}
