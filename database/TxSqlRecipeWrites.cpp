// The connection's writes of formulas, recipes and spectra.

#include "TxSql.h"

#include "ColourSchema.h"
#include "FormulaEx.h"
#include "QualityControlEx.h"
#include "StoredValueCheck.h"
#include "TxSqlShared.h"

#include <QDebug>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace kq {

using namespace txsql;

// The values of a recipe row, checked before anything is written.
QString TxSql::formulaRefusal(const QString &formulaFile, const QString &name, const FormulaEx &formula,
                              double quantity)
{
    const QVector<FormulaColorant> recipe = formula.colorants();
    if (recipe.size() > maximumFormulaColorants)
        return tr("A recipe of %1 colorants cannot be saved: a recipe holds at most %2.")
            .arg(recipe.size())
            .arg(maximumFormulaColorants);
    // The comparison is negated so that NaN is refused as well, since NaN > 0.0 is false. Infinity
    // passes that half and is caught by isfinite. The shares further down divide by this value, so
    // the test must stay ahead of them.
    if (!(quantity > 0.0) || !std::isfinite(quantity))
        return tr("The quantity for formulation must be above 0 to save a recipe.");
    StoredValueCheck check;
    check.name(tr("recipe name"), name);
    check.name(tr("formula file"), formulaFile);
    // The value checked is the share that saveFormula writes, not the colorant's own quantity: 50
    // in a total of 200 is checked as 0.25. The division here and the one in saveFormula must stay
    // the same, or the check covers a different number than the one stored.
    for (int i = 0; i < recipe.size(); ++i)
        check.value(QStringLiteral("concentration%1").arg(i + 1), recipe[i].quantity() / quantity,
                    storedRange::recipeShare);
    check.bands(QStringLiteral("ref%1"), formula.sample().reflectance, storedRange::reflectancePercent);
    return check.error();
}

// The values of spectrum rows, checked before anything is written: the file, and each
// entry's name and reflectances in percent.
QString TxSql::spectraRefusal(const QString &file, const QVector<SampleEx> &entries)
{
    StoredValueCheck check;
    check.name(tr("file name"), file);
    // Ends at the first entry that fails, so later entries are not examined once there is a reason
    // to refuse.
    for (int i = 0; i < entries.size() && check.passed(); ++i) {
        const QString name = entries[i].name(0);
        check.name(tr("name of entry %1").arg(i + 1), name);
        // The two-argument arg fills both places in one pass, which leaves the inserted %1 intact
        // for the band: an entry named Blue gives "ref%1 of Blue". Two chained calls would put the
        // name into that inner %1 instead.
        check.bands(tr("%1 of %2").arg(QStringLiteral("ref%1"), name), entries[i].sample().reflectance,
                    storedRange::reflectancePercent);
    }
    return check.error();
}

// Refuses bad values before the transaction starts, then builds one recipe row. The columns can be
// listed beforehand because they depend only on the recipe's size; the values wait for the
// transaction, where the recipe number and the colorant numbers are read.
bool TxSql::saveFormula(const QString &colorantFile, const QString &formulaFile, const QString &name,
                        const FormulaEx &formula, QString *error)
{
    const QVector<FormulaColorant> recipe = formula.colorants();
    const double quantity = QualityControlEx::quantityForFormulation();
    if (refused("saveFormula:", formulaRefusal(formulaFile, name, formula, quantity), error))
        return false;
    // This order is matched by position with the values built in the transaction: eight fixed
    // columns, the bands, all colorant numbers, then all shares. A recipe of three colorants names
    // numMatiere1 to 3 and concentration1 to 3 and leaves the higher ones out of the insert.
    QStringList columns{"nom", "fichier", "numero", "fichMatiere", "nbMatieresConstituantes",
                        "epaisseur", "epaisseurN", "quantiteTotale"};
    columns << spectrumColumns();
    for (int i = 0; i < recipe.size(); ++i)
        columns << QStringLiteral("numMatiere%1").arg(i + 1);
    for (int i = 0; i < recipe.size(); ++i)
        columns << QStringLiteral("concentration%1").arg(i + 1);
    // The number and the row in one transaction: a second program cannot take the number
    // in between, and a failure leaves nothing.
    return quietTransaction([&]() {
        QSqlQuery highest(database);
        const QString statement =
            QStringLiteral("SELECT numero FROM FORMULES WHERE fichier = ? ORDER BY numero DESC LIMIT 1");
        QHash<QString, int> numbers;
        if (!run(highest, statement, {formulaFile}) || !readColorantNumbers(colorantFile, numbers))
            return false;
        // Numbers count up within one formula file: a highest number of 7 gives 8, and a file
        // without recipes starts at 1.
        const int numero = highest.next() ? highest.value(0).toInt() + 1 : 1;
        // Releases the SELECT before the insert runs on the same connection.
        highest.finish();
        QVariantList values{name, formulaFile, numero, colorantFile, recipe.size(), 1, 1,
                            ColourSchema::storedReal(quantity)};
        values << reals(formula.sample().reflectance, tx::bandCount);
        for (const FormulaColorant &colorant : recipe)
            values << numbers.value(colorant.colorant(), 0);
        for (const FormulaColorant &colorant : recipe)
            values << ColourSchema::storedReal(colorant.quantity() / quantity);
        return insertRow(formules, columns, values, Failure::Ends);
    }, error);
}

// Writes a single row under the number it is given. The caller hands out the numbers and wraps the
// calls in a transaction when several rows belong together, as insertSamples does.
bool TxSql::insertSpectrum(const QString &table, const QString &file, int numero, const QString &name,
                           const tx::sample &sample)
{
    const QStringList columns = QStringList{"nom", "fichier", "numero", "modemesure", "uv"} + spectrumColumns();
    const QVariantList values = QVariantList{name, file, numero, 1, 0} + reals(sample.reflectance, tx::bandCount);
    return insertRow(table, columns, values, Failure::Quiet);
}

// Type 1 stores the standard and type 0 the samples at the given rows; another type, an empty row
// list or a row outside the model returns false before the database is touched.
bool TxSql::insertSamples(int type, const QVector<int> &rows, const QString &file)
{
    QualityControlEx &model = *QualityControlEx::instance();
    const bool standard = type == 1;
    if ((type != 0 && !standard) || rows.isEmpty() || (standard && !model.hasStandarSample()))
        return false;
    for (int row : rows) {
        if (!standard && (row < 0 || row >= model.samples().size()))
            return false;
    }
    QVector<SampleEx> entries;
    // For the standard the row values are not read, only how many there are: each one adds the
    // first standard. Samples are copied in the order of the rows, which is also the order of
    // their numbers.
    for (int row : rows)
        entries << (standard ? model.standarSamples().at(0) : model.samples().at(row));
    if (refused("insertSamples:", spectraRefusal(file, entries), nullptr) || !ensureOpen())
        return false;
    const QString table = standard ? QStringLiteral("STANDARD") : spectres;
    int numero = nextNumero(table, file);
    // A failed insert returns false at once, so the remaining entries are not tried and the batch
    // is reported as not stored.
    const bool stored = inTransaction([&]() {
        for (const SampleEx &entry : entries) {
            if (!insertSpectrum(table, file, numero++, entry.name(0), entry.sample()))
                return false;
        }
        return true;
    });
    if (stored)
        qDebug() << "insert success";
    return stored;
}

// Stores one corrected recipe as two rows, one in the formula table and one in ENR, within a
// single transaction. Both rows are built from the same lists, so their colorants and shares
// agree.
bool TxSql::storeCorrectedRecipe(const QString &formulaFile, const QString &name, const QString &colorantFile,
                                 const QString &dateTime, const QVector<CorrectedColorant> &colorants,
                                 QString *error)
{
    constexpr int rows = 6;
    const int count = std::min(int(colorants.size()), rows);
    StoredValueCheck check;
    check.name(tr("recipe name"), name);
    check.name(tr("formula file"), formulaFile);
    for (int k = 0; k < count; ++k)
        check.value(QStringLiteral("concentration%1").arg(k + 1), colorants[k].fraction, storedRange::recipeShare);
    if (refused("storeCorrectedRecipe:", check.error(), error))
        return false;
    QStringList numeroColumns, shareColumns, numbers, shares, names;
    QVariantList numeroValues, shareValues, nameValues;
    // Fills all six places whatever the recipe's size, so each column has a value. With four
    // colorants, places 5 and 6 get number 0, share 0 and an empty name; the chosen test also
    // keeps colorants[k] from being read past its end.
    for (int k = 0; k < rows; ++k) {
        const bool chosen = k < count;
        numeroColumns << QStringLiteral("numMatiere%1").arg(k + 1);
        shareColumns << QStringLiteral("concentration%1").arg(k + 1);
        numbers << QStringLiteral("N%1").arg(k + 1);
        names << QStringLiteral("E%1").arg(k + 1);
        shares << QStringLiteral("Q%1").arg(k + 1);
        numeroValues << (chosen ? colorants[k].numero : 0);
        shareValues << (chosen ? QVariant(colorants[k].fraction) : QVariant(0));
        nameValues << (chosen ? colorants[k].name : QString(""));
    }
    QStringList zeroColumns = ColourSchema::bandColumns(QStringLiteral("ref%1"));
    zeroColumns << ColourSchema::bandColumns(QStringLiteral("refN%1"));
    // One list of zeros serves both rows, so the ref and refN columns here and the Ref and RefN
    // columns of ENR must be equal in number.
    QVariantList zeros;
    for (int i = 0; i < zeroColumns.size(); ++i)
        zeros << 0;
    const QStringList formulaColumns = QStringList{"numero", "nom", "fichier", "fichMatiere", "dateHeure", "operateur",
                                                   "nbMatieresConstituantes"}
                                       + numeroColumns + shareColumns + zeroColumns;
    QStringList productionZeros = ColourSchema::bandColumns(QStringLiteral("Ref%1"));
    productionZeros << ColourSchema::bandColumns(QStringLiteral("RefN%1"));
    // ENR takes numbers, names, then shares, while the formula row has no names. Each value list
    // has to follow its own column list, because they are paired by position only.
    const QStringList productionColumns = QStringList{"NomForm", "NomProduit", "NomFile", "Ficmatiere", "dat", "Nombre"}
                                          + numbers + names + shares + productionZeros;
    const QVariantList productionValues = QVariantList{name, formulaFile, formulaFile, formulaFile, dateTime, count}
                                          + numeroValues + nameValues + shareValues + zeros;
    return quietTransaction([&]() {
        int numero = 0;
        if (!highestNumero(formules, formulaFile, numero))
            return false;
        const QVariantList formulaValues =
            QVariantList{numero + 1, name, formulaFile, colorantFile, dateTime, QStringLiteral("BDD"), count}
            + numeroValues + shareValues + zeros;
        // The ENR row is tried only after the formula row went in, and a failure of either makes
        // the whole step fail.
        return insertRow(formules, formulaColumns, formulaValues, Failure::Quiet)
               && insertRow(QStringLiteral("ENR"), productionColumns, productionValues, Failure::Quiet);
    }, error);
}

// Appends the entries to a spectrum table chosen by the caller. Values are checked first, then the
// table name, and only then is the connection needed.
bool TxSql::storeSpectra(const QString &table, const QString &file, const QVector<SampleEx> &entries,
                         QString *error)
{
    if (refused("storeSpectra:", spectraRefusal(file, entries), error))
        return false;
    // The name becomes part of the SQL text, where a table cannot be bound as a parameter, so it
    // is resolved through the schema and must be a spectrum table before it is used.
    const QString name = ColourSchema::table(table);
    if (!isSpectrumTable(name) || !ensureOpen()) {
        if (error)
            *error = database.isOpen() ? QStringLiteral("%1: not a table of records").arg(table)
                                       : database.lastError().text();
        return false;
    }
    const QStringList columns = QStringList{"nom", "fichier", "numero", "modemesure", "uv"} + spectrumColumns();
    return quietTransaction([&]() {
        QSqlQuery highest(database);
        const QString statement =
            QStringLiteral("SELECT numero FROM %1 WHERE fichier = ? ORDER BY numero DESC LIMIT 1").arg(name);
        if (!run(highest, statement, {file}, Failure::Quiet))
            return false;
        int numero = highest.next() ? highest.value(0).toInt() + 1 : 1;
        highest.finish();
        // Entries get consecutive numbers in list order: after a highest number of 12, three
        // entries become 13, 14 and 15. Each reflectance list must hold as many values as
        // spectrumColumns names, since values and columns pair by position.
        for (const SampleEx &entry : entries) {
            QVariantList values{entry.name(0), file, numero++, 1, 0};
            for (double value : entry.sample().reflectance)
                values << value;
            if (!insertRow(name, columns, values, Failure::Quiet))
                return false;
        }
        return true;
    }, error);
}

} // namespace kq
