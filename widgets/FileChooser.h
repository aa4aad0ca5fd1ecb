#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every file dialog of the program runs through here, so that tests can answer it.
// An empty answer means the user cancelled.
namespace FileChooser {

enum class Mode { Save, Open };

// What a dialog is asked: tests see it, and the operator's dialog is built from it.
struct Request
{
    Mode mode = Mode::Open;
    QWidget *parent = nullptr;
    QString caption;
    QString folder;
    QString filter;
};

QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                     const QString &filter);
QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                     const QString &filter);

// Answers every request in place of the file dialog; an empty answerer brings the dialog
// back.
using Answerer = std::function<QString(const Request &request)>;
void setAnswerer(Answerer answerer);

} // namespace FileChooser
