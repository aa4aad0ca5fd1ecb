/*
 * Searches the combinations of k colorants among those selected in the list and shows the best
 * recipes in a table. Choosing a file loads its colorants and numeros; the calculation button
 * packs these with the model's snapshot into a job for m_run, which reports back through its
 * progress and searchFinished signals. Table row i shows m_results[i], and the sample, view and
 * save actions find their recipe by that row. A list that could not be read is flagged and read
 * again when the database is released.
 */
#include "FormulationByCombinations.h"
#include "ui_FormulationByCombinations.h"

#include "CLogManager.h"
#include "CombinationRun.h"
#include "Combinations.h"
#include "MessageBox.h"
#include "QualityControlEx.h"
#include "RecipeOutputs.h"
#include "SampleEx.h"
#include "TableHelpers.h"
#include "TxSql.h"

#include <QCursor>
#include <QDialog>
#include <QIcon>
#include <QMenu>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

const char *const context = "FormulationByCombinations";
// Filling the table stops after the first recipe further than this from the standard.
constexpr double fillLimit = 5.0;

CLogManager &log()
{
    return CLogManager::instance();
}

QString windowIconPath()
{
    return QStringLiteral(":/Resource/020-formulation by combinations.png");
}

} // namespace

FormulationByCombinations::FormulationByCombinations(QWidget *parent)
    : QWidget(parent), ui(new Ui::FormulationByCombinations), m_run(new CombinationRun(this))
{
    ui->setupUi(this);
    setWindowIcon(QIcon(windowIconPath()));
    ui->toolButton_calculation->setIcon(QIcon(windowIconPath()));
    ui->listWidget_colorants->setSelectionMode(QAbstractItemView::MultiSelection);
    // The order matters: searchJob gives element 0 to the colorant set and the four after it to
    // the internal reflection.
    m_coefficients = {m_k1, m_ka2, m_kb2, m_kc2, m_kd2};
    createContextMenu();
    connect(m_run, &CombinationRun::progress, this, &FormulationByCombinations::showProgress);
    connect(m_run, &CombinationRun::searchFinished, this, &FormulationByCombinations::showResults);
    connect(&kq::TxSql::instance(), &kq::TxSql::databaseReleased, this, &FormulationByCombinations::readUnreadLists);
}

FormulationByCombinations::~FormulationByCombinations()
{
    // m_run is a child object and would outlive ui, being destroyed only in the base class
    // destructor. The search is stopped first so that no progress or result reaches widgets
    // already deleted.
    m_run->stop();
    delete ui;
}

void FormulationByCombinations::createContextMenu()
{
    m_contextMenu = new QMenu(ui->tableWidget);
    // The actions belong to this widget, not to the menu: QMenu::clear() deletes actions the menu
    // owns, and the menu is cleared and refilled at each opening.
    m_viewAction = new QAction(tr("View color formula"), this);
    m_sampleAction = new QAction(tr("Make a Sample"), this);
    m_saveFormulaAction = new QAction(tr("Save formula"), this);
    m_saveTextAction = new QAction(tr("Save color formula"), this);
    connect(m_viewAction, &QAction::triggered, this, &FormulationByCombinations::on_toolButton_view_color_formula_clicked);
    connect(m_sampleAction, &QAction::triggered, this, &FormulationByCombinations::on_toolButton_make_a_sample_clicked);
    connect(m_saveFormulaAction, &QAction::triggered, this, &FormulationByCombinations::on_toolButton_save_formula_clicked);
    connect(m_saveTextAction, &QAction::triggered, this,
            &FormulationByCombinations::on_toolButton_save_color_formula_clicked);
}

// A database that another program holds leaves the list as it was, to be read again once
// the file is free.
void FormulationByCombinations::updateColorantFiles()
{
    const QStringList files = kq::TxSql::instance().colorantFiles();
    m_filesUnread = !kq::TxSql::instance().passingFailure().isEmpty();
    if (!m_filesUnread) {
        // Refilling the emptied box makes its first file current, which runs the slot that loads
        // the colorants.
        ui->comboBox_colorant_file->clear();
        ui->comboBox_colorant_file->addItems(files);
    }
    updateHeader(ui->spinBox_colorant_number->value());
}

void FormulationByCombinations::readUnreadLists()
{
    // Reading the files again also reloads the colorants through the box's change of index, so the
    // second case is needed only when the file list itself was read.
    if (m_filesUnread)
        updateColorantFiles();
    else if (m_colorantsUnread)
        on_comboBox_colorant_file_currentIndexChanged(ui->comboBox_colorant_file->currentText());
}

void FormulationByCombinations::setColorantFile(const QString &file)
{
    const int index = ui->comboBox_colorant_file->findText(file, Qt::MatchExactly);
    if (index >= 0)
        ui->comboBox_colorant_file->setCurrentIndex(index);
}

void FormulationByCombinations::updateLanguage()
{
    updateHeader(ui->spinBox_colorant_number->value());
    ui->retranslateUi(this);
}

// k pairs of name and quantity, then dE, the correlation value and a price never filled.
void FormulationByCombinations::updateHeader(int k)
{
    // Three colorants give nine columns, with dE* in column 6, MI in 7 and Price in 8; fillRow
    // counts on this layout.
    QStringList labels;
    for (int i = 0; i < k; ++i)
        labels << tr("Colorant") << tr("Qty");
    labels << tr("dE*") << tr("MI") << tr("Price");
    ui->tableWidget->setColumnCount(labels.size());
    ui->tableWidget->setHorizontalHeaderLabels(labels);
}

void FormulationByCombinations::on_comboBox_colorant_file_currentIndexChanged(const QString &file)
{
    ui->listWidget_colorants->clear();
    QStringList names;
    QVector<int> numeros;
    kq::TxSql::instance().namesAndNumeros(QStringLiteral("MATIERES"), file, names, numeros);
    m_colorantsUnread = !kq::TxSql::instance().passingFailure().isEmpty();
    // The old numeros and entries go before the early return, so a file without colorants, or one
    // that could not be read, does not keep those of the file before.
    m_colorantNumbers.clear();
    m_numbers.clear();
    m_colorantEntries.clear();
    if (names.isEmpty())
        return;
    for (int i = 0; i < names.size(); ++i) {
        m_colorantNumbers << numeros[i];
        m_numbers[names[i]] = numeros[i];
        m_colorantEntries << qMakePair(i, names[i]);
    }
    ui->listWidget_colorants->addItems(names);
    m_k1 = kq::TxSql::instance().firstK1(file);
    // m_coefficients holds copies, so it has to be built again once m_k1 has changed.
    m_coefficients = {m_k1, m_ka2, m_kb2, m_kc2, m_kd2};
}

// More rows than the best the table lists would only be empty.
void FormulationByCombinations::on_listWidget_colorants_itemSelectionChanged()
{
    ui->tableWidget->clearContents();
    const qint64 count = combinationCount(selectedNames().size(), ui->spinBox_colorant_number->value());
    // The smaller value is taken in 64 bits before the cast, because the number of combinations
    // can exceed an int.
    ui->tableWidget->setRowCount(int(std::min<qint64>(count, shownResults)));
}

void FormulationByCombinations::on_spinBox_colorant_number_valueChanged(int k)
{
    updateHeader(k);
}

// The selected colorants in list order.
QStringList FormulationByCombinations::selectedNames() const
{
    QStringList names;
    // While the file changes, the list widget is emptied before m_colorantEntries, so the two
    // counts can differ for a moment; the smaller one keeps item(i) within the list.
    const int count = std::min(int(m_colorantEntries.size()), ui->listWidget_colorants->count());
    for (int i = 0; i < count; ++i) {
        const QListWidgetItem *item = ui->listWidget_colorants->item(i);
        if (item->isSelected())
            names << item->text();
    }
    return names;
}

void FormulationByCombinations::on_toolButton_calculation_clicked()
{
    log().log(2, "%s", "begin Comb cal...");
    m_clock.start();
    if (!kq::QualityControlEx::instance()->hasStandarSample()) {
        warningBox(tr("Please set a standard!"));
        return;
    }
    // Matching the curve needs at least two colorants in a recipe, matching coordinates at least
    // four.
    const int minimum = ui->radioButton_curve->isChecked() ? 2 : 4;
    const QStringList names = selectedNames();
    const int k = ui->spinBox_colorant_number->text().trimmed().toInt();
    // The selection is checked before the minimum: k = 3 with two colorants selected asks for
    // three, while k = 3 with five selected passes here and is refused below when matching
    // coordinates, which asks for four.
    if (k > names.size()) {
        warningBox(tr("at least %1 colorants !").arg(k));
        return;
    }
    if (k < minimum) {
        warningBox(tr("at least %1 colorants for combine!").arg(minimum));
        return;
    }
    m_colorantData.clear();
    kq::TxSql::instance().colorants(ui->comboBox_colorant_file->currentText(), names, m_colorantData);
    // Without every colorant's coefficients the run would find nothing and not say why.
    if (!kq::TxSql::instance().passingFailure().isEmpty()) {
        warningBox(kq::TxSql::instance().passingFailure());
        return;
    }
    // With the old results gone, the table's actions ask for a calculation while the search runs
    // instead of using recipes of the previous one.
    m_results.clear();
    m_resultCount = 0;
    ui->tableWidget->clearContents();
    // Stays disabled until showResults, so the button cannot start a second search during the
    // first.
    ui->toolButton_calculation->setEnabled(false);

    const tx::RecipeSearchJob job = searchJob(names, k);
    const qint64 count = tx::recipeSearchTotal(job);
    // Comes before the start because showProgress divides by the scale set here.
    startProgress(count);
    log().log(2, "Combine %lld(%d,%d)...", static_cast<long long>(count), int(m_colorantData.size()), k);
    m_run->start(job);
}

// Everything the run reads, as it is now.
tx::RecipeSearchJob FormulationByCombinations::searchJob(const QStringList &names, int k) const
{
    tx::RecipeSearchJob job;
    job.model = kq::QualityControlEx::instance()->snapshot();
    tx::ColorantSet set;
    set.file = ui->comboBox_colorant_file->currentText();
    set.k1 = m_coefficients[0];
    // Names and coefficient data are paired by index, so m_colorantData has to be in the order of
    // names. A name without a known numero gets 0.
    for (int i = 0; i < m_colorantData.size() && i < names.size(); ++i)
        set.colorants.append({names[i], m_numbers.value(names[i], 0), m_colorantData[i]});
    job.sets = {set};
    job.recipeSizes = {k};
    job.mode = ui->radioButton_coordinates->isChecked() ? tx::MatchMode::Coordinates : tx::MatchMode::Curve;
    // Copies the four values after k1, so internalReflection must have room for them.
    std::copy(m_coefficients.cbegin() + 1, m_coefficients.cend(), job.internalReflection);
    job.keep = shownResults;
    return job;
}

// A count beyond the progress bar's int range is shown in steps of a fixed number of
// combinations.
void FormulationByCombinations::startProgress(qint64 count)
{
    const qint64 largest = std::numeric_limits<int>::max();
    // For 5,000,000,000 combinations the division gives 2, the scale becomes 3 and the maximum
    // 1,666,666,666. A count that fits into an int keeps scale 1.
    m_progressScale = count > largest ? count / largest + 1 : 1;
    ui->progressBar->setMaximum(int(count / m_progressScale));
    ui->progressBar->setValue(0);
}

void FormulationByCombinations::showProgress(qint64 done, qint64 total)
{
    Q_UNUSED(total)
    ui->progressBar->setValue(int(done / m_progressScale));
}

void FormulationByCombinations::showResults(const tx::RecipeSearchResult &result)
{
    ui->progressBar->setValue(ui->progressBar->maximum());
    ui->toolButton_calculation->setEnabled(true);
    m_results = result.best;
    m_resultCount = result.total;
    if (m_resultCount > shownResults)
        ui->tableWidget->setRowCount(shownResults);
    log().log(2, "%s", "Update List");
    // The limit is tested after the row is filled, so the first recipe beyond it is still shown:
    // dE values of 1.2, 4.8, 6.3 and 7.0 fill three rows. The rest stay in m_results without being
    // listed.
    for (int row = 0; row < std::min<int>(shownResults, m_results.size()); ++row) {
        fillRow(row, m_results[row]);
        if (m_results[row].dE() > fillLimit)
            break;
    }
    log().log(2, "Comb cal end，const time：%d ms", int(m_clock.elapsed()));
}

void FormulationByCombinations::fillRow(int row, const kq::FormulaEx &result)
{
    auto put = [this, row](int column, const QString &text) {
        // The table takes ownership of the new item and deletes the one it replaces.
        ui->tableWidget->setItem(row, column, new QTableWidgetItem(text));
    };
    const QVector<kq::FormulaColorant> colorants = result.colorants();
    for (int i = 0; i < colorants.size(); ++i) {
        put(2 * i, colorants[i].colorant());
        put(2 * i + 1, QString::number(colorants[i].quantity(), 'f', 4));
    }
    // The position follows from the recipe's own number of colorants: three of them put dE in
    // column 6 and the correlation value in column 7.
    put(2 * colorants.size(), QString::number(result.dE(), 'f', 2));
    put(2 * colorants.size() + 1, QString::number(result.sample().meta, 'f', 4));
}

void FormulationByCombinations::on_tableWidget_customContextMenuRequested(const QPoint &position)
{
    Q_UNUSED(position)
    m_contextMenu->clear();
    m_contextMenu->addAction(m_sampleAction);
    m_contextMenu->addAction(m_viewAction);
    m_contextMenu->addAction(m_saveFormulaAction);
    m_contextMenu->addAction(m_saveTextAction);
    m_contextMenu->exec(QCursor::pos());
}

// Each recipe keeps the colorant file and numbers of its run, whatever file is current now.
void FormulationByCombinations::on_toolButton_make_a_sample_clicked()
{
    if (m_results.isEmpty()) {
        informationBox(tr("Please calculate the color formula!"));
        return;
    }
    const QVector<int> rows = selectedRows(ui->tableWidget->selectedItems());
    if (rows.isEmpty()) {
        informationBox(tr("Please select at least one color formula!"));
        return;
    }
    for (int row : rows) {
        // The table's row count follows the colorant selection, so a selected row need not have a
        // recipe behind it.
        if (row < 0 || row >= m_results.size())
            continue;
        // Names count from 1 in table order, so the recipe in row 0 becomes formula_1.
        const QString name = QStringLiteral("formula_%1").arg(row + 1);
        const kq::SampleEx entry = kq::recipeSample(m_results[row], name, kq::OriginCombinationRecipe);
        kq::QualityControlEx::instance()->addSample(entry);
    }
}

// Gives the first selected row's recipe, or null after a message; a row without a recipe gives
// null silently. The pointer leads into m_results and holds only until the next calculation clears
// or replaces that list.
const kq::FormulaEx *FormulationByCombinations::chosenRecipe()
{
    if (m_results.isEmpty()) {
        informationBox(tr("Please calculate the color formula!"));
        return nullptr;
    }
    const QVector<int> rows = selectedRows(ui->tableWidget->selectedItems());
    if (rows.isEmpty()) {
        informationBox(tr("Please choose a color formula!"));
        return nullptr;
    }
    const int row = rows.first();
    return row >= 0 && row < m_results.size() ? &m_results[row] : nullptr;
}

void FormulationByCombinations::on_toolButton_view_color_formula_clicked()
{
    const kq::FormulaEx *recipe = chosenRecipe();
    if (!recipe)
        return;
    QDialog dialog;
    dialog.setWindowTitle(tr("View color formula"));
    dialog.setWindowIcon(windowIcon());
    auto *layout = new QVBoxLayout(&dialog);
    auto *view = new QTextEdit(&dialog);
    // The text is complete before the dialog's event loop starts, so the recipe pointer is no
    // longer needed while the dialog is open.
    view->setHtml(recipeHtml(*recipe));
    layout->addWidget(view);
    dialog.exec();
}

void FormulationByCombinations::on_toolButton_save_color_formula_clicked()
{
    const kq::FormulaEx *recipe = chosenRecipe();
    if (!recipe)
        return;
    exportRecipeText(this, context, recipeText(*recipe));
}

// The recipe is stored under the colorant file it was computed from.
void FormulationByCombinations::on_toolButton_save_formula_clicked()
{
    const kq::FormulaEx *chosen = chosenRecipe();
    if (!chosen)
        return;
    // A copy is needed here: while the save dialog is open its event loop can deliver the end of a
    // search, and showResults would then replace m_results under the pointer.
    const kq::FormulaEx recipe = *chosen;
    saveRecipeWithDialog(this, context, recipe.colorantFile(), recipe);
    emit kq::TxSql::instance().updateDb();
}

QString FormulationByCombinations::recipeText(const kq::FormulaEx &recipe) const
{
    // The member hides the free function of the same name, hence the leading ::.
    return ::recipeText(recipe, RecipeHeadings::Translated);
}

QString FormulationByCombinations::recipeHtml(const kq::FormulaEx &recipe) const
{
    // Without the leading :: this would call itself without end.
    return ::recipeHtml(recipe);
}
