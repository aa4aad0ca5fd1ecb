/*
 * Plays the user at the matching window: clicks its buttons, answers its boxes and dialogs, and
 * checks the table, the model, the database and the text file. Each test gets a database with one
 * file of six colorants, and fixtures in place of message boxes, file chooser and file opener. The
 * window's worker runs on another thread, so a test waits with runToEnd or holds the run with a
 * SearchGate. Row n of the table and entry n of results() are one recipe, which the tests of
 * sample, save and text rely on.
 */
#include "FormulationFixture.h"

#include "AutoColorMatchEx.h"
#include "AutomaticColorMatching.h"
#include "FileChooserFixture.h"
#include "MessageBoxFixture.h"
#include "../app/ModalDialog.h"
#include "OpenLocalFile.h"
#include "QualityControlEx.h"
#include "RecipeOutputs.h"
#include "TxSql.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace formulationFixture;

namespace {

using kq::model;

QTableWidget *table(const AutomaticColorMatching &window)
{
    return part<QTableWidget>(window, "tableWidget_result_show");
}

QPushButton *button(const AutomaticColorMatching &window, const char *name)
{
    return part<QPushButton>(window, name);
}

// A cell without an item reads as empty text, so where the absence itself matters a test asks
// item() directly.
QString cell(const AutomaticColorMatching &window, int row, int column)
{
    const QTableWidgetItem *item = table(window)->item(row, column);
    return item ? item->text() : QString();
}

// One column for the file, two per colorant and three at the end: six colorants give 1 + 12 + 3 =
// 16 labels, none gives 4.
QStringList expectedHeader(int colorants)
{
    QStringList labels{"file"};
    for (int i = 0; i < colorants; ++i)
        labels << "colorant" << "concentration";
    return labels << "curve/coord" << "dE*" << "MI";
}

// Clicks Automatic and waits for the run's end.
void runToEnd(AutomaticColorMatching &window)
{
    button(window, "pushButton_automatic_color_matching")->click();
    // The window must count as running by the time click() returns, or this wait would end at
    // once. It also processes events, which the end of the run needs to get through. On a timeout
    // only this function is left and the caller goes on with the test marked as failed.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 60000);
}

void setStandard()
{
    setMixedStandard({0, 2, 3, 4}, {0.6, 0.2, 0.1, 0.1});
}

// The recipes are sorted, so this is the best one of that size; -1 means that none of that size
// was reported.
int firstRowOfSize(const QVector<kq::FormulaEx> &recipes, int size)
{
    for (int row = 0; row < recipes.size(); ++row) {
        if (recipes[row].colorants().size() == size)
            return row;
    }
    return -1;
}

} // namespace

class TestAutomaticColorMatching : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formIsBuiltInCode();
    void completeRunFillsTheTable();
    void refusedRunsLeaveTheirMark();
    void tooFewColorantsGiveHeadersOnly();
    void midRunStartsAreIgnoredAndTheRunKeepsItsStandard();
    void closeQuestionStopsTheRun();
    void windowDestroyedMidRunWaitsForTheRun();
    void sampleOfARow();
    void savedUnderTheRecipesOwnFile();
    void textFileWithFixedHeadings();
    void languageChangeTranslatesHeadersAndCells();

private:
    std::unique_ptr<AutomaticColorMatching> matchedWindow();

    std::unique_ptr<DatabaseFixture> m_database;
    std::unique_ptr<MessageBoxFixture> m_messages;
    std::unique_ptr<FileChooserFixture> m_files;
    QList<QUrl> m_opened;
};

void TestAutomaticColorMatching::init()
{
    m_database = std::make_unique<DatabaseFixture>();
    model().clear();
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Paints"), 6));
    kq::TxSql::instance().open();
    m_messages = std::make_unique<MessageBoxFixture>();
    m_files = std::make_unique<FileChooserFixture>();
    m_opened.clear();
    // Takes the place of opening a saved file: the address is noted and true reports success. The
    // function holds a pointer to this object, and cleanup() takes it out again after each test.
    setLocalFileOpener([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
}

void TestAutomaticColorMatching::cleanup()
{
    setLocalFileOpener({});
    m_files.reset();
    m_messages.reset();
    tx::setRecipeSearchGate({});
    model().clear();
    kq::TxSql::instance().close();
    m_database.reset();
}

// A window after a complete run on the six colorants of Paints: 22 recipes, the best ten
// listed.
std::unique_ptr<AutomaticColorMatching> TestAutomaticColorMatching::matchedWindow()
{
    // Set before the click, because a run works on the standard the model holds when it starts.
    setStandard();
    auto window = std::make_unique<AutomaticColorMatching>();
    // The close test checks that this window is visible, so it has to be shown.
    window->show();
    runToEnd(*window);
    return window;
}

void TestAutomaticColorMatching::formIsBuiltInCode()
{
    AutomaticColorMatching window;
    QCOMPARE(window.objectName(), QStringLiteral("AutomaticColorMatching"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Automatic Color Matching"));
    QCOMPARE(window.minimumSize(), QSize(640, 240));
    QVERIFY(!window.windowIcon().isNull());
    auto *progress = part<QProgressBar>(window, "progressBar");
    QCOMPARE(progress->minimum(), 0);
    // The same 10000 that the worker sends as its last progress value.
    QCOMPARE(progress->maximum(), 10000);
    QCOMPARE(table(window)->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(table(window)->selectionBehavior(), QAbstractItemView::SelectRows);
    const QStringList texts{button(window, "pushButton_automatic_color_matching")->text(),
                            button(window, "pushButton_sample")->text(), button(window, "pushButton_save")->text(),
                            button(window, "pushButton_save_text")->text()};
    QCOMPARE(texts, (QStringList{"Automatic", "sample", "save", "save to text"}));
    QVERIFY(window.worker());
    // An object with a parent cannot be moved to another thread, and each run moves the worker.
    QVERIFY(!window.worker()->parent());
    QVERIFY(window.worker()->coordinateMode());
}

// Ten rows of sixteen columns; a four-colorant row leaves columns 9 to 12 empty. The
// traces mark the start and the end.
void TestAutomaticColorMatching::completeRunFillsTheTable()
{
    setStandard();
    AutomaticColorMatching window;
    // Switched to curve matching first, so that the check after the run shows that the button
    // brings coordinate matching back.
    window.worker()->setCoordinateMode(false);
    // A message announced this way fails the test if it does not come, so these two lines demand
    // the traces and have to stand before the run.
    QTest::ignoreMessage(QtDebugMsg, "starting");
    QTest::ignoreMessage(QtDebugMsg, "stop");
    runToEnd(window);
    QVERIFY(window.worker()->coordinateMode());
    QCOMPARE(part<QProgressBar>(window, "progressBar")->value(), 10000);
    QVERIFY(button(window, "pushButton_automatic_color_matching")->isEnabled());
    QCOMPARE(table(window)->rowCount(), 10);
    QCOMPARE(table(window)->columnCount(), 16);
    QCOMPARE(headerLabels(table(window)), expectedHeader(6));
    const QVector<kq::FormulaEx> &results = window.results();
    QCOMPARE(results.size(), 10);
    for (int row = 0; row < 10; ++row) {
        const kq::FormulaEx &recipe = results[row];
        QCOMPARE(cell(window, row, 0), QStringLiteral("Paints"));
        const QVector<kq::FormulaColorant> colorants = recipe.colorants();
        for (int i = 0; i < colorants.size(); ++i) {
            QCOMPARE(cell(window, row, 2 * i + 1), colorants[i].colorant());
            QCOMPARE(cell(window, row, 2 * i + 2), QString::number(colorants[i].quantity(), 'f', 4));
        }
        // A recipe of n colorants fills columns 1 to 2n, so the gap starts at 11 for five and the
        // loop does nothing for six. The cells there must have no item at all, not just an empty
        // text.
        for (int column = 2 * colorants.size() + 1; column <= 12; ++column)
            QVERIFY(!table(window)->item(row, column));
        QCOMPARE(cell(window, row, 13), QStringLiteral("coord"));
        QCOMPARE(cell(window, row, 14), QString::number(recipe.dE(), 'f', 2));
        QCOMPARE(cell(window, row, 15), QString::number(recipe.mi, 'f', 4));
    }
    // Makes sure that the loop over empty columns had at least one row to check.
    QVERIFY(firstRowOfSize(results, 4) >= 0);
}

// No standard: the warning, and the table of the last run stays. A colorant without its
// S row: the warning names it, and no row of the earlier standard stays.
void TestAutomaticColorMatching::refusedRunsLeaveTheirMark()
{
    auto window = matchedWindow();
    model().deleteStandarSample();
    // Announced beforehand, since the warning comes up while runToEnd() is still waiting.
    m_messages->expect();
    runToEnd(*window);
    QCOMPARE(m_messages->seen().last().title, QStringLiteral("Warning"));
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Please set a standard!"));
    QVERIFY(button(*window, "pushButton_automatic_color_matching")->isEnabled());
    QCOMPARE(table(*window)->rowCount(), 10);

    setStandard();
    // Removed behind the open window's back: the next run has to read the tables again to notice
    // it.
    QVERIFY(m_database->exec(QStringLiteral("DELETE FROM COEFS WHERE numero = ?"), {colorantNumero(2)}));
    m_messages->expect();
    runToEnd(*window);
    QVERIFY(m_messages->seen().last().text.contains(colorantName(2)));
    QVERIFY(m_messages->seen().last().text.contains(QStringLiteral("Paints")));
    QCOMPARE(table(*window)->rowCount(), 0);
    // The recipes go together with their rows; otherwise the buttons below could act on a recipe
    // that is no longer shown.
    QVERIFY(window->results().isEmpty());
    // The buttons have nothing to act on: no box comes.
    button(*window, "pushButton_sample")->click();
    button(*window, "pushButton_save")->click();
    button(*window, "pushButton_save_text")->click();
}

void TestAutomaticColorMatching::tooFewColorantsGiveHeadersOnly()
{
    // Paints keeps colorants 0 to 2 and the second file brings two, five in all, but neither file
    // has the four a recipe needs.
    QVERIFY(m_database->exec(QStringLiteral("DELETE FROM MATIERES WHERE numero > ?"), {colorantNumero(2)}));
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Other"), 2, 3));
    setStandard();
    AutomaticColorMatching window;
    runToEnd(window);
    QCOMPARE(headerLabels(table(window)), expectedHeader(0));
    QCOMPARE(table(window)->rowCount(), 0);
    QCOMPARE(part<QProgressBar>(window, "progressBar")->value(), 0);
}

// A second click and a second start while the gate holds the run start nothing; the
// standard set meanwhile reaches the next run only.
void TestAutomaticColorMatching::midRunStartsAreIgnoredAndTheRunKeepsItsStandard()
{
    setStandard();
    AutomaticColorMatching window;
    runToEnd(window);
    // A copy, because the window empties its results when the next run starts.
    const QVector<kq::FormulaEx> reference = window.results();
    QSignalSpy starts(window.worker(), &AutoColorMatchEx::toStarting);
    {
        SearchGate gate;
        button(window, "pushButton_automatic_color_matching")->click();
        QTRY_VERIFY_WITH_TIMEOUT(gate.isHolding(), 60000);
        QVERIFY(window.isRunning());
        QVERIFY(window.results().isEmpty());
        // The old rows stay in view during the run although results() is already empty, so the two
        // agree again only at its end.
        QCOMPARE(table(window)->rowCount(), 10);
        button(window, "pushButton_automatic_color_matching")->click();
        // Goes past the button: disabling it would hold back the click but not this direct call.
        window.startMatching();
        setMixedStandard({1, 5, 6, 7}, {0.3, 0.3, 0.2, 0.2});
        // The illuminant changes as well: the setting is written first, then updateIlluminant()
        // brings it into the model. A run that looked at the live model would no longer give the
        // reference.
        writeSetting(QStringLiteral("Illuminant/illuminant1"), IlluminantA);
        model().updateIlluminant();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 60000);
    QCOMPARE(starts.count(), 1);
    QVERIFY(colorantFixtures::sameRecipes(window.results(), reference));

    runToEnd(window);
    QCOMPARE(starts.count(), 2);
    // Shows that the changes do matter, without which the equality above would prove nothing.
    QVERIFY(!colorantFixtures::sameRecipes(window.results(), reference));
}

// No keeps the run; Yes stops it. Until its end arrives a click starts nothing, and the
// stopped run leaves an empty table; the next run works.
void TestAutomaticColorMatching::closeQuestionStopsTheRun()
{
    auto window = matchedWindow();
    QSignalSpy starts(window->worker(), &AutoColorMatchEx::toStarting);
    {
        SearchGate gate;
        button(*window, "pushButton_automatic_color_matching")->click();
        QTRY_VERIFY_WITH_TIMEOUT(gate.isHolding(), 60000);
        m_messages->expect(QMessageBox::No);
        // After No, close() reports a refusal, the window stays visible and the stop flag stays
        // clear.
        QVERIFY(!window->close());
        QCOMPARE(m_messages->seen().last().title, QStringLiteral("Close"));
        QCOMPARE(m_messages->seen().last().text, QStringLiteral("Now it is automatic color matching. Do you want to stop?"));
        QCOMPARE(m_messages->seen().last().buttons, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));
        QVERIFY(!m_messages->seen().last().hasParent);
        QVERIFY(window->isVisible());
        QVERIFY(!window->worker()->stopFlag());

        m_messages->expect(QMessageBox::Yes);
        QVERIFY(window->close());
        QVERIFY(window->worker()->stopFlag());
        // The button is enabled again before the run has ended, so it is the running state, not
        // the button, that keeps the next click from starting a second run.
        QVERIFY(button(*window, "pushButton_automatic_color_matching")->isEnabled());
        QVERIFY(window->isRunning());
        button(*window, "pushButton_automatic_color_matching")->click();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window->isRunning(), 60000);
    QCOMPARE(starts.count(), 1);
    // Ten rows were there from the first run; the stopped one sends no results and still has to
    // clear them.
    QCOMPARE(table(*window)->rowCount(), 0);
    QVERIFY(window->results().isEmpty());
    // Qt lets an object be moved only from the thread it lives on, so the next run depends on the
    // worker being back here.
    QCOMPARE(window->worker()->thread(), QThread::currentThread());

    // The stop left the flag set; this run fills the table only if it is cleared at the start.
    runToEnd(*window);
    QCOMPARE(table(*window)->rowCount(), 10);
    // No answer is prepared, because without a run the window closes with no question.
    QVERIFY(window->close());
}

// The program's end during a run: the window sets the flag and waits, and the worker and
// the run's thread go with it.
void TestAutomaticColorMatching::windowDestroyedMidRunWaitsForTheRun()
{
    setStandard();
    auto window = std::make_unique<AutomaticColorMatching>();
    // A QPointer turns null when its object is destroyed, so it can still be asked once the window
    // is gone.
    QPointer<AutoColorMatchEx> worker = window->worker();
    // This gate stays in scope while the window is destroyed, unlike those in the blocks of the
    // other tests. reset() has to return all the same, with the held search let go.
    SearchGate gate;
    button(*window, "pushButton_automatic_color_matching")->click();
    QTRY_VERIFY_WITH_TIMEOUT(gate.isHolding(), 60000);
    window.reset();
    QVERIFY(!worker);
    QVERIFY(gate.released() > 0);
}

// Origin 8, no name, the recipe's numbers, quantities and colorant file.
void TestAutomaticColorMatching::sampleOfARow()
{
    auto window = matchedWindow();
    // No row is selected after a run, so the button shows the box and adds nothing to the model.
    m_messages->expect();
    button(*window, "pushButton_sample")->click();
    QCOMPARE(m_messages->seen().last().title, QStringLiteral("Information"));
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("please choice the formula!!"));
    QVERIFY(model().samples().isEmpty());

    table(*window)->selectRow(3);
    button(*window, "pushButton_sample")->click();
    QCOMPARE(model().samples().size(), 1);
    const kq::SampleEx &entry = model().samples().last();
    const kq::FormulaEx &recipe = window->results()[3];
    QCOMPARE(entry.origin(), int(kq::OriginAutomaticMatch));
    // Without a given name, name(0) answers with a text that begins with #.
    QVERIFY(entry.name(0).startsWith(QLatin1Char('#')));
    QCOMPARE(entry.colorantFile(), QStringLiteral("Paints"));
    QCOMPARE(entry.sample().flag_spec, 1);
    QCOMPARE(entry.sample().visible, 1);
    QCOMPARE(entry.sample().reflectance[5], recipe.sample().reflectance[5]);
    const QVector<kq::FormulaColorant> colorants = recipe.colorants();
    QCOMPARE(entry.composition().first.size(), colorants.size());
    for (int i = 0; i < colorants.size(); ++i) {
        QCOMPARE(entry.composition().first[i], colorants[i].numero());
        // The sample keeps quantities as float and the recipe as double, so the comparison is made
        // in float.
        QCOMPARE(entry.composition().second[i], float(colorants[i].quantity()));
    }
}

// An edited file cell does not move the recipe; an empty name keeps the dialog open; the
// database tree is not told.
void TestAutomaticColorMatching::savedUnderTheRecipesOwnFile()
{
    auto window = matchedWindow();
    m_messages->expect();
    button(*window, "pushButton_save")->click();
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Please choose a color formula!"));

    // Changes only the text in the table. The dialog must still offer Paints, and the saved row
    // must name it as the colorant file.
    table(*window)->item(2, 0)->setText(QStringLiteral("  Edited  "));
    table(*window)->selectRow(2);
    const kq::FormulaEx recipe = window->results()[2];
    QSignalSpy reloads(&kq::TxSql::instance(), &kq::TxSql::updateDb);
    bool stayedOpen = false;
    // Set up before the click, because the click does not return until the save dialog has closed;
    // the lambda acts as the user inside it.
    ModalDialog<QDialog> save([&](QDialog *dialog) {
        QCOMPARE(dialog->size(), QSize(200, 160));
        QCOMPARE(dialog->findChild<QComboBox *>()->currentText(), QStringLiteral("Paints"));
        auto click = [dialog](const QString &text) {
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == text)
                    button->click();
            }
        };
        // The first Save comes with the name still empty. Whether the dialog survived the warning
        // is noted in stayedOpen and checked once the click on the window has returned.
        m_messages->expect();
        click(QStringLiteral("Save"));
        stayedOpen = dialog->isVisible();
        dialog->findChild<QComboBox *>()->setEditText(QStringLiteral("Matched"));
        // The quotes have to reach the table unchanged: the query below binds the same text and
        // must find exactly one row.
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("Best 'third'"));
        m_messages->expect();
        click(QStringLiteral("Save"));
    });
    button(*window, "pushButton_save")->click();
    QVERIFY(save.seen());
    QVERIFY(stayedOpen);
    const QVector<SeenMessageBox> &seen = m_messages->seen();
    // Two boxes came from the dialog, the warning for the empty name and then the success, so the
    // warning is last but one.
    QCOMPARE(seen[seen.size() - 2].text, QStringLiteral("File name or color material name cannot be empty!"));
    QCOMPARE(seen.last().title, QStringLiteral("Information"));
    QCOMPARE(seen.last().text, QStringLiteral("Save Finished!"));
    QCOMPARE(reloads.count(), 0);
    const QList<QVariantList> rows = m_database->rows(
        QStringLiteral("SELECT fichier, fichMatiere, nbMatieresConstituantes, numMatiere1 FROM FORMULES WHERE nom = ?"),
        {QStringLiteral("Best 'third'")});
    QCOMPARE(rows.size(), 1);
    // The two file columns differ on purpose: fichier takes the name typed into the dialog,
    // fichMatiere the file the colorants come from.
    QCOMPARE(rows[0][0].toString(), QStringLiteral("Matched"));
    QCOMPARE(rows[0][1].toString(), QStringLiteral("Paints"));
    QCOMPARE(rows[0][2].toInt(), recipe.colorants().size());
    QCOMPARE(rows[0][3].toInt(), recipe.colorants()[0].numero());
}

// The four-colorant recipe gives 39 lines; an unwritable place and no answer are told.
void TestAutomaticColorMatching::textFileWithFixedHeadings()
{
    auto window = matchedWindow();
    const int row = firstRowOfSize(window->results(), 4);
    QVERIFY(row >= 0);
    table(*window)->selectRow(row);
    const QString path = m_database->folder().filePath(QStringLiteral("recipe.txt"));
    m_files->expectSave(path);
    button(*window, "pushButton_save_text")->click();
    QCOMPARE(m_files->seen().last().caption, QStringLiteral("save color formula data"));
    QCOMPARE(m_files->seen().last().filter, QStringLiteral("*.txt"));
    QFile file(path);
    // Opened without the text flag, so that the line ends stay as written and can be counted.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file, the free function with fixed headings and the window's own method must agree to
    // the byte.
    QCOMPARE(bytes, recipeText(window->results()[row], RecipeHeadings::Fixed).toUtf8());
    QCOMPARE(window->recipeText(window->results()[row]).toUtf8(), bytes);
    QCOMPARE(bytes.count("\r\n"), 39);
    QVERIFY(bytes.startsWith("[Colorant](Qty)\r\n"));
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});

    // The folder does not exist, so the file cannot be created, and the box has to name the path.
    const QString missing = m_database->folder().filePath(QStringLiteral("missing/recipe.txt"));
    m_files->expectSave(missing);
    m_messages->expect();
    button(*window, "pushButton_save_text")->click();
    QCOMPARE(m_messages->seen().last().title, QStringLiteral("Critical"));
    QVERIFY(m_messages->seen().last().text.startsWith(QStringLiteral("Saving color recipe failed!\r\n") + missing));
    // An empty path stands for a chooser closed without an answer.
    m_files->expectSave(QString());
    m_messages->expect();
    button(*window, "pushButton_save_text")->click();
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Please select a save path!"));
    // Still the one file from the first save: neither failed attempt may ask to open anything.
    QCOMPARE(m_opened.size(), 1);
}

void TestAutomaticColorMatching::languageChangeTranslatesHeadersAndCells()
{
    auto window = matchedWindow();
    // Kept to show that a change of language rewrites texts and leaves the numbers alone.
    const QString dE = cell(*window, 0, 14);
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(":/Language/Tintrix_zh.qm")));
    QApplication::installTranslator(&chinese);
    window->updateLanguage();
    // The texts are read while the translator is installed and compared after its removal, so a
    // failed comparison cannot end the test with it still in place.
    const QStringList chineseHeader = headerLabels(table(*window));
    const QString chineseCell = cell(*window, 0, 13);
    const QString chineseTitle = window->windowTitle();
    const QString chineseSave = button(*window, "pushButton_save")->text();
    QApplication::removeTranslator(&chinese);
    QCOMPARE(chineseHeader.mid(0, 3), (QStringList{"文件", "颜料", "浓度"}));
    // Columns 13 to 15 come after the file and six pairs. Their headings stay the same in Chinese,
    // although the cell below the first of them is translated.
    QCOMPARE(chineseHeader.mid(13), (QStringList{"curve/coord", "dE*", "MI"}));
    QCOMPARE(chineseCell, QStringLiteral("坐标"));
    QCOMPARE(chineseTitle, QStringLiteral("一键配色"));
    QCOMPARE(chineseSave, QStringLiteral("保存配方"));
    QCOMPARE(cell(*window, 0, 14), dE);
    QCOMPARE(table(*window)->rowCount(), 10);

    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/Language/Tintrix_en.qm")));
    QApplication::installTranslator(&english);
    window->updateLanguage();
    // English has a translation of its own: the button goes from save to Save formula, while the
    // table headings come back as the plain source texts.
    const QString englishSave = button(*window, "pushButton_save")->text();
    QApplication::removeTranslator(&english);
    QCOMPARE(englishSave, QStringLiteral("Save formula"));
    QCOMPARE(headerLabels(table(*window)), expectedHeader(6));
}

QTEST_MAIN(TestAutomaticColorMatching)
#include "TestAutomaticColorMatching.moc"
