/*
 * Drives automatic matching from a window. A click gives the idle worker its inputs and a new
 * thread; queued signals bring progress, recipes and warnings back to the GUI thread, where the
 * table is rebuilt from a copy of the list. m_running spans the time from the click to toStop, and
 * m_awaitingResults the part of it in which recipes may still come. A table row's number is also
 * its index in m_results, which the sample, save and text buttons rely on, so table and list are
 * replaced together in showResults.
 */
#include "AutomaticColorMatching.h"

#include "AutoColorMatchEx.h"
#include "MessageBox.h"
#include "QualityControlEx.h"
#include "RecipeOutputs.h"
#include "SampleEx.h"
#include "TableHelpers.h"
#include "TxSql.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *const context = "AutomaticColorMatching";
// The worker reports ten-thousandths of the run, so its value goes to the bar unscaled: 2500 is a
// quarter of the bar.
constexpr int progressMaximum = 10000;

// Gives 0 for an empty list, so that an empty table has no colorant columns unless m_recipeColumns
// asks for them.
int largestRecipe(const QVector<kq::FormulaEx> &recipes)
{
    int largest = 0;
    for (const kq::FormulaEx &recipe : recipes)
        largest = std::max(largest, int(recipe.colorants().size()));
    return largest;
}

// Returns the object so that it can be created, named and stored in one expression. The buttons'
// names are more than labels: connectSlotsByName finds the on_..._clicked slots through them.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace

// Holds plain pointers and owns nothing: the widgets are children of the window and go with it, so
// deleting the Form leaves them alone.
struct AutomaticColorMatching::Form
{
    QGridLayout *gridLayout;
    QVBoxLayout *verticalLayout_2;
    QVBoxLayout *verticalLayout;
    QHBoxLayout *horizontalLayout;
    QProgressBar *progressBar;
    QPushButton *pushButton_automatic_color_matching;
    QPushButton *pushButton_sample;
    QPushButton *pushButton_save;
    QPushButton *pushButton_save_text;
    QTableWidget *tableWidget_result_show;
};

// The worker gets no parent, because Qt refuses to move an object with a parent to another thread;
// the destructor deletes it instead. The form is built first, since connectWorker needs the
// progress bar to exist.
AutomaticColorMatching::AutomaticColorMatching(QWidget *parent)
    : QWidget(parent), ui(new Form), m_worker(new AutoColorMatchEx)
{
    buildForm();
    connectWorker();
}

AutomaticColorMatching::~AutomaticColorMatching()
{
    // m_thread is a QPointer, null once a finished thread has deleted itself, so the thread is not
    // deleted twice. The flag must be set before the wait, or the wait would last for the whole
    // search; the worker may be deleted only after it, when run() no longer uses it.
    if (m_thread) {
        m_worker->setStopFlag(true);
        m_thread->wait();
        delete m_thread;
    }
    delete m_worker;
    delete ui;
}

void AutomaticColorMatching::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QLatin1String(context));
    resize(640, 480);
    setMinimumSize(640, 240);
    setWindowIcon(QIcon(QStringLiteral(":/Resource/Bucket.png")));
    ui->gridLayout = named(new QGridLayout(this), "gridLayout");
    const QMargins margins = ui->gridLayout->contentsMargins();
    ui->gridLayout->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
    ui->verticalLayout_2 = named(new QVBoxLayout, "verticalLayout_2");
    ui->gridLayout->addLayout(ui->verticalLayout_2, 0, 0);
    ui->verticalLayout = named(new QVBoxLayout, "verticalLayout");
    ui->verticalLayout_2->addLayout(ui->verticalLayout);
    ui->horizontalLayout = named(new QHBoxLayout, "horizontalLayout");
    ui->verticalLayout->addLayout(ui->horizontalLayout);
    ui->progressBar = named(new QProgressBar(this), "progressBar");
    ui->pushButton_automatic_color_matching = named(new QPushButton(this), "pushButton_automatic_color_matching");
    ui->pushButton_sample = named(new QPushButton(this), "pushButton_sample");
    ui->pushButton_save = named(new QPushButton(this), "pushButton_save");
    ui->pushButton_save_text = named(new QPushButton(this), "pushButton_save_text");
    ui->horizontalLayout->addWidget(ui->progressBar);
    for (QPushButton *button : {ui->pushButton_automatic_color_matching, ui->pushButton_sample, ui->pushButton_save,
                                ui->pushButton_save_text}) {
        ui->horizontalLayout->addWidget(button);
    }
    ui->tableWidget_result_show = named(new QTableWidget(this), "tableWidget_result_show");
    ui->verticalLayout_2->addWidget(ui->tableWidget_result_show);
    ui->progressBar->setRange(0, progressMaximum);
    ui->progressBar->setValue(0);
    ui->tableWidget_result_show->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tableWidget_result_show->setSelectionBehavior(QAbstractItemView::SelectRows);
    retranslate();
    // Must come after the buttons are created as children of the window and named; a button
    // renamed or named later than this would lose its slot without a compile error.
    QMetaObject::connectSlotsByName(this);
}

void AutomaticColorMatching::retranslate()
{
    setWindowTitle(tr("Automatic Color Matching"));
    ui->pushButton_automatic_color_matching->setText(tr("Automatic"));
    ui->pushButton_sample->setText(tr("sample"));
    ui->pushButton_save->setText(tr("save"));
    ui->pushButton_save_text->setText(tr("save to text"));
}

// The worker emits from the run's thread while the handlers touch widgets, so they are queued to
// the GUI thread and run there in the order of emission. The progress connection leaves the choice
// to Qt, which queues it as well when the signal comes from a thread other than the bar's.
void AutomaticColorMatching::connectWorker()
{
    connect(m_worker, &AutoColorMatchEx::toStarting, this, &AutomaticColorMatching::runStarted, Qt::QueuedConnection);
    connect(m_worker, &AutoColorMatchEx::toStop, this, &AutomaticColorMatching::runEnded, Qt::QueuedConnection);
    connect(m_worker, &AutoColorMatchEx::progress, ui->progressBar,
            [this](double value) { ui->progressBar->setValue(int(value)); });
    connect(m_worker, &AutoColorMatchEx::top10Result, this, &AutomaticColorMatching::takeResults, Qt::QueuedConnection);
    connect(m_worker, &AutoColorMatchEx::showWarning, this, [this] { warningBox(tr("Please set a standard!")); },
            Qt::QueuedConnection);
    connect(m_worker, &AutoColorMatchEx::missingCoefficients, this, &AutomaticColorMatching::warnMissingCoefficients,
            Qt::QueuedConnection);
    connect(m_worker, &AutoColorMatchEx::libraryUnreadable, this, &AutomaticColorMatching::warnUnreadableLibrary,
            Qt::QueuedConnection);
}

void AutomaticColorMatching::runStarted()
{
    qDebug() << "starting";
    ui->pushButton_automatic_color_matching->setEnabled(false);
    m_running = true;
    // Set only here, so a run that ends with showWarning, without toStarting, leaves the flag
    // false and runEnded does not touch the table.
    m_awaitingResults = true;
}

// A run that began and reported nothing leaves no recipe of an earlier standard behind.
void AutomaticColorMatching::runEnded()
{
    qDebug() << "stop";
    ui->pushButton_automatic_color_matching->setEnabled(true);
    m_running = false;
    // toStop comes after any result, and takeResults has cleared the flag by then. If it is still
    // set, no list came, as after a stop, missing coefficients or an unreadable library.
    if (m_awaitingResults) {
        m_awaitingResults = false;
        m_results.clear();
        m_recipeColumns = 0;
        showResults(&m_results);
    }
}

// The list belongs to the worker and stays unchanged until the next run, which m_running holds
// back until toStop; showResults copies it before that. The column count must be set first because
// showResults reads it: if a run reached 6 colorants but its ten best have 4, the table still gets
// 6 pairs of columns.
void AutomaticColorMatching::takeResults(QVector<kq::FormulaEx> *list)
{
    m_awaitingResults = false;
    m_recipeColumns = m_worker->largestRecipeSize();
    showResults(list);
}

// The names are the database's text, shown as they stand.
void AutomaticColorMatching::warnMissingCoefficients(const QString &colorant, const QString &file)
{
    const QString text = tr("The colorant %1 of the colorant file %2 has no K or S coefficients: nothing was matched.");
    // Escapes the text so that a character such as < in a name is displayed and not taken as
    // markup. Both names go into one arg call, which keeps a %2 inside the colorant's name from
    // being replaced by the file's.
    warningBox(Qt::convertFromPlainText(text.arg(colorant, file)));
}

// The path and SQLite's words, plain text like the other database messages.
void AutomaticColorMatching::warnUnreadableLibrary(const QString &databasePath, const QString &reason)
{
    const QString text = tr("The colorant library of %1 could not be read: %2. Nothing was matched; try again later.");
    warningBox(text.arg(databasePath, reason));
}

void AutomaticColorMatching::startMatching()
{
    show();
    // Goes through the button to share its checks; click() does nothing on a disabled button,
    // which is how a call during a run is ignored.
    ui->pushButton_automatic_color_matching->click();
}

// The headings and the curve or coord cells are translated when the table is filled, so the table
// is rebuilt too. m_recipeColumns is unchanged and keeps its width.
void AutomaticColorMatching::updateLanguage()
{
    retranslate();
    showResults(&m_results);
}

void AutomaticColorMatching::on_pushButton_automatic_color_matching_clicked()
{
    // The button alone is not enough: closeEvent enables it again while a stopped run is still
    // winding down. m_running stays true until toStop, so no second run can start on a busy
    // worker.
    if (m_running)
        return;
    kq::TxSql &database = kq::TxSql::instance();
    const QString databasePath = database.databasePath();
    if (databasePath.isEmpty() && !database.passingFailure().isEmpty()) {
        warningBox(database.passingFailure());
        return;
    }
    // Set here and not left to runStarted, which runs only when the queued toStarting is
    // delivered; a second click could come before that.
    m_running = true;
    ui->pushButton_automatic_color_matching->setEnabled(false);
    // A stop asked for by an earlier close leaves the flag set, and it would end the new run at
    // its first combination.
    m_worker->setStopFlag(false);
    m_worker->setCoordinateMode(true);
    m_results.clear();
    m_recipeColumns = 0;
    ui->progressBar->setValue(0);
    // The inputs are handed over while the worker is still idle on this thread; after
    // startRunThread they belong to the run and must not be written.
    m_worker->setRunInputs(databasePath, kq::QualityControlEx::instance()->snapshot());
    // The run's thread deletes itself once finished; the next run gets a new one.
    m_thread = startRunThread(m_worker);
}

// Makes 2 * colorants + 4 labels, for example 16 for 6 colorants; fillRow computes its columns
// from the same layout, so the two must change together.
QStringList AutomaticColorMatching::headerLabels(int colorants) const
{
    QStringList labels{tr("file")};
    for (int i = 0; i < colorants; ++i)
        labels << tr("colorant") << tr("concentration");
    labels << QStringLiteral("curve/coord") << QStringLiteral("dE*") << QStringLiteral("MI");
    return labels;
}

void AutomaticColorMatching::showResults(QVector<kq::FormulaEx> *list)
{
    // The copy comes first because the list may be m_results itself, as in runEnded and
    // updateLanguage, and m_results is assigned at the end.
    const QVector<kq::FormulaEx> recipes = *list;
    QTableWidget *table = ui->tableWidget_result_show;
    table->clear();
    // Takes the larger of the two, so that a list with bigger recipes than the last run's still
    // fits.
    const int colorants = std::max(largestRecipe(recipes), m_recipeColumns);
    const QStringList labels = headerLabels(colorants);
    table->setRowCount(std::min<int>(recipes.size(), shownRecipes));
    table->setColumnCount(labels.size());
    table->setHorizontalHeaderLabels(labels);
    for (int row = 0; row < table->rowCount(); ++row)
        fillRow(row, recipes[row], colorants);
    // Colorant files and colorants of one maker often share the beginning of their names:
    // the file in column 0, each colorant's name in the odd columns.
    const int width = table->horizontalHeader()->defaultSectionSize();
    fitColumnToTexts(table, 0, width);
    for (int column = 1; column < 2 * colorants + 1; column += 2)
        fitColumnToTexts(table, column, width);
    fitHeaderTexts(table);
    m_results = recipes;
}

// colorants is the table's number of pairs, not the recipe's, so that the last three values line
// up in all rows. With 6 pairs, a recipe of 4 fills columns 1 to 8, leaves 9 to 12 empty and puts
// its mode, dE and MI in 13 to 15.
void AutomaticColorMatching::fillRow(int row, const kq::FormulaEx &recipe, int colorants)
{
    auto put = [this, row](int column, const QString &text) {
        ui->tableWidget_result_show->setItem(row, column, new QTableWidgetItem(text));
    };
    put(0, recipe.colorantFile());
    const QVector<kq::FormulaColorant> parts = recipe.colorants();
    for (int i = 0; i < parts.size(); ++i) {
        put(2 * i + 1, parts[i].colorant());
        put(2 * i + 2, QString::number(parts[i].quantity(), 'f', 4));
    }
    put(2 * colorants + 1, recipe.byCurve() ? tr("curve") : tr("coord"));
    put(2 * colorants + 2, QString::number(recipe.dE(), 'f', 2));
    put(2 * colorants + 3, QString::number(recipe.mi, 'f', 4));
}

// The pointer leads into m_results and holds only until that list is changed. A selected row
// beyond the list gives null without a message.
const kq::FormulaEx *AutomaticColorMatching::chosenRecipe(const QString &refusal)
{
    const QList<QTableWidgetItem *> selected = ui->tableWidget_result_show->selectedItems();
    if (selected.isEmpty()) {
        informationBox(refusal);
        return nullptr;
    }
    const int row = selected.first()->row();
    return row >= 0 && row < m_results.size() ? &m_results[row] : nullptr;
}

// The sample carries the recipe's colorant file, so that its numbers can be read back.
void AutomaticColorMatching::on_pushButton_sample_clicked()
{
    if (m_results.isEmpty())
        return;
    const kq::FormulaEx *recipe = chosenRecipe(tr("please choice the formula!!"));
    if (!recipe)
        return;
    const kq::SampleEx entry = kq::recipeSample(*recipe, QString(), kq::OriginAutomaticMatch);
    kq::QualityControlEx::instance()->addSample(entry);
}

// Stored under the recipe's own colorant file, whatever the table's cell was edited to.
void AutomaticColorMatching::on_pushButton_save_clicked()
{
    if (m_results.isEmpty())
        return;
    const kq::FormulaEx *chosen = chosenRecipe(tr("Please choose a color formula!"));
    if (!chosen)
        return;
    // A copy, so that the recipe stays valid even if m_results is replaced before
    // saveRecipeWithDialog returns.
    const kq::FormulaEx recipe = *chosen;
    if (saveRecipeWithDialog(this, context, recipe.colorantFile(), recipe))
        informationBox(tr("Save Finished!"));
}

void AutomaticColorMatching::on_pushButton_save_text_clicked()
{
    if (m_results.isEmpty())
        return;
    const kq::FormulaEx *recipe = chosenRecipe(tr("Please choose a color formula!"));
    if (!recipe)
        return;
    exportRecipeText(this, context, recipeText(*recipe));
}

QString AutomaticColorMatching::recipeText(const kq::FormulaEx &recipe) const
{
    // The leading :: is needed: inside the class the plain name would find this method and not the
    // free function.
    return ::recipeText(recipe, RecipeHeadings::Fixed);
}

// Closing the dock only hides this window; a close of the window itself asks first.
void AutomaticColorMatching::closeEvent(QCloseEvent *event)
{
    // The button is disabled from the click until toStop, so an enabled one means there is no run
    // to ask about.
    if (ui->pushButton_automatic_color_matching->isEnabled()) {
        QWidget::closeEvent(event);
        return;
    }
    QMessageBox box(QMessageBox::Question, tr("Close"), tr("Now it is automatic color matching. Do you want to stop?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    if (execMessageBox(box) != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    // Only asks the run to stop; the window closes without waiting, and m_running falls later,
    // when toStop arrives. If the run ended while the question was open, the flag does no harm,
    // since the next start clears it.
    m_worker->setStopFlag(true);
    ui->pushButton_automatic_color_matching->setEnabled(true);
    event->accept();
}

void AutomaticColorMatching::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
}
