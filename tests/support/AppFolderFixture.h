#pragma once

#include <QString>
#include <QTemporaryDir>

// The whole contents of a file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

// Points the application folder at a fresh temporary folder for the fixture's
// lifetime, so tests never share config.ini, qc.dat or databases. When it goes, the folder
// of the newest fixture still alive is in force again, or the one set before any of them:
// never the executable's folder while a test still holds a fixture.
class AppFolderFixture
{
public:
    AppFolderFixture();
    ~AppFolderFixture();

    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

    // Writes text to a file below the folder, creating its sub-folders.
    bool writeFile(const QString &name, const QByteArray &contents) const;

private:
    QTemporaryDir m_folder;
};
