/*
 * Runs the combination search window against a fixture database: colorants are selected,
 * Calculation is pressed, and the table, results, log and messages are compared with what the
 * selection should give. The search goes on while the event loop runs, so several tests hold it
 * with a SearchGate, change the window or destroy it, and then see what became of the run. The
 * standard goes in through the shared model and samples come out through it, which is why it is
 * cleared around every test. Other tests lock the database file to see how reads fail and recover.
 */
#include "FormulationFixture.h"

#include "CLogManager.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"
#include "SampleEx.h"
#include "Settings.h"
#include "TxSql.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

using namespace formulationFixture;

namespace {

using kq::model;

QTableWidget *table(const FormulationByCombinations &window)
{
    return part<QTableWidget>(window, "tableWidget");
}

QStringList listedColorants(const FormulationByCombinations &window)
{
    QStringList names;
    auto *list = part<QListWidget>(window, "listWidget_colorants");
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// A cell without an item reads as an empty string, which the tests take as the sign of a row that
// was not filled.
QString cell(const FormulationByCombinations &window, int row, int column)
{
    const QTableWidgetItem *item = table(window)->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

class TestFormulationByCombinations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void colorantFileLoadsInRowOrder();
    void rowCountFollowsTheSelection_data();
    void rowCountFollowsTheSelection();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void sixTakenFourLogsEveryCombination();
    void knownMixtureComesFirst();
    void farStandardFillsOnlyTheFirstRow();
    void runIgnoresWhatChangesMeanwhile();
    void closingMidRunEndsCleanly();
    void hugeSelectionScalesTheProgressBar();
    void samplesKeepTheirRunsFileAndNumbers();
    void languageChangeRetranslatesFormAndHeader();
    void heldDatabaseCalculationSaysWhy();
    void heldDatabaseListsAreReadOnceFree();

private:
    std::unique_ptr<FormulationByCombinations> newWindow();

    // Lives as long as the test object, unlike the two fixtures below, which are made anew for
    // each test.
    QTemporaryDir m_workingFolder;
    std::unique_ptr<DatabaseFixture> m_database;
    std::unique_ptr<MessageBoxFixture> m_messages;
};

// The log goes to the working directory of its first use.
void TestFormulationByCombinations::initTestCase()
{
    QVERIFY(m_workingFolder.isValid());
    QVERIFY(QDir::setCurrent(m_workingFolder.path()));
    // This call is that first use; left to a later moment, the directory current by then would
    // decide where the log lands.
    CLogManager::instance();
}

void TestFormulationByCombinations::init()
{
    m_database = std::make_unique<DatabaseFixture>();
    model().clear();
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Paints"), 8));
    // Starts at colorant 3, so "Other" shares five names with "Paints" but has them under
    // different numbers. That difference shows which file a recipe was made from.
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Other"), 5, 3, 0.02));
    m_messages = std::make_unique<MessageBoxFixture>();
}

void TestFormulationByCombinations::cleanup()
{
    // Taken down in the reverse order of init(); the windows are gone by now, as each test owns
    // its window in a local pointer.
    m_messages.reset();
    model().clear();
    m_database.reset();
}

// The file list is filled before the window is shown, and "Paints" is then the current file, which
// many tests rely on without choosing it. The caller owns the window.
std::unique_ptr<FormulationByCombinations> TestFormulationByCombinations::newWindow()
{
    auto window = std::make_unique<FormulationByCombinations>();
    window->updateColorantFiles();
    window->show();
    return window;
}

void TestFormulationByCombinations::colorantFileLoadsInRowOrder()
{
    auto window = newWindow();
    QCOMPARE(window->size(), QSize(774, 472));
    auto *files = part<QComboBox>(*window, "comboBox_colorant_file");
    QCOMPARE(files->maximumSize(), QSize(0, 0));
    QCOMPARE(files->currentText(), QStringLiteral("Paints"));
    QCOMPARE(listedColorants(*window).size(), 8);
    // A comma and quotes inside a name have to come through the database and the list unchanged.
    QCOMPARE(listedColorants(*window).at(3), QStringLiteral("Scarlet, \"deep\""));
    // Each of the k colorants takes a name and a quantity column, followed by dE*, MI and Price: 2
    // * 4 + 3 = 11 columns for the initial k of 4.
    QCOMPARE(headerLabels(table(*window)),
             (QStringList{"Colorant", "Qty", "Colorant", "Qty", "Colorant", "Qty", "Colorant", "Qty", "dE*", "MI",
                          "Price"}));

    window->setColorantFile(QStringLiteral("Other"));
    QCOMPARE(listedColorants(*window),
             (QStringList{colorantName(3), colorantName(4), colorantName(5), colorantName(6), colorantName(7)}));
    // An unknown file name leaves the current choice as it was.
    window->setColorantFile(QStringLiteral("Missing"));
    QCOMPARE(files->currentText(), QStringLiteral("Other"));

    part<QSpinBox>(*window, "spinBox_colorant_number")->setValue(6);
    // 2 * 6 + 3 = 15 columns.
    QCOMPARE(table(*window)->columnCount(), 15);
}

// The expected rows are the combinations of k out of the selected colorants, capped at 20. 6 take
// 4 gives 15, 4 take 4 gives 1, 8 take 4 gives 70 and is cut to 20, and 3 selected cannot make a
// set of 4, so the table has 0 rows.
void TestFormulationByCombinations::rowCountFollowsTheSelection_data()
{
    QTest::addColumn<int>("colorants");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("rows");
    QTest::newRow("6 take 4") << 8 << 6 << 4 << 15;
    QTest::newRow("exactly k") << 8 << 4 << 4 << 1;
    QTest::newRow("fewer than k") << 8 << 3 << 4 << 0;
    QTest::newRow("more than the table lists") << 8 << 8 << 4 << 20;
    QTest::newRow("39 take 6, not 3,262,623 empty rows") << 39 << 39 << 6 << 20;
}

void TestFormulationByCombinations::rowCountFollowsTheSelection()
{
    QFETCH(int, colorants);
    QFETCH(int, selected);
    QFETCH(int, k);
    QFETCH(int, rows);
    // Added before the window is built, because newWindow() fills the list of files.
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Large"), 39));
    auto window = newWindow();
    window->setColorantFile(colorants == 39 ? QStringLiteral("Large") : QStringLiteral("Paints"));
    // Set before selecting: the row count is worked out when the selection changes, with the k in
    // force at that time.
    part<QSpinBox>(*window, "spinBox_colorant_number")->setValue(k);
    selectFirstColorants(*window, selected);
    QCOMPARE(table(*window)->rowCount(), rows);
    // The spin box changes the columns, not the rows.
    part<QSpinBox>(*window, "spinBox_colorant_number")->setValue(k == 4 ? 5 : 4);
    QCOMPARE(table(*window)->rowCount(), rows);
}

void TestFormulationByCombinations::refusalsChangeNothing_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("message");
    // Six colorants are enough for k = 4, so the missing standard is the one reason left to
    // refuse.
    QTest::newRow("no standard") << false << "Paints" << 6 << "Please set a standard!";
    QTest::newRow("fewer than k") << true << "Paints" << 3 << "at least 4 colorants !";
    QTest::newRow("file without colorants") << true << "Other" << 0 << "at least 4 colorants !";
}

void TestFormulationByCombinations::refusalsChangeNothing()
{
    QFETCH(bool, standard);
    QFETCH(QString, file);
    QFETCH(int, selected);
    QFETCH(QString, message);
    if (standard)
        setMixedStandard({0, 2, 3, 4}, {0.6, 0.2, 0.1, 0.1});
    auto window = newWindow();
    // The file's rows go after the list was filled; choosing it then gives an empty list.
    if (file == QStringLiteral("Other")) {
        // The combo box still offers "Other" after this, so the refusal is reached by way of a
        // file that is listed but has nothing in it.
        QVERIFY(m_database->exec(QStringLiteral("DELETE FROM MATIERES WHERE fichier = 'Other'")));
        window->setColorantFile(file);
        QVERIFY(listedColorants(*window).isEmpty());
    }
    selectFirstColorants(*window, selected);
    const int rows = table(*window)->rowCount();
    // Announced before the click, as the message has already been seen when click() returns.
    m_messages->expect();
    calculationButton(*window)->click();
    QCOMPARE(m_messages->seen().size(), 1);
    QCOMPARE(m_messages->seen().first().title, QStringLiteral("Warning"));
    QCOMPARE(m_messages->seen().first().text, message);
    // The button is disabled during a run, so a refusal must not leave it that way.
    QVERIFY(calculationButton(*window)->isEnabled());
    QCOMPARE(table(*window)->rowCount(), rows);
    QVERIFY(window->results().isEmpty());
}

void TestFormulationByCombinations::sixTakenFourLogsEveryCombination()
{
    // Colorant indexes with their shares, which add up to 1.
    setMixedStandard({0, 2, 3, 4}, {0.6, 0.2, 0.1, 0.1});
    auto window = newWindow();
    selectFirstColorants(*window, 6);
    calculate(*window);
    QCOMPARE(table(*window)->rowCount(), 15);
    QCOMPARE(window->results().size(), 15);
    // The indexes count within the selection and run in lexicographic order, the last one changing
    // fastest. 6 take 4 gives 15 such lines, between two opening and two closing ones.
    const QStringList expected{
        "begin Comb cal...",  "Combine 15(6,4)...", "Comb01: 0,1,2,3,", "Comb02: 0,1,2,4,", "Comb03: 0,1,2,5,",
        "Comb04: 0,1,3,4,",   "Comb05: 0,1,3,5,",   "Comb06: 0,1,4,5,", "Comb07: 0,2,3,4,", "Comb08: 0,2,3,5,",
        "Comb09: 0,2,4,5,",   "Comb10: 0,3,4,5,",   "Comb11: 1,2,3,4,", "Comb12: 1,2,3,5,", "Comb13: 1,2,4,5,",
        "Comb14: 1,3,4,5,",   "Comb15: 2,3,4,5,",   "Sort",             "Update List"};
    // 19 fixed lines plus the timing line make 20. The log is polled because its last lines may be
    // written after the results are in the window.
    QTRY_COMPARE_WITH_TIMEOUT(lastRunLog().size(), expected.size() + 1, 60000);
    const QStringList logged = lastRunLog();
    QCOMPARE(logged.mid(0, expected.size()), expected);
    // The duration differs from run to run, so this line is matched by pattern. The comma in it is
    // the full-width one.
    QVERIFY2(QRegularExpression(QStringLiteral("^Comb cal end，const time：\\d+ ms$")).match(logged.last()).hasMatch(),
             qPrintable(logged.last()));
}

// The standard is four of the colorants mixed; with many iterations on the curve (the
// tristimulus values leave metamers as good) that combination is found again, first, and
// closer than 0.05.
void TestFormulationByCombinations::knownMixtureComesFirst()
{
    writeSetting(QStringLiteral("MatchColor/iteration"), 60);
    writeSetting(QStringLiteral("MatchColor/dE"), 0.0001);
    setMixedStandard({0, 2, 3, 5}, {0.55, 0.25, 0.05, 0.15});
    auto window = newWindow();
    part<QRadioButton>(*window, "radioButton_curve")->setChecked(true);
    selectFirstColorants(*window, 7);
    calculate(*window);
    // 7 take 4 is 35 combinations, of which the table and the results keep 20.
    QCOMPARE(table(*window)->rowCount(), 20);
    QCOMPARE(window->results().size(), 20);
    // Names stand in the even columns and quantities in the odd ones. The colorants keep their
    // order in the selection, so 0, 2, 3, 5 can be compared directly.
    QCOMPARE((QStringList{cell(*window, 0, 0), cell(*window, 0, 2), cell(*window, 0, 4), cell(*window, 0, 6)}),
             (QStringList{colorantName(0), colorantName(2), colorantName(3), colorantName(5)}));
    QVERIFY2(window->results().first().dE() < 0.05, qPrintable(QString::number(window->results().first().dE())));
    QCOMPARE(cell(*window, 0, 1), QString::number(window->results().first().colorants().first().quantity(), 'f', 4));
    double previous = -1.0;
    // Column 8 is dE*, right after the four pairs. An empty cell ends the loop, since rows may be
    // left unfilled.
    for (int row = 0; row < 20 && !cell(*window, row, 8).isEmpty(); ++row) {
        const double dE = cell(*window, row, 8).toDouble();
        // The cells are rounded, so neighbours may show the same value; only a fall would mean a
        // wrong order.
        QVERIFY(dE >= previous);
        // Exactly two decimals: in "1.23" the point is at index 1 and the length is 4, and 4 - 3 =
        // 1.
        QVERIFY(cell(*window, row, 8).indexOf(QLatin1Char('.')) == cell(*window, row, 8).size() - 3);
        previous = dE;
    }
}

// Neutral colorants cannot come near a saturated standard: every dE is above 5, so only
// the best row is filled and the row count stays as the selection set it.
void TestFormulationByCombinations::farStandardFillsOnlyTheFirstRow()
{
    // Comes before the greys are inserted: their numbers 90 to 92 are above 13 too, and this
    // statement would delete them.
    QVERIFY(m_database->exec(QStringLiteral("DELETE FROM MATIERES WHERE fichier = 'Paints' AND numero > 13")));
    tx::sample green;
    // Six neighbouring bands reflect 70 and the others 3, a shape that flat absorbers cannot
    // follow.
    for (int band = 0; band < tx::bandCount; ++band)
        green.reflectance[band] = band >= 9 && band <= 14 ? 70.0 : 3.0;
    green.flag_spec = 1;
    model().setStandarSample(kq::SampleEx(QStringLiteral("green"), green, kq::OriginNone));
    const double greys[] = {0.5, 1.0, 1.5};
    for (int i = 0; i < 3; ++i) {
        tx::colorant grey = colorantFixtures::synthetic(0);
        // The same K in every band makes the absorption flat across the spectrum, which is what
        // makes the colorant neutral.
        std::fill(std::begin(grey.coefK), std::begin(grey.coefK) + tx::bandCount, greys[i]);
        QVERIFY(m_database->insertColorant(QStringLiteral("Paints"), 90 + i, QStringLiteral("Grey %1").arg(i), grey));
    }
    auto window = newWindow();
    QCOMPARE(listedColorants(*window).size(), 5); // white, black and three greys
    selectFirstColorants(*window, 5);
    // 5 take 4 is 5 combinations.
    QCOMPARE(table(*window)->rowCount(), 5);
    calculate(*window);
    // All five combinations stay in the results; the distance limits only what the table shows.
    QCOMPARE(window->results().size(), 5);
    QVERIFY(window->results().first().dE() > 5.0);
    QCOMPARE(table(*window)->rowCount(), 5);
    QVERIFY(!cell(*window, 0, 8).isEmpty());
    for (int row = 1; row < 5; ++row)
        QVERIFY(cell(*window, row, 0).isEmpty());
}

// A file click, a new standard, the other mode and a selection change while the gate
// holds the run: its result is that of the undisturbed run, while the GUI stays live.
void TestFormulationByCombinations::runIgnoresWhatChangesMeanwhile()
{
    setMixedStandard({0, 2, 3, 4}, {0.6, 0.2, 0.1, 0.1});
    auto window = newWindow();
    selectFirstColorants(*window, 7);
    calculate(*window);
    // A copy to compare with, as the second run replaces the window's results.
    const QVector<kq::FormulaEx> undisturbed = window->results();
    QCOMPARE(undisturbed.size(), 20);

    // Created after the undisturbed run, which has to pass without being held.
    SearchGate gate;
    calculationButton(*window)->click();
    QTRY_VERIFY_WITH_TIMEOUT(gate.isHolding(), 60000);
    QVERIFY(!calculationButton(*window)->isEnabled());
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // A timer of 0 ms fires on each pass of the event loop, so a growing count shows that the GUI
    // thread is not blocked by the held search.
    timer.start(0);
    QTRY_VERIFY(ticks > 20);
    m_messages->expect();
    // The first run had results, yet the request is refused: once a new run has begun, the earlier
    // recipes can no longer be made into samples.
    contextAction(*window, QStringLiteral("Make a Sample"))->trigger();
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Please calculate the color formula!"));
    window->setColorantFile(QStringLiteral("Other"));
    setMixedStandard({1, 5, 6, 7}, {0.2, 0.3, 0.3, 0.2});
    part<QRadioButton>(*window, "radioButton_curve")->setChecked(true);
    selectFirstColorants(*window, 4);
    // Counting starts again after the changes, to show that none of them made the GUI wait for the
    // search.
    const int ticksWhileHeld = ticks;
    QTRY_VERIFY(ticks > ticksWhileHeld + 20);
    // Neither the new file nor the new selection may enable the button while the run is still
    // going.
    QVERIFY(!calculationButton(*window)->isEnabled());

    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(calculationButton(*window)->isEnabled(), 60000);
    QVERIFY(colorantFixtures::sameRecipes(window->results(), undisturbed));
}

void TestFormulationByCombinations::closingMidRunEndsCleanly()
{
    setMixedStandard({0, 2, 3, 4}, {0.6, 0.2, 0.1, 0.1});
    auto window = newWindow();
    selectFirstColorants(*window, 8);
    SearchGate gate;
    calculationButton(*window)->click();
    QTRY_VERIFY_WITH_TIMEOUT(gate.isHolding(), 60000);
    // Destroys the window while its search is held at the gate.
    window.reset();
    // The test never opens the gate itself, so a count above zero shows that closing the window
    // let the held search go.
    QVERIFY(gate.released() > 0);
    // Lets events still queued from the run be delivered now; one that reached for the destroyed
    // window would fail inside this test.
    QTest::qWait(0);
}

// 111 colorants taken 6 at a time are 2,264,243,157 combinations, beyond the progress
// bar's int: it counts in steps of two. (Colorants without coefficient rows are read as
// zero; the run is closed before it gets anywhere.)
void TestFormulationByCombinations::hugeSelectionScalesTheProgressBar()
{
    // One INSERT carries all 111 rows. Each group binds two values, number and name, so the values
    // must be appended in that order.
    QStringList rows;
    QVariantList values;
    for (int i = 0; i < 111; ++i) {
        rows << QStringLiteral("(?, ?, 'Huge')");
        values << i + 1 << QStringLiteral("Huge %1").arg(i);
    }
    QVERIFY(m_database->exec(QStringLiteral("INSERT INTO MATIERES (numero, nom, fichier) VALUES ") + rows.join(','),
                             values));
    setMixedStandard({0, 2, 3, 4}, {0.6, 0.2, 0.1, 0.1});
    auto window = newWindow();
    window->setColorantFile(QStringLiteral("Huge"));
    part<QSpinBox>(*window, "spinBox_colorant_number")->setValue(6);
    selectFirstColorants(*window, 111);
    QCOMPARE(table(*window)->rowCount(), 20);
    SearchGate gate;
    calculationButton(*window)->click();
    QTRY_VERIFY_WITH_TIMEOUT(gate.isHolding(), 60000);
    auto *progress = part<QProgressBar>(*window, "progressBar");
    // An int ends at 2,147,483,647. Halving 2,264,243,157 gives 1,132,121,578.5, and the fraction
    // is dropped.
    QCOMPARE(progress->maximum(), 1132121578);
    QCOMPARE(progress->value(), 0);
    window.reset();
}

// Rows 1 and 3 become formula_1 and formula_3 with the file and numbers of the run, even
// when another file was chosen while it ran.
void TestFormulationByCombinations::samplesKeepTheirRunsFileAndNumbers()
{
    writeSetting(QStringLiteral("MatchColor/iteration"), 30);
    setMixedStandard({3, 4, 5, 7}, {0.4, 0.2, 0.1, 0.3});
    auto window = newWindow();
    m_messages->expect();
    contextAction(*window, QStringLiteral("Make a Sample"))->trigger();
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Please calculate the color formula!"));

    window->setColorantFile(QStringLiteral("Other"));
    selectFirstColorants(*window, 5);
    {
        // The end of this block destroys the gate, and that is what lets the run go on; the wait
        // after it depends on this.
        SearchGate gate;
        calculationButton(*window)->click();
        QTRY_VERIFY_WITH_TIMEOUT(gate.isHolding(), 60000);
        // Chosen while the run is held: the samples must still name "Other", the file the run
        // began with.
        window->setColorantFile(QStringLiteral("Paints"));
        selectFirstColorants(*window, 5);
    }
    QTRY_VERIFY_WITH_TIMEOUT(calculationButton(*window)->isEnabled(), 60000);
    QCOMPARE(window->results().size(), 5);
    m_messages->expect();
    contextAction(*window, QStringLiteral("Make a Sample"))->trigger();
    QCOMPARE(m_messages->seen().last().title, QStringLiteral("Information"));
    // With results present but no row selected the message is a different one from that before the
    // first run.
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Please select at least one color formula!"));

    // Selected in the order 2, 0, but the samples are expected in table order, so formula_1 comes
    // before formula_3.
    selectTableRows(*window, {2, 0});
    QSignalSpy changed(&model(), &kq::QualityControlEx::sampleChanged);
    contextAction(*window, QStringLiteral("Make a Sample"))->trigger();
    // One signal for each sample added.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(model().samples().size(), 2);
    // "Other" holds colorants 3 to 7 under the numbers 11, 13, ...; "Paints" has them as 17, 19, ...
    const QStringList otherNames{colorantName(3), colorantName(4), colorantName(5), colorantName(6), colorantName(7)};
    for (int i = 0; i < 2; ++i) {
        // i = 0 and 1 give rows 0 and 2, shown to the user as 1 and 3.
        const int row = i * 2;
        const kq::SampleEx &entry = model().samples()[i];
        const kq::FormulaEx &recipe = window->results()[row];
        QCOMPARE(entry.name(0), QStringLiteral("formula_%1").arg(row + 1));
        QCOMPARE(entry.origin(), int(kq::OriginCombinationRecipe));
        QCOMPARE(entry.colorantFile(), QStringLiteral("Other"));
        QCOMPARE(entry.sample().flag_spec, 1);
        QCOMPARE(entry.sample().visible, 1);
        // Compared byte by byte: the spectrum has to be carried over, not calculated again with
        // small differences.
        QCOMPARE(std::memcmp(entry.sample().reflectance, recipe.sample().reflectance, sizeof(double) * tx::bandCount), 0);
        QVector<int> numbers;
        QVector<float> quantities;
        for (const kq::FormulaColorant &colorant : recipe.colorants()) {
            QVERIFY(otherNames.contains(colorant.colorant()));
            // The recipe knows its colorants by name, the sample by number. The position within
            // "Other" gives that number: colorant 3 is at position 0 and so has 11, where "Paints"
            // would give 17.
            numbers << colorantNumero(otherNames.indexOf(colorant.colorant()));
            // The composition stores floats, so the recipe's double is narrowed the same way
            // before the exact comparison.
            quantities << float(colorant.quantity());
        }
        QCOMPARE(entry.composition().first, numbers);
        QCOMPARE(entry.composition().second, quantities);
    }
}

void TestFormulationByCombinations::languageChangeRetranslatesFormAndHeader()
{
    auto window = newWindow();
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(":/Language/Tintrix_zh.qm")));
    QApplication::installTranslator(&chinese);
    // The window is told explicitly, after the translator is installed, since the new texts are
    // looked up during this call.
    window->updateLanguage();
    QCOMPARE(calculationButton(*window)->text(), QStringLiteral("计算"));
    QCOMPARE(headerLabels(table(*window)).mid(0, 2), (QStringList{"颜料", "用量"}));
    // The context menu keeps the language it was built in.
    QVERIFY(contextAction(*window, QStringLiteral("Make a Sample")));
    // Removed before the second update, so that the lookups fall back to the English source texts.
    // It also must not stay installed for the tests that follow.
    QApplication::removeTranslator(&chinese);
    window->updateLanguage();
    QCOMPARE(calculationButton(*window)->text(), QStringLiteral("Calculation"));
}

// Needs only the class definition: the test slots are found through its meta-object, so those
// whose bodies follow below are run as well.
QTEST_MAIN(TestFormulationByCombinations)
// Another program holding the file when Calculation reads the colorants: the operator is
// told which file and why, and the last run's results stay; once the file is free the run
// goes ahead.
void TestFormulationByCombinations::heldDatabaseCalculationSaysWhy()
{
    setMixedStandard({0, 2, 3, 4}, {0.6, 0.2, 0.1, 0.1});
    auto window = newWindow();
    selectFirstColorants(*window, 6);
    calculate(*window);
    QCOMPARE(window->results().size(), 15);
    // Kept to show that the refused run leaves the table alone as well as the results.
    const QString best = cell(*window, 0, 0);
    // Stands in for the other program: it holds the database file until it is reset.
    auto lock = std::make_unique<DatabaseLock>(m_database->path());
    QVERIFY(lock->isHeld());
    m_messages->expect();
    calculationButton(*window)->click();
    QCOMPARE(m_messages->seen().size(), 1);
    const QString text = m_messages->seen().first().text;
    // The message has to carry both the path of the file and the database's own reason.
    QVERIFY2(text.contains(m_database->path()) && text.contains(QStringLiteral("database is locked")),
             qPrintable(text));
    QVERIFY(calculationButton(*window)->isEnabled());
    QCOMPARE(window->results().size(), 15);
    QCOMPARE(cell(*window, 0, 0), best);
    // Released before calculating again, or the second run would be refused like the first.
    lock.reset();
    calculate(*window);
    QCOMPARE(window->results().size(), 15);
}

// The colorant files at start and the colorants of a file chosen while another program held
// the database are read by themselves once the file is free.
void TestFormulationByCombinations::heldDatabaseListsAreReadOnceFree()
{
    // With the shared connection closed, the window has to go back to the file while it is held.
    kq::TxSql::instance().close();
    auto lock = std::make_unique<DatabaseLock>(m_database->path());
    QVERIFY(lock->isHeld());
    auto window = newWindow();
    auto *files = part<QComboBox>(*window, "comboBox_colorant_file");
    // The failed read leaves the list empty, and the window is built all the same.
    QCOMPARE(files->count(), 0);
    lock.reset();
    // Nothing is called on the window after the release, so the two files can only appear through
    // a retry of its own.
    QTRY_COMPARE_WITH_TIMEOUT(files->count(), 2, 30000);
    QCOMPARE(listedColorants(*window).size(), 8);

    lock = std::make_unique<DatabaseLock>(m_database->path());
    QVERIFY(lock->isHeld());
    // The choice is made while the file is held, so the five colorants of "Other" can replace the
    // eight of "Paints" only after the release.
    window->setColorantFile(QStringLiteral("Other"));
    lock.reset();
    QTRY_COMPARE_WITH_TIMEOUT(listedColorants(*window).size(), 5, 30000);
    QCOMPARE(listedColorants(*window).first(), colorantName(3));
}

#include "TestFormulationByCombinations.moc"
