/*
 * Lets the operator choose up to six colorants of one file, predicts their mixture as a sample in
 * the quality-control list, and then has an optimiser replace that sample with a matched one.
 * Initialization has to come first: it fills m_colorantData and m_mixture, and Automation works on
 * these, not on the current choice in the rows. m_formulationSpectrum links the two steps, as the
 * list entry is found again by its name and spectrum. The rows are filled from the top, each
 * choice enabling the next row.
 */
#include "AutomaticManualFormula.h"
#include "ui_AutomaticManualFormula.h"

#include "MessageBox.h"
#include "QualityControlEx.h"
#include "SampleEx.h"
#include "RecipeCalculation.h"
#include "TxSql.h"

#include <QButtonGroup>


namespace {

// The values are the button group's ids, so checkedId() can be compared with them directly.
enum MatchMode { ByCurve = 0, ByCoordinates = 1 };

// The sample's name, spelled as the quality-control list has always shown it.
const char *const formulationName = "Fomulation";

using kq::model;

QVector<double> spectrumOf(const tx::sample &record)
{
    return QVector<double>(record.reflectance, record.reflectance + tx::bandCount);
}

} // namespace

AutomaticManualFormula::AutomaticManualFormula(QWidget *parent)
    : QWidget(parent), ui(new Ui::AutomaticManualFormula), m_buttons(std::make_shared<QButtonGroup>())
{
    ui->setupUi(this);
    m_buttons->addButton(ui->radioButton_curve, ByCurve);
    m_buttons->addButton(ui->radioButton_coordinates, ByCoordinates);
    connect(m_buttons.get(), QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            [](QAbstractButton *) {});
    // The order matters: a row's index is its place in the chain of choices and also the index of
    // its amount in showAmounts.
    m_rows = {{ui->comboBox_colorant_1, ui->horizontalSlider_1, ui->checkBox_1, ui->lineEdit_value_1},
              {ui->comboBox_colorant_2, ui->horizontalSlider_2, ui->checkBox_2, ui->lineEdit_value_2},
              {ui->comboBox_colorant_3, ui->horizontalSlider_3, ui->checkBox_3, ui->lineEdit_value_3},
              {ui->comboBox_colorant_4, ui->horizontalSlider_4, ui->checkBox_4, ui->lineEdit_value_4},
              {ui->comboBox_colorant_5, ui->horizontalSlider_5, ui->checkBox_5, ui->lineEdit_value_5},
              {ui->comboBox_colorant_6, ui->horizontalSlider_6, ui->checkBox_6, ui->lineEdit_value_6}};
    for (int row = 0; row < m_rows.size(); ++row) {
        connect(m_rows[row].colorant, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, row](int index) { rowColorantChanged(row, index); });
    }
    ui->toolButton_optimisation->hide();
}

AutomaticManualFormula::~AutomaticManualFormula()
{
    delete ui;
}

void AutomaticManualFormula::updateColorantFiles()
{
    ui->comboBox_colorant_file->clear();
    // Adding to the emptied box makes its first file current, and that change runs
    // on_comboBox_colorant_file_currentIndexChanged, which reloads K1 and the rows.
    ui->comboBox_colorant_file->addItems(kq::TxSql::instance().colorantFiles());
}

void AutomaticManualFormula::updateLanguage()
{
    ui->retranslateUi(this);
}

void AutomaticManualFormula::on_comboBox_colorant_file_currentIndexChanged(const QString &file)
{
    m_k1 = kq::TxSql::instance().firstK1(file);
    // Only K1 depends on the file; the other four keep their values. The vector has to be rebuilt
    // here, as it holds copies.
    m_coefficients = {m_k1, m_ka2, m_kb2, m_kc2, m_kd2};
    // The extra entry takes index 0, so an index above 0 means a chosen colorant, while 0 and the
    // -1 of an empty box mean none. The other row methods test for exactly this.
    const QStringList names = QStringList{tr("(None)")} + kq::TxSql::instance().colorantNames(file);
    for (const Row &row : qAsConst(m_rows)) {
        // Clearing and refilling change the box's index to -1 and 0, and rowColorantChanged then
        // resets the row, so no amount of the former file remains.
        row.colorant->clear();
        row.colorant->addItems(names);
    }
}

// Taking a colorant away also resets all rows below it, which keeps the chosen rows free of gaps.
// Choosing one clears the row's old amount text and opens the next row.
void AutomaticManualFormula::rowColorantChanged(int row, int index)
{
    if (index <= 0) {
        resetRows(row);
        return;
    }
    m_rows[row].slider->setEnabled(true);
    m_rows[row].fixed->setEnabled(true);
    m_rows[row].value->clear();
    m_rows[row].value->setEnabled(true);
    if (row + 1 < m_rows.size())
        m_rows[row + 1].colorant->setEnabled(true);
}

void AutomaticManualFormula::resetRows(int first)
{
    for (int row = first; row < m_rows.size(); ++row) {
        const Row &widgets = m_rows[row];
        if (widgets.colorant->currentIndex() > 0) {
            // Without the blocker each change would call rowColorantChanged and start another
            // reset of the rows that this loop is already going through.
            const QSignalBlocker blocker(widgets.colorant);
            widgets.colorant->setCurrentIndex(0);
        }
        widgets.slider->setValue(0);
        widgets.fixed->setChecked(false);
        widgets.value->clear();
        widgets.colorant->setEnabled(row == 0);
        widgets.slider->setEnabled(false);
        widgets.fixed->setEnabled(false);
        widgets.value->setEnabled(false);
    }
}

// Stops at the first row without a colorant, so name i belongs to row i.
QStringList AutomaticManualFormula::chosenColorants() const
{
    QStringList names;
    for (const Row &row : m_rows) {
        if (row.colorant->currentIndex() <= 0)
            break;
        names << row.colorant->currentText();
    }
    return names;
}

void AutomaticManualFormula::on_toolButton_initialization_clicked()
{
    if (!model().hasStandarSample()) {
        warningBox(tr("Please set the standard!"));
        return;
    }
    const QStringList names = chosenColorants();
    // The minimum depends on the mode: three colorants are refused by coordinates but accepted by
    // curve.
    if (m_buttons->checkedId() == ByCoordinates && names.size() < 4) {
        warningBox(tr("It needs at least 4 colorants!"));
        return;
    }
    if (m_buttons->checkedId() == ByCurve && names.size() < 2) {
        warningBox(tr("It needs at least 2 colorants!"));
        return;
    }
    m_colorantData.clear();
    kq::TxSql::instance().colorants(ui->comboBox_colorant_file->currentText(), names, m_colorantData);
    // One default entry for each colorant read from the database. A mixture that is not empty also
    // tells Automation that Initialization has run.
    m_mixture = QVector<tx::letdown>(m_colorantData.size());
    const tx::sample predicted = model().predictSample(m_colorantData, m_mixture, m_factor, m_coefficients);
    m_formulationSpectrum = spectrumOf(predicted);
    model().addSample(kq::SampleEx(QString::fromLatin1(formulationName), predicted, kq::OriginNone));
}

// Searches from the end, so the latest of several equal entries is taken. The spectra must be
// exactly equal, and an entry of the same name with another spectrum is passed over. The pointer
// leads into the model's list and must not be kept once that list changes.
tx::sample *AutomaticManualFormula::formulationSample()
{
    QVector<kq::SampleEx> &samples = model().samples();
    for (int index = samples.size() - 1; index >= 0; --index) {
        if (samples[index].name(0) == QLatin1String(formulationName)
            && spectrumOf(samples[index].sample()) == m_formulationSpectrum) {
            return &samples[index].sample();
        }
    }
    return nullptr;
}

void AutomaticManualFormula::on_toolButton_automation_clicked()
{
    tx::sample *entry = m_mixture.isEmpty() ? nullptr : formulationSample();
    if (!entry) {
        warningBox(tr("Please initialize first!"));
        return;
    }
    tx::sample predicted;
    predicted.flag_spec = 1;
    double dE = 0.0;
    double meta = 0.0;
    QVector<double> amounts;
    if (m_buttons->checkedId() == ByCoordinates)
        model().matchByCoordinates(predicted, dE, meta, amounts, m_colorantData, m_mixture, m_factor, m_coefficients);
    else
        model().matchByCurve(predicted, dE, meta, amounts, m_colorantData, m_mixture, m_factor, m_coefficients);
    // The whole record is overwritten next, so the entry's visible setting is carried over first.
    predicted.visible = entry->visible;
    *entry = predicted;
    // Must follow each write to the entry, or the next Automation would not find it.
    m_formulationSpectrum = spectrumOf(predicted);
    showAmounts(amounts);
    model().emitSampleChanged();
}

void AutomaticManualFormula::showAmounts(const QVector<double> &amounts)
{
    // The slider works in whole positions, so its end and the amounts go through the same
    // amountPosition conversion. The range is set before the value because a slider cuts a value
    // to the range it has at that moment.
    const int maximum = tx::amountPosition(kq::QualityControlEx::quantityForFormulation());
    for (int i = 0; i < amounts.size() && i < m_rows.size(); ++i) {
        m_rows[i].value->setText(tx::amountText(amounts[i]));
        m_rows[i].slider->setMinimum(0);
        m_rows[i].slider->setMaximum(maximum);
        m_rows[i].slider->setValue(tx::amountPosition(amounts[i]));
    }
}

void AutomaticManualFormula::on_toolButton_optimisation_clicked()
{
}

void AutomaticManualFormula::on_toolButton_save_clicked()
{
}
