#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace kq {

// New colour databases, made from the template Databases/Demo.sqlite through the SQLite
// library itself, and a few readers over a connection the caller sets.
class Sqlite : public QObject
{
    Q_OBJECT

public:
    explicit Sqlite(QObject *parent = nullptr);

    // Makes Databases/<name>.sqlite holding the template's tables without their rows.
    // False, with nothing left behind, when the name is not a plain file name, the file
    // exists, the template is missing or unreadable, or any step fails.
    bool createDatabase(const QString &name);

    // Readers over `database`; all empty when it is not set or a name is not the schema's.
    QStringList tables() const;
    QStringList columnNames(const QString &table) const;
    QList<QStringList> selectAll(const QString &table) const;
    void selectOrdered(const QString &table, const QString &column, bool ascending,
                       QList<QStringList> &rows) const;

    // An SQLite URI for a file path with the given access mode ("ro", "rw", "rwc"): the path
    // is percent-encoded, so '?', '#' and '%' in a name stay part of the name.
    static QByteArray uri(const QString &path, const char *mode);

    // A name that stays inside its folder: no separators, control characters or leading
    // dot, and not empty.
    static bool isPlainFileName(const QString &name);

    sqlite3 *database = nullptr;
};

} // namespace kq
