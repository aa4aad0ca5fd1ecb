/*
 * Checks that a path names a file, then hands its URL to the installed opener or to
 * QDesktopServices.
 */
#include "OpenLocalFile.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

LocalFileOpener &opener()
{
    static LocalFileOpener instance;
    return instance;
}

} // namespace

bool openLocalFile(const QString &path)
{
    const QFileInfo file(path);
    // Also false for a folder.
    if (!file.isFile())
        return false;
    const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

void setLocalFileOpener(LocalFileOpener opener)
{
    ::opener() = std::move(opener);
}
