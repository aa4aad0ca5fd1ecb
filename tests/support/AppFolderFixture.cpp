#include "AppFolderFixture.h"

#include "AppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

AppFolderFixture::AppFolderFixture()
{
    tx::setApplicationFolder(m_folder.path());
}

// A fixture made to replace this one (fixture = make_unique<...>()) is built before this
// one goes: its folder stays, or the program would go on in the build's own folder.
AppFolderFixture::~AppFolderFixture()
{
    if (tx::applicationFolder() == m_folder.path())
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
