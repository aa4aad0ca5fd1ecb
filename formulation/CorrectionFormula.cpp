/*
 * Runs the recipe correction window: rows of colorants and quantities become shares, a predicted
 * reflectance and a "correct" sample in the model. Initialization loads the colorants, computes
 * the batch factor and adds that sample; automation and the slider search refuse to run without
 * it. Both switch m_colorants and m_mixture from row order to a working order with the variable
 * rows first, optimise, switch back and show the result. The shares live in m_mixture as fractions
 * of 1; the sliders show them in parts of 10000, the sum column as percent, or as amounts once
 * additions are computed.
 */
#include "CorrectionFormula.h"
#include "ui_CorrectionFormula.h"

#include "CorrectionCalculation.h"
#include "FormulaSaveDlg.h"
#include "MessageBox.h"
#include "QualityControlEx.h"
#include "RecipePrediction.h"
#include "RecordReference.h"
#include "TableHelpers.h"
#include "TxSql.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>

namespace {

using kq::model;

// The number a field holds, 0 when it is empty or holds no number.
double fieldValue(const QLineEdit *field)
{
    return field->text().trimmed().toDouble();
}

} // namespace

CorrectionFormula::CorrectionFormula(QWidget *parent)
    : QWidget(parent), ui(new Ui::CorrectionFormula), m_methodGroup(std::make_shared<QButtonGroup>())
{
    ui->setupUi(this);
    // The rows must be collected before connectRows and every other method that walks m_rows, and
    // only after setupUi has created the widgets they point to.
    collectRows();
    connect(ui->lineEdit_repro, &TxLineEdit::dropRecord, this, &CorrectionFormula::reproUpdate);
    connect(ui->lineEdit_repro2, &TxLineEdit::dropRecord, this, &CorrectionFormula::reproUpdate);
    // The ids matter: the automation runs correctByCurve for checked id 0 and correctByCoordinates
    // otherwise.
    m_methodGroup->addButton(ui->radioButton_curve, 0);
    m_methodGroup->addButton(ui->radioButton_coordinates, 1);
    m_methodGroup->setExclusive(true);
    connectRows();
    ui->label_add->hide();
    ui->label_equal->hide();
    ui->lineEdit_add_sum->hide();
    const kq::QualityControlEx &values = model();
    m_coefficients = {values.k1(), values.ka2(), values.kb2(), values.kc2(), values.kd2()};
}

CorrectionFormula::~CorrectionFormula()
{
    delete ui;
}

// Finds each row's widgets by object name, so the form must hold one set numbered from 1 to
// rowCount; row index 2 uses comboBox_colorant_3. findChild gives null for a missing name, and the
// pointers are used without a check, except for fixed.
void CorrectionFormula::collectRows()
{
    m_rows.resize(rowCount);
    for (int r = 1; r <= rowCount; ++r) {
        Row &row = m_rows[r - 1];
        const auto name = [r](const char *pattern) { return QString::fromLatin1(pattern).arg(r); };
        row.colorant = findChild<QComboBox *>(name("comboBox_colorant_%1"));
        row.slider = findChild<QSlider *>(name("horizontalSlider_%1"));
        // The first row has no fix box and so always varies. Code that walks all rows must test
        // fixed for null; loops that start at row 1 need not.
        row.fixed = r > 1 ? findChild<QCheckBox *>(name("checkBox_%1")) : nullptr;
        row.repro1 = findChild<QLineEdit *>(name("lineEdit_repro1_%1"));
        row.repro2 = findChild<QLineEdit *>(name("lineEdit_repro2_%1"));
        row.addition = findChild<QLineEdit *>(name("lineEdit_add_%1"));
        row.sum = findChild<QLineEdit *>(name("lineEdit_sum_%1"));
        row.slider->setMaximum(tx::sliderScale);
    }
}

void CorrectionFormula::connectRows()
{
    for (Row &row : m_rows) {
        // updateColorant finds its row by comparing sender() with these boxes, so it works only
        // when called through this connection.
        connect(row.colorant, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CorrectionFormula::updateColorant);
        if (row.fixed)
            connect(row.fixed, &QCheckBox::clicked, this, &CorrectionFormula::updateFixFlag);
        row.addition->hide();
        connect(row.slider, &QSlider::valueChanged, this, &CorrectionFormula::slideValueChanged);
    }
}

// Emptying m_mixture is what makes the automation and the slider search ask for a new
// initialization. The colorant files are loaded last, because filling that box sets the row boxes
// and their enabled state anew.
void CorrectionFormula::reset()
{
    m_colorants.clear();
    m_rowColorants.clear();
    m_colorantNumeros.clear();
    m_mixture.clear();
    m_batchFactor.clear();
    ui->comboBox_colorant_file->setCurrentIndex(-1);
    ui->lineEdit_repro->clear();
    ui->lineEdit_repro2->clear();
    // If the box was checked, this emits stateChanged, whose slot also turns off expert correction
    // in the model.
    ui->checkBox_repro2->setChecked(false);
    setWindowTitle(tr("CorrectionFormula"));
    showStartingRows();
    ui->checkBox_add->show();
    // Hidden here by hand, because setChecked below does not emit clicked and so
    // on_checkBox_add_clicked does not run.
    ui->label_add->hide();
    ui->label_equal->hide();
    ui->lineEdit_add_sum->hide();
    ui->checkBox_add->setChecked(false);
    loadColorantFiles();
}

// Showing lifts none of the zero and one pixel maximum sizes of the form.
void CorrectionFormula::showStartingRows()
{
    const QVector<QWidget *> shown{ui->lineEdit_repro, ui->lineEdit_repro2, ui->checkBox_repro2, ui->label,
                                   ui->label_2, ui->label_3, ui->lineEdit_repro2_sum, ui->lineEdit_sum_sum,
                                   ui->lineEdit_repro1_sum};
    for (QWidget *widget : shown)
        widget->show();
    for (Row &row : m_rows) {
        row.repro1->show();
        row.repro2->show();
        row.sum->show();
        row.addition->hide();
        row.colorant->show();
        row.slider->setValue(0);
        if (row.fixed) {
            row.fixed->setEnabled(true);
            row.fixed->setChecked(false);
        }
    }
}

void CorrectionFormula::updateLanguage()
{
    ui->retranslateUi(this);
}

// Filling the empty box chooses its first file, which loads that file's colorants.
void CorrectionFormula::loadColorantFiles()
{
    ui->comboBox_colorant_file->clear();
    ui->comboBox_colorant_file->addItems(kq::TxSql::instance().colorantFiles());
    showWholeTexts(ui->comboBox_colorant_file);
}

void CorrectionFormula::on_comboBox_colorant_file_currentIndexChanged(const QString &file)
{
    // Cleared before the query: if that fails, the row boxes keep their old names but rowNumero
    // finds no number for them and refuses the row.
    m_colorantNumeros.clear();
    QVector<QList<QVariant>> rows;
    const QString statement = QStringLiteral("SELECT FICHIER, NOM, NUMERO, K1 FROM MATIERES WHERE FICHIER = ? "
                                             "ORDER BY NUMERO");
    if (!kq::TxSql::instance().selectColumns(statement, {file}, {"K1", "nom", "numero"}, rows))
        return;
    // "(None)" takes index 0 of each box, so the colorant at box index i has its number at
    // m_colorantNumeros[i - 1].
    QStringList items{tr("(None)")};
    for (int i = 0; i < rows[1].size(); ++i) {
        items << rows[1][i].toString();
        m_colorantNumeros << rows[2][i].toInt();
        // Every row in turn, so that the file's last colorant leaves its K1 in the model.
        model().setK1(rows[0][i].toDouble());
    }
    for (int r = 0; r < rowCount; ++r) {
        Row &row = m_rows[r];
        row.colorant->clear();
        // Adding to an emptied box selects index 0, which runs updateColorant for this row and
        // clears its fields. Afterwards only the first row's box is enabled; each further one
        // opens when the row above it gets a colorant.
        row.colorant->addItems(items);
        showWholeTexts(row.colorant);
        row.colorant->setEnabled(r == 0);
        row.repro1->setEnabled(false);
        row.repro2->setEnabled(false);
        row.sum->setEnabled(false);
    }
    // Read again because the loop above may have changed the model's K1, which is the first of the
    // coefficients.
    const kq::QualityControlEx &values = model();
    m_coefficients = {values.k1(), values.ka2(), values.kb2(), values.kc2(), values.kd2()};
}

void CorrectionFormula::updateColorant(int index)
{
    int changed = -1;
    for (int r = 0; r < rowCount; ++r) {
        if (sender() == m_rows[r].colorant)
            changed = r;
    }
    if (changed < 0)
        return;
    // A chosen colorant starts with empty quantities, since the old ones belonged to another
    // choice, and opens the box of the next row. This keeps the chosen rows together at the top.
    if (index >= 1) {
        Row &row = m_rows[changed];
        row.repro1->clear();
        row.repro2->clear();
        row.sum->clear();
        row.repro1->setEnabled(true);
        row.sum->setEnabled(true);
        row.repro2->setEnabled(model().isExpertCorrection());
        if (changed + 1 < rowCount)
            m_rows[changed + 1].colorant->setEnabled(true);
    } else {
        // Goes from the last row up because setCurrentIndex(0) can emit the signal and enter this
        // method again for row r. The rows under r are already back at "(None)" by then, so the
        // nested call has no further box to reset. The changed row's own box stays enabled for a
        // new choice.
        for (int r = rowCount - 1; r >= changed; --r) {
            if (r != changed) {
                m_rows[r].colorant->setEnabled(false);
                m_rows[r].colorant->setCurrentIndex(0);
            }
            clearRow(m_rows[r], true);
        }
    }
    recount();
}

void CorrectionFormula::clearRow(Row &row, bool disable)
{
    for (QLineEdit *field : {row.repro1, row.repro2, row.sum}) {
        field->clear();
        field->setEnabled(!disable);
    }
}

QStringList CorrectionFormula::chosenColorants() const
{
    QStringList names;
    for (const Row &row : m_rows) {
        // The list ends at the first row without a colorant, so its size is also the number of
        // leading rows in use, and row r of the form matches element r.
        if (row.colorant->currentIndex() < 1)
            break;
        names << row.colorant->currentText().trimmed();
    }
    return names;
}

// Counts the first row as variable whenever there is a colorant. Four colorants with the second
// and fourth fixed give two fixed and two variable. m_mixture is not resized here; the size checks
// before the optimisers notice a changed count.
void CorrectionFormula::recount()
{
    m_colorantCount = chosenColorants().size();
    m_fixedCount = 0;
    m_variableCount = m_colorantCount > 0 ? 1 : 0;
    for (int r = 1; r < m_colorantCount; ++r) {
        if (m_rows[r].fixed->isChecked())
            ++m_fixedCount;
        else
            ++m_variableCount;
    }
}

void CorrectionFormula::updateFixFlag(bool)
{
    recount();
}

// Moving a slider by hand changes nothing.
void CorrectionFormula::slideValueChanged()
{
}

void CorrectionFormula::updateTotals()
{
    double repro1 = 0.0;
    double repro2 = 0.0;
    double addition = 0.0;
    double sum = 0.0;
    for (const Row &row : m_rows) {
        repro1 += fieldValue(row.repro1);
        repro2 += fieldValue(row.repro2);
        addition += fieldValue(row.addition);
        sum += fieldValue(row.sum);
    }
    ui->lineEdit_repro1_sum->setText(QString::number(repro1, 'f', 2));
    ui->lineEdit_repro2_sum->setText(QString::number(repro2, 'f', 2));
    ui->lineEdit_add_sum->setText(QString::number(addition, 'f', 2));
    ui->lineEdit_sum_sum->setText(QString::number(sum, 'f', 2));
}

void CorrectionFormula::on_checkBox_add_clicked(bool checked)
{
    // The fix boxes are disabled while additions are shown, but keep their check marks: recount
    // and enterWorkingOrder read isChecked, so a fixed row stays fixed.
    for (Row &row : m_rows) {
        if (row.fixed)
            row.fixed->setEnabled(!checked);
        row.addition->setVisible(checked);
        row.addition->clear();
    }
    if (checked)
        updateTotals();
    ui->label_add->setVisible(checked);
    ui->label_equal->setVisible(checked);
    ui->lineEdit_add_sum->setVisible(checked);
}

void CorrectionFormula::on_checkBox_repro2_stateChanged(int state)
{
    const bool expert = model().isExpertCorrection();
    // Acts just when the box and the model disagree, then sets the model to follow the box. Only
    // the rows in use get their second quantity field opened or closed.
    if (state == Qt::Checked && !expert) {
        model().setExpertCorrection(true);
        setWindowTitle(tr("Expert Correction"));
    } else if (state != Qt::Checked && expert) {
        model().setExpertCorrection(false);
        setWindowTitle(tr("CorrectionFormula"));
        ui->lineEdit_repro2->clear();
    } else {
        return;
    }
    for (int r = 0; r < m_colorantCount; ++r)
        m_rows[r].repro2->setEnabled(model().isExpertCorrection());
}

void CorrectionFormula::on_checkBox_repro2_toggled(bool)
{
}

void CorrectionFormula::closeEvent(QCloseEvent *event)
{
    model().setCorrectionOpen(false);
    QWidget::closeEvent(event);
}

// Initialization

void CorrectionFormula::on_toolButton_initialization_clicked()
{
    // All inputs are checked before the sliders and the sum column are cleared, so a refusal
    // leaves the rows as they were.
    if (!initializationInputsComplete())
        return;
    for (Row &row : m_rows) {
        row.slider->setValue(0);
        row.sum->clear();
    }
    if (!loadColorants())
        return;
    // The order matters from here: computeBatchFactor creates m_mixture, which showFractions
    // walks; the prediction needs the factor; and writePrediction needs the sample that
    // addCorrectSample has just added.
    computeBatchFactor();
    showFractions();
    if (ui->checkBox_add->isChecked()) {
        for (int r = 0; r < m_colorantCount; ++r)
            m_rows[r].addition->setText(QString::number(0.0, 'f', 2));
        updateTotals();
    }
    predictMixture();
    addCorrectSample();
    writePrediction();
    model().recalculate();
    model().emitSampleChanged();
}

bool CorrectionFormula::initializationInputsComplete()
{
    if (!model().hasStandarSample()) {
        warningBox(tr("Please set the standard!"));
        return false;
    }
    if (chosenColorants().size() < 2) {
        warningBox(tr("It needs at least 2 colorants!"));
        return false;
    }
    if (ui->lineEdit_repro->text().trimmed().isEmpty()) {
        warningBox(tr("Please insert the repro 1"));
        return false;
    }
    // emptyQuantity returns true when it has found a gap and already warned about it, so true
    // means refuse here.
    if (emptyQuantity(&Row::repro1))
        return false;
    if (model().isExpertCorrection()) {
        if (ui->lineEdit_repro2->text().trimmed().isEmpty()) {
            warningBox(tr("please insert the repro 2!"));
            return false;
        }
        if (emptyQuantity(&Row::repro2))
            return false;
    }
    return true;
}

// Takes a pointer to a member of Row, so one loop can check either quantity column. It stops at
// the first empty field and puts the focus there; text that is no number passes and counts as 0
// later.
bool CorrectionFormula::emptyQuantity(QLineEdit *Row::*field)
{
    const int chosen = chosenColorants().size();
    for (int r = 0; r < chosen; ++r) {
        QLineEdit *quantity = m_rows[r].*field;
        if (quantity->text().trimmed().isEmpty()) {
            warningBox(tr("please insert the concentration! "));
            quantity->setFocus();
            return true;
        }
    }
    return false;
}

bool CorrectionFormula::rowNumero(int row, int &numero)
{
    // Box index 3 is the third colorant and so position 2; "(None)" and an empty box give a
    // negative position. The warning is shown here, so callers simply return on false.
    const int position = m_rows[row].colorant->currentIndex() - 1;
    if (position < 0 || position >= m_colorantNumeros.size()) {
        warningBox(tr("The colorant %1 is not in the colorant file %2.")
                       .arg(m_rows[row].colorant->currentText(), ui->comboBox_colorant_file->currentText()));
        return false;
    }
    numero = m_colorantNumeros[position];
    return true;
}

QVector<double> CorrectionFormula::repro1Quantities() const
{
    QVector<double> quantities;
    // Sized by the loaded colorants rather than by the rows now chosen, so the result always
    // matches m_colorants in length.
    for (int r = 0; r < m_colorants.size(); ++r)
        quantities << fieldValue(m_rows[r].repro1);
    return quantities;
}

void CorrectionFormula::computeBatchFactor()
{
    m_mixture = QVector<tx::letdown>(m_colorants.size());
    // Quantities 30 and 10 become shares 0.75 and 0.25. The mixture is built anew, so nothing of
    // an earlier prediction stays in it.
    const QVector<double> fractions = tx::recipeFractions(repro1Quantities());
    for (int r = 0; r < m_mixture.size(); ++r)
        m_mixture[r].cc = fractions[r];
    tx::computeBatchFactor(m_batchFactor, m_colorants.constData(), m_mixture.data(), m_colorants.size(),
                           m_coefficients.constData());
}

void CorrectionFormula::showFractions()
{
    const QVector<double> fractions = tx::recipeFractions(repro1Quantities());
    for (int r = 0; r < m_mixture.size(); ++r) {
        m_mixture[r].cc = fractions[r];
        // A share of 0.75 appears as 75 in the sum column and as 7500 on the slider.
        m_rows[r].sum->setText(QString::number(fractions[r] * 100.0, 'g', 6));
        m_rows[r].slider->setValue(tx::sliderPosition(fractions[r]));
    }
}

// Pairs m_colorants with m_mixture element by element, so both must be in the same order when this
// runs. The predicted reflectance ends up in m_mixture[0], where writePrediction reads it.
void CorrectionFormula::predictMixture()
{
    tx::predictReflectance(m_colorants.constData(), m_mixture.data(), m_colorants.size(), m_batchFactor, true,
                           m_coefficients.constData());
}

void CorrectionFormula::addCorrectSample()
{
    tx::sample record;
    record.flag_spec = 1;
    record.visible = 1;
    const kq::SampleEx entry(tr("correct"), record, kq::OriginNone);
    // The identity is kept instead of an index, so the sample is still found after others are
    // added or removed. Each initialization adds a new sample, and from then on the corrections go
    // to that one.
    m_correctSample = entry.identity();
    model().addSample(entry);
}

// Looked up anew for each use; -1 means there was no initialization or the sample has left the
// model. An identity of 0 stands for no sample and is never matched.
int CorrectionFormula::correctSampleIndex() const
{
    const QVector<kq::SampleEx> &samples = model().samples();
    for (int i = 0; i < samples.size(); ++i) {
        if (m_correctSample != 0 && samples[i].identity() == m_correctSample)
            return i;
    }
    return -1;
}

void CorrectionFormula::writePrediction()
{
    const int index = correctSampleIndex();
    if (index < 0 || m_mixture.isEmpty())
        return;
    tx::sample &record = model().samples()[index].sample();
    // The mixture holds reflectance as a fraction, the sample as percent: 0.42 becomes 42. The
    // evaluation that follows brings the sample's results up to date with the new curve.
    for (int band = 0; band < tx::bandCount; ++band)
        record.reflectance[band] = m_mixture[0].reflectance[band] * 100.0;
    model().evaluateSample(record);
}

// Automation

bool CorrectionFormula::correctionInputsComplete()
{
    // The size comparison catches rows added or removed since the initialization, for which
    // m_colorants and the batch factor would no longer fit.
    if (m_mixture.isEmpty() || m_mixture.size() != m_colorantCount || correctSampleIndex() < 0) {
        warningBox(tr("Please initialize first!"));
        return false;
    }
    if (!model().hasStandarSample()) {
        warningBox(tr("please set the standard!!"));
        return false;
    }
    for (int r = 0; r < m_colorantCount; ++r) {
        if (m_rows[r].repro1->text().trimmed().isEmpty()) {
            warningBox(tr("please set the concentration!"));
            m_rows[r].repro1->setFocus();
            return false;
        }
    }
    return true;
}

void CorrectionFormula::on_toolButton_automation_clicked()
{
    // With one variable row there is nothing to optimise: it has to take whatever the fixed rows
    // leave.
    if (!correctionInputsComplete() || m_variableCount <= 1)
        return;
    const int minimum = ui->radioButton_coordinates->isChecked() ? 4 : 2;
    // The minimum is compared with all colorants in use, fixed ones included, not just with the
    // variable ones.
    if (m_colorantCount < minimum) {
        warningBox(tr("It needs at least %1 colorants").arg(minimum));
        return;
    }
    // Numbers are checked before anything changes, so that a refused row leaves the
    // window and the sample as they were.
    for (int r = 0; r < m_colorantCount; ++r) {
        int numero = 0;
        if (!rowNumero(r, numero))
            return;
    }
    model().setExpertCorrection(false);
    // The next three steps build on each other: the fixed shares come from the amounts just read,
    // and startAmounts needs the order and the remaining share that enterWorkingOrder sets.
    readSumAmounts();
    enterWorkingOrder();
    startAmounts();
    tx::sample &out = model().samples()[correctSampleIndex()].sample();
    double dE = 0.0;
    double meta = 0.0;
    QVector<double> amounts;
    if (m_methodGroup->checkedId() == 0) {
        model().correctByCurve(out, dE, meta, amounts, m_colorants, m_mixture, m_batchFactor, m_coefficients,
                               m_variableCount, m_remaining);
    } else {
        model().correctByCoordinates(out, dE, meta, amounts, m_colorants, m_mixture, m_batchFactor, m_coefficients,
                                     m_variableCount, m_remaining);
    }
    // The display code below indexes m_mixture by row, so the row order must be back before it
    // runs.
    leaveWorkingOrder();
    m_sumAmounts.fill(0.0);
    showCorrectedRecipe(false);
}

void CorrectionFormula::showCorrectedRecipe(bool writeMixture)
{
    for (int r = 0; r < m_colorantCount; ++r) {
        m_rows[r].sum->setText(QString::number(m_mixture[r].cc * 100.0, 'f', 4));
        m_rows[r].slider->setValue(tx::sliderPosition(m_mixture[r].cc));
    }
    // Comes after the percentages, since computeAdditions replaces the sum column with amounts,
    // and before the composition is written, since a cut addition changes the shares in m_mixture.
    if (ui->checkBox_add->isChecked()) {
        computeAdditions();
        updateTotals();
    }
    // The optimisers have written the prediction already; the slider search leaves it in
    // the mixture.
    if (writeMixture)
        writePrediction();
    if (!writeCorrectedComposition())
        return;
    model().recalculate();
    model().emitSampleChanged();
}

bool CorrectionFormula::writeCorrectedComposition()
{
    const int index = correctSampleIndex();
    if (index < 0)
        return false;
    // The composition is completed before the sample is touched, so a row without a number leaves
    // the sample's composition, file and origin unchanged.
    kq::Composition composition;
    for (int r = 0; r < m_colorantCount; ++r) {
        int numero = 0;
        if (!rowNumero(r, numero))
            return false;
        composition.first << numero;
        composition.second << float(m_mixture[r].cc);
    }
    kq::SampleEx &entry = model().samples()[index];
    entry.setComposition(composition);
    entry.setColorantFile(ui->comboBox_colorant_file->currentText().trimmed());
    entry.setOrigin(kq::OriginCorrectedRecipe);
    return true;
}

// Takes a copy of the sum column that enterWorkingOrder can use again and again; the slider search
// enters the working order once per measurement.
void CorrectionFormula::readSumAmounts()
{
    m_sumAmounts.clear();
    for (int r = 0; r < m_colorantCount; ++r)
        m_sumAmounts << fieldValue(m_rows[r].sum);
}

// Puts colorants and shares in working order, so that the first m_variableCount elements are those
// the search may change. With four rows and the second fixed at 20, m_remaining is 0.8, m_order is
// 0, 2, 3, 1 and its inverse m_positions is 0, 3, 1, 2. Each call must be paired with
// leaveWorkingOrder: a second entry would save the working order as the row order and shuffle it
// again.
void CorrectionFormula::enterWorkingOrder()
{
    m_remaining = 1.0;
    QVector<bool> fixedRows;
    for (int r = 0; r < m_colorantCount; ++r) {
        const bool fixed = r > 0 && m_rows[r].fixed->isChecked();
        fixedRows << fixed;
        if (fixed) {
            m_mixture[r].cc = m_sumAmounts.value(r) / 100.0;
            m_remaining -= m_mixture[r].cc;
        }
    }
    m_order = tx::workingOrder(fixedRows);
    m_positions = QVector<int>(m_colorantCount, 0);
    for (int i = 0; i < m_order.size(); ++i)
        m_positions[m_order[i]] = i;
    // The shares are moved through a copy, because reordering m_mixture in place would overwrite
    // shares still to be read. Only cc moves; the other members of each element stay where they
    // are.
    m_amountBuffer.clear();
    for (const tx::letdown &element : m_mixture)
        m_amountBuffer << element.cc;
    m_rowColorants = m_colorants;
    for (int i = 0; i < m_order.size(); ++i) {
        m_colorants[i] = m_rowColorants[m_order[i]];
        m_mixture[i].cc = m_amountBuffer[m_order[i]];
    }
}

// Undoes enterWorkingOrder, on whose saved colorants, positions and buffer size it relies. The
// shares go back as the search has left them, not as they were on entry.
void CorrectionFormula::leaveWorkingOrder()
{
    for (int i = 0; i < m_mixture.size(); ++i)
        m_amountBuffer[i] = m_mixture[i].cc;
    m_colorants = m_rowColorants;
    for (int r = 0; r < m_mixture.size(); ++r)
        m_mixture[r].cc = m_amountBuffer[m_positions[r]];
}

// Needs the working order in place. Quantities 30 and 10 with 0.8 remaining start at 0.6 and 0.2;
// the fixed shares behind them are not touched.
void CorrectionFormula::startAmounts()
{
    QVector<double> quantities;
    for (int i = 0; i < m_variableCount; ++i)
        quantities << fieldValue(m_rows[m_order[i]].repro1);
    const QVector<double> fractions = tx::startFractions(quantities, m_remaining);
    for (int i = 0; i < m_variableCount; ++i)
        m_mixture[i].cc = fractions[i];
}

void CorrectionFormula::computeAdditions()
{
    QVector<double> fractions;
    for (int r = 0; r < m_colorantCount; ++r)
        fractions << m_mixture[r].cc;
    const double quantity = kq::QualityControlEx::quantityForFormulation();
    model().setBatchQuantity(quantity);
    // A batch of 100 may thus grow by at most 200.
    model().setMaximumAddition(2.0 * quantity);
    const tx::BatchAdditions additions =
        tx::batchAdditions(repro1Quantities(), fractions, quantity, model().maximumAddition());
    for (int r = 0; r < m_colorantCount; ++r) {
        m_rows[r].sum->setText(QString::number(additions.sums[r], 'f', 4));
        m_rows[r].addition->setText(QString::number(additions.additions[r], 'f', 4));
    }
    // Scaling the whole recipe leaves its shares alone, so the prediction still holds. Only
    // additions cut to the maximum give a different recipe, which must then be shown and predicted
    // again.
    if (!additions.rescaled)
        return;
    for (int r = 0; r < m_colorantCount; ++r) {
        m_mixture[r].cc = additions.fractions[r];
        m_rows[r].slider->setValue(tx::sliderPosition(additions.fractions[r]));
    }
    predictMixture();
    writePrediction();
}

// Slider search

void CorrectionFormula::on_toolButton_optimisation_clicked()
{
    if (!model().hasStandarSample()) {
        warningBox(tr("Please set the standard!"));
        return;
    }
    if (m_variableCount <= 1)
        return;
    if (m_mixture.isEmpty() || m_mixture.size() != m_colorantCount || correctSampleIndex() < 0) {
        warningBox(tr("Please initialize first!"));
        return;
    }
    if (emptyQuantity(&Row::repro1))
        return;
    for (int r = 0; r < m_colorantCount; ++r) {
        int numero = 0;
        if (!rowNumero(r, numero))
            return;
    }
    // Unlike the automation, this does not call startAmounts: the variable shares continue from
    // the current mixture, while fixed rows take theirs from the sum column.
    readSumAmounts();
    enterWorkingOrder();
    sliderSearch();
    leaveWorkingOrder();
    m_sumAmounts.fill(0.0);
    showCorrectedRecipe(true);
}

void CorrectionFormula::sliderSearch()
{
    const double start = lastSampleDE();
    if (start < tx::sliderSearchGoal)
        return;
    // The mixture is in working order while the sliders belong to rows, hence the detour through
    // m_positions.
    for (int r = 0; r < m_colorantCount; ++r)
        m_rows[r].slider->setValue(tx::sliderPosition(m_mixture[m_positions[r]].cc));
    QVector<int> sliders;
    for (int i = 0; i < m_variableCount; ++i)
        sliders << m_rows[m_order[i]].slider->value();
    QElapsedTimer clock;
    // The division below drops the fraction of a second, so the stop condition first holds at
    // 61000 ms. A pass already under way is completed.
    clock.start();
    // The 60 s limit is looked at between passes only.
    tx::sliderSearch(
        sliders, start, [this](const QVector<int> &positions) { return applySliders(positions); },
        [&clock] { return clock.elapsed() / 1000 > 60; });
}

// One measurement of the slider search: it shows the positions, turns them into shares, predicts,
// and returns the new difference. It must be entered in working order and leaves that order in
// place for the next call.
double CorrectionFormula::applySliders(const QVector<int> &sliders)
{
    for (int i = 0; i < sliders.size(); ++i)
        m_rows[m_order[i]].slider->setValue(sliders[i]);
    const QVector<double> fractions = tx::sliderFractions(sliders, m_remaining);
    for (int i = 0; i < fractions.size(); ++i)
        m_mixture[i].cc = fractions[i];
    leaveWorkingOrder();
    predictMixture();
    writePrediction();
    // Entering again sets m_remaining back to 1 and subtracts the same stored fixed shares, so
    // repeated calls arrive at the same remaining share.
    enterWorkingOrder();
    return lastSampleDE();
}

double CorrectionFormula::lastSampleDE() const
{
    const int index = correctSampleIndex();
    // Without the sample the result is 0, which lies below sliderSearchGoal and so keeps the
    // search from starting or lets it end after the current pass.
    return index < 0 ? 0.0 : model().samples()[index].sample().res1[6];
}

// Saving

// The recipe as the rows show it: the chosen colorants with the amounts of the sum column.
void CorrectionFormula::on_toolButton_save_clicked()
{
    FormulaSaveDlg dialog;
    if (!dialog.readFailure().isEmpty()) {
        warningBox(dialog.readFailure());
        return;
    }
    if (dialog.exec() != QDialog::Accepted) {
        warningBox(tr("Cancel Save"));
        return;
    }
    QVector<kq::CorrectedColorant> colorants;
    const int chosen = chosenColorants().size();
    for (int r = 0; r < chosen; ++r) {
        kq::CorrectedColorant colorant;
        // A row without a number ends the whole save before anything is stored, so no partial
        // recipe is written.
        if (!rowNumero(r, colorant.numero))
            return;
        colorant.name = m_rows[r].colorant->currentText().trimmed();
        // The sum column is read as percent: 25.5 is stored as 0.255.
        colorant.fraction = fieldValue(m_rows[r].sum) / 100.0;
        colorants << colorant;
    }
    // The clock is read once, so the date and the time in the text belong to the same instant even
    // around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QString savedAt = now.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" T ")
                            + now.toString(QStringLiteral("hh:mm:ss.zzz"));
    QString error;
    if (!kq::TxSql::instance().storeCorrectedRecipe(dialog.formulaFile(), dialog.formulaName(),
                                                    ui->comboBox_colorant_file->currentText().trimmed(), savedAt,
                                                    colorants, &error)) {
        criticalBox(error);
        return;
    }
    warningBox(tr("Save Finished!!"));
}
