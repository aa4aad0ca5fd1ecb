/*
 * Runs a modeless dialog that sorts one file's records by closeness to a source curve and hands
 * the picked ones to the quality-control model. Choosing a type fills the file list, choosing a
 * file fills the record list, and a search refills that list nearest first. A drop sets the
 * source, which a search needs beforehand. List rows and recordNumeros are filled in step, so a
 * row's position gives its record number. OK uses that number to read the spectrum from the
 * database again instead of keeping the searched spectra in memory.
 */
#include "ApproachSearch.h"
#include "ui_ApproachSearch.h"

#include "ApproachSearchCalculation.h"
#include "CLogManager.h"
#include "MessageBox.h"
#include "QualityControlEx.h"
#include "RecordReference.h"
#include "SampleEx.h"
#include "TableHelpers.h"
#include "TxSql.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// Tables of the file types, in the order of the type list.
const char *const fileTables[] = {"SPECTRES", "STANDARD", "FORMULES"};
// Index of STANDARD in fileTables and of its entry in the type list; the two orders must stay the
// same.
constexpr int standardType = 1;

using kq::model;

tx::NearestSettings currentSettings()
{
    // Read anew for each search, so a change of illuminant or formula counts from the next search
    // on. The weighting tables are borrowed pointers into the model.
    const illuminantEx &tables = model().illuminants();
    tx::NearestSettings settings;
    settings.w1 = tables.illuminant1();
    settings.w2 = tables.illuminant2();
    settings.w3 = tables.illuminant3();
    settings.system = kq::QualityControlEx::cieSystem();
    settings.formula = kq::QualityControlEx::cieDiff();
    return settings;
}

// The first record's 32 values: a file may hold one number twice.
bool copySpectrum(const QVector<double> &values, tx::sample &record)
{
    // A shorter result, such as the empty one for a missing record, leaves the target untouched.
    if (values.size() < tx::bandCount)
        return false;
    std::copy(values.constBegin(), values.constBegin() + tx::bandCount, record.reflectance);
    return true;
}

} // namespace

ApproachSearch::ApproachSearch(QWidget *parent)
    : QDialog(parent), ui(new Ui::ApproachSearch)
{
    // This also connects the on_... slots by name, so the list changes below already run them.
    ui->setupUi(this);
    ui->comboBox_file_type->clear();
    ui->comboBox_file->clear();
    ui->listWidget_records->clear();
    ui->lineEdit_source_curve->clear();
    ui->comboBox_file_type->addItem(tr("spectrum"));
    ui->comboBox_file_type->addItem(tr("standard"));
    ui->comboBox_file_type->addItem(tr("formula"));
    // Adding the first entry to the empty box made it current and loaded its files; going back to
    // -1 empties them, so the dialog opens with nothing chosen.
    ui->comboBox_file_type->setCurrentIndex(-1);
    ui->comboBox_file->setCurrentIndex(-1);
    // The structured form of a drop keeps names with commas whole.
    connect(ui->lineEdit_source_curve, &TxLineEdit::dropRecord, this, &ApproachSearch::dropSource);
    connect(&model(), &kq::QualityControlEx::languageChanged, this, &ApproachSearch::retranslate);
}

ApproachSearch::~ApproachSearch()
{
    delete ui;
}

void ApproachSearch::keyPressEvent(QKeyEvent *event)
{
    // QDialog would close on Escape; ignoring the key here keeps the search and its results open.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ApproachSearch::retranslate()
{
    ui->retranslateUi(this);
    const QStringList types{tr("spectrum"), tr("standard"), tr("formula")};
    // Renaming entries in place keeps the current index. Clearing and refilling the box would run
    // the type slot and lose the chosen file and the record list.
    for (int i = 0; i < types.size(); ++i)
        ui->comboBox_file_type->setItemText(i, types[i]);
}

QString ApproachSearch::table() const
{
    const int type = ui->comboBox_file_type->currentIndex();
    return type >= 0 && type < 3 ? QString::fromLatin1(fileTables[type]) : QString();
}

QString ApproachSearch::chosenFile() const
{
    return ui->comboBox_file->currentIndex() < 0 ? QString() : ui->comboBox_file->currentText().trimmed();
}

void ApproachSearch::on_comboBox_file_type_currentIndexChanged(int index)
{
    ui->comboBox_file->clear();
    ui->listWidget_records->clear();
    if (index < 0 || index > 2)
        return;
    for (const QString &name : kq::TxSql::instance().files(QString::fromLatin1(fileTables[index]))) {
        const QString file = name.trimmed();
        // Names that differ only in outer spaces become equal once trimmed: "A" and "A " give one
        // entry. Case still separates "A" from "a".
        if (ui->comboBox_file->findText(file, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            ui->comboBox_file->addItem(file);
    }
    showWholeTexts(ui->comboBox_file);
    // The first file added became current and its records were loaded; -1 runs the file slot
    // again, which clears them until the operator chooses.
    ui->comboBox_file->setCurrentIndex(-1);
}

void ApproachSearch::on_comboBox_file_currentIndexChanged(const QString &)
{
    // Cleared together with the list, before the early return, so no numbers of the former file
    // outlive its rows.
    recordNumeros.clear();
    ui->listWidget_records->clear();
    if (ui->comboBox_file->currentIndex() < 0 || table().isEmpty())
        return;
    QVector<QString> names;
    kq::TxSql::instance().recordList(table(), chosenFile(), names, recordNumeros);
    for (const QString &name : names)
        ui->listWidget_records->addItem(name.trimmed());
    showWholeTexts(ui->listWidget_records);
}

void ApproachSearch::dropSourceCurve(const QString &text)
{
    // Empty text gives an invalid reference, which dropSource takes as a request for the
    // quality-control table's current entry.
    dropSource(text.isEmpty() ? RecordReference() : RecordReference::fromText(text));
}

void ApproachSearch::dropSource(const RecordReference &record)
{
    if (!record.isValid())
        takeQualityControlSource();
    else
        takeStoredSource(record);
}

void ApproachSearch::takeStoredSource(const RecordReference &record)
{
    QString sourceTable;
    if (record.sourceTag() == QLatin1String("fromSpecFile"))
        sourceTable = QStringLiteral("SPECTRES");
    else if (record.sourceTag() == QLatin1String("fromFoFile"))
        sourceTable = QStringLiteral("FORMULES");
    else
        return;
    const QVector<double> values =
        kq::TxSql::instance().reflectanceByNumero(sourceTable, record.fileName(), record.number());
    if (!copySpectrum(values, sourceCurve)) {
        // The record is gone: no curve of that name to compare with.
        hasSource = false;
        ui->lineEdit_source_curve->clear();
        return;
    }
    // Marks the curve as having a spectrum, so a search computes X, Y, Z from it rather than using
    // those already in the sample.
    sourceCurve.flag_spec = 1;
    hasSource = true;
    ui->lineEdit_source_curve->setText(record.name());
}

void ApproachSearch::takeQualityControlSource()
{
    // With a standard present, row 0 is the standard and the samples start at row 1: row 3 is then
    // sample 2, but sample 3 without a standard. With no current row the former source stays.
    const int row = model().currentRow();
    const bool hasStandard = model().hasStandarSample();
    const kq::SampleEx *entry = nullptr;
    if (hasStandard && row == 0)
        entry = &model().standarSamples().first();
    else if (row >= 0) {
        const int index = hasStandard ? row - 1 : row;
        if (index < model().samples().size())
            entry = &model().samples()[index];
    }
    if (!entry)
        return;
    // The whole sample is copied, so later changes to the table entry don't reach the source.
    sourceCurve = entry->sample();
    hasSource = true;
    ui->lineEdit_source_curve->setText(entry->name(0));
}

void ApproachSearch::on_btnSearch_clicked()
{
    if (ui->comboBox_file_type->currentIndex() < 0)
        return;
    if (ui->lineEdit_source_curve->text().isEmpty() || !hasSource) {
        warningBox(tr("please set the source curve!"));
        return;
    }
    QVector<QVector<double>> spectra;
    QVector<int> numeros;
    QVector<QString> names;
    kq::TxSql::instance().allReflectances(table(), chosenFile(), spectra, numeros, names);
    const tx::NearestSettings settings = currentSettings();
    const tx::NearestCriterion criterion = ui->radioButton_GenMi->isChecked() ? tx::NearestCriterion::Correlation
                                                                             : tx::NearestCriterion::ColourDifference;
    // Preparation overwrites the coordinates, so it works on a copy, once for all records;
    // sourceCurve stays as it was taken for a later search under other settings.
    tx::sample source = sourceCurve;
    tx::prepareNearestSource(&source, settings);
    QVector<double> values;
    for (const QVector<double> &spectrum : spectra) {
        tx::sample record;
        copySpectrum(spectrum, record);
        values << tx::nearestValue(record.reflectance, source, settings, criterion);
    }
    ui->listWidget_records->clear();
    recordNumeros.clear();
    // Each index points into the unsorted arrays. Values 2.5, 0.4, 1.1 rank as 1, 2, 0, and name
    // and number are taken by the same index to keep rows and recordNumeros aligned.
    for (int index : tx::rankNearest(values, numeros)) {
        ui->listWidget_records->addItem(names[index]);
        recordNumeros << numeros[index];
    }
    showWholeTexts(ui->listWidget_records);
}

void ApproachSearch::on_pushButton_cancel_clicked()
{
    close();
}

QVector<int> ApproachSearch::selectedRows() const
{
    // Collected from top to bottom, so after a search the samples are added nearest first.
    QVector<int> rows;
    for (int row = 0; row < ui->listWidget_records->count(); ++row) {
        if (ui->listWidget_records->item(row)->isSelected())
            rows << row;
    }
    return rows;
}

bool ApproachSearch::readRecord(int row, tx::sample &record) const
{
    // A row without a number yields -1 instead of an out-of-range read.
    const int numero = recordNumeros.value(row, -1);
    if (!copySpectrum(kq::TxSql::instance().reflectanceByNumero(table(), chosenFile(), numero), record)) {
        CLogManager::instance().log(1, "%s: record %d of %s is gone", qUtf8Printable(table()), numero,
                                    qUtf8Printable(chosenFile()));
        return false;
    }
    record.flag_spec = 1;
    record.visible = 1;
    return true;
}

void ApproachSearch::on_pushButton_ok_clicked()
{
    if (!ui->listWidget_records->currentItem() || table().isEmpty())
        return;
    const QVector<int> rows = selectedRows();
    if (ui->comboBox_file_type->currentIndex() == standardType) {
        tx::sample record;
        // There is one standard, so no selection or several rows change nothing.
        if (rows.size() == 1 && readRecord(rows.first(), record)) {
            const QString name = ui->listWidget_records->item(rows.first())->text().trimmed();
            model().setStandarSample(kq::SampleEx(name, record, kq::OriginNone));
        }
        return;
    }
    for (int row : rows) {
        tx::sample record;
        // A record that is gone is skipped and the remaining rows are still added.
        if (!readRecord(row, record))
            continue;
        kq::SampleEx entry(record);
        entry.setName(ui->listWidget_records->item(row)->text());
        model().addSample(entry);
    }
}

void ApproachSearch::on_radioButton_dE_clicked()
{
}

void ApproachSearch::on_radioButton_GenMi_clicked()
{
}

void openApproachSearch()
{
    auto *search = new ApproachSearch(nullptr);
    search->setAttribute(Qt::WA_DeleteOnClose);
    // Set before show(), because changing the flags of a visible window hides it.
    search->setWindowFlags(search->windowFlags() | Qt::WindowStaysOnTopHint);
    search->show();
}
