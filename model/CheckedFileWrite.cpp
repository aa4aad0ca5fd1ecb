#include "CheckedFileWrite.h"

#include "CLogManager.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace tx {

namespace {

// The device's own text when it has one. When the system took part of a write and refused
// the rest (a full disk, a size limit), Qt sets the error with no text of its own; errno
// still holds the refusal. A writer can also fail on a check of its own (a stream's status,
// an encoder) while the device saw no error.
QString failureText(const QSaveFile &file, int systemError)
{
    if (file.error() != QFileDevice::NoError && file.errorString() != QFile().errorString())
        return file.errorString();
    if (systemError != 0)
        return QString::fromLocal8Bit(std::strerror(systemError));
    return QStringLiteral("the content could not be written");
}

QString writeThrough(QSaveFile &file, const std::function<bool(QIODevice &)> &write)
{
    if (!file.open(QIODevice::WriteOnly))
        return failureText(file, errno);
    errno = 0;
    // flush() hands the buffered rest to the system; its failure is what commit() misses.
    const bool written = write(file) && file.flush() && file.error() == QFileDevice::NoError;
    const int systemError = errno;
    if (!written) {
        const QString reason = failureText(file, systemError);
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return failureText(file, errno);
    return QString();
}

} // namespace

bool writeFileWhole(const QString &path, const std::function<bool(QIODevice &)> &write, QString *error)
{
    QSaveFile file(path);
    const QString reason = writeThrough(file, write);
    if (reason.isEmpty())
        return true;
    const QByteArray line = QStringLiteral("%1: not written, the previous file is kept: %2").arg(path, reason).toUtf8();
    qWarning().noquote() << line;
    CLogManager::instance().log(0, "%s", line.constData());
    if (error)
        *error = reason;
    return false;
}

bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeFileWhole(path, [&bytes](QIODevice &device) { return device.write(bytes) == bytes.size(); }, error);
}

} // namespace tx
