#include "Characterization.h"
#include "ui_Characterization.h"

#include "ColorantStore.h"
#include "LetdownPairs.h"
#include "MessageBox.h"
#include "TxSql.h"

#include <QIcon>
#include <QSignalBlocker>

// The characterization window's intake: the curves of a spectral file dropped on the letdown
// box, and the stored letdowns of the chosen colorant, each turned into a letdown of the
// working set with its identity, pair table and source.

using kq::model;

// A report of a curve that the current drop has not yet reported belongs to that drop;
// any other report starts a new drop. Counting reports alone would not do: a warning of the
// intake runs an event loop between the reports of one drop.
void Characterization::letdownChange(const QString &text)
{
    if (m_dropReportsToSkip.removeOne(text))
        return;
    m_dropReportsToSkip.clear();
    for (const QListWidgetItem *item : ui->listWidget_curves->selectedItems())
        m_dropReportsToSkip << item->text();
    m_dropReportsToSkip.removeOne(text);
    letdownIntake();
}

bool Characterization::hasColorantNames()
{
    if (ui->comboBox_colorant_file->currentText().isEmpty()) {
        warningBox(tr("You must input a colorant file name!"));
        return false;
    }
    if (ui->comboBox_colorant->currentText().isEmpty()) {
        warningBox(tr("You must input a colorant name!"));
        return false;
    }
    return true;
}

bool Characterization::hasNamesForIntake()
{
    if (!hasColorantNames())
        return false;
    if (ui->comboBox_spectral_file->currentText().trimmed().isEmpty()) {
        warningBox(tr("You must input the spectres files!!"));
        return false;
    }
    return true;
}

void Characterization::letdownIntake()
{
    if (!hasNamesForIntake())
        return;
    QVector<int> rows;
    for (int row = 0; row < ui->listWidget_curves->count(); ++row) {
        if (ui->listWidget_curves->item(row)->isSelected())
            rows << row;
    }
    if (refusesTooManyLetdowns(letdowns->size() + rows.size()))
        return;
    {
        QSignalBlocker blocker(ui->comboBox_letdown);
        for (int row : qAsConst(rows))
            takeLetdown(row);
    }
    ui->comboBox_letdown->setCurrentIndex(-1);
    tx::markPairs(letdownTables->data(), letdowns->constData(), letdowns->size());
    updateTableRowCount();
    // A stored record of the letdowns would now bring back another number of letdowns than
    // the identities and tables describe.
    model().clearRecordHistory();
    if (!letdowns->isEmpty())
        ui->comboBox_letdown->setCurrentIndex(ui->comboBox_letdown->count() - 1);
}

bool Characterization::refusesTooManyLetdowns(int count)
{
    if (count <= tx::maximumLetdowns)
        return false;
    warningBox(tr("At most 21 letdowns can be characterized together!"));
    return true;
}

// A curve without its stored spectrum is left out.
bool Characterization::takeLetdown(int row)
{
    if (row >= curveNumeros.size())
        return false;
    const QString text = ui->listWidget_curves->item(row)->text();
    kq::ColorantIdentity curve;
    curve.clear();
    curve.setName(text.trimmed());
    curve.setLabel(text);
    curve.setSpectralFile(ui->comboBox_spectral_file->currentText().trimmed());
    curve.setNumero(curveNumeros[row]);
    curve.setMixNumero(0);
    tx::letdown record;
    if (!ColorantStore::letdownFromStoredSpectrum(curve.spectralFile(), curve.numero(), saundersonCoefficients(), record))
        return false;
    ui->comboBox_letdown->addItem(QIcon(), curve.label());
    letdownOrigins << kq::LetdownSource(curve.spectralFile(), curve.numero());
    letdowns->append(record);
    letdownIdentities->append(curve);
    letdownTables->append(tx::letdownTable());
    return true;
}

QVector<double> Characterization::saundersonCoefficients() const
{
    const kq::QualityControlEx &current = model();
    return {current.k1(), current.ka2(), current.kb2(), current.kc2(), current.kd2()};
}

// Stored letdowns ------------------------------------------------------------------------

void Characterization::loadStoredColorant()
{
    StoredColorant stored;
    const bool read = ColorantStore::load(colorantFile, colorantNumero, saundersonCoefficients(), *colorant, stored);
    if (stored.hasColorantRow) {
        showNature(stored.nature);
        ui->lineEdit_price->setText(QString::number(stored.price, 'g', 6));
        emit model().enableKSLessage(true);
    }
    if (!read) {
        warningBox(kq::TxSql::instance().passingFailure());
        return;
    }
    showStoredLetdowns(stored.letdowns);
}

void Characterization::showNature(int nature)
{
    if (nature == 1)
        ui->radioButton_nature_white->setChecked(true);
    else if (nature == 2)
        ui->radioButton_nature_black->setChecked(true);
    else
        ui->radioButton_nature_other->setChecked(true);
}

// The rows of a set too large stay as they are in the database.
void Characterization::showStoredLetdowns(const QVector<StoredLetdown> &stored)
{
    if (stored.isEmpty() || refusesTooManyLetdowns(stored.size()))
        return;
    {
        QSignalBlocker blocker(ui->comboBox_letdown);
        for (const StoredLetdown &entry : stored) {
            ui->comboBox_letdown->addItem(QIcon(), entry.identity.name());
            letdownSources->append(entry.source);
            letdownOrigins.append(entry.source);
            letdowns->append(entry.letdown);
            letdownTables->append(tx::letdownTable());
            letdownIdentities->append(entry.identity);
        }
    }
    for (const kq::SampleEx &entry : ColorantStore::sourceSpectra(*letdownSources)) {
        model().letdownSamples().append(entry);
        if (ui->checkBox_fitting_only->isChecked())
            model().addSample(entry);
    }
    ui->comboBox_letdown->setCurrentIndex(-1);
    tx::markPairs(letdownTables->data(), letdowns->constData(), letdowns->size());
    computeMixComponents();
    ui->tableWidget->clearContents();
    updateTableRowCount();
    ui->comboBox_letdown->setCurrentIndex(0);
}
