// Speed of the database object on a large colour database: 50,000 spectra in 300 spectral
// files and 300 colorants with their coefficients. Goal: every listing and every read of
// one file under 50 ms.

#include "AppFolder.h"
#include "ColourSchema.h"
#include "FormulaEx.h"
#include "TxSql.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int spectrumCount = 50000;
// 50,000 spectra don't divide evenly by 300: files 0 to 199 get 167 spectra each and files 200 to
// 299 get 166.
constexpr int spectralFileCount = 300;
constexpr int colorantCount = 300;
const QString colorantFile = QStringLiteral("Colorants");

// sqlite3_exec runs all statements in the text, separated by semicolons, and stops at the first
// error, so one call can take a whole schema.
bool exec(sqlite3 *connection, const QByteArray &text)
{
    return sqlite3_exec(connection, text.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// One prepared insert, run for every row with values from the row function.
bool insertRows(sqlite3 *connection, const QString &table, const QStringList &columns, int rows,
                const std::function<void(sqlite3_stmt *, int)> &bindRow)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // Table and column names can't be bound as parameters, so they go into the text itself.
    // Columns fichier and numero give "(fichier,numero) VALUES (?,?)". The three-argument arg
    // replaces all markers in one pass, so a percent sign in an inserted name is not expanded
    // again.
    const QByteArray text =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(','), marks.join(',')).toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(connection, text.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return false;
    bool done = true;
    for (int row = 0; done && row < rows; ++row) {
        bindRow(statement, row);
        // A statement must be reset before its parameters can be bound again. The bindings survive
        // the reset, so bindRow has to set every column or the previous row's value is stored
        // again. The first failure ends the loop, and the statement is still finalized below.
        done = sqlite3_step(statement) == SQLITE_DONE && sqlite3_reset(statement) == SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return done;
}

// Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite take its own copy; without it the
// statement would point into bytes, which is destroyed on return, before the step.
void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
}

bool fillSpectra(sqlite3 *connection)
{
    const QStringList columns = QStringList{"fichier", "numero", "nom", "modemesure", "uv"}
                                + kq::ColourSchema::bandColumns("ref%1");
    // Rows are dealt out to the files in turn, and numero counts within a file. Row 307 goes to
    // "File 7" (307 % 300) as number 2 (307 / 300 + 1), and its first band is 20 + 2149 % 60 = 69.
    // The five leading columns put the bands at parameters 6 to 37.
    return insertRows(connection, "SPECTRES", columns, spectrumCount, [](sqlite3_stmt *statement, int row) {
        bindText(statement, 1, QStringLiteral("File %1").arg(row % spectralFileCount));
        sqlite3_bind_int(statement, 2, row / spectralFileCount + 1);
        bindText(statement, 3, QStringLiteral("Spectrum %1").arg(row));
        sqlite3_bind_int(statement, 4, 1);
        sqlite3_bind_int(statement, 5, 0);
        for (int band = 0; band < 32; ++band)
            sqlite3_bind_double(statement, 6 + band, 20.0 + (row * 7 + band) % 60);
    });
}

bool fillColorants(sqlite3 *connection)
{
    // The result is kept until the end, so a failure here still lets the coefficient tables be
    // filled but makes the function return false.
    const bool colorants = insertRows(
        connection, "MATIERES", {"numero", "nom", "fichier", "K1", "prix", "nature"}, colorantCount,
        [](sqlite3_stmt *statement, int row) {
            sqlite3_bind_int(statement, 1, row + 1);
            bindText(statement, 2, QStringLiteral("Colorant %1").arg(row + 1));
            bindText(statement, 3, colorantFile);
            sqlite3_bind_double(statement, 4, 0.04);
            sqlite3_bind_double(statement, 5, 10.0);
            sqlite3_bind_int(statement, 6, 0);
        });
    // Each prefix names both the table, in upper case, and its columns: "coefk" fills COEFK with
    // coefk1_, coefk2_ and coefk3_ columns.
    for (const QString &prefix : QStringList{"coefk", "coefs"}) {
        const QStringList columns = QStringList{"fichier", "numero"} + kq::ColourSchema::bandColumns(prefix + "1_%1")
                                    + kq::ColourSchema::bandColumns(prefix + "2_%1")
                                    + kq::ColourSchema::bandColumns(prefix + "3_%1")
                                    + kq::ColourSchema::bandColumns("FlagLissage_%1");
        // The bindings follow the column order above: 2 keys, 3 x 32 = 96 coefficients at
        // parameters 3 to 98, then 32 flags at 99 to 130. A column added or moved in the list
        // needs the same change here.
        const bool rows = insertRows(connection, prefix.toUpper(), columns, colorantCount,
                                     [](sqlite3_stmt *statement, int row) {
                                         bindText(statement, 1, colorantFile);
                                         sqlite3_bind_int(statement, 2, row + 1);
                                         for (int i = 0; i < 96; ++i)
                                             sqlite3_bind_double(statement, 3 + i, 0.001 * (row + i));
                                         for (int band = 0; band < 32; ++band)
                                             sqlite3_bind_int(statement, 99 + band, 3);
                                     });
        if (!rows)
            return false;
    }
    return colorants;
}

bool makeDatabase(const QString &path)
{
    QFile schema(QStringLiteral(TINTRIX_SCHEMA_FILE));
    sqlite3 *connection = nullptr;
    // The steps depend on each other and stop at the first failure. One transaction around both
    // fills spares a commit for each of the 50,000 rows; if a fill fails, COMMIT is not reached
    // and closing the connection discards the rows.
    const bool done = schema.open(QIODevice::ReadOnly) && sqlite3_open(path.toUtf8().constData(), &connection) == SQLITE_OK
                      && exec(connection, schema.readAll()) && exec(connection, "BEGIN") && fillSpectra(connection)
                      && fillColorants(connection) && exec(connection, "COMMIT");
    // Runs on failure too, since sqlite3_open can leave a handle to release even when it fails. If
    // the schema file didn't open, the pointer is still null, which sqlite3_close accepts.
    sqlite3_close(connection);
    return done;
}

// Best of five runs, in milliseconds.
double timed(const std::function<void()> &work)
{
    double best = 1e9;
    // The work really runs five times, so whatever it stores is stored five times over. Taking the
    // minimum leaves out runs slowed by cold caches or other processes.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void report(const char *what, double milliseconds, bool hasGoal = true)
{
    // The goal is only mentioned when it is missed, and exactly 50 ms counts as missed.
    std::printf("%-40s %8.2f ms%s\n", what, milliseconds, !hasGoal || milliseconds < 50 ? "" : "  (goal 50 ms)");
}

} // namespace

int main(int argc, char *argv[])
{
    // A platform chosen by the caller is kept. The variable must be set before QApplication is
    // constructed, which reads it to load the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The readers trace what they read; the trace is not what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    // Removes itself with the database when main returns, which is after sql.close() below.
    QTemporaryDir folder;
    tx::setApplicationFolder(folder.path());
    QDir().mkpath(folder.filePath("Databases"));
    if (!makeDatabase(folder.filePath("Databases/Large.sqlite"))) {
        std::fprintf(stderr, "cannot build the database\n");
        return 1;
    }
    kq::TxSql &sql = kq::TxSql::instance();

    report("open", timed([&] { sql.open(); }));
    report("list the files of every table", timed([&] {
               for (const QString &table : kq::ColourSchema::tables())
                   sql.files(table);
           }));
    report("list spectral files", timed([&] { sql.spectralFiles(); }));
    report("all spectra of one file", timed([&] {
               // Declared inside the timed work, so each run starts with empty containers and pays
               // for growing them.
               QVector<QVector<double>> spectra;
               QVector<int> numeros;
               QVector<QString> names;
               sql.allReflectances("SPECTRES", "File 7", spectra, numeros, names);
           }));
    report("names and numbers of one file", timed([&] {
               QStringList names;
               QVector<int> numeros;
               sql.namesAndNumeros("SPECTRES", "File 7", names, numeros);
           }));
    // Fetched outside the timing, so the next figure covers only the reading of the colorants.
    const QStringList names = sql.colorantNames(colorantFile);
    report("all colorants of one file", timed([&] {
               QVector<tx::colorant> colorants;
               sql.colorants(colorantFile, names, colorants);
           }));
    tx::sample predicted;
    // The three amounts add up to 100, and the names match ones that fillColorants wrote, numbered
    // from 1 to 300.
    const kq::FormulaEx formula(predicted, {{"Colorant 1", 60}, {"Colorant 2", 30}, {"Colorant 300", 10}}, 0,
                                colorantFile, 0, false);
    // Lives outside the timed work so that numbering goes on from run to run: the first stores
    // Recipe 1 to 100, the fifth Recipe 401 to 500. Restarting at 1 would make later runs save
    // under names already in use, a different operation from adding new ones.
    int recipe = 0;
    report("store 100 recipes", timed([&] {
               for (int i = 0; i < 100; ++i)
                   sql.saveFormula(colorantFile, "Recipes", QStringLiteral("Recipe %1").arg(++recipe), formula);
           }),
           false);
    sql.close();
    return 0;
}
