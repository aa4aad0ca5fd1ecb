#include "AppFolderFixture.h"

#include "AppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

AppFolderFixture::AppFolderFixture()
{
    tx::setApplicationFolder(m_folder.path());
}

AppFolderFixture::~AppFolderFixture()
{
    tx::setApplicationFolder(QString());
}

bool AppFolderFixture::writeFile(const QString &name, const QByteArray &contents) const
{
    const QString path = filePath(name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
