#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace tx {

// The one way the program writes a file: whole or not at all. The content goes to a
// temporary file beside the target (QSaveFile); every write is checked, the buffered rest
// is flushed and the device's error checked before the rename, because QSaveFile::commit()
// of Qt 5.15 reports success after a flush that failed (a full disk, a size limit) and would
// put a cut-off file in place of the old one. On any failure the temporary file is dropped,
// the old file stays as it was, the reason is logged with the path and handed back in error
// for the caller to show or not.
//
// write puts the content on the device and returns false when a write of its own failed.
bool writeFileWhole(const QString &path, const std::function<bool(QIODevice &)> &write,
                    QString *error = nullptr);
bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace tx
