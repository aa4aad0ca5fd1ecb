/*
 * Reads a colour database into sets of colorants with five statements and joins the rows in
 * memory. The files come first and give each set its index; the colorants then fill the sets and
 * record where each file and number pair sits, and K1 and the two coefficient tables are placed
 * through those lookups. A passing database failure stops the sequence and empties the result,
 * while another failed statement just contributes no rows. Last, colorants sharing a number
 * receive the same coefficients, and the first one still lacking a row is reported.
 */
#include "ColorantLibrary.h"

#include "ColourSchema.h"
#include "Sqlite.h"
#include "StoredCoefficients.h"
#include "TxSql.h"

#include <QDebug>
#include <QHash>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace kq {

namespace {

using ColorantKey = QPair<QString, int>; // file, MATIERES numero

// Where each colorant of the library sits: set and position.
using ColorantPlaces = QHash<ColorantKey, QPair<int, int>>;

QString uniqueConnectionName()
{
    // Qt keeps connections by name for the whole process, so two reads running at once need
    // different names; the atomic counter gives ColorantLibrary-1, ColorantLibrary-2 and so on.
    static std::atomic<int> counter{0};
    return QStringLiteral("ColorantLibrary-%1").arg(++counter);
}

// A database that another program holds (or that passes otherwise) sets failure: the rest
// of the library is not read. Any other failure counts as no row.
bool runQuery(QSqlQuery &query, const QString &statement, QString &failure)
{
    // Has to be set before exec; the rows are then walked once without Qt caching them.
    query.setForwardOnly(true);
    if (query.exec(statement))
        return true;
    qDebug().noquote() << "colorant library:" << query.lastError().text() << statement;
    if (TxSql::isPassingFailure(query.lastError()))
        failure = query.lastError().databaseText();
    return false;
}

QVector<tx::ColorantSet> readFiles(QSqlDatabase &database, QHash<QString, int> &setOfFile, QString &failure)
{
    QVector<tx::ColorantSet> sets;
    QSqlQuery query(database);
    if (!runQuery(query, QStringLiteral("SELECT DISTINCT fichier FROM MATIERES"), failure))
        return sets;
    while (query.next()) {
        tx::ColorantSet set;
        set.file = query.value(0).toString();
        // Stays for a file where readK1 finds no row.
        set.k1 = 0.001;
        // A file without a name matches no colorant row.
        if (!query.value(0).isNull())
            setOfFile.insert(set.file, sets.size());
        sets.append(set);
    }
    return sets;
}

// The first row of each name within its file; the coefficients come later.
void readColorants(QSqlDatabase &database, const QHash<QString, int> &setOfFile, QVector<tx::ColorantSet> &sets,
                   ColorantPlaces &places, QString &failure)
{
    QSqlQuery query(database);
    if (!runQuery(query, QStringLiteral("SELECT fichier, nom, numero FROM MATIERES ORDER BY rowid"), failure))
        return;
    QVector<QHash<QString, int>> namesOfSet(sets.size());
    while (query.next()) {
        const auto set = setOfFile.constFind(query.value(0).toString());
        // A NULL file is tested on its own because toString turns it into an empty string, which
        // could match a file stored with an empty name. The end check guards the uses of *set
        // below.
        if (query.value(0).isNull() || query.value(1).isNull() || set == setOfFile.constEnd())
            continue;
        const QString name = query.value(1).toString();
        if (namesOfSet[*set].contains(name))
            continue;
        tx::SearchColorant colorant;
        colorant.name = name;
        colorant.numero = query.value(2).toInt();
        // The size before the append is the index this colorant is about to get.
        namesOfSet[*set].insert(name, sets[*set].colorants.size());
        // A second name under the same number reads the same coefficient rows.
        const ColorantKey key(sets[*set].file, colorant.numero);
        if (!places.contains(key))
            places.insert(key, qMakePair(*set, int(sets[*set].colorants.size())));
        sets[*set].colorants.append(colorant);
    }
}

// K1 of the lowest-numbered colorant of each file.
void readK1(QSqlDatabase &database, const QHash<QString, int> &setOfFile, QVector<tx::ColorantSet> &sets,
            QString &failure)
{
    QSqlQuery query(database);
    if (!runQuery(query, QStringLiteral("SELECT fichier, K1 FROM MATIERES ORDER BY numero, rowid"), failure))
        return;
    QVector<bool> found(sets.size(), false);
    while (query.next()) {
        const auto set = setOfFile.constFind(query.value(0).toString());
        // Rows arrive with the lowest number first, so the first hit per file is kept: numbers 7,
        // 3 and 5 give the K1 of 3.
        if (query.value(0).isNull() || set == setOfFile.constEnd() || found[*set])
            continue;
        found[*set] = true;
        sets[*set].k1 = query.value(1).toDouble();
    }
}

// The first row of each colorant: three coefficients per band and the fit type per band.
// have marks the colorants (by set and position) that got their row.
void readCoefficients(QSqlDatabase &database, const QString &table, const ColorantPlaces &places,
                      QVector<tx::ColorantSet> &sets, QVector<QVector<bool>> &have, QString &failure)
{
    // The schema's column order fixes the positions read below: columns 2 to 97 hold the three
    // coefficients, one block of 32 bands after another, and 98 to 129 the fit types. Column 34,
    // for instance, is the second coefficient at the first band.
    const QStringList columns = ColourSchema::columns(table);
    QSqlQuery query(database);
    if (!runQuery(query, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(QStringLiteral(", ")), table),
                  failure))
        return;
    const bool absorption = table == QStringLiteral("COEFK");
    constexpr int first = 2; // behind fichier and numero
    while (query.next()) {
        // places names only the first colorant with a number; the others are served by
        // shareCoefficients. Rows come in rowid order, so have keeps a later duplicate from
        // overwriting the first.
        const auto place = places.constFind(ColorantKey(query.value(0).toString(), query.value(1).toInt()));
        if (query.value(0).isNull() || place == places.constEnd() || have[place->first][place->second])
            continue;
        have[place->first][place->second] = true;
        tx::colorant &record = sets[place->first].colorants[place->second].coefficients;
        double *coefficients = absorption ? record.coefK : record.coefS;
        char *types = absorption ? record.typek : record.typeS;
        for (int i = 0; i < 3 * tx::bandCount; ++i)
            coefficients[i] = query.value(first + i).toDouble();
        for (int band = 0; band < tx::bandCount; ++band)
            types[band] = tx::storedFitType(query.value(first + 3 * tx::bandCount + band).toDouble(),
                                            tx::FitTypeRule::int32);
    }
}

// Names that share a number share its rows.
void shareCoefficients(const ColorantPlaces &places, QVector<tx::ColorantSet> &sets, QVector<QVector<bool>> &have)
{
    for (int set = 0; set < sets.size(); ++set) {
        for (int i = 0; i < sets[set].colorants.size(); ++i) {
            tx::SearchColorant &colorant = sets[set].colorants[i];
            // readColorants entered the key of every colorant, so the lookup finds an owner. With
            // A and B both under number 5 and A first, B copies A's coefficients and its found
            // flag, without which findIncomplete would report B.
            const QPair<int, int> owner = places.value(ColorantKey(sets[set].file, colorant.numero));
            if (owner != qMakePair(set, i)) {
                colorant.coefficients = sets[owner.first].colorants[owner.second].coefficients;
                have[set][i] = have[owner.first][owner.second];
            }
        }
    }
}

void findIncomplete(ColorantLibrary &library, const QVector<QVector<bool>> &absorption,
                    const QVector<QVector<bool>> &scattering)
{
    for (int set = 0; set < library.sets.size(); ++set) {
        for (int i = 0; i < library.sets[set].colorants.size(); ++i) {
            if (!absorption[set][i] || !scattering[set][i]) {
                library.complete = false;
                library.incompleteColorant = library.sets[set].colorants[i].name;
                library.incompleteFile = library.sets[set].file;
                return;
            }
        }
    }
}

QVector<QVector<bool>> noneFound(const QVector<tx::ColorantSet> &sets)
{
    QVector<QVector<bool>> flags;
    for (const tx::ColorantSet &set : sets)
        flags.append(QVector<bool>(set.colorants.size(), false));
    return flags;
}

void readLibrary(QSqlDatabase &database, ColorantLibrary &library)
{
    QHash<QString, int> setOfFile;
    ColorantPlaces places;
    QString &failure = library.failure;
    library.sets = readFiles(database, setOfFile, failure);
    if (failure.isEmpty())
        readColorants(database, setOfFile, library.sets, places, failure);
    if (failure.isEmpty())
        readK1(database, setOfFile, library.sets, failure);
    // The flags take their shape from the colorants, so they are built only after readColorants
    // has filled the sets.
    QVector<QVector<bool>> absorption = noneFound(library.sets);
    QVector<QVector<bool>> scattering = absorption;
    if (failure.isEmpty())
        readCoefficients(database, QStringLiteral("COEFK"), places, library.sets, absorption, failure);
    if (failure.isEmpty())
        readCoefficients(database, QStringLiteral("COEFS"), places, library.sets, scattering, failure);
    // A partly read library is dropped whole. complete is still true at this point, so a caller
    // has to look at failure first.
    if (!failure.isEmpty()) {
        library.sets.clear();
        return;
    }
    shareCoefficients(places, library.sets, absorption);
    shareCoefficients(places, library.sets, scattering);
    findIncomplete(library, absorption, scattering);
}

} // namespace

ColorantLibrary readColorantLibrary(const QString &databasePath)
{
    ColorantLibrary library;
    const QString name = uniqueConnectionName();
    {
        // The inner block ends the life of this handle before removeDatabase is called; Qt warns
        // about a connection still in use otherwise. The queries are local to the read functions
        // and are gone by then too.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Makes SQLite take the database name as a URI, which carries the read-only mode; it has
        // to be set before open.
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        database.setDatabaseName(QString::fromUtf8(Sqlite::uri(databasePath, "ro")));
        if (database.open())
            readLibrary(database, library);
        else
            qDebug().noquote() << "colorant library:" << database.lastError().text() << databasePath;
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return library;
}

} // namespace kq
