#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

// The daily log of the process. log() only formats and queues a line, so no caller ever
// waits for the disk; the object's own thread appends the queued lines, a pass every half
// second, to log/Tintrix_yyyyMMdd.log under the working directory of the first
// instance() call.
class CLogManager : public QThread
{
    Q_OBJECT

public:
    // Starts the log thread whenever it is not running.
    static CLogManager &instance();

    // Level 0 "err", 1 "wrn", 2 "tip". Text from outside the program (names, instrument
    // replies, error texts) is always an argument to "%s", never the format.
    void log(int level, const char *format, ...) __attribute__((format(printf, 3, 4)));

    // For callers that log lines by the million: each newline-ended line of the UTF-8 text
    // (length bytes) is queued as log(level, "%s", line) would queue it, all under the stamp
    // of this call, and the log thread is woken to write them.
    void logLines(int level, const char *text, qsizetype length);

    // Writes every line still queued, ends the thread and waits for it; nothing logged
    // afterwards reaches the file.
    void stop();

private:
    CLogManager();
    ~CLogManager() override;

    void run() override;

    static QLatin1String levelTag(int level);
    void appendLine(const char *prefix, int prefixLength, const char *text, int length);
    QString logFilePath() const;
    static QLatin1String stamp();
    static int linePrefix(int level, char *prefix);
    void writeQueued();
    void pause(unsigned long milliseconds);

    QString basePath;
    // The lines not yet written, oldest first, as the UTF-8 bytes the file receives.
    QByteArray queue;
    QMutex mutex;
    std::atomic<bool> runFlag{true};
    // Ends a pause early once stop() is called, so that stop() need not outwait it, or
    // once a burst has queued many lines, so that the queue stays short.
    QWaitCondition wakeWriter;
    // Set by logLines() under the mutex, so that its lines reach the file in the next pass
    // even when the wake found the log thread busy; cleared when a pass takes the queue.
    bool writeSoon = false;
    // The last pass after stop() runs once: a thread that instance() starts again later
    // must not write the lines logged after stop().
    std::atomic<bool> finalPassDone{false};
};
