/*
 * Answers where the program's folder is from one override string kept behind a mutex; while that
 * string is empty, Qt is asked for the executable's directory on each call.
 */
#include "AppFolder.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

namespace tx {

namespace {

QMutex folderMutex;

QString &overrideFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString applicationFolder()
{
    QMutexLocker locker(&folderMutex);
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return QCoreApplication::applicationDirPath();
}

QString applicationFolderOverride()
{
    QMutexLocker locker(&folderMutex);
    return overrideFolder();
}

void setApplicationFolder(const QString &path)
{
    QMutexLocker locker(&folderMutex);
    overrideFolder() = path;
}

} // namespace tx
