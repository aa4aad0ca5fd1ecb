#pragma once

#include "FileChooser.h"

#include <QQueue>
#include <QString>
#include <QVector>

// Answers the program's file dialogs for the fixture's lifetime: each request takes the
// next queued answer, which must be of the mode asked. A dialog nobody expected fails the
// test and is cancelled (an empty answer); an expected one that never opened fails it too.
class FileChooserFixture
{
public:
    FileChooserFixture();
    ~FileChooserFixture();

    void expectSave(const QString &path);
    void expectOpen(const QString &path);
    const QVector<FileChooser::Request> &seen() const { return m_seen; }

private:
    struct Answer
    {
        FileChooser::Mode mode;
        QString path;
    };
    QString answer(const FileChooser::Request &request);

    QQueue<Answer> m_answers;
    QVector<FileChooser::Request> m_seen;
};
