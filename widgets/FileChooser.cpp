/*
 * Packs each save or open call into one Request and gives it to the installed answerer, or to Qt's
 * static file dialogs when none is set. The answerer lives in a function-local static, so it stays
 * in force until setAnswerer replaces it.
 */
#include "FileChooser.h"

#include <QFileDialog>

namespace FileChooser {

namespace {

Answerer &installedAnswerer()
{
    static Answerer answerer;
    return answerer;
}

QString ask(const Request &request)
{
    if (installedAnswerer())
        return installedAnswerer()(request);
    // Both dialogs return an empty string on cancel, which is passed on unchanged.
    if (request.mode == Mode::Save)
        return QFileDialog::getSaveFileName(request.parent, request.caption, request.folder, request.filter);
    return QFileDialog::getOpenFileName(request.parent, request.caption, request.folder, request.filter);
}

} // namespace

QString saveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    return ask({Mode::Save, parent, caption, folder, filter});
}

QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    return ask({Mode::Open, parent, caption, folder, filter});
}

void setAnswerer(Answerer answerer)
{
    installedAnswerer() = std::move(answerer);
}

} // namespace FileChooser
