#pragma once

// Collects the debug lines (qDebug) written while the object lives, from any thread, and
// hands the earlier message handler back when it goes. One capture at a time.

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class DebugCapture
{
public:
    DebugCapture() { m_previous = qInstallMessageHandler(&DebugCapture::handle); }
    ~DebugCapture()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&mutex());
        lines().clear();
    }
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    QStringList text() const
    {
        QMutexLocker lock(&mutex());
        return lines();
    }
    bool contains(const QString &part) const { return !text().filter(part).isEmpty(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type != QtDebugMsg)
            return;
        QMutexLocker lock(&mutex());
        lines().append(text);
    }
    static QMutex &mutex()
    {
        static QMutex instance;
        return instance;
    }
    static QStringList &lines()
    {
        static QStringList instance;
        return instance;
    }

    QtMessageHandler m_previous = nullptr;
};
