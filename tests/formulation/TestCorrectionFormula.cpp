/*
 * Drives a correction window through its widgets against a temporary database and checks what it
 * shows, what it leaves in the shared model and what it stores. Helpers look widgets up by object
 * name, fill the numbered colorant rows and drop a batch on the window. From there a test presses
 * Initialization, which adds a sample named "correct" to the model, then Automation or
 * Optimisation, which rework that sample's recipe, or Save, which writes the recipe and a
 * production record. The model outlives each window, so it is cleared around every test, and a
 * standard has to be in it before Initialization is pressed. Expected colours come from a mixing
 * helper that calls the prediction itself, apart from the window.
 */
#include "CorrectionCalculation.h"
#include "CorrectionFormula.h"
#include "DragFixture.h"
#include "FatalStopFixture.h"
#include "FormulaSaveDlg.h"
#include "FormulationFixture.h"
#include "../app/ModalDialog.h"
#include "MessageBoxFixture.h"
#include "RecordReference.h"
#include "TxLineEdit.h"
#include "TxSql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <numeric>

using namespace formulationFixture;

namespace {

using kq::model;

// A file name with a comma, quotes and Chinese letters: it reaches every statement bound.
const QString paints = QStringLiteral("Paints, \"新\"");

// Rows are numbered from 1 as in the object names, so row 1 is comboBox_colorant_1. Entry 0 of
// each list is "(None)", which makes list position n the file's n-th colorant, while the fixture
// functions colorantNumero and colorantName count from 0: position 1 here goes with
// colorantName(0).
QComboBox *colorantBox(const CorrectionFormula &window, int row)
{
    return part<QComboBox>(window, QStringLiteral("comboBox_colorant_%1").arg(row));
}

// The column is the middle part of the object name: "repro1" holds the typed batch quantities,
// "add" the additions, "sum" the resulting amounts and "repro2" the second repro. The totals under
// the columns are named differently, such as lineEdit_sum_sum, and are looked up directly.
QLineEdit *field(const CorrectionFormula &window, const char *column, int row)
{
    return part<QLineEdit>(window, QStringLiteral("lineEdit_%1_%2").arg(QLatin1String(column)).arg(row));
}

// A slider position is the fraction times 10000, cut to a whole number: 0.25 stands at 2500 and
// 0.45544 at 4554.
QSlider *slider(const CorrectionFormula &window, int row)
{
    return part<QSlider>(window, QStringLiteral("horizontalSlider_%1").arg(row));
}

QCheckBox *fixBox(const CorrectionFormula &window, int row)
{
    return part<QCheckBox>(window, QStringLiteral("checkBox_%1").arg(row));
}

// Colorants by list position (1 is the file's first) in rows 1, 2, ...
void chooseColorants(const CorrectionFormula &window, const QVector<int> &items)
{
    // Rows are filled from the top because a row's list opens only after the one above it has a
    // colorant. The vector index is one less than the row, so {2, 1} puts the file's second
    // colorant in row 1 and its first in row 2.
    for (int r = 0; r < items.size(); ++r)
        colorantBox(window, r + 1)->setCurrentIndex(items[r]);
}

// setText raises textChanged but neither textEdited nor editingFinished, so the window sees less
// here than it would from real key strokes. Text that is no number is allowed and is used on
// purpose by some tests.
void typeQuantities(const CorrectionFormula &window, const QStringList &quantities)
{
    for (int r = 0; r < quantities.size(); ++r)
        field(window, "repro1", r + 1)->setText(quantities[r]);
}

kq::SampleEx recipeEntry(const QString &file, const QVector<int> &numeros, const QVector<float> &quantities,
                         int origin = kq::OriginCombinationRecipe)
{
    // Reflectance is in percent and rises by one per band, so the first band holds 40 and shows up
    // as 0.40 once the entry has become the window's batch. Empty numeros and quantities give an
    // entry without a recipe, which is how the tests make a plain measurement.
    tx::sample record;
    for (int band = 0; band < tx::bandCount; ++band)
        record.reflectance[band] = 40.0 + band;
    kq::SampleEx entry(QStringLiteral("recipe"), record, origin);
    entry.setColorantFile(file);
    entry.setComposition({numeros, quantities});
    return entry;
}


// The Saunderson coefficients the window works with on paints: the K1 of the file's last
// colorant and the model's own ka2 .. kd2.
const double paintsCoefficients[5] = {0.05, 0.65, 0.06, 1.0, 0.4};

// paints' colorants at those list positions (0 is the file's first) mixed at the fractions,
// every K of every colorant multiplied by strength, and compared with the model's standard.
tx::sample mixedSample(const QVector<int> &colorants, const QVector<double> &fractions, double strength)
{
    QVector<tx::colorant> records;
    QVector<tx::letdown> mixture(colorants.size());
    for (int i = 0; i < colorants.size(); ++i) {
        tx::colorant record = colorantFixtures::synthetic(colorants[i]);
        // Only the K coefficients grow, S stays as stored, so a strength of 1.1 gives a colorant
        // whose K/S is 10 % higher in every band than the database says. A strength of 1.0 gives
        // the colorant exactly as the window knows it.
        for (double &coefficient : record.coefK)
            coefficient *= strength;
        records << record;
        mixture[i].cc = fractions[i];
    }
    // The result comes back in the mixture itself: the first letdown carries the predicted
    // reflectance of the whole mixture as a fraction of 1, which the loop below turns into the
    // percent that a sample holds.
    tx::predictReflectance(records.constData(), mixture.data(), records.size(), tx::ksFactor(), false,
                           paintsCoefficients);
    tx::sample record;
    for (int band = 0; band < tx::bandCount; ++band)
        record.reflectance[band] = 100.0 * mixture[0].reflectance[band];
    record.flag_spec = 1;
    record.visible = 1;
    // The evaluation compares with the standard that the model holds at this moment. A test that
    // reads the difference in res1[6] must therefore set the standard first; a sample that is
    // itself to become the standard can be made before there is one.
    model().evaluateSample(record);
    return record;
}

// The amounts a row of fields shows, as shares of 1.
QVector<double> sharesShown(const CorrectionFormula &window, int rows)
{
    // The fields hold percent outside addition mode only, where 25.0000 gives 0.25. In addition
    // mode the same fields show amounts, for example 250.0000 and 50.0000, and dividing those by
    // 100 would not give shares.
    QVector<double> shares;
    for (int r = 1; r <= rows; ++r)
        shares << field(window, "sum", r)->text().toDouble() / 100.0;
    return shares;
}

} // namespace

// The correction window on a real database: the colorant rows, the batch dropped from the
// record list or the quality-control table, and Initialization.
class TestCorrectionFormula : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after every test function, and again for each row of
    // its data table, so no test may count on what another one left. A slot ending in _data is not
    // a test: it fills the table for the slot of the same name without the ending.
    void init();
    void cleanup();
    void startsOnTheFirstFile();
    void noneEmptiesTheRowsBelow();
    void fixBoxesCountWithinTheChosenRows();
    void additionModeShowsTheAdditionFields();
    void repro2BoxSwitchesExpertCorrection();
    void closingTellsTheModel();
    void recordDrops_data();
    void recordDrops();
    void storedRecipeDrop_data();
    void storedRecipeDrop();
    void tableDrops_data();
    void tableDrops();
    void initializationChecks_data();
    void initializationChecks();
    void initializationAddsTheCorrectSample();
    void initializationWithZeroQuantities();
    void missingCoefficientsStopInitialization();
    void colorantsOfAFileThatLostItsRows();
    void correctSampleIsFoundAfterListChanges();
    void automationChecks_data();
    void automationChecks();
    void automationKeepsTheFixedRow();
    void automationInAdditionMode();
    void knownErrorIsCorrected_data();
    void knownErrorIsCorrected();
    void additionsAboveTheMaximumAreScaled();
    void optimisationChecks_data();
    void optimisationChecks();
    void optimisationLowersTheDifference();
    void optimisationAtTheGoalMovesNothing();
    void optimisationNeverEndsAboveItsStart();
    void oneVariableColorantDoesNothing_data();
    void oneVariableColorantDoesNothing();
    void saveDialogChecks_data();
    void saveDialogChecks();
    void saveDialogEnds_data();
    void saveDialogEnds();
    void saveStoresBothRows();
    void saveNumbersOnInTheFile();
    void cancelledSaveStoresNothing();
    void failedSaveStoresNothing_data();
    void failedSaveStoresNothing();
    void saveDialogOnALockedDatabase();
    void fullDatabaseStoresNoCorrectedRecipe();

private:
    // These helpers stand outside the private slots section because Qt Test would otherwise take
    // those without parameters for tests. A QVERIFY that fails inside a helper leaves only the
    // helper: the test is marked failed, but its remaining lines still run.
    std::unique_ptr<CorrectionFormula> makeWindow();
    bool insertRecipe(int numero, const QString &name, int count, const QVector<int> &numeros,
                      const QVector<double> &concentrations);
    void dropRecord(QWidget *target, const RecordReference &record);
    void dropFromTable(QWidget *target);
    void prepareInitialization(CorrectionFormula &window, const QStringList &quantities);
    void initializeOnBatch(CorrectionFormula &window, const QVector<double> &recipe, const tx::sample &batch);
    std::unique_ptr<CorrectionFormula> initializedWindow(const QStringList &quantities);
    std::unique_ptr<CorrectionFormula> windowWithSums(const QStringList &sums);
    void save(CorrectionFormula &window, const QString &file, const QString &name,
              const std::function<void()> &beforeOk = {});

    // Made anew in init for each test, so the counts of stored rows and the next free recipe
    // number start from the same state. The windows are locals of the test functions and are gone
    // before cleanup drops this.
    std::unique_ptr<DatabaseFixture> m_database;
    // Records the message boxes a test brings up. A test calls expect before the action that
    // should raise a box and then reads seen; where no box may appear, the test checks that seen
    // is empty.
    std::unique_ptr<MessageBoxFixture> m_messages;
};

// The database gets two colorant files: the first with colorants 0 to 3, the second, "Other", with
// colorants 4 to 6. It also gets one spectrum, number 7 of "Batches", which runs from 20 % upwards
// by one per band, and one standard. Most tests build on these numbers, so a change here moves
// their expected values.
void TestCorrectionFormula::init()
{
    m_database = std::make_unique<DatabaseFixture>();
    model().clear();
    QVERIFY(addColorantFile(*m_database, paints, 4, 0, 0.03));
    // The last colorant alone gets a K1 of 0.05, while the file was added with 0.03. That way a
    // window that took its K1 from any other colorant of the file would be noticed, and the value
    // agrees with the first of the coefficients used by mixedSample.
    QVERIFY(m_database->exec("UPDATE MATIERES SET K1 = 0.05 WHERE numero = ?", {colorantNumero(3)}));
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Other"), 3, 4, 0.02));
    QVERIFY(m_database->insertSpectrum("SPECTRES", "Batches", 7, "batch, \"one\"", 20.0));
    QVERIFY(m_database->insertSpectrum("STANDARD", "Standards", 1, "standard", 30.0));
    m_messages = std::make_unique<MessageBoxFixture>();
}

// The model is emptied while the database still exists, and the database goes last. Samples, the
// standard and the current row would otherwise reach the next test, since the model is not made
// anew.
void TestCorrectionFormula::cleanup()
{
    m_messages.reset();
    model().clear();
    m_database.reset();
}

// reset fills the lists and picks the first colorant file, so the window is usable only after it.
// Showing the window matters too: isVisible on a child is false as long as its window is hidden,
// and the addition mode test relies on it.
std::unique_ptr<CorrectionFormula> TestCorrectionFormula::makeWindow()
{
    auto window = std::make_unique<CorrectionFormula>();
    window->reset();
    window->show();
    return window;
}

bool TestCorrectionFormula::insertRecipe(int numero, const QString &name, int count, const QVector<int> &numeros,
                                         const QVector<double> &concentrations)
{
    // The count is written as given and need not agree with the number of numeros, which lets a
    // test store a recipe that claims twelve colorants but fills two. Columns beyond the given
    // numeros are left out of the statement and so keep the table's default.
    QStringList columns{"fichier", "numero", "nom", "fichMatiere", "nbMatieresConstituantes"};
    QVariantList values{"Recipes", numero, name, paints, count};
    // Concentrations must be at least as long as numeros, since both are read with the same index.
    // The column names count from 1.
    for (int k = 0; k < numeros.size(); ++k) {
        columns << QStringLiteral("numMatiere%1").arg(k + 1) << QStringLiteral("concentration%1").arg(k + 1);
        values << numeros[k] << concentrations[k];
    }
    // Reflectance columns are named after the wavelength, ref400 for band 0 and ref410 for band 1,
    // and hold percent. Band 1 is stored as 51 and comes back from a drop as 0.51.
    for (int band = 0; band < tx::bandCount; ++band) {
        columns << QStringLiteral("ref%1").arg(400 + 10 * band);
        values << 50.0 + band;
    }
    // One placeholder per column: the names are joined into the statement as text, while every
    // value, with its commas and quotes, goes through binding. Columns and values must grow
    // together, or the statement fails.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return m_database->exec(
        QStringLiteral("INSERT INTO FORMULES (%1) VALUES (%2)").arg(columns.join(','), marks.join(',')), values);
}

// Through the real drop path, from the record list.
void TestCorrectionFormula::dropRecord(QWidget *target, const RecordReference &record)
{
    // The source widget carries the object name of the real record list and the mime data
    // describes the record. In dropFromTable the source is a table and the mime data is empty, so
    // there the entry has to come from the model's current row.
    QListWidget records;
    records.setObjectName(QStringLiteral("listWidget_records"));
    DragFixture drags;
    drags.setTarget(target);
    auto *data = new QMimeData;
    record.writeMimeData(data);
    DragFixture::drag(&records, data);
}

void TestCorrectionFormula::dropFromTable(QWidget *target)
{
    QTableWidget table;
    table.setObjectName(QStringLiteral("tableWidget"));
    DragFixture drags;
    drags.setTarget(target);
    DragFixture::drag(&table, new QMimeData);
}

// The row lists show the file's four colorants after "(None)", hence five entries, and only row 1
// is open for a choice. Picking the second file exchanges both the names and the K1 in the model.
// The title is the plain class name until updateLanguage puts the translated text in its place.
void TestCorrectionFormula::startsOnTheFirstFile()
{
    auto window = makeWindow();
    auto *files = part<QComboBox>(*window, "comboBox_colorant_file");
    QCOMPARE(files->currentText(), paints);
    QCOMPARE(colorantBox(*window, 1)->count(), 5);
    QCOMPARE(colorantBox(*window, 1)->itemText(0), QStringLiteral("(None)"));
    QCOMPARE(colorantBox(*window, 1)->itemText(4), colorantName(3));
    QVERIFY(colorantBox(*window, 1)->isEnabled());
    for (int r = 2; r <= 6; ++r)
        QVERIFY(!colorantBox(*window, r)->isEnabled());
    QCOMPARE(window->windowTitle(), QStringLiteral("CorrectionFormula"));
    // The file's last colorant leaves its K1 in the model, and the window keeps it.
    QCOMPARE(model().k1(), 0.05);
    QCOMPARE(window->coefficients(), (QVector<double>{0.05, 0.65, 0.06, 1.0, 0.4}));
    files->setCurrentText(QStringLiteral("Other"));
    QCOMPARE(model().k1(), 0.02);
    QCOMPARE(colorantBox(*window, 1)->itemText(1), colorantName(4));
    window->updateLanguage();
    QCOMPARE(window->windowTitle(), QStringLiteral("Correction formula"));
}

// Chosen rows have to stay without a gap, so emptying row 2 of four takes rows 3 and 4 along and
// the count falls from 4 to 1, not to 3. Row 1 keeps its quantity.
void TestCorrectionFormula::noneEmptiesTheRowsBelow()
{
    auto window = makeWindow();
    chooseColorants(*window, {1, 2, 3, 4});
    typeQuantities(*window, {"10", "20", "30", "40"});
    QCOMPARE(window->colorantCount(), 4);
    QVERIFY(colorantBox(*window, 5)->isEnabled());
    colorantBox(*window, 2)->setCurrentIndex(0);
    QCOMPARE(window->colorantCount(), 1);
    QCOMPARE(window->variableCount(), 1);
    QCOMPARE(window->fixedCount(), 0);
    QCOMPARE(field(*window, "repro1", 1)->text(), QStringLiteral("10"));
    for (int r = 2; r <= 6; ++r) {
        QVERIFY(field(*window, "repro1", r)->text().isEmpty());
        QVERIFY(!field(*window, "repro1", r)->isEnabled());
        QVERIFY(!field(*window, "sum", r)->isEnabled());
        // Row 2 is left out here because its own list was just set to "(None)" by the test; from
        // row 3 on the window itself has to reset the list and close it.
        if (r >= 3) {
            QVERIFY(!colorantBox(*window, r)->isEnabled());
            QCOMPARE(colorantBox(*window, r)->currentIndex(), 0);
        }
    }
    colorantBox(*window, 1)->setCurrentIndex(0);
    QCOMPARE(window->colorantCount(), 0);
    QCOMPARE(window->variableCount(), 0);
}

// Row 5 is ticked although only three rows have a colorant, and its tick must not count. One fixed
// row within the three gives 3 - 1 = 2 variable ones; counting both ticks would give 1, and
// Automation would then refuse to work with too few free colorants.
void TestCorrectionFormula::fixBoxesCountWithinTheChosenRows()
{
    auto window = makeWindow();
    chooseColorants(*window, {1, 2, 3});
    fixBox(*window, 3)->click();
    fixBox(*window, 5)->click();
    QCOMPARE(window->colorantCount(), 3);
    QCOMPARE(window->fixedCount(), 1);
    QCOMPARE(window->variableCount(), 2);
}

void TestCorrectionFormula::additionModeShowsTheAdditionFields()
{
    auto window = makeWindow();
    chooseColorants(*window, {1, 2});
    typeQuantities(*window, {"12.5", "x"});
    // A value left in the addition field from before has to be gone after the switch, so that the
    // new mode starts from empty fields and a total of 0.00.
    field(*window, "add", 1)->setText("3");
    auto *add = part<QCheckBox>(*window, "checkBox_add");
    add->click();
    for (int r = 1; r <= 6; ++r) {
        QVERIFY(field(*window, "add", r)->isVisible());
        QVERIFY(field(*window, "add", r)->text().isEmpty());
        if (r >= 2)
            QVERIFY(!fixBox(*window, r)->isEnabled());
    }
    QVERIFY(part<QLineEdit>(*window, "lineEdit_add_sum")->isVisible());
    // Text that is no number adds 0 to the total: 12.5 and "x" make 12.50, shown with two
    // decimals.
    QCOMPARE(part<QLineEdit>(*window, "lineEdit_repro1_sum")->text(), QStringLiteral("12.50"));
    QCOMPARE(part<QLineEdit>(*window, "lineEdit_add_sum")->text(), QStringLiteral("0.00"));
    add->click();
    for (int r = 2; r <= 6; ++r) {
        QVERIFY(!field(*window, "add", r)->isVisible());
        QVERIFY(fixBox(*window, r)->isEnabled());
    }
    QVERIFY(!part<QLineEdit>(*window, "lineEdit_add_sum")->isVisible());
}

// The box drives three things together: the expert flag in the model, the window title and the
// second repro column. Unticking has to take all three back, because the flag lives in the shared
// model and would outlast the window.
void TestCorrectionFormula::repro2BoxSwitchesExpertCorrection()
{
    auto window = makeWindow();
    chooseColorants(*window, {1, 2});
    auto *repro2 = part<QCheckBox>(*window, "checkBox_repro2");
    repro2->setChecked(true);
    QVERIFY(model().isExpertCorrection());
    QCOMPARE(window->windowTitle(), QStringLiteral("Expert Correction"));
    QVERIFY(field(*window, "repro2", 2)->isEnabled());
    repro2->setChecked(false);
    QVERIFY(!model().isExpertCorrection());
    QCOMPARE(window->windowTitle(), QStringLiteral("CorrectionFormula"));
    QVERIFY(!field(*window, "repro2", 2)->isEnabled());
}

void TestCorrectionFormula::closingTellsTheModel()
{
    auto window = makeWindow();
    // The flag is raised by hand first, so that finding it lowered afterwards can only come from
    // closing the window.
    model().setCorrectionOpen(true);
    QVERIFY(window->close());
    QVERIFY(!model().isCorrectionOpen());
}

// Only a spectrum loads reflectance: a standard has its name shown but leaves the batch at 0.
// Numbers 8 and 99 are not in the database, and such a drop clears the name field instead of
// leaving the name from before or the one carried by the record.
void TestCorrectionFormula::recordDrops_data()
{
    QTest::addColumn<RecordReference>("record");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("firstBand"); // batch reflectance at 400 nm, a fraction
    QTest::newRow("spectrum") << RecordReference("batch, \"one\"", "Batches", "fromSpecFile", 7)
                              << "batch, \"one\"" << 0.20;
    QTest::newRow("standard loads nothing") << RecordReference("standard", "Standards", "fromStdFile", 1)
                                            << "standard" << 0.0;
    QTest::newRow("vanished spectrum") << RecordReference("gone", "Batches", "fromSpecFile", 8) << "" << 0.0;
    QTest::newRow("vanished recipe") << RecordReference("gone", "Recipes", "fromFoFile", 99) << "" << 0.0;
}

void TestCorrectionFormula::recordDrops()
{
    QFETCH(RecordReference, record);
    QFETCH(QString, shown);
    QFETCH(double, firstBand);
    auto window = makeWindow();
    auto *repro = part<QLineEdit>(*window, "lineEdit_repro");
    repro->setText(QStringLiteral("before"));
    chooseColorants(*window, {1, 2});
    typeQuantities(*window, {"5", "6"});
    dropRecord(repro, record);
    QCOMPARE(repro->text(), shown);
    // The floating point QCOMPARE is relative, so where 0.0 is expected nothing but an exact 0
    // passes. The row quantities are checked after it because none of these drops carries a
    // readable recipe, and so none may touch what the operator typed.
    QCOMPARE(window->batchFactor().reflectance[0], firstBand);
    QCOMPARE(field(*window, "repro1", 2)->text(), QStringLiteral("6"));
}

// The stored order decides the rows, not the order in the file: n1 before n0 puts 25.00 in row 1.
// A number the file does not know leaves its row as it was. A recipe of eight colorants fills the
// six rows there are, and a count of twelve with two colorants stored fills two.
void TestCorrectionFormula::storedRecipeDrop_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<int>>("numeros");
    QTest::addColumn<QStringList>("shown"); // repro-1 fields of rows 1..6
    QTest::addColumn<QVector<int>>("sliders");
    const int n0 = colorantNumero(0), n1 = colorantNumero(1), n2 = colorantNumero(2), n3 = colorantNumero(3);
    QTest::newRow("two") << 2 << QVector<int>{n1, n0} << QStringList{"25.00", "75.00", "", "", "", ""}
                         << QVector<int>{2500, 7500, 0, 0, 0, 0};
    QTest::newRow("unknown numero") << 2 << QVector<int>{99, n2} << QStringList{"kept", "75.00", "", "", "", ""}
                                    << QVector<int>{1234, 7500, 0, 0, 0, 0};
    QTest::newRow("eight colorants") << 8 << QVector<int>{n0, n1, n2, n3, n0, n1, n2, n3}
                                     << QStringList{"25.00", "75.00", "10.00", "20.00", "30.00", "40.00"}
                                     << QVector<int>{2500, 7500, 1000, 2000, 3000, 4000};
    QTest::newRow("count beyond the columns") << 12 << QVector<int>{n0, n1} << QStringList{"25.00", "75.00", "", "", "", ""}
                                              << QVector<int>{2500, 7500, 0, 0, 0, 0};
}

// Batch quantity 100: the stored concentration 0.25 shows as 25.00.
void TestCorrectionFormula::storedRecipeDrop()
{
    QFETCH(int, count);
    QFETCH(QVector<int>, numeros);
    QFETCH(QStringList, shown);
    QFETCH(QVector<int>, sliders);
    const QVector<double> concentrations{0.25, 0.75, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    QVERIFY(insertRecipe(5, QStringLiteral("recipe 绿"), count, numeros, concentrations.mid(0, numeros.size())));
    auto window = makeWindow();
    // Row 1 starts with another colorant, the text "kept" and a slider at 1234, so a row that the
    // drop skips can be told from one that it emptied. In the case of the unknown numero these
    // values must still be there, while the next row takes its 0.75 as 75.00 and 7500.
    chooseColorants(*window, {4});
    field(*window, "repro1", 1)->setText(QStringLiteral("kept"));
    slider(*window, 1)->setValue(1234);
    auto *repro = part<QLineEdit>(*window, "lineEdit_repro");
    dropRecord(repro, RecordReference(QStringLiteral("recipe 绿"), QStringLiteral("Recipes"),
                                      QStringLiteral("fromFoFile"), 5));
    QCOMPARE(repro->text(), QStringLiteral("recipe 绿"));
    QCOMPARE(window->batchFactor().reflectance[1], 0.51);
    for (int r = 1; r <= 6; ++r) {
        QCOMPARE(field(*window, "repro1", r)->text(), shown[r - 1]);
        QCOMPARE(slider(*window, r)->value(), sliders[r - 1]);
    }
}

// The origin decides how quantities are read. A combination or corrected recipe holds shares, so
// 0.25 shows as 25.0000; an automatic match holds amounts, so 0.5 shows as 0.5000. A measurement
// gives its name and reflectance but no quantities. An entry without origin, a row past the end
// and row -1 change nothing.
void TestCorrectionFormula::tableDrops_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<QVector<float>>("quantities");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<double>("firstBand");
    QTest::newRow("shares") << int(kq::OriginCombinationRecipe) << QVector<float>{0.25f, 0.75f} << 1 << "recipe"
                            << QStringList{"25.0000", "75.0000"} << 0.40;
    QTest::newRow("amounts") << int(kq::OriginAutomaticMatch) << QVector<float>{0.5f, 1.0f} << 1 << "recipe"
                             << QStringList{"0.5000", "1.0000"} << 0.40;
    QTest::newRow("corrected recipe") << int(kq::OriginCorrectedRecipe) << QVector<float>{0.4f, 0.6f} << 1
                                      << "recipe" << QStringList{"40.0000", "60.0000"} << 0.40;
    QTest::newRow("measurement") << int(kq::OriginMeasurement) << QVector<float>{} << 1 << "recipe"
                                 << QStringList{"", ""} << 0.40;
    QTest::newRow("no origin") << int(kq::OriginNone) << QVector<float>{0.25f, 0.75f} << 1 << "before"
                               << QStringList{"", ""} << 0.0;
    QTest::newRow("the standard") << int(kq::OriginNone) << QVector<float>{} << 0 << "standard"
                                  << QStringList{"", ""} << 0.0;
    QTest::newRow("past the list") << int(kq::OriginCombinationRecipe) << QVector<float>{0.25f, 0.75f} << 2
                                   << "before" << QStringList{"", ""} << 0.0;
    QTest::newRow("no row") << int(kq::OriginCombinationRecipe) << QVector<float>{0.25f, 0.75f} << -1 << "before"
                            << QStringList{"", ""} << 0.0;
}

// The entry at the current row; with a standard row 0 is the standard.
void TestCorrectionFormula::tableDrops()
{
    QFETCH(int, origin);
    QFETCH(QVector<float>, quantities);
    QFETCH(int, row);
    QFETCH(QString, shown);
    QFETCH(QStringList, fields);
    QFETCH(double, firstBand);
    setMixedStandard({0, 1}, {0.5, 0.5});
    // A sample without origin is refused by the drop, so the standard gets its own origin only in
    // the case that drops it. With a standard in the model, row 1 is the first added sample and
    // row 2 is already past the end.
    model().standarSamples()[0].setOrigin(row == 0 ? kq::OriginStandardRecord : kq::OriginNone);
    QVector<int> numeros{colorantNumero(0), colorantNumero(1)};
    model().addSample(recipeEntry(paints, numeros.mid(0, quantities.size()), quantities, origin));
    model().setCurrentRow(row);
    auto window = makeWindow();
    // The window is switched away from the recipe's file, so a recipe that is taken over has to
    // switch it back. Without that, the colorant numbers would be looked up in the wrong file.
    part<QComboBox>(*window, "comboBox_colorant_file")->setCurrentText(QStringLiteral("Other"));
    auto *repro = part<QLineEdit>(*window, "lineEdit_repro");
    repro->setText(QStringLiteral("before"));
    dropFromTable(repro);
    QCOMPARE(repro->text(), shown);
    for (int r = 0; r < fields.size(); ++r)
        QCOMPARE(field(*window, "repro1", r + 1)->text(), fields[r]);
    if (!fields[0].isEmpty())
        QCOMPARE(part<QComboBox>(*window, "comboBox_colorant_file")->currentText(), paints);
    // The case that drops the standard itself leaves the batch reflectance unchecked; the expected
    // value in its data row has no effect.
    if (row != 0)
        QCOMPARE(window->batchFactor().reflectance[0], firstBand);
}

// Colorants come before quantities because a row without a colorant is closed and emptied. The
// batch can come last, since dropping a spectrum leaves the typed quantities alone. No more than
// four quantities make sense: the first file has four colorants, and list positions 5 and 6 do not
// exist in it.
void TestCorrectionFormula::prepareInitialization(CorrectionFormula &window, const QStringList &quantities)
{
    chooseColorants(window, QVector<int>{1, 2, 3, 4, 5, 6}.mid(0, quantities.size()));
    typeQuantities(window, quantities);
    dropRecord(part<QLineEdit>(window, "lineEdit_repro"),
               RecordReference(QStringLiteral("batch"), QStringLiteral("Batches"), QStringLiteral("fromSpecFile"), 7));
}

void TestCorrectionFormula::initializationChecks_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QStringList>("quantities");
    QTest::addColumn<bool>("repro");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    QTest::newRow("no standard") << false << QStringList{"25", "75"} << true << "Please set the standard!" << "";
    QTest::newRow("one colorant") << true << QStringList{"25"} << true << "It needs at least 2 colorants!" << "";
    QTest::newRow("no repro") << true << QStringList{"25", "75"} << false << "Please insert the repro 1" << "";
    // Two spaces count as empty, and the window puts the focus in the field that needs an entry.
    // The text in the last column only says whether the focus is to be checked; the field compared
    // is fixed to row 2.
    QTest::newRow("empty quantity") << true << QStringList{"25", "  "} << true << "please insert the concentration! "
                                    << "lineEdit_repro1_2";
}

void TestCorrectionFormula::initializationChecks()
{
    QFETCH(bool, standard);
    QFETCH(QStringList, quantities);
    QFETCH(bool, repro);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    if (standard)
        setMixedStandard({0, 1}, {0.5, 0.5});
    auto window = makeWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    prepareInitialization(*window, quantities);
    // The batch has been loaded by now and only its name is cleared, which is enough for the
    // window to say that the repro is missing.
    if (!repro)
        part<QLineEdit>(*window, "lineEdit_repro")->clear();
    m_messages->expect();
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    part<QToolButton>(*window, "toolButton_initialization")->click();
    QCOMPARE(m_messages->seen().size(), 1);
    QCOMPARE(m_messages->seen().last().text, message);
    // The checks have to come before the model is touched: neither a signal nor a sample may be
    // there after a refusal, or the quality-control table would show a half-made entry.
    QCOMPARE(changes.count(), 0);
    QVERIFY(model().samples().isEmpty());
    if (!focused.isEmpty())
        QCOMPARE(window->focusWidget(), field(*window, "repro1", 2));
}

void TestCorrectionFormula::initializationAddsTheCorrectSample()
{
    setMixedStandard({0, 1}, {0.5, 0.5});
    model().addSample(recipeEntry(paints, {}, {}, kq::OriginMeasurement));
    auto window = makeWindow();
    prepareInitialization(*window, {"25", "75"});
    part<QCheckBox>(*window, "checkBox_add")->click();
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    part<QToolButton>(*window, "toolButton_initialization")->click();
    QVERIFY(m_messages->seen().isEmpty());
    QCOMPARE(window->mixture().size(), 2);
    // The quantities are divided by their total: 25 and 75 of 100 give 0.25 and 0.75, which set
    // the sliders to 2500 and 7500. The sum fields show the quantities without decimals at this
    // stage; Automation and Optimisation write four.
    QCOMPARE(window->mixture()[0].cc, 0.25);
    QCOMPARE(window->mixture()[1].cc, 0.75);
    QCOMPARE(field(*window, "sum", 1)->text(), QStringLiteral("25"));
    QCOMPARE(field(*window, "sum", 2)->text(), QStringLiteral("75"));
    QCOMPARE(slider(*window, 1)->value(), 2500);
    QCOMPARE(slider(*window, 2)->value(), 7500);
    QCOMPARE(field(*window, "add", 1)->text(), QStringLiteral("0.00"));
    QCOMPARE(part<QLineEdit>(*window, "lineEdit_sum_sum")->text(), QStringLiteral("100.00"));
    QCOMPARE(model().samples().size(), 2);
    const kq::SampleEx &correct = model().samples().last();
    QCOMPARE(correct.name(0), QStringLiteral("correct"));
    QCOMPARE(correct.origin(), int(kq::OriginNone));
    // The index counts samples without the standard, unlike the rows that setCurrentRow and
    // deleteSample take. The measurement added first is 0, so the sample "correct" is 1.
    QCOMPARE(window->correctSampleIndex(), 1);
    QVERIFY(changes.count() >= 1);

    // The prediction with the batch factor is the batch as measured: band i held 20 + i %.
    for (int band = 0; band < tx::bandCount; ++band)
        QVERIFY2(std::abs(correct.sample().reflectance[band] - (20.0 + band)) < 1e-6, qPrintable(QString::number(band)));
    // Colour values and the difference from the standard must be worked out together with the
    // reflectance; the later tests read that difference from res1[6] right after Initialization.
    QVERIFY(correct.sample().X1 > 0.0);
    QVERIFY(correct.sample().res1[6] > 0.0);
}

// Quantities that are no numbers count 0: the fractions are 0 and the prediction is shown
// as it comes.
void TestCorrectionFormula::initializationWithZeroQuantities()
{
    setMixedStandard({0, 1}, {0.5, 0.5});
    auto window = makeWindow();
    // The total is 0 here, so dividing by it would leave fractions that are not numbers. The
    // window has to use 0 instead and still add its sample.
    prepareInitialization(*window, {"0", "abc"});
    part<QToolButton>(*window, "toolButton_initialization")->click();
    QCOMPARE(window->mixture()[0].cc, 0.0);
    QCOMPARE(field(*window, "sum", 1)->text(), QStringLiteral("0"));
    QCOMPARE(slider(*window, 2)->value(), 0);
    QCOMPARE(model().samples().size(), 1);
}

void TestCorrectionFormula::missingCoefficientsStopInitialization()
{
    // The colorant itself stays in its file and can be chosen; only its coefficients are gone.
    // That shows when Initialization reads them, and it must stop with a message naming the
    // colorant, before a sample is added or a mixture is kept.
    QVERIFY(m_database->exec("DELETE FROM COEFS WHERE fichier = ? AND numero = ?", {paints, colorantNumero(1)}));
    setMixedStandard({0, 1}, {0.5, 0.5});
    auto window = makeWindow();
    prepareInitialization(*window, {"25", "75"});
    m_messages->expect();
    part<QToolButton>(*window, "toolButton_initialization")->click();
    QCOMPARE(m_messages->seen().size(), 1);
    QVERIFY(m_messages->seen().last().text.contains(colorantName(1)));
    QVERIFY(model().samples().isEmpty());
    QVERIFY(window->mixture().isEmpty());
}

// A file whose colorants were deleted meanwhile keeps the old names in the lists, which
// belong to no number any more.
void TestCorrectionFormula::colorantsOfAFileThatLostItsRows()
{
    setMixedStandard({0, 1}, {0.5, 0.5});
    auto window = makeWindow();
    auto *files = part<QComboBox>(*window, "comboBox_colorant_file");
    // The rows are deleted after the window has filled its list of files, so "Other" can still be
    // chosen although nothing is left in it. The colorant lists then keep the names of the first
    // file while the chosen file is another one.
    QVERIFY(m_database->exec("DELETE FROM MATIERES WHERE fichier = 'Other'"));
    files->setCurrentText(QStringLiteral("Other"));
    QCOMPARE(colorantBox(*window, 1)->itemText(1), colorantName(0));
    prepareInitialization(*window, {"25", "75"});
    m_messages->expect();
    part<QToolButton>(*window, "toolButton_initialization")->click();
    QCOMPARE(m_messages->seen().size(), 1);
    QVERIFY(m_messages->seen().last().text.contains(colorantName(0)));
    QVERIFY(model().samples().isEmpty());
}

void TestCorrectionFormula::correctSampleIsFoundAfterListChanges()
{
    setMixedStandard({0, 1}, {0.5, 0.5});
    model().addSample(recipeEntry(paints, {}, {}, kq::OriginMeasurement));
    auto window = makeWindow();
    prepareInitialization(*window, {"25", "75"});
    part<QToolButton>(*window, "toolButton_initialization")->click();
    QCOMPARE(window->correctSampleIndex(), 1);
    model().addSample(recipeEntry(paints, {}, {}, kq::OriginMeasurement));
    // Row 1 is sample 0, the measurement made before Initialization. Removing it moves "correct"
    // from index 1 to 0, so a window that had merely remembered the index would go on to overwrite
    // the sample that now stands at 1. The second deletion hits "correct" itself and the index
    // becomes -1.
    model().deleteSample(1); // the first sample: row 0 is the standard
    QCOMPARE(window->correctSampleIndex(), 0);
    QCOMPARE(model().samples()[0].name(0), QStringLiteral("correct"));
    model().deleteSample(1);
    QCOMPARE(window->correctSampleIndex(), -1);
}

// A standard must be in the model beforehand; without one the click raises a message and no sample
// is added. The message is not checked here, so callers do that where it matters.
std::unique_ptr<CorrectionFormula> TestCorrectionFormula::initializedWindow(const QStringList &quantities)
{
    auto window = makeWindow();
    prepareInitialization(*window, quantities);
    part<QToolButton>(*window, "toolButton_initialization")->click();
    return window;
}

void TestCorrectionFormula::automationChecks_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("not initialized") << "fresh" << "Please initialize first!";
    QTest::newRow("correct deleted") << "deleted" << "Please initialize first!";
    QTest::newRow("list emptied") << "emptied" << "Please initialize first!";
    QTest::newRow("no standard") << "no standard" << "please set the standard!!";
    // The window starts with the coordinates method, which needs four colorants, and this case has
    // three. Getting the message about the quantity shows that the quantities are checked before
    // the number of colorants.
    QTest::newRow("empty quantity") << "no quantity" << "please set the concentration!";
    QTest::newRow("three for coordinates") << "coordinates" << "It needs at least 4 colorants";
}

void TestCorrectionFormula::automationChecks()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    setMixedStandard({0, 1, 2}, {0.3, 0.2, 0.5});
    auto window = makeWindow();
    if (situation == "fresh") {
        prepareInitialization(*window, {"30", "20", "50"});
    } else {
        // Replaces the window made above, so the first one is destroyed only after the second has
        // been initialized. Both use the same model, and the first adds no sample because its
        // Initialization was never pressed.
        window = initializedWindow({"30", "20", "50"});
        QVERIFY(m_messages->seen().isEmpty());
    }
    if (situation == "deleted")
        model().deleteSample(1);
    if (situation == "emptied")
        model().clear();
    // Only the standard goes; the sample "correct" stays, so the check for Initialization passes
    // and the one for the standard is reached. In the case before it the whole model is emptied,
    // and Initialization is what is asked for.
    if (situation == "no standard")
        model().standarSamples().clear();
    if (situation == "no quantity")
        field(*window, "repro1", 3)->setText(" ");
    if (situation == "coordinates")
        part<QRadioButton>(*window, "radioButton_coordinates")->setChecked(true);
    m_messages->expect();
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    // The text before the click is kept for comparison because it differs by case: Initialization
    // has written a quantity there, while in the "fresh" case it has not run.
    const QString sum = field(*window, "sum", 1)->text();
    part<QToolButton>(*window, "toolButton_automation")->click();
    QCOMPARE(m_messages->seen().size(), 1);
    QCOMPARE(m_messages->seen().last().text, message);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(field(*window, "sum", 1)->text(), sum);
    if (situation == "no quantity")
        QCOMPARE(window->focusWidget(), field(*window, "repro1", 3));
}

// Rows 1..3 with row 2 fixed at 20: the optimiser moves rows 1 and 3 within the 0.8 left;
// a sample measured after Initialization keeps what it held.
void TestCorrectionFormula::automationKeepsTheFixedRow()
{
    setMixedStandard({0, 1, 2}, {0.3, 0.2, 0.5});
    auto window = initializedWindow({"40", "20", "40"});
    QVERIFY(m_messages->seen().isEmpty());
    const kq::SampleEx later = recipeEntry(paints, {}, {}, kq::OriginMeasurement);
    model().addSample(later);
    fixBox(*window, 2)->click();
    // The share of a fixed row is read from its sum field, 20 of 100, and must come out of the run
    // unchanged as 0.2. The other two rows start at 0.4 each and have to add up to 0.8 whatever
    // the optimiser finds.
    field(*window, "sum", 2)->setText(QStringLiteral("20"));
    // The curve method is needed here: with three colorants the coordinates method would stop with
    // a message instead.
    part<QRadioButton>(*window, "radioButton_curve")->setChecked(true);
    const double before = model().samples()[0].sample().reflectance[5];
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    part<QToolButton>(*window, "toolButton_automation")->click();
    QVERIFY(m_messages->seen().isEmpty());
    // One signal for the whole run, not one per step, so views of the model redraw once with the
    // finished recipe.
    QCOMPARE(changes.count(), 1);
    const QVector<tx::letdown> &mixture = window->mixture();
    QCOMPARE(mixture[1].cc, 0.2);
    QVERIFY(std::abs(mixture[0].cc + mixture[2].cc - 0.8) < 1e-9);
    QVERIFY(std::abs(mixture[0].cc - 0.4) > 1e-3); // it did move
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(field(*window, "sum", r + 1)->text(), QString::number(mixture[r].cc * 100.0, 'f', 4));
        QCOMPARE(slider(*window, r + 1)->value(), tx::sliderPosition(mixture[r].cc));
    }
    QVERIFY(!model().isExpertCorrection());
    // The sample is looked up through the window because a measurement was added behind it. Taking
    // the last sample would pick that measurement.
    const kq::SampleEx &correct = model().samples()[window->correctSampleIndex()];
    QCOMPARE(correct.origin(), int(kq::OriginCorrectedRecipe));
    QCOMPARE(correct.colorantFile(), paints);
    QCOMPARE(correct.composition().first,
             (QVector<int>{colorantNumero(0), colorantNumero(1), colorantNumero(2)}));
    // The composition stores shares as float while the mixture holds double, so the expected value
    // is narrowed in the same way before the comparison.
    QCOMPARE(correct.composition().second[1], 0.2f);
    QCOMPARE(correct.composition().second[0], float(mixture[0].cc));
    QVERIFY(correct.sample().reflectance[5] != before);
    QCOMPARE(model().samples().last().name(0), later.name(0));
    QCOMPARE(model().samples().last().origin(), int(kq::OriginMeasurement));
    QCOMPARE(model().samples().last().sample().reflectance[5], later.sample().reflectance[5]);

    // Again from the batch quantities, not from the result: the same answer.
    const double first = mixture[0].cc;
    // The second run must start from the typed quantities 40, 20 and 40 again. Starting from the
    // first result would let the recipe drift a little further with each click.
    part<QToolButton>(*window, "toolButton_automation")->click();
    QCOMPARE(window->mixture()[0].cc, first);
}

void TestCorrectionFormula::automationInAdditionMode()
{
    setMixedStandard({0, 1}, {0.7, 0.3});
    auto window = makeWindow();
    part<QCheckBox>(*window, "checkBox_add")->click();
    prepareInitialization(*window, {"50", "50"});
    part<QToolButton>(*window, "toolButton_initialization")->click();
    part<QRadioButton>(*window, "radioButton_curve")->setChecked(true);
    part<QToolButton>(*window, "toolButton_automation")->click();
    QVERIFY(m_messages->seen().isEmpty());
    const double quantity = kq::QualityControlEx::quantityForFormulation();
    QCOMPARE(model().batchQuantity(), quantity);
    // In addition mode Automation also sets the limits in the model: the batch quantity, and
    // additions of at most twice that quantity.
    QCOMPARE(model().maximumAddition(), 2.0 * quantity);
    const QVector<tx::letdown> &mixture = window->mixture();
    // Colorant can only be added, never taken out, so the batch grows until the colorant whose
    // share fell furthest fits without an addition. With 50 and 50 and a target of 0.6 and 0.4,
    // the second is limiting: 50 / 0.4 makes 125 in all, the first rises to 75, and the additions
    // are 25 and 0.
    const tx::BatchAdditions expected = tx::batchAdditions({50, 50}, {mixture[0].cc, mixture[1].cc}, quantity,
                                                           2.0 * quantity);
    QVERIFY(!expected.rescaled);
    // The recipe moved, and the colorant whose share dropped needs nothing.
    QVERIFY(expected.limiting >= 0);
    QVERIFY(std::abs(mixture[0].cc - 0.5) > 1e-3);
    QCOMPARE(field(*window, "add", expected.limiting + 1)->text(), QStringLiteral("0.0000"));
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(field(*window, "sum", r + 1)->text(), QString::number(expected.sums[r], 'f', 4));
        QCOMPARE(field(*window, "add", r + 1)->text(), QString::number(expected.additions[r], 'f', 4));
    }
    // The total is built from the numbers as shown, with their four decimals, and compared with a
    // total of two decimals.
    double total = 0.0;
    for (int r = 0; r < 2; ++r)
        total += field(*window, "sum", r + 1)->text().toDouble();
    QCOMPARE(part<QLineEdit>(*window, "lineEdit_sum_sum")->text(), QString::number(total, 'f', 2));
}

void TestCorrectionFormula::initializeOnBatch(CorrectionFormula &window, const QVector<double> &recipe,
                                              const tx::sample &batch)
{
    // Number 8 is free because init has used 7 in this file. The reflectance is stored in percent
    // and unrounded, so the batch the window reads back is the one the test mixed, and the error
    // it finds comes from the colorants alone.
    QStringList columns{"fichier", "numero", "nom", "modemesure", "uv"};
    QVariantList values{"Batches", 8, "measured batch", 1, 0};
    for (int band = 0; band < tx::bandCount; ++band) {
        columns << QStringLiteral("ref%1").arg(400 + 10 * band);
        values << batch.reflectance[band];
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QVERIFY(m_database->exec(
        QStringLiteral("INSERT INTO SPECTRES (%1) VALUES (%2)").arg(columns.join(','), marks.join(',')), values));
    QStringList quantities;
    // QString::number keeps six significant digits, so a share of 0.33337 is typed as 33.337
    // without loss. A recipe with longer shares would be rounded here and no longer match the
    // batch that was mixed from it.
    for (double share : recipe)
        quantities << QString::number(100.0 * share);
    chooseColorants(window, QVector<int>{1, 2, 3, 4, 5, 6}.mid(0, recipe.size()));
    typeQuantities(window, quantities);
    dropRecord(part<QLineEdit>(window, "lineEdit_repro"),
               RecordReference(QStringLiteral("measured batch"), QStringLiteral("Batches"),
                               QStringLiteral("fromSpecFile"), 8));
    part<QToolButton>(window, "toolButton_initialization")->click();
    QVERIFY(m_messages->seen().isEmpty());
    // Confirms that the sample is there, because callers index the model's samples with this value
    // and -1 would reach outside the list.
    QVERIFY(window.correctSampleIndex() >= 0);
}

void TestCorrectionFormula::knownErrorIsCorrected_data()
{
    // The data names the radio button itself. The coordinates method needs at least four variable
    // colorants, so its recipe has four shares, while the curve method gets by with three.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVector<double>>("recipe");
    QTest::newRow("curve, three colorants") << "radioButton_curve" << QVector<double>{0.60, 0.10, 0.30};
    QTest::newRow("coordinates, four colorants")
        << "radioButton_coordinates" << QVector<double>{0.70, 0.05, 0.15, 0.10};
}

// The batch was mixed to the standard's own recipe, but every colorant in the tins is 10 %
// stronger than its stored K says. Initialization takes that error into the batch factor,
// and Automation corrects the recipe for it: mixed with the stronger colorants, the
// corrected recipe as the window shows it meets the standard.
void TestCorrectionFormula::knownErrorIsCorrected()
{
    QFETCH(QString, method);
    QFETCH(QVector<double>, recipe);
    writeSetting(QStringLiteral("MatchColor/iteration"), 50);
    writeSetting(QStringLiteral("MatchColor/dE"), 0.01);
    QVector<int> colorants(recipe.size());
    std::iota(colorants.begin(), colorants.end(), 0);
    model().setStandarSample(
        kq::SampleEx(QStringLiteral("standard"), mixedSample(colorants, recipe, 1.0), kq::OriginNone));
    // Mixed after the standard has been set, so res1[6] of the batch is its difference from that
    // standard. The check that follows makes sure the stronger colorants cause a clear error of
    // more than 0.5; without it, ending below 0.2 would prove little.
    const tx::sample batch = mixedSample(colorants, recipe, 1.1);
    QVERIFY2(batch.res1[6] > 0.5, qPrintable(QString::number(batch.res1[6])));

    auto window = makeWindow();
    initializeOnBatch(*window, recipe, batch);
    // The batch factor makes the prediction equal the measured batch, so the sample must start
    // with the batch's own difference. If it started near 0, Automation would have nothing to
    // correct.
    const double initialized = model().samples()[window->correctSampleIndex()].sample().res1[6];
    QVERIFY2(std::abs(initialized - batch.res1[6]) < 1e-3, qPrintable(QString::number(initialized)));
    part<QRadioButton>(*window, method)->setChecked(true);
    // Left on, expert correction would aim at the correction target, which is empty.
    model().setExpertCorrection(true);
    part<QToolButton>(*window, "toolButton_automation")->click();
    QVERIFY(m_messages->seen().isEmpty());
    QVERIFY(!model().isExpertCorrection());

    // Takes the recipe from the fields, as an operator would weigh it, and mixes it anew with the
    // 10 % stronger colorants. This does not use the window's own prediction, so an error in the
    // batch factor cannot hide itself.
    const QVector<double> corrected = sharesShown(*window, recipe.size());
    const tx::sample mixed = mixedSample(colorants, corrected, 1.1);
    QStringList shown;
    for (double share : corrected)
        shown << QString::number(share);
    QVERIFY2(mixed.res1[6] < 0.2, qPrintable(QStringLiteral("dE %1 at %2").arg(mixed.res1[6]).arg(shown.join(' '))));
    // Less of the colorants and more white, as the window also predicts it.
    QVERIFY(corrected[0] > recipe[0]);
    QVERIFY(model().samples()[window->correctSampleIndex()].sample().res1[6] < 0.2);
}

// The batch 50/50 and a standard with far less black: the black is the limiting colorant,
// the recipe would grow to ten times the batch, so the additions are cut to twice the batch
// quantity, all of it white. The batch has no error, so the window's prediction of the
// new amounts is the plain mixture.
void TestCorrectionFormula::additionsAboveTheMaximumAreScaled()
{
    writeSetting(QStringLiteral("MatchColor/iteration"), 50);
    writeSetting(QStringLiteral("MatchColor/dE"), 0.01);
    // Keeping 50 of black at a share of 0.05 would need 50 / 0.05 = 1000 in all, with 950 of white
    // and so an addition of 900. That is far above the 200 allowed, which is why the recipe found
    // cannot be reached and has to be scaled.
    model().setStandarSample(
        kq::SampleEx(QStringLiteral("standard"), mixedSample({0, 1}, {0.95, 0.05}, 1.0), kq::OriginNone));
    auto window = makeWindow();
    part<QCheckBox>(*window, "checkBox_add")->click();
    initializeOnBatch(*window, {0.5, 0.5}, mixedSample({0, 1}, {0.5, 0.5}, 1.0));
    part<QRadioButton>(*window, "radioButton_curve")->setChecked(true);
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    part<QToolButton>(*window, "toolButton_automation")->click();
    QVERIFY(m_messages->seen().isEmpty());
    QCOMPARE(changes.count(), 1);
    QCOMPARE(model().batchQuantity(), 100.0);
    QCOMPARE(model().maximumAddition(), 200.0);

    // Additions 200 and 0 on the batch's 50 and 50: amounts 250 and 50, shares 5/6 and 1/6.
    QCOMPARE(field(*window, "add", 1)->text(), QStringLiteral("200.0000"));
    QCOMPARE(field(*window, "add", 2)->text(), QStringLiteral("0.0000"));
    QCOMPARE(field(*window, "sum", 1)->text(), QStringLiteral("250.0000"));
    QCOMPARE(field(*window, "sum", 2)->text(), QStringLiteral("50.0000"));
    QCOMPARE(part<QLineEdit>(*window, "lineEdit_add_sum")->text(), QStringLiteral("200.00"));
    QCOMPARE(part<QLineEdit>(*window, "lineEdit_sum_sum")->text(), QStringLiteral("300.00"));
    const QVector<double> shares{5.0 / 6.0, 1.0 / 6.0};
    const kq::SampleEx &correct = model().samples()[window->correctSampleIndex()];
    for (int r = 0; r < 2; ++r) {
        // After the cut the mixture must follow the amounts really reached, 250 and 50 of 300, and
        // no longer the shares the optimiser found. Otherwise the stored recipe and the shown
        // colour would belong to a batch nobody can mix.
        QVERIFY2(std::abs(window->mixture()[r].cc - shares[r]) < 1e-12, qPrintable(QString::number(r)));
        QCOMPARE(correct.composition().second[r], float(window->mixture()[r].cc));
    }
    // Positions are cut, not rounded: 5/6 gives 8333.3 and stands at 8333, 1/6 gives 1666.7 and
    // stands at 1666. The two therefore do not add up to 10000.
    QCOMPARE(slider(*window, 1)->value(), 8333);
    QCOMPARE(slider(*window, 2)->value(), 1666);
    const tx::sample expected = mixedSample({0, 1}, shares, 1.0);
    for (int band = 0; band < tx::bandCount; ++band) {
        QVERIFY2(std::abs(correct.sample().reflectance[band] - expected.reflectance[band]) < 1e-6,
                 qPrintable(QString::number(band)));
    }
    QVERIFY(std::abs(correct.sample().res1[6] - expected.res1[6]) < 1e-6);
    QCOMPARE(correct.origin(), int(kq::OriginCorrectedRecipe));
}

void TestCorrectionFormula::optimisationChecks_data()
{
    // The texts are compared letter by letter and differ from those of Automation in case, wording
    // and even a trailing blank, so the two tables cannot share their rows.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("not initialized") << "fresh" << "Please initialize first!";
    QTest::newRow("correct deleted") << "deleted" << "Please initialize first!";
    QTest::newRow("no standard") << "no standard" << "Please set the standard!";
    QTest::newRow("empty quantity") << "no quantity" << "please insert the concentration! ";
}

void TestCorrectionFormula::optimisationChecks()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    setMixedStandard({0, 1, 2}, {0.3, 0.2, 0.5});
    auto window = makeWindow();
    if (situation == "fresh")
        prepareInitialization(*window, {"30", "20", "50"});
    else
        window = initializedWindow({"30", "20", "50"});
    if (situation == "deleted")
        model().deleteSample(1);
    // The sample "correct" is kept, so this reaches the check for the standard and not the one for
    // Initialization.
    if (situation == "no standard")
        model().standarSamples().clear();
    if (situation == "no quantity")
        field(*window, "repro1", 3)->setText(" ");
    m_messages->expect();
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    part<QToolButton>(*window, "toolButton_optimisation")->click();
    QCOMPARE(m_messages->seen().size(), 1);
    QCOMPARE(m_messages->seen().last().text, message);
    QCOMPARE(changes.count(), 0);
}

// From the Initialization state the search lowers the difference of the sample "correct"
// and stores its recipe; a sample measured later is left alone.
void TestCorrectionFormula::optimisationLowersTheDifference()
{
    setMixedStandard({0, 1, 2}, {0.3, 0.2, 0.5});
    auto window = initializedWindow({"40", "20", "40"});
    const double before = model().samples()[window->correctSampleIndex()].sample().res1[6];
    // Makes sure there is something to lower. With a start already this close to the standard, as
    // in optimisationAtTheGoalMovesNothing, the search may leave the recipe as it is and the
    // comparison further down would fail.
    QVERIFY(before > 0.2);
    const kq::SampleEx later = recipeEntry(paints, {}, {}, kq::OriginMeasurement);
    model().addSample(later);
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    part<QToolButton>(*window, "toolButton_optimisation")->click();
    QVERIFY(m_messages->seen().isEmpty());
    QCOMPARE(changes.count(), 1);
    const kq::SampleEx &correct = model().samples()[window->correctSampleIndex()];
    QVERIFY2(correct.sample().res1[6] < before, qPrintable(QString::number(correct.sample().res1[6])));
    QCOMPARE(correct.origin(), int(kq::OriginCorrectedRecipe));
    const QVector<tx::letdown> &mixture = window->mixture();
    double total = 0.0;
    for (int r = 0; r < 3; ++r) {
        total += mixture[r].cc;
        QCOMPARE(field(*window, "sum", r + 1)->text(), QString::number(mixture[r].cc * 100.0, 'f', 4));
        QCOMPARE(correct.composition().second[r], float(mixture[r].cc));
    }
    // However the sliders are moved, the shares must add up to 1, because the fields show them as
    // percent of the whole.
    QVERIFY(std::abs(total - 1.0) < 1e-9);
    QCOMPARE(model().samples().last().origin(), int(kq::OriginMeasurement));
    QCOMPARE(model().samples().last().sample().reflectance[5], later.sample().reflectance[5]);
}

// The batch is the standard: its prediction meets it, so no slider moves, yet the fields
// show the fractions and the sample becomes the corrected recipe.
void TestCorrectionFormula::optimisationAtTheGoalMovesNothing()
{
    // The same curve as spectrum 7 in the database, 20 % rising by one per band. Initialization
    // makes the prediction equal that batch whatever the quantities are, so the difference is
    // practically 0 before the search begins.
    tx::sample standard;
    for (int band = 0; band < tx::bandCount; ++band)
        standard.reflectance[band] = 20.0 + band;
    standard.flag_spec = 1;
    standard.visible = 1;
    model().setStandarSample(kq::SampleEx(QStringLiteral("standard"), standard, kq::OriginNone));
    auto window = initializedWindow({"30", "70"});
    QVERIFY(model().samples()[window->correctSampleIndex()].sample().res1[6] < 0.2);
    QCOMPARE(field(*window, "sum", 1)->text(), QStringLiteral("30"));
    // A slider moved by hand is no starting point: the search sets them from the shares.
    slider(*window, 1)->setValue(1234);
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    part<QToolButton>(*window, "toolButton_optimisation")->click();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(window->mixture()[0].cc, 0.3);
    QCOMPARE(slider(*window, 1)->value(), 3000);
    // The value is the one from before, but the text changes from "30" to "30.0000", which shows
    // that the fields were written even though no share moved.
    QCOMPARE(field(*window, "sum", 1)->text(), QStringLiteral("30.0000"));
    QCOMPARE(field(*window, "sum", 2)->text(), QStringLiteral("70.0000"));
    QCOMPARE(slider(*window, 2)->value(), 7000);
    QCOMPARE(model().samples()[window->correctSampleIndex()].origin(), int(kq::OriginCorrectedRecipe));
}

// Shares whose slider positions are not in proportion: the search starts from the
// truncated positions, and what it ends on is no worse than they are, nor than the
// recipe of Initialization.
void TestCorrectionFormula::optimisationNeverEndsAboveItsStart()
{
    const QVector<double> recipe{0.33337, 0.21119, 0.45544};
    setMixedStandard({0, 1, 2}, {0.3, 0.2, 0.5}, 0.05);
    auto window = makeWindow();
    initializeOnBatch(*window, recipe, mixedSample({0, 1, 2}, recipe, 1.1));
    const double initialized = model().samples()[window->correctSampleIndex()].sample().res1[6];
    QVERIFY(initialized > 0.2);
    QVector<int> positions;
    for (double share : recipe)
        positions << tx::sliderPosition(share);
    // The shares give 3333.7, 2111.9 and 4554.4, and the cut loses 0.7, 0.9 and 0.4 of a step. The
    // positions add up to 9998, so as shares they become 0.33337, 0.21114 and 0.45549: the second
    // is smaller than typed and the third larger, and that is the real start of the search.
    QCOMPARE(positions, (QVector<int>{3333, 2111, 4554}));
    const double positionSum = std::accumulate(positions.begin(), positions.end(), 0.0);
    QVector<double> truncated;
    for (int position : positions)
        truncated << position / positionSum;
    // The difference at the cut positions, mixed with the same stronger colorants as the batch. It
    // can lie below or above that of Initialization, so the result is held against both.
    const double start = mixedSample({0, 1, 2}, truncated, 1.1).res1[6];
    part<QToolButton>(*window, "toolButton_optimisation")->click();
    QVERIFY(m_messages->seen().isEmpty());
    const double found = model().samples()[window->correctSampleIndex()].sample().res1[6];
    QVERIFY2(found <= start && found < initialized,
             qPrintable(QStringLiteral("%1 from %2 and %3").arg(found).arg(start).arg(initialized)));
    // The window's prediction is the stronger colorants' mixture at the shares it shows.
    QVERIFY(std::abs(mixedSample({0, 1, 2}, sharesShown(*window, 3), 1.1).res1[6] - found) < 1e-3);
}

void TestCorrectionFormula::oneVariableColorantDoesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("automation") << "toolButton_automation";
    QTest::newRow("optimisation") << "toolButton_optimisation";
}

// Rows 2 and 3 fixed leave row 1 alone to vary, with nothing to share out: neither button
// says or changes anything, not even that Coordinates would need four colorants.
void TestCorrectionFormula::oneVariableColorantDoesNothing()
{
    QFETCH(QString, button);
    setMixedStandard({0, 1, 2}, {0.3, 0.2, 0.5});
    auto window = initializedWindow({"40", "20", "40"});
    fixBox(*window, 2)->click();
    fixBox(*window, 3)->click();
    // One variable colorant has to take whatever share the fixed ones leave, here 1 - 0.2 - 0.4 =
    // 0.4, so there is no second one to trade with.
    QCOMPARE(window->variableCount(), 1);
    // Checked because the case depends on it: with this method and fewer than four colorants
    // Automation normally raises a message, and here it has to stay silent.
    QVERIFY(part<QRadioButton>(*window, "radioButton_coordinates")->isChecked());
    // A copy, not a reference, because the window would change the sample in place and a reference
    // would then compare the new state with itself.
    const kq::SampleEx before = model().samples()[window->correctSampleIndex()];
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    part<QToolButton>(*window, button)->click();
    QVERIFY(m_messages->seen().isEmpty());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(field(*window, "sum", 1)->text(), QStringLiteral("40"));
    QCOMPARE(slider(*window, 1)->value(), 4000);
    const kq::SampleEx &after = model().samples()[window->correctSampleIndex()];
    QCOMPARE(after.origin(), int(kq::OriginNone));
    QCOMPARE(after.sample().res1[6], before.sample().res1[6]);
}

// Name typed and confirmed with Return (which also presses OK), file typed or chosen.
void TestCorrectionFormula::saveDialogChecks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("noFiles");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("chosen file") << paints << "  red  " << false << true;
    QTest::newRow("typed new file") << "New, \"文件\"" << "red" << false << true;
    // Without colorant files the list is empty, yet a typed name must still be accepted, so the
    // operator can start a recipe file of any name. Leading and trailing blanks never become part
    // of either name, and a name of blanks alone counts as missing.
    QTest::newRow("typed with no colorant file") << "New" << "red" << true << true;
    QTest::newRow("name of spaces") << "New" << "   " << false << false;
    QTest::newRow("no file") << "" << "red" << false << false;
}

void TestCorrectionFormula::saveDialogChecks()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(bool, noFiles);
    QFETCH(bool, accepted);
    if (noFiles)
        QVERIFY(m_database->exec("DELETE FROM MATIERES"));
    // Built after the colorants may have been deleted, since the dialog reads its list of files
    // when it is made. It starts with nothing selected, so the operator has to choose or type a
    // file.
    FormulaSaveDlg dialog;
    QCOMPARE(dialog.size(), QSize(401, 155));
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    auto *files = dialog.findChild<QComboBox *>("comboBox_formula_file");
    QCOMPARE(files->currentIndex(), -1);
    QCOMPARE(files->count(), noFiles ? 0 : 2);
    if (!accepted)
        m_messages->expect();
    // exec does not return until the dialog ends, so the input has to come from a driver set up
    // beforehand, which runs its function once the dialog is open. If no dialog came up, seen
    // would be false.
    ModalDialog<FormulaSaveDlg> driver([&](FormulaSaveDlg *open) {
        auto *fileBox = open->findChild<QComboBox *>("comboBox_formula_file");
        const int index = fileBox->findText(file);
        // A name found in the list is selected, any other is typed with blanks around it. The
        // empty name is not in the list and so arrives as blanks only, which the dialog must
        // refuse.
        if (index >= 0)
            fileBox->setCurrentIndex(index);
        else
            fileBox->setEditText(" " + file + " ");
        auto *nameField = open->findChild<QLineEdit *>("lineEdit_formula_name");
        nameField->setFocus();
        QTest::keyClicks(nameField, name);
        QTest::keyClick(nameField, Qt::Key_Return);
    });
    const int result = dialog.exec();
    QVERIFY(driver.seen());
    QCOMPARE(result == QDialog::Accepted, accepted);
    if (accepted) {
        QCOMPARE(dialog.formulaFile(), file.trimmed());
        QCOMPARE(dialog.formulaName(), name.trimmed());
    } else {
        QCOMPARE(m_messages->seen().size(), 1);
        // A missing name and a missing file bring up the same text.
        QCOMPARE(m_messages->seen().last().text, QStringLiteral("please insert the file name!!"));
    }
}

void TestCorrectionFormula::saveDialogEnds_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("cancel button") << "cancel" << false;
    QTest::newRow("close button") << "close" << false;
    QTest::newRow("named after a refusal") << "refused first" << true;
}

// A file typed in, then the dialog ends one way or another. A refused OK leaves it open
// with what was entered; a name typed then counts when the operator clicks OK, which takes
// the focus from the name field before the click is handled.
void TestCorrectionFormula::saveDialogEnds()
{
    QFETCH(QString, ending);
    QFETCH(bool, accepted);
    FormulaSaveDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("setting"));
    QVERIFY(!dialog.windowIcon().isNull());
    if (accepted)
        m_messages->expect();
    // Filled in by the driver and checked after exec has returned. A QVERIFY failing inside the
    // lambda would leave only the lambda, and the dialog would still be open at that point.
    bool closedByAction = false;
    bool openAfterRefusal = false;
    QString fileAfterRefusal;
    ModalDialog<FormulaSaveDlg> driver([&](FormulaSaveDlg *open) {
        QVERIFY(QTest::qWaitForWindowActive(open));
        auto *fileBox = open->findChild<QComboBox *>("comboBox_formula_file");
        auto *nameField = open->findChild<QLineEdit *>("lineEdit_formula_name");
        auto *ok = open->findChild<QPushButton *>("pushButton_ok");
        fileBox->setEditText(QStringLiteral("Corrected"));
        if (ending == "cancel") {
            QTest::mouseClick(open->findChild<QPushButton *>("pushButton_cancel"), Qt::LeftButton);
        } else if (ending == "close") {
            open->close();
        } else {
            // The file is entered but no name, so this click has to be refused. The dialog must
            // stay open and keep the file, since the operator should only have to add what was
            // missing.
            QTest::mouseClick(ok, Qt::LeftButton);
            openAfterRefusal = open->isVisible();
            fileAfterRefusal = fileBox->currentText();
            // On the offscreen platform activation does not come back to the dialog by
            // itself once the box has closed.
            open->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(open));
            nameField->setFocus();
            // No Return is sent this time, so the name is finished only by the loss of focus when
            // OK is clicked. A dialog that took names on Return alone would refuse a second time.
            QTest::keyClicks(nameField, QStringLiteral(" red "));
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        closedByAction = !open->isVisible();
    });
    const int result = dialog.exec();
    QVERIFY(driver.seen());
    QVERIFY(closedByAction);
    QCOMPARE(result == QDialog::Accepted, accepted);
    if (accepted) {
        QVERIFY(openAfterRefusal);
        QCOMPARE(fileAfterRefusal, QStringLiteral("Corrected"));
        QCOMPARE(m_messages->seen().size(), 1);
        QCOMPARE(m_messages->seen().last().text, QStringLiteral("please insert the file name!!"));
        QCOMPARE(dialog.formulaFile(), QStringLiteral("Corrected"));
        QCOMPARE(dialog.formulaName(), QStringLiteral("red"));
    } else {
        QVERIFY(m_messages->seen().isEmpty());
    }
}

// Saving reads the colorants and the sum fields, so neither a standard nor Initialization is
// needed here. Amounts are given as percent: 25 is stored as 0.25.
std::unique_ptr<CorrectionFormula> TestCorrectionFormula::windowWithSums(const QStringList &sums)
{
    auto window = makeWindow();
    chooseColorants(*window, QVector<int>{1, 2, 3, 4, 5, 6}.mid(0, sums.size()));
    for (int r = 0; r < sums.size(); ++r)
        field(*window, "sum", r + 1)->setText(sums[r]);
    return window;
}

void TestCorrectionFormula::save(CorrectionFormula &window, const QString &file, const QString &name,
                                 const std::function<void()> &beforeOk)
{
    ModalDialog<FormulaSaveDlg> driver([&](FormulaSaveDlg *open) {
        open->findChild<QComboBox *>("comboBox_formula_file")->setEditText(file);
        auto *nameField = open->findChild<QLineEdit *>("lineEdit_formula_name");
        nameField->setText(name);
        // setText does not raise editingFinished, so the signal is sent by hand; it is what tells
        // the dialog that the name is complete.
        emit nameField->editingFinished();
        // Runs while the dialog is open and already filled, just before OK. It is the place for
        // changes that must hit the saving itself but not the opening of the dialog.
        if (beforeOk)
            beforeOk();
        open->findChild<QPushButton *>("pushButton_ok")->click();
    });
    part<QToolButton>(window, "toolButton_save")->click();
    QVERIFY(driver.seen());
}

void TestCorrectionFormula::saveStoresBothRows()
{
    auto window = windowWithSums({"25", "35", "40"});
    const QString name = QStringLiteral("red, \"红\"");
    m_messages->expect();
    save(*window, "Corrected", name);
    QCOMPARE(m_messages->seen().size(), 1);
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Save Finished!!"));
    const QList<QVariantList> formulas = m_database->rows(
        "SELECT numero, nom, fichMatiere, operateur, nbMatieresConstituantes, numMatiere1, numMatiere3, numMatiere4, "
        "numMatiere6, concentration1, concentration2, concentration3, concentration4, concentration6, "
        "typeof(concentration5), dateHeure, ref400, refN710 FROM FORMULES WHERE fichier = 'Corrected'");
    QCOMPARE(formulas.size(), 1);
    const QVariantList &f = formulas[0];
    // The first recipe of a new file gets number 1. Three colorants are stored with their numbers
    // and shares, and the slots behind them read as 0.
    QCOMPARE(f[0].toInt(), 1);
    QCOMPARE(f[1].toString(), name);
    QCOMPARE(f[2].toString(), paints);
    QCOMPARE(f[3].toString(), QStringLiteral("BDD"));
    QCOMPARE(f[4].toInt(), 3);
    QCOMPARE(f[5].toInt(), colorantNumero(0));
    QCOMPARE(f[6].toInt(), colorantNumero(2));
    QCOMPARE(f[7].toInt(), 0);
    QCOMPARE(f[8].toInt(), 0);
    QCOMPARE(f[9].toDouble(), 0.25);
    QCOMPARE(f[10].toDouble(), 0.35);
    QCOMPARE(f[11].toDouble(), 0.40);
    QCOMPARE(f[12].toDouble(), 0.0);
    QCOMPARE(f[13].toDouble(), 0.0);
    QCOMPARE(f[14].toDouble(), 0.0);
    // The time stamp is text: the date, a T between blanks, then the time with milliseconds. The
    // production record below must carry exactly the same text, so both rows have to be written
    // from one reading of the clock.
    QVERIFY2(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} T \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$").match(f[15].toString()).hasMatch(),
             qPrintable(f[15].toString()));
    QCOMPARE(f[16].toInt(), 0);
    QCOMPARE(f[17].toInt(), 0);
    const QList<QVariantList> records = m_database->rows(
        "SELECT NomForm, NomFile, Ficmatiere, dat, N1, N2, N4, E1, E3, E4, E6, Q1, Q3, Q4, Nombre, Q5 "
        "FROM ENR WHERE NomProduit = 'Corrected'");
    QCOMPARE(records.size(), 1);
    const QVariantList &e = records[0];
    // The second row, in ENR, repeats the recipe with the colorant names beside their numbers.
    // Unused name slots read as empty text and unused quantities as 0.
    QCOMPARE(e[0].toString(), name);
    QCOMPARE(e[1].toString(), QStringLiteral("Corrected"));
    QCOMPARE(e[2].toString(), QStringLiteral("Corrected"));
    QCOMPARE(e[3].toString(), f[15].toString());
    QCOMPARE(e[4].toInt(), colorantNumero(0));
    QCOMPARE(e[5].toInt(), colorantNumero(1));
    QCOMPARE(e[6].toInt(), 0);
    QCOMPARE(e[7].toString(), colorantName(0));
    QCOMPARE(e[8].toString(), colorantName(2));
    QCOMPARE(e[9].toString(), QString());
    QCOMPARE(e[10].toString(), QString());
    QCOMPARE(e[11].toDouble(), 0.25);
    QCOMPARE(e[12].toDouble(), 0.40);
    QCOMPARE(e[13].toDouble(), 0.0);
    QCOMPARE(e[14].toInt(), 3);
    QCOMPARE(e[15].toDouble(), 0.0);
}

void TestCorrectionFormula::saveNumbersOnInTheFile()
{
    QVERIFY(insertRecipe(7, "seventh", 0, {}, {}));
    // Numbers of other files do not count.
    QVERIFY(m_database->exec("INSERT INTO FORMULES (fichier, numero, nom) VALUES ('Elsewhere', 30, 'other')"));
    auto window = windowWithSums({"50", ""});
    m_messages->expect();
    save(*window, "Recipes", "next");
    const QList<QVariantList> rows =
        m_database->rows("SELECT numero, concentration2, nbMatieresConstituantes FROM FORMULES WHERE nom = 'next'");
    QCOMPARE(rows.size(), 1);
    // The next number is the highest of the same file plus one: 7 gives 8, although another file
    // already has a 30. The row with an empty sum is stored with share 0 but still counts as a
    // colorant, because it has one chosen.
    QCOMPARE(rows[0][0].toInt(), 8);
    QCOMPARE(rows[0][1].toDouble(), 0.0);
    QCOMPARE(rows[0][2].toInt(), 2);
}

void TestCorrectionFormula::cancelledSaveStoresNothing()
{
    auto window = windowWithSums({"50", "50"});
    const QVariant before = m_database->value("SELECT count(*) FROM FORMULES");
    m_messages->expect();
    // Escape rejects the dialog, and the window then has to tell the operator that nothing was
    // saved. Both tables are counted, since a save writes to each of them.
    ModalDialog<FormulaSaveDlg> driver([](FormulaSaveDlg *open) { QTest::keyClick(open, Qt::Key_Escape); });
    part<QToolButton>(*window, "toolButton_save")->click();
    QVERIFY(driver.seen());
    QCOMPARE(m_messages->seen().size(), 1);
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Cancel Save"));
    QCOMPARE(m_database->value("SELECT count(*) FROM FORMULES"), before);
    QCOMPARE(m_database->value("SELECT count(*) FROM ENR").toInt(), 0);
}

void TestCorrectionFormula::failedSaveStoresNothing_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");
    // The reason is looked for within the message: the trigger's own text in one case, a word from
    // SQLite's error in the other. Either way the database's explanation has to reach the
    // operator.
    QTest::newRow("production record refused") << "trigger" << "no production records";
    QTest::newRow("database locked") << "lock" << "locked";
}

// A production record the database refuses takes the recipe row with it, a database another
// program holds stores nothing; either way the operator sees why and the window stays as it
// was.
void TestCorrectionFormula::failedSaveStoresNothing()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    if (obstacle == "trigger") {
        // The trigger stops the second of the two inserts. The recipe count below can stay the
        // same only if both belong to one transaction that is rolled back as a whole.
        QVERIFY(m_database->exec("CREATE TRIGGER refuse BEFORE INSERT ON ENR BEGIN "
                                 "SELECT RAISE(ABORT, 'no production records'); END"));
    }
    auto window = windowWithSums({"50", "50"});
    const QVariant before = m_database->value("SELECT count(*) FROM FORMULES");
    {
        // Another program's connection holds the whole file until the save has ended.
        const QString name = QStringLiteral("another program");
        {
            // The handle lives in an inner block because Qt requires every copy of a connection to
            // be gone before removeDatabase; otherwise it warns that the connection is still in
            // use.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(m_database->path());
            // A timeout of 0 makes this connection give up at once if it cannot get the lock, so a
            // failure shows as a failed QVERIFY and not as a long wait.
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(other.open());
            m_messages->expect();
            // The dialog has read its list of files by then.
            save(*window, "Corrected", "red", [&] {
                if (obstacle == "lock")
                    QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
            });
            // The lock must be released before the counts below, which read the same file.
            if (obstacle == "lock")
                QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    QCOMPARE(m_messages->seen().size(), 1);
    QVERIFY2(m_messages->seen().last().text.contains(reason), qPrintable(m_messages->seen().last().text));
    QCOMPARE(m_database->value("SELECT count(*) FROM FORMULES"), before);
    QCOMPARE(m_database->value("SELECT count(*) FROM ENR").toInt(), 0);
    QCOMPARE(field(*window, "sum", 1)->text(), QStringLiteral("50"));
    QCOMPARE(field(*window, "sum", 2)->text(), QStringLiteral("50"));
}

// The dialog cannot list the files while another program holds the database: one message,
// no dialog, the rows stay; the next Save goes through.
void TestCorrectionFormula::saveDialogOnALockedDatabase()
{
    FatalStopFixture failures;
    auto window = windowWithSums({"50", "50"});
    {
        // The lock is held only within this block. It has to be gone for the counts that follow
        // and for the second Save, which must succeed in the same window.
        DatabaseLock lock(m_database->path());
        QVERIFY(lock.isHeld());
        m_messages->expect();
        // Has no action to carry out: it only watches, so that a dialog opening despite the lock
        // would be noticed.
        ModalDialog<FormulaSaveDlg> dialog;
        part<QToolButton>(*window, "toolButton_save")->click();
        QVERIFY(!dialog.seen());
    }
    QCOMPARE(m_messages->seen().size(), 1);
    const QString text = m_messages->seen().last().text;
    QVERIFY2(text.contains("database is locked") && text.contains(m_database->path()), qPrintable(text));
    QCOMPARE(m_database->value("SELECT count(*) FROM ENR").toInt(), 0);
    QCOMPARE(field(*window, "sum", 1)->text(), QStringLiteral("50"));

    m_messages->expect();
    save(*window, "Corrected", "red");
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Save Finished!!"));
    QCOMPARE(m_database->value("SELECT count(*) FROM FORMULES WHERE fichier = 'Corrected'").toInt(), 1);
    QCOMPARE(m_database->value("SELECT count(*) FROM ENR").toInt(), 1);
}

void TestCorrectionFormula::fullDatabaseStoresNoCorrectedRecipe()
{
    FatalStopFixture failures;
    auto window = windowWithSums({"50", "50"});
    // The counts are taken after the filling, so whatever rows it added do not disturb the
    // comparison with the state after the failed save.
    const int pages = m_database->fillToPageLimit();
    QVERIFY(pages > 0);
    // SQLite keeps max_page_count per connection and not in the file, so the limit has to be set
    // on the connection the application itself saves through. With the file already at that size,
    // the next page needed raises the "full" error.
    QVERIFY(kq::TxSql::instance().execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    const QVariant recipes = m_database->value("SELECT count(*) FROM FORMULES");
    const QVariant productions = m_database->value("SELECT count(*) FROM ENR");
    m_messages->expect();
    save(*window, "Corrected", "red");
    QCOMPARE(m_messages->seen().size(), 1);
    const QString text = m_messages->seen().last().text;
    QVERIFY2(text.contains("database or disk is full") && text.contains(m_database->path()), qPrintable(text));
    QCOMPARE(m_database->value("SELECT count(*) FROM FORMULES"), recipes);
    QCOMPARE(m_database->value("SELECT count(*) FROM ENR"), productions);
    // The application's connection is closed first, so the integrity check looks at the file as it
    // was left and not at a state still held by that connection. The failed save must leave no
    // damage behind, only unchanged counts.
    kq::TxSql::instance().close();
    QCOMPARE(m_database->integrity(), QStringLiteral("ok"));
}

// Provides main with a QApplication, which the widgets need, and runs every test slot. The moc
// file has to be included after it because the class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_MAIN(TestCorrectionFormula)
#include "TestCorrectionFormula.moc"
