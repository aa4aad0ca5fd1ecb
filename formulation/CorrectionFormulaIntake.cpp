/*
 * A drop on a repro field becomes row settings and, for repro 1, the batch spectrum. reproUpdate
 * tells the field by the signal's sender and loads a record by file and numero or, without a valid
 * record, the current entry of the quality-control table. Both ways choose colorants by their
 * numero's position in m_colorantNumeros, so any change of colorant file has to come before the
 * rows are set. Separately, loadColorants reads price, K and S for the chosen rows into
 * m_colorants, in row order.
 */
#include "CorrectionFormula.h"
#include "ui_CorrectionFormula.h"

#include "ColourSchema.h"
#include "CorrectionCalculation.h"
#include "MessageBox.h"
#include "QualityControlEx.h"
#include "RecordReference.h"
#include "TxSql.h"

// The recipe correction window's intake: the batch and recipe records dropped on its repro
// fields, stored or from the quality-control table, and the K and S of the chosen colorants,
// read from the colour database.

namespace {

using kq::model;

// These origins supply a spectrum and a name; the colorant rows stay as they are. An entry whose
// origin is neither here nor in isRecipeOrigin is not taken in at all.
bool isMeasuredOrigin(int origin)
{
    return origin == kq::OriginSpectrumRecord || origin == kq::OriginStandardRecord || origin == kq::OriginMeasurement
           || origin == kq::OriginPredictedLetdown || origin == kq::OriginUnused;
}

bool isRecipeOrigin(int origin)
{
    return origin == kq::OriginRecipeRecord || origin == kq::OriginCorrectedRecipe
           || origin == kq::OriginCombinationRecipe || origin == kq::OriginAutomaticMatch;
}

// The columns of one stored row, or false when the table has no such row.
bool readRow(const QString &table, const QString &file, int numero, const QStringList &columns,
             QVector<QList<QVariant>> &values)
{
    // SQL cannot bind a table name, so it goes into the text, while file and numero are bound.
    // Should several rows share both, the one with the lowest rowid is taken. Callers read the
    // result as values[column].value(0), in the order of the columns they asked for.
    const QString statement =
        QStringLiteral("SELECT * FROM %1 WHERE FICHIER = ? AND NUMERO = ? ORDER BY rowid LIMIT 1").arg(table);
    return kq::TxSql::instance().selectColumns(statement, {file, numero}, columns, values);
}

// Samples hold reflectance in percent and the batch factor holds fractions: 45.0 becomes 0.45.
void copyPercent(const double *percent, double *fraction)
{
    for (int band = 0; band < tx::bandCount; ++band)
        fraction[band] = percent[band] * 0.01;
}

} // namespace

// Intake

void CorrectionFormula::reproUpdate(const RecordReference &record)
{
    auto *target = qobject_cast<QLineEdit *>(sender());
    if (target != ui->lineEdit_repro && target != ui->lineEdit_repro2)
        return;
    // This path sets the field's text itself, and only when it accepts the entry, so an unsuitable
    // entry leaves the field as it was.
    if (!record.isValid()) {
        loadQualityControlEntry(target);
        return;
    }
    const bool repro1 = target == ui->lineEdit_repro;
    const bool found = repro1 ? loadRepro1Record(record.fileName(), record.sourceTag(), record.number())
                              : loadRepro2Record(record.fileName(), record.sourceTag(), record.number());
    // A record that is gone leaves the field empty, so that Initialization asks for it
    // again rather than run on the spectrum of the record dropped before.
    target->setText(found ? record.name() : QString());
    if (!repro1)
        ui->checkBox_repro2->setChecked(true);
}

bool CorrectionFormula::loadRepro1Record(const QString &file, const QString &tag, int numero)
{
    if (tag == QLatin1String("fromSpecFile"))
        return readSpectrum(QStringLiteral("SPECTRES"), file, numero, true);
    // The spectrum comes first, and the recipe is read only if that succeeded; both must be found
    // for the record to count as found.
    if (tag == QLatin1String("fromFoFile"))
        return readSpectrum(QStringLiteral("FORMULES"), file, numero, true) && loadStoredRecipe(file, numero, false);
    // Any other tag reads nothing and still counts as found, so the field takes the record's name.
    return true;
}

bool CorrectionFormula::loadRepro2Record(const QString &file, const QString &tag, int numero)
{
    if (tag == QLatin1String("fromSpecFile"))
        return readSpectrum(QStringLiteral("SPECTRES"), file, numero, false);
    if (tag == QLatin1String("fromFoFile"))
        return readSpectrum(QStringLiteral("FORMULES"), file, numero, false) && loadStoredRecipe(file, numero, true);
    return true;
}

bool CorrectionFormula::readSpectrum(const QString &table, const QString &file, int numero, bool intoBatch)
{
    QVector<QList<QVariant>> values;
    if (!readRow(table, file, numero, kq::ColourSchema::bandColumns(QStringLiteral("ref%1")), values))
        return false;
    // For repro 2 the spectrum is not kept; there the read only establishes that the row exists.
    if (intoBatch) {
        for (int band = 0; band < tx::bandCount; ++band)
            m_batchFactor.reflectance[band] = values[band].value(0).toDouble() * 0.01;
    }
    return true;
}

// Rows of colorants the current file does not hold stay as they were; the recipe's own
// colorant file is chosen first for repro 2 only.
bool CorrectionFormula::loadStoredRecipe(const QString &file, int numero, bool repro2)
{
    const int count = tx::storedColorantCount(kq::TxSql::instance().formulaColorantCount(file, numero));
    QStringList columns{QStringLiteral("fichMatiere")};
    // After the file name in column 0 the columns come in pairs: colorant k at 2k - 1 and its
    // concentration at 2k, so colorant 3 is read from columns 5 and 6.
    for (int k = 1; k <= count; ++k)
        columns << QStringLiteral("numMatiere%1").arg(k) << QStringLiteral("concentration%1").arg(k);
    QVector<QList<QVariant>> values;
    if (!readRow(QStringLiteral("FORMULES"), file, numero, columns, values))
        return false;
    if (repro2)
        selectColorantFile(values[0].value(0).toString());
    const double batchQuantity = model().batchQuantity();
    for (int k = 1; k <= std::min(count, int(rowCount)); ++k) {
        if (!selectColorant(k, values[2 * k - 1].value(0).toInt()))
            continue;
        const double concentration = values[2 * k].value(0).toDouble();
        Row &row = m_rows[k - 1];
        // Repro 1 shows the quantity in the batch, repro 2 the concentration itself: with a batch
        // quantity of 500 and a concentration of 0.02, repro 1 gets 10.00 and repro 2 gets 0.02.
        // The slider follows the unscaled concentration in both cases.
        if (repro2)
            row.repro2->setText(QString::number(concentration, 'f', 2));
        else
            row.repro1->setText(QString::number(batchQuantity * concentration, 'f', 2));
        row.slider->setValue(tx::sliderPosition(concentration));
    }
    // A recipe of four colorants empties rows 5 and 6; with six or more there is nothing left to
    // empty.
    clearRowsFrom(count + 1);
    return true;
}

void CorrectionFormula::loadQualityControlEntry(QLineEdit *target)
{
    const kq::QualityControlEx &values = model();
    const int offset = values.hasStandarSample() ? 1 : 0;
    // With a standard present, table row 0 is the standard and the samples start at row 1, so the
    // standard comes out as -1 and table row 3 as sample 2. A current row of -1 falls below
    // -offset either way and is rejected.
    const int row = values.currentRow() - offset;
    if (row < -offset || row >= values.samples().size())
        return;
    const kq::SampleEx entry = row < 0 ? values.standarSamples().first() : values.samples().at(row);
    const int origin = entry.origin();
    if (!isMeasuredOrigin(origin) && !isRecipeOrigin(origin))
        return;
    if (target == ui->lineEdit_repro)
        copyPercent(entry.sample().reflectance, m_batchFactor.reflectance);
    if (isRecipeOrigin(origin)) {
        // Unlike a stored recipe, an entry brings its colorant file along for both repro fields.
        // It is selected before the numeros are looked up.
        selectColorantFile(entry.colorantFile());
        const kq::Composition composition = entry.composition();
        const double scale = tx::compositionScale(composition.second);
        // Numeros and quantities are separate lists, so the shorter one sets how many pairs can be
        // read.
        const int count = std::min(composition.first.size(), composition.second.size());
        for (int k = 1; k <= std::min(count, int(rowCount)); ++k) {
            if (!selectColorant(k, composition.first[k - 1]))
                continue;
            const double quantity = composition.second[k - 1];
            Row &recipeRow = m_rows[k - 1];
            (target == ui->lineEdit_repro ? recipeRow.repro1 : recipeRow.repro2)
                ->setText(QString::number(scale * quantity, 'f', 4));
            recipeRow.slider->setValue(tx::sliderPosition(quantity));
        }
        if (target == ui->lineEdit_repro2)
            ui->checkBox_repro2->setChecked(true);
        clearRowsFrom(count + 1);
    }
    target->setText(entry.name(0));
}

// A name that is not in the list leaves the current file selected.
void CorrectionFormula::selectColorantFile(const QString &file)
{
    for (int i = 0; i < ui->comboBox_colorant_file->count(); ++i) {
        if (ui->comboBox_colorant_file->itemText(i) == file)
            ui->comboBox_colorant_file->setCurrentIndex(i);
    }
}

bool CorrectionFormula::selectColorant(int row, int numero)
{
    const int position = m_colorantNumeros.indexOf(numero);
    if (position < 0)
        return false;
    // Entry 0 of the box stands for no colorant, so the colorant at position 2 of
    // m_colorantNumeros is entry 3.
    m_rows[row - 1].colorant->setCurrentIndex(position + 1);
    return true;
}

void CorrectionFormula::clearRowsFrom(int row)
{
    for (int r = row; r <= rowCount; ++r) {
        m_rows[r - 1].colorant->setCurrentIndex(0);
        m_rows[r - 1].slider->setValue(0);
    }
}

// Record r belongs to row r + 1, which relies on the chosen rows being consecutive from row 1. On
// false, m_colorants holds just the rows before the failing one and must not be used.
bool CorrectionFormula::loadColorants()
{
    m_colorants.clear();
    const int chosen = chosenColorants().size();
    for (int r = 0; r < chosen; ++r) {
        tx::colorant record;
        if (!loadColorant(r, record))
            return false;
        m_colorants << record;
    }
    return true;
}

// A colorant without its price row ends the loading without a word, one without its
// coefficient rows with a warning that names it.
bool CorrectionFormula::loadColorant(int row, tx::colorant &record)
{
    int numero = 0;
    if (!rowNumero(row, numero))
        return false;
    const QString file = ui->comboBox_colorant_file->currentText().trimmed();
    QVector<QList<QVariant>> price;
    if (!readRow(QStringLiteral("MATIERES"), file, numero, {QStringLiteral("prix")}, price))
        return false;
    record.price = price[0].value(0).toDouble();
    QVector<double> types, first, second, third;
    kq::TxSql &sql = kq::TxSql::instance();
    sql.coefficients(QStringLiteral("COEFK"), file, numero, types, first, second, third);
    // K is converted before the same four lists are passed again for S.
    bool complete = tx::coefficientsFromRows(record.coefK, record.typek, types, first, second, third);
    sql.coefficients(QStringLiteral("COEFS"), file, numero, types, first, second, third);
    complete = complete && tx::coefficientsFromRows(record.coefS, record.typeS, types, first, second, third);
    if (!complete) {
        warningBox(tr("The colorant %1 has no K and S coefficients in the colorant file %2.")
                       .arg(m_rows[row].colorant->currentText(), file));
    }
    return complete;
}
