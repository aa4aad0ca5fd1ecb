#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens a file with the system's default application for it (a page, a manual, an exported
// file). A missing file opens nothing and reports nothing. True when the request was made
// and the system took it.
bool openLocalFile(const QString &path);

// Every such request runs through here, so that tests can see the URL instead of starting
// an application; an empty opener restores the system's.
using LocalFileOpener = std::function<bool(const QUrl &url)>;
void setLocalFileOpener(LocalFileOpener opener);
