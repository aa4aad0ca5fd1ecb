#include "AppFolderFixture.h"

#include "AppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <algorithm>

namespace {

// Fixtures alive now, oldest first, and the folder that was set before the first of them.
// Tests replace a fixture by assigning a new one, so the old one goes while the new one
// lives: the folder in force is always the newest live fixture's, never the executable's.
struct LiveFixtures
{
    QVector<const AppFolderFixture *> fixtures;
    QString folderBefore;
};

LiveFixtures &live()
{
    static LiveFixtures fixtures;
    return fixtures;
}

} // namespace

AppFolderFixture::AppFolderFixture()
{
    if (live().fixtures.isEmpty())
        live().folderBefore = tx::applicationFolderOverride();
    live().fixtures.append(this);
    tx::setApplicationFolder(m_folder.path());
}

AppFolderFixture::~AppFolderFixture()
{
    auto &fixtures = live().fixtures;
    fixtures.erase(std::remove(fixtures.begin(), fixtures.end(), this), fixtures.end());
    tx::setApplicationFolder(fixtures.isEmpty() ? live().folderBefore : fixtures.last()->path());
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
