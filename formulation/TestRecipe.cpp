/*
 * Lets the operator mix up to six colorants by hand and turns the mixture into a predicted sample
 * in the shared model. Choosing a file fills the colorant lists and remembers the colorants'
 * numbers and the five correction coefficients. The rows open one after another, so the rows in
 * use form an unbroken block from the top. Make reads the amounts, loads the colorant records from
 * the database, predicts the reflectance and adds the sample; any step that fails ends it before
 * the model gets a sample.
 */
#include "TestRecipe.h"
#include "ui_TestRecipe.h"

#include "MessageBox.h"
#include "QualityControlEx.h"
#include "SampleEx.h"
#include "RecipeCalculation.h"
#include "TxSql.h"

#include <QMessageBox>
#include <QRegExpValidator>

namespace {

using kq::model;

// Whole part 0 to 100 without leading zeros, up to four decimals.
const char *const amountPattern = "^(\\d|[1-9]\\d|100)(\\.\\d{1,4})?$";

} // namespace

TestRecipe::TestRecipe(QWidget *parent)
    : QDialog(parent), ui(new Ui::TestRecipe)
{
    ui->setupUi(this);
    // Both lists share one index: combo and amount field at the same position form a row.
    colorantCombos = {ui->comboBox_colorant_1, ui->comboBox_colorant_2, ui->comboBox_colorant_3,
                      ui->comboBox_colorant_4, ui->comboBox_colorant_5, ui->comboBox_colorant_6};
    quantityEdits = {ui->lineEdit_quality_1, ui->lineEdit_quality_2, ui->lineEdit_quality_3,
                     ui->lineEdit_quality_4, ui->lineEdit_quality_5, ui->lineEdit_quality_6};
    // Accepts "7", "100" and "0.25", but not "007" or "1.23456".
    m_validator = new QRegExpValidator(QRegExp(QString::fromLatin1(amountPattern)), this);
    for (int row = 0; row < colorantCombos.size(); ++row) {
        connect(colorantCombos[row], QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &TestRecipe::updateColorant);
        quantityEdits[row]->setValidator(m_validator);
    }
    // With the dialog as receiver, the connection ends when the dialog is deleted.
    connect(&model(), &kq::QualityControlEx::languageChanged, this, &TestRecipe::retranslate);
}

TestRecipe::~TestRecipe()
{
    delete ui;
}

void TestRecipe::retranslate()
{
    ui->retranslateUi(this);
}

void TestRecipe::loadColorantFiles()
{
    // Filling the empty list selects its first file, which runs the slot below through the by-name
    // connection of setupUi, so the colorants appear without a click.
    ui->comboBox_color_file->addItems(kq::TxSql::instance().colorantFiles());
}

void TestRecipe::on_comboBox_color_file_currentIndexChanged(const QString &file)
{
    // Cleared before the query: if it fails, the combos keep their old names, and readColorants
    // then refuses them because no number belongs to them.
    colorantNumeros.clear();
    QVector<QList<QVariant>> rows;
    const QString statement =
        QStringLiteral("SELECT FICHIER, NOM, NUMERO, K1 FROM MATIERES WHERE FICHIER = ? ORDER BY NUMERO");
    if (!kq::TxSql::instance().selectColumns(statement, {file}, {"K1", "nom", "numero"}, rows))
        return;
    // Entry 0 stands for no colorant, so combo index i belongs to colorantNumeros[i - 1].
    QStringList names{tr("(None)")};
    for (int i = 0; i < rows[0].size(); ++i) {
        // The columns come in the order requested from selectColumns (K1, nom, numero), not in
        // that of the SELECT.
        model().setK1(rows[0][i].toDouble());
        names << rows[1][i].toString();
        colorantNumeros << rows[2][i].toInt();
    }
    for (int row = 0; row < colorantCombos.size(); ++row) {
        colorantCombos[row]->clear();
        // Filling an emptied combo selects entry 0 and so triggers updateColorant, which clears
        // the amounts from this row down. The enabled states are set afterwards to leave only the
        // first combo open.
        colorantCombos[row]->addItems(names);
        colorantCombos[row]->setEnabled(row == 0);
        quantityEdits[row]->setEnabled(false);
    }
    // Taken after the loop, so that k1() reflects the K1 values just handed to the model.
    // Prediction gets the five values in this order.
    coefficients = {model().k1(), model().ka2(), model().kb2(), model().kc2(), model().kd2()};
}

void TestRecipe::updateColorant(int index)
{
    // The row is found through the signal's sender, so a direct call finds no row and does
    // nothing.
    const int row = colorantCombos.indexOf(qobject_cast<QComboBox *>(sender()));
    if (row < 0)
        return;
    if (index >= 1) {
        quantityEdits[row]->setEnabled(true);
        if (row + 1 < colorantCombos.size())
            colorantCombos[row + 1]->setEnabled(true);
        return;
    }
    // Works from the bottom up because setCurrentIndex(0) calls this slot again for that row; the
    // rows beneath are already reset by then, so the calls do not cascade. With row 2 set to none,
    // rows 5 to 3 are closed and row 2 only loses its amount.
    for (int below = colorantCombos.size() - 1; below >= row; --below) {
        if (below != row) {
            colorantCombos[below]->setEnabled(false);
            colorantCombos[below]->setCurrentIndex(0);
        }
        quantityEdits[below]->clear();
        quantityEdits[below]->setEnabled(false);
    }
}

int TestRecipe::rowsInUse() const
{
    int rows = 0;
    // Stops at the first row without a colorant; an empty combo, at index -1, counts as such too.
    while (rows < colorantCombos.size() && colorantCombos[rows]->currentIndex() >= 1)
        ++rows;
    return rows;
}

void TestRecipe::warn(const QString &text)
{
    QMessageBox box(QMessageBox::Information, tr("警告"), text, QMessageBox::Ok, this);
    box.setDefaultButton(QMessageBox::Ok);
    execMessageBox(box);
}

bool TestRecipe::readAmounts(int rows, QVector<double> &amounts)
{
    for (int row = 0; row < rows; ++row) {
        const QString text = quantityEdits[row]->text().trimmed();
        if (text.isEmpty()) {
            warn(tr("请输入色料量!"));
            return false;
        }
        // Appends, so the caller must pass an empty vector to keep amounts and rows aligned.
        amounts << text.toDouble();
    }
    return true;
}

void TestRecipe::on_pushButton_make_sample_clicked()
{
    const QString file = ui->comboBox_color_file->currentText().trimmed();
    // readColorants appends to this list, so colorants of an earlier or aborted run must go first.
    chosenColorants.clear();
    const int rows = rowsInUse();
    if (rows == 0) {
        warn(tr("请确认输入的色料量"));
        return;
    }
    QVector<double> amounts;
    if (!readAmounts(rows, amounts))
        return;
    double total = 0.0;
    for (double amount : amounts)
        total += amount;
    // The pattern admits no minus sign, so this catches the case where all amounts are 0.
    if (total <= 0.0) {
        warn(tr("请确认输入的色料量"));
        return;
    }
    ui->lineEdit_quality_sum->setText(QString::number(total, 'g', 2));
    if (!readColorants(file, rows))
        return;
    const QVector<double> fractions = tx::recipeFractions(amounts);
    QVector<tx::letdown> mixture(rows);
    // Mixture and chosenColorants are matched by position, both in row order. Amounts 30 and 10
    // give cc 0.75 and 0.25.
    for (int row = 0; row < rows; ++row)
        mixture[row].cc = fractions[row];
    kq::QualityControlEx::predictReflectance(chosenColorants, mixture, tx::ksFactor(), false, coefficients);
    tx::sample sample;
    sample.flag_spec = 1;
    sample.visible = 1;
    // Without a standard, an empty record takes its place.
    tx::sample standard = model().hasStandarSample() ? model().standarSamples().first().sample() : tx::sample();
    model().evaluateMixture(sample, standard, mixture);
    model().addSample(kq::SampleEx(tr("手动"), sample, kq::OriginNone));
}

bool TestRecipe::readColorants(const QString &file, int rows)
{
    for (int row = 0; row < rows; ++row) {
        const int index = colorantCombos[row]->currentIndex() - 1;
        // A list left from a file whose colorants could not be read names no number.
        if (index < 0 || index >= colorantNumeros.size() || coefficients.size() != 5) {
            warn(tr("所选色料不在当前色料文件中"));
            return false;
        }
        tx::colorant colorant;
        if (!readColorant(file, colorantNumeros[index], colorant))
            return false;
        chosenColorants << colorant;
    }
    return true;
}

bool TestRecipe::readColorant(const QString &file, int numero, tx::colorant &colorant)
{
    kq::TxSql &sql = kq::TxSql::instance();
    QVector<QList<QVariant>> price;
    if (!sql.selectColumns(QStringLiteral("SELECT PRIX FROM MATIERES WHERE FICHIER = ? AND NUMERO = ?"),
                           {file, numero}, {"prix"}, price)) {
        return false;
    }
    colorant.price = price[0].first().toDouble();
    QVector<double> flags, first, second, third;
    // K and S are stored in separate tables under the same file and number; a colorant needs both,
    // and one with fewer than 32 bands in either is refused.
    sql.coefficients(QStringLiteral("COEFK"), file, numero, flags, first, second, third);
    const bool hasK = tx::coefficientsFromRows(colorant.coefK, colorant.typek, flags, first, second, third);
    sql.coefficients(QStringLiteral("COEFS"), file, numero, flags, first, second, third);
    const bool hasS = tx::coefficientsFromRows(colorant.coefS, colorant.typeS, flags, first, second, third);
    if (!hasK || !hasS) {
        warn(tr("色料缺少K或S系数"));
        return false;
    }
    return true;
}

void TestRecipe::on_pushButton_save_fomula_clicked()
{
}

void openTestRecipe()
{
    // Without a parent nobody else deletes the dialog, hence WA_DeleteOnClose.
    auto *test = new TestRecipe(nullptr);
    test->setAttribute(Qt::WA_DeleteOnClose);
    test->loadColorantFiles();
    test->show();
}
