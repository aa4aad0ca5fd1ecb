#pragma once

#include "RecipeSearch.h"

#include <QString>
#include <QVector>

namespace kq {

// Every colorant file of a colour database with all its colorants, as a recipe search
// takes them.
struct ColorantLibrary
{
    // One set per file, in the order the database lists the files, also when a file has
    // no colorant. Within a file the colorants come in the order of their first MATIERES
    // row; a name that two rows share is one colorant, the first row's. K1 is that of the
    // file's lowest-numbered colorant, 0.001 without one.
    QVector<tx::ColorantSet> sets;
    // False when a colorant has no COEFK or no COEFS row; the first such colorant (in the
    // order above) and its file are named.
    bool complete = true;
    QString incompleteColorant;
    QString incompleteFile;
    // SQLite's reason when the database could not be read because another program holds it
    // (or it passes otherwise): the library is then empty and nothing may be matched.
    QString failure;
};

// Reads the whole library of the database file on the calling thread, through a read-only
// connection of its own that is closed and removed before this returns, so that any thread
// may call it while the program's own connection serves the GUI thread. A fixed number of
// statements, whatever the size of the database. A statement that fails writes the
// database's error to the debug trace and counts as having found no row: a failed colorant
// read leaves the files without colorants, a failed coefficient read leaves them
// incomplete. A busy or locked database ends the read with failure set.
ColorantLibrary readColorantLibrary(const QString &databasePath);

} // namespace kq
