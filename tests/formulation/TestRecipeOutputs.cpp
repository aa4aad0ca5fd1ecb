/*
 * Checks the ways a recipe leaves the combinations window: as text, as HTML, in a text file, in a
 * view dialog and as a database row. The format tests use one recipe built by hand and compare it
 * with strings put together here. The action tests calculate real recipes on a fixture database,
 * select rows and trigger a context action. Answers for message boxes, file choosers and dialogs
 * have to be set up before the trigger, since the action runs its dialogs to the end before it
 * returns. init() and cleanup() give each test its own database and empty records of what was
 * shown and opened.
 */
#include "FormulationFixture.h"

#include "FileChooserFixture.h"
#include "FileSizeLimit.h"
#include "MessageBoxFixture.h"
#include "../app/ModalDialog.h"
#include "OpenLocalFile.h"
#include "RecipeOutputs.h"
#include "TxSql.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace formulationFixture;

namespace {

// The reflectances of the test recipe, and their texts in C's "%g" (six significant
// digits), computed apart from the program.
const double reflectances[tx::bandCount] = {35.2147, 100, 1e-06, 12.3456789, 1234567.0, 0.1 + 0.2, 21.5, 21.75,
                                            22,      22.25, 22.5, 22.75, 23, 23.25, 23.5, 23.75, 24, 24.25, 24.5,
                                            24.75, 25,   25.25, 25.5, 25.75, 26, 26.25, 26.5, 26.75, 27, 27.25,
                                            27.5, 27.75};
// Entry i is the text of reflectances[i], so the two arrays must be edited together. The early
// entries are the awkward ones: 1234567 needs an exponent at six digits, and 0.1 + 0.2, which is
// not exactly 0.3 in binary, must still read 0.3.
const char *const reflectanceTexts[tx::bandCount] = {
    "35.2147", "100",   "1e-06", "12.3457", "1.23457e+06", "0.3",   "21.5",  "21.75", "22",    "22.25", "22.5",
    "22.75",   "23",    "23.25", "23.5",    "23.75",       "24",    "24.25", "24.5",  "24.75", "25",    "25.25",
    "25.5",    "25.75", "26",    "26.25",   "26.5",        "26.75", "27",    "27.25", "27.5",  "27.75"};

// Four colorants, one with a name that needs escaping in HTML and one in Chinese.
kq::FormulaEx testRecipe()
{
    tx::sample predicted;
    std::copy(std::begin(reflectances), std::end(reflectances), predicted.reflectance);
    predicted.flag_spec = 1;
    // The quantities cover rounding (33.333333 becomes 33.3333), the exponent form (1e-06) and
    // whole numbers without a decimal point.
    const QVector<kq::FormulaColorant> colorants = {{"Red", 12.5, 11},
                                                    {"Blue <&> \"deep\"", 33.333333, 13},
                                                    {"钛白", 1e-06, 15},
                                                    {"Black", 25, 17}};
    return kq::FormulaEx(predicted, colorants, 0.5, QStringLiteral("Paints"), 0.1, false);
}

// Builds the whole text from literals rather than from program code, so that a change in the
// format cannot change both sides. The two headings are parameters because they are the only parts
// that differ by language.
QByteArray expectedText(const QString &colorantHeading, const QString &spectrumHeading)
{
    QString text = colorantHeading + "(Qty)\r\n"
                   "Red\t=\t12.5\r\n"
                   "Blue <&> \"deep\"\t=\t33.3333\r\n"
                   "钛白\t=\t1e-06\r\n"
                   "Black\t=\t25\r\n"
                   "\r\n"
                   + spectrumHeading + "\r\n";
    // The bands are 10 nm apart from 400 nm, so the last of the 32 is 400 + 10 * 31 = 710 nm.
    for (int band = 0; band < tx::bandCount; ++band)
        text += QStringLiteral("%1nm = %2\r\n").arg(400 + 10 * band).arg(QString::fromLatin1(reflectanceTexts[band]));
    return text.toUtf8();
}

QString expectedRow(const QString &first, const QString &second)
{
    // The runs of spaces between the tags belong to the exact output that htmlExactly() compares;
    // reformatting them breaks that test.
    return "<tr>                       <td align='left'>" + first + "</td>                <td align='left'>" + second
           + "</td>                </tr>";
}

QString expectedHtml()
{
    QString html = "<table cellspacing='5' cellpadding='5'><tr><th>Colorant</th><th>Qty</th></tr>"
                   + expectedRow("Red", "12.5") + expectedRow("Blue &lt;&amp;&gt; &quot;deep&quot;", "33.3333")
                   + expectedRow("钛白", "1e-06") + expectedRow("Black", "25")
                   + "</table><table cellspacing='5' cellpadding='5'><tr><th>Wavelength</th><th>Reflectance</th></tr>";
    for (int band = 0; band < tx::bandCount; ++band)
        html += expectedRow(QStringLiteral("%1nm").arg(400 + 10 * band), QString::fromLatin1(reflectanceTexts[band]));
    return html + "</table>";
}

} // namespace

class TestRecipeOutputs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textFileByteForByte();
    void headingsFollowTheLanguage();
    void htmlExactly();
    void actionsNeedResultsAndASelection_data();
    void actionsNeedResultsAndASelection();
    void textFileWrittenAndOpened();
    void failedWriteIsReported_data();
    void failedWriteIsReported();
    void failedFlushKeepsThePreviousFile();
    void viewShowsTheRecipe();
    void savedUnderTheRecipesColorantFile();
    void emptyNameKeepsTheDialogOpen();
    void refusedSaveIsShown();

private:
    // A window with the results of 6 of the Paints colorants taken 4 at a time.
    std::unique_ptr<FormulationByCombinations> calculatedWindow();

    std::unique_ptr<DatabaseFixture> m_database;
    std::unique_ptr<MessageBoxFixture> m_messages;
    std::unique_ptr<FileChooserFixture> m_files;
    QList<QUrl> m_opened;
};

void TestRecipeOutputs::init()
{
    // The database fixture comes first: the setting and the colorant files written below need it.
    m_database = std::make_unique<DatabaseFixture>();
    // Enough steps that every recipe comes within 5 and fills its row.
    writeSetting(QStringLiteral("MatchColor/iteration"), 30);
    // The model is a singleton that outlives a test, so what an earlier one left is dropped before
    // the new files are added.
    kq::QualityControlEx::instance()->clear();
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Paints"), 6));
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Other"), 5, 3));
    m_messages = std::make_unique<MessageBoxFixture>();
    m_files = std::make_unique<FileChooserFixture>();
    m_opened.clear();
    // Replaces the real opening of a file by a record of its URL and reports success, so no
    // outside program starts. The lambda holds this, which is why cleanup() takes it out again.
    setLocalFileOpener([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
}

// Undoes init() with the database last, so that the model is emptied and the other fixtures are
// gone before it is removed.
void TestRecipeOutputs::cleanup()
{
    setLocalFileOpener({});
    m_files.reset();
    m_messages.reset();
    kq::QualityControlEx::instance()->clear();
    m_database.reset();
}

std::unique_ptr<FormulationByCombinations> TestRecipeOutputs::calculatedWindow()
{
    // The standard is mixed from four of the colorants that the window will try, so at least one
    // combination can come close to it. Six colorants taken four at a time make 15 combinations.
    setMixedStandard({0, 2, 3, 4}, {0.6, 0.2, 0.1, 0.1});
    auto window = std::make_unique<FormulationByCombinations>();
    window->updateColorantFiles();
    // The colorants can be selected only after updateColorantFiles() has filled the window, and
    // the calculation reads that selection.
    selectFirstColorants(*window, 6);
    calculate(*window);
    return window;
}

void TestRecipeOutputs::textFileByteForByte()
{
    const QByteArray text = recipeText(testRecipe(), RecipeHeadings::Fixed).toUtf8();
    QCOMPARE(text, expectedText("[Colorant]", "[Wavelength](Reflectance)"));
    // One line end each for the colorant heading, the 4 colorants, the blank line, the spectrum
    // heading and the 32 bands, 39 in all.
    QCOMPARE(text.count("\r\n"), 1 + 4 + 1 + 1 + 32);
    // Equal counts prove that no line feed stands without its carriage return.
    QCOMPARE(text.count('\n'), text.count("\r\n"));
    // The text must not start with the UTF-8 byte order mark.
    QVERIFY(!text.startsWith("\xEF\xBB\xBF"));
}

// The window's text and HTML follow the language; the matching window's fixed headings
// and the "(Qty)" and "Qty" texts do not.
void TestRecipeOutputs::headingsFollowTheLanguage()
{
    FormulationByCombinations window;
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(":/Language/Tintrix_zh.qm")));
    QApplication::installTranslator(&chinese);
    // All three outputs are taken while the translator is installed and compared only after it is
    // removed. A failing QCOMPARE returns at once and would otherwise leave the application in
    // Chinese for the tests that follow.
    const QByteArray translated = window.recipeText(testRecipe()).toUtf8();
    const QByteArray fixed = recipeText(testRecipe(), RecipeHeadings::Fixed).toUtf8();
    const QString html = window.recipeHtml(testRecipe());
    QApplication::removeTranslator(&chinese);
    QCOMPARE(translated, expectedText("[颜料]", "[波长](反射率)"));
    QCOMPARE(fixed, expectedText("[Colorant]", "[Wavelength](Reflectance)"));
    QVERIFY(html.startsWith("<table cellspacing='5' cellpadding='5'><tr><th>颜料</th><th>Qty</th></tr>"));
    QVERIFY(html.contains("<tr><th>波长</th><th>反射率</th></tr>"));
    // The same window gives English headings again, so the language is looked up at each call and
    // not kept from the first.
    QCOMPARE(window.recipeText(testRecipe()).toUtf8(), expectedText("[Colorant]", "[Wavelength](Reflectance)"));
}

void TestRecipeOutputs::htmlExactly()
{
    FormulationByCombinations window;
    QCOMPARE(window.recipeHtml(testRecipe()), expectedHtml());
}

void TestRecipeOutputs::actionsNeedResultsAndASelection_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("view") << "View color formula";
    QTest::newRow("text file") << "Save color formula";
    QTest::newRow("database") << "Save formula";
}

void TestRecipeOutputs::actionsNeedResultsAndASelection()
{
    QFETCH(QString, action);
    setMixedStandard({0, 2, 3, 4}, {0.6, 0.2, 0.1, 0.1});
    // The first refusal: a window that has colorant files but no results yet.
    FormulationByCombinations empty;
    empty.updateColorantFiles();
    m_messages->expect();
    contextAction(empty, action)->trigger();
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Please calculate the color formula!"));

    // The second refusal: results are there, but no row is selected. Both windows get the same
    // action, so the difference in the message comes from the state alone.
    auto window = calculatedWindow();
    m_messages->expect();
    contextAction(*window, action)->trigger();
    QCOMPARE(m_messages->seen().last().title, QStringLiteral("Information"));
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Please choose a color formula!"));
    // Both refusals must come before a path is asked for.
    QVERIFY(m_files->seen().isEmpty());
}

// The lowest selected row is the recipe; the file holds its text and is opened.
void TestRecipeOutputs::textFileWrittenAndOpened()
{
    auto window = calculatedWindow();
    // The rows are given with the higher one first, so taking the first selected row instead of
    // the lowest would pick recipe 3 and fail the comparison below.
    selectTableRows(*window, {3, 1});
    const QString path = m_database->folder().filePath(QStringLiteral("recipe.txt"));
    // The old file is longer than the recipe text. If it were overwritten without being cut, the
    // remaining x bytes would show in the comparison.
    QVERIFY(m_database->folder().writeFile(QStringLiteral("recipe.txt"), QByteArray(5000, 'x')));
    m_files->expectSave(path);
    contextAction(*window, QStringLiteral("Save color formula"))->trigger();
    QCOMPARE(m_files->seen().size(), 1);
    QCOMPARE(m_files->seen().first().caption, QStringLiteral("save color formula data"));
    QCOMPARE(m_files->seen().first().folder, QDir::homePath() + QStringLiteral("/Desktop"));
    QCOMPARE(m_files->seen().first().filter, QStringLiteral("*.txt"));
    QCOMPARE(fileBytes(path), window->recipeText(window->results()[1]).toUtf8());
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});

    // An empty path is what a file chooser returns when it is cancelled. That leads to a message,
    // and the count of opened files stays at the 1 from the first save.
    m_files->expectSave(QString());
    m_messages->expect();
    contextAction(*window, QStringLiteral("Save color formula"))->trigger();
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Please select a save path!"));
    QCOMPARE(m_opened.size(), 1);
}

void TestRecipeOutputs::failedWriteIsReported_data()
{
    QTest::addColumn<QString>("name");
    // The two names fail for different reasons: one has no parent folder to write into, the other
    // is already taken by a folder.
    QTest::newRow("missing folder") << "missing/recipe.txt";
    QTest::newRow("a folder of that name") << "Databases";
}

// Nothing is written or opened, and what stood at the path stays as it was.
void TestRecipeOutputs::failedWriteIsReported()
{
    QFETCH(QString, name);
    auto window = calculatedWindow();
    selectTableRows(*window, {0});
    const QString path = m_database->folder().filePath(name);
    // Remembered before the action, because the two rows expect different things afterwards: the
    // folder must still be a folder, and the missing path must still be missing.
    const bool wasFolder = QFileInfo(path).isDir();
    m_files->expectSave(path);
    m_messages->expect();
    contextAction(*window, QStringLiteral("Save color formula"))->trigger();
    QCOMPARE(m_messages->seen().last().title, QStringLiteral("Critical"));
    const QString named = QStringLiteral("Saving color recipe failed!\r\n") + path + QStringLiteral("\r\n");
    QVERIFY2(m_messages->seen().last().text.startsWith(named), qPrintable(m_messages->seen().last().text));
    // The reason after the path is the system's own wording, so only its presence is checked.
    QVERIFY(m_messages->seen().last().text.size() > named.size());
    QCOMPARE(QFileInfo(path).isDir(), wasFolder);
    QVERIFY(wasFolder || !QFileInfo::exists(path));
    QVERIFY(m_opened.isEmpty());
}

// The text is smaller than the file's write buffer, so the bytes past the limit fail only in
// the flush that commit() would make on its own and whose failure it does not report.
void TestRecipeOutputs::failedFlushKeepsThePreviousFile()
{
    auto window = calculatedWindow();
    selectTableRows(*window, {0});
    const QString path = m_database->folder().filePath(QStringLiteral("recipe.txt"));
    // Known contents that have to survive the failed save unchanged.
    const QByteArray previous(5000, 'x');
    QVERIFY(m_database->folder().writeFile(QStringLiteral("recipe.txt"), previous));
    const qint64 limit = 256;
    // Guards the test itself: a text of 256 bytes or fewer would fit under the limit and the save
    // would succeed.
    QVERIFY(window->recipeText(window->results()[0]).toUtf8().size() > limit);
    m_files->expectSave(path);
    m_messages->expect();
    // The failure is also logged as a warning. Announcing it keeps it out of the output, and the
    // test fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("recipe\\.txt: not written, ")));
    {
        // The limit applies only inside this block, so it is gone before the checks and the later
        // tests write files of their own.
        FileSizeLimit full(limit);
        QVERIFY(full.isSet());
        contextAction(*window, QStringLiteral("Save color formula"))->trigger();
    }
    QCOMPARE(m_messages->seen().size(), 1);
    QCOMPARE(m_messages->seen().last().title, QStringLiteral("Critical"));
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Saving color recipe failed!\r\n") + path
                                                 + QStringLiteral("\r\nFile too large"));
    QCOMPARE(fileBytes(path), previous);
    // The pattern ends in a star so that it also finds a partly written file left beside the
    // target under a longer name.
    QCOMPARE(QDir(m_database->folder().path()).entryList({QStringLiteral("recipe.txt*")}, QDir::Files),
             QStringList{QStringLiteral("recipe.txt")});
    QVERIFY(m_opened.isEmpty());
}

void TestRecipeOutputs::viewShowsTheRecipe()
{
    auto window = calculatedWindow();
    selectTableRows(*window, {2});
    QString title;
    QString shown;
    bool hasIcon = false;
    // The callback runs while the dialog is open. It copies what is needed into locals, because
    // the dialog may no longer exist once trigger() returns.
    ModalDialog<QDialog> view([&](QDialog *dialog) {
        title = dialog->windowTitle();
        hasIcon = !dialog->windowIcon().isNull();
        auto *text = dialog->findChild<QTextEdit *>();
        shown = text ? text->toPlainText() : QString();
    });
    contextAction(*window, QStringLiteral("View color formula"))->trigger();
    QVERIFY(view.seen());
    QCOMPARE(title, QStringLiteral("View color formula"));
    QVERIFY(hasIcon);
    // The HTML goes through a second QTextEdit, so both sides pass the same conversion to plain
    // text and only the content is compared.
    QTextEdit reference;
    reference.setHtml(window->recipeHtml(window->results()[2]));
    QCOMPARE(shown, reference.toPlainText());
}

// A recipe computed on "Other" while "Paints" became current: saved with its own file and
// numbers, under the next number of the formula file, concentrations as fractions; the
// tree reloads after each save.
void TestRecipeOutputs::savedUnderTheRecipesColorantFile()
{
    // The existing number 7 makes 8 the next one in "Old recipes", while "New recipes" has no rows
    // and has to start at 1.
    QVERIFY(m_database->exec(QStringLiteral("INSERT INTO FORMULES (fichier, numero, nom) VALUES ('Old recipes', 7, 'old')")));
    setMixedStandard({0, 2, 3, 4}, {0.6, 0.2, 0.1, 0.1});
    FormulationByCombinations window;
    window.updateColorantFiles();
    window.setColorantFile(QStringLiteral("Other"));
    selectFirstColorants(window, 5);
    {
        // The gate holds the search so that the file can be changed while it is running. Without
        // it a fast search could finish first and the test would prove nothing. Leaving the block
        // lets the search go on.
        SearchGate gate;
        calculationButton(window)->click();
        QTRY_VERIFY_WITH_TIMEOUT(gate.isHolding(), 60000);
        window.setColorantFile(QStringLiteral("Paints"));
        selectFirstColorants(window, 5);
    }
    QTRY_VERIFY_WITH_TIMEOUT(calculationButton(window)->isEnabled(), 60000);
    // Kept as a copy, so the rows read at the end are compared with the recipe as it was
    // calculated.
    const kq::FormulaEx recipe = window.results()[0];
    QSignalSpy reloads(&kq::TxSql::instance(), &kq::TxSql::updateDb);

    for (const QString &formulaFile : {QStringLiteral("New recipes"), QStringLiteral("Old recipes")}) {
        selectTableRows(window, {0});
        QStringList listed;
        ModalDialog<QDialog> save([&](QDialog *dialog) {
            // A check that fails in here returns from the callback only, not from the test
            // function.
            QCOMPARE(dialog->size(), QSize(200, 160));
            auto *file = dialog->findChild<QComboBox *>();
            for (int i = 0; i < file->count(); ++i)
                listed << file->itemText(i);
            file->setEditText(formulaFile);
            // A comma, apostrophes and Chinese characters would break a statement that pasted the
            // name into its SQL text unquoted.
            dialog->findChild<QLineEdit *>()->setText(QStringLiteral("Mix, 'one' 混合"));
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("Save"))
                    button->click();
            }
        });
        contextAction(window, QStringLiteral("Save formula"))->trigger();
        QVERIFY(save.seen());
        // The list offers the colorant files only. On the second pass "New recipes" is already
        // stored, yet it is not listed, so both names have to be typed.
        QCOMPARE(listed, (QStringList{"Paints", "Other"}));
    }
    QCOMPARE(reloads.count(), 2);

    // Sorting by file puts "New recipes" in rows[0] and "Old recipes" in rows[1], which the checks
    // below rely on.
    const QList<QVariantList> rows = m_database->rows(
        QStringLiteral("SELECT fichier, numero, fichMatiere, nbMatieresConstituantes, numMatiere1, numMatiere4, "
                       "concentration1, ref400 FROM FORMULES WHERE nom = ? ORDER BY fichier"),
        {QStringLiteral("Mix, 'one' 混合")});
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("New recipes"));
    QCOMPARE(rows[0][1].toInt(), 1);
    QCOMPARE(rows[1][0].toString(), QStringLiteral("Old recipes"));
    QCOMPARE(rows[1][1].toInt(), 8);
    // "Other" holds colorants 3 to 7 under the numbers 11, 13, ...
    const QStringList other{colorantName(3), colorantName(4), colorantName(5), colorantName(6), colorantName(7)};
    const QVector<kq::FormulaColorant> colorants = recipe.colorants();
    for (const QVariantList &row : rows) {
        QCOMPARE(row[2].toString(), QStringLiteral("Other"));
        QCOMPARE(row[3].toInt(), 4);
        // The position of a name within "Other" gives its stored number: colorantName(5) is at
        // index 2 and has 15. "Paints" became current during the search, and its numbers must not
        // be used.
        QCOMPARE(row[4].toInt(), colorantNumero(other.indexOf(colorants[0].colorant())));
        QCOMPARE(row[5].toInt(), colorantNumero(other.indexOf(colorants[3].colorant())));
        // The quantity is in percent and the column holds a fraction, so 60 would be stored as
        // 0.6. The tolerance allows for the lower precision of a float.
        QVERIFY(qAbs(row[6].toDouble() - colorants[0].quantity() / 100.0) < 1e-6); // stored as a float
        QVERIFY(qAbs(row[7].toDouble() - recipe.sample().reflectance[0]) < 1e-4);
    }
}

// The warning leaves the dialog open; Cancel stores nothing, and the tree reloads anyway.
void TestRecipeOutputs::emptyNameKeepsTheDialogOpen()
{
    auto window = calculatedWindow();
    selectTableRows(*window, {0});
    QSignalSpy reloads(&kq::TxSql::instance(), &kq::TxSql::updateDb);
    bool stayedOpen = false;
    ModalDialog<QDialog> save([&](QDialog *dialog) {
        // Announced before the click, since the warning appears during it. No name has been
        // entered, and that is what makes Save refuse.
        m_messages->expect();
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Save"))
                button->click();
        }
        // Read between the two clicks: Cancel closes the dialog, so a later look could not tell
        // whether Save had already done so.
        stayedOpen = dialog->isVisible();
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Cancel"))
                button->click();
        }
    });
    contextAction(*window, QStringLiteral("Save formula"))->trigger();
    QVERIFY(save.seen());
    QVERIFY(stayedOpen);
    QCOMPARE(m_messages->seen().last().title, QStringLiteral("Warning"));
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("File name or color material name cannot be empty!"));
    QCOMPARE(reloads.count(), 1);
    QCOMPARE(m_database->value(QStringLiteral("SELECT COUNT(*) FROM FORMULES")).toInt(), 0);
}

// A quantity setting of 0 would divide every concentration by it: the database refuses,
// the operator reads why, and nothing is stored.
void TestRecipeOutputs::refusedSaveIsShown()
{
    auto window = calculatedWindow();
    selectTableRows(*window, {0});
    // Changed only after the calculation, so the recipe is made under the normal setting and only
    // the save meets the 0.
    writeSetting(QStringLiteral("MatchColor/quantityForFormulation"), 0);
    ModalDialog<QDialog> save([&](QDialog *dialog) {
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("refused"));
        m_messages->expect();
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Save"))
                button->click();
        }
    });
    contextAction(*window, QStringLiteral("Save formula"))->trigger();
    QVERIFY(save.seen());
    QCOMPARE(m_messages->seen().last().title, QStringLiteral("Warning"));
    QCOMPARE(m_messages->seen().last().text,
             QStringLiteral("The quantity for formulation must be above 0 to save a recipe."));
    // The count over the whole table also catches a row stored under a different name.
    QCOMPARE(m_database->value(QStringLiteral("SELECT COUNT(*) FROM FORMULES")).toInt(), 0);
}

QTEST_MAIN(TestRecipeOutputs)
#include "TestRecipeOutputs.moc"
