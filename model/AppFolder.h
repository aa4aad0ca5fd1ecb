#pragma once

#include <QString>

namespace tx {

// The folder of config.ini, qc.dat, chart.png and Databases/. The program uses the
// executable's folder; tests point it at a temporary folder of their own.
QString applicationFolder();

// An empty path goes back to the executable's folder.
void setApplicationFolder(const QString &path);

// The folder set with setApplicationFolder, empty when the executable's folder is in use.
QString applicationFolderOverride();

} // namespace tx
