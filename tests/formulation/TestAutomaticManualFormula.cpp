/*
 * Drives the formula window through its own child widgets, found by object name, and reads the
 * results from those widgets, from the shared model and from the recorded message boxes. Each test
 * starts with an empty model and one colorant file. Most then choose colorants in the rows, pick
 * curve or coordinates and click Initialization, which adds an entry to the model's samples.
 * Automation rewrites that entry, so it has to come second. Expected recipes and reflectances are
 * computed by calling the model directly with the same colorants and constants.
 */
#include "AutomaticManualFormula.h"

#include "ColorantFixtures.h"
#include "DatabaseFixture.h"
#include "FormulationFixture.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"
#include "SampleEx.h"
#include "RecipeCalculation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace formulationFixture;

namespace {

using kq::model;

// Row widgets are named by a prefix and a row number counted from 1, so "checkBox_" and 3 look up
// "checkBox_3". findChild gives null unless both the name and the type T match.
template <typename T>
T *rowWidget(const AutomaticManualFormula &window, const char *prefix, int row)
{
    return window.findChild<T *>(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(row));
}

QComboBox *colorantBox(const AutomaticManualFormula &window, int row)
{
    return rowWidget<QComboBox>(window, "comboBox_colorant_", row);
}

} // namespace

// The automatic/manual formula window: its rows, Initialization and Automation.
class TestAutomaticManualFormula : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formAndFile();
    void rowsCascade();
    void chosenColorantsEndAtTheFirstEmptyRow();
    void initializationRefusals();
    void initializationAddsTheZeroRecipe();
    void automationWritesTheOptimisedRecipe_data();
    void automationWritesTheOptimisedRecipe();
    void automationNeedsItsEntry();

private:
    std::unique_ptr<AutomaticManualFormula> newWindow();
    // A standard of two colorants and a window initialized on two, by curve.
    std::unique_ptr<AutomaticManualFormula> initializedWithTwoColorants();
    void click(AutomaticManualFormula &window, const char *button);

    std::unique_ptr<DatabaseFixture> m_database;
    std::unique_ptr<MessageBoxFixture> m_messages;
};

// Qt Test runs this before each test function and again before each data row, so the curve and
// coordinates runs do not see each other's samples.
void TestAutomaticManualFormula::init()
{
    m_database = std::make_unique<DatabaseFixture>();
    // The model is reached through a global accessor and outlives the window, so samples or a
    // standard left in it would upset the size checks.
    model().clear();
    // Six colorants, hence seven entries in each colorant box with "(None)". The 0.03 comes back
    // as the first coefficient in the expected predictions.
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Paints"), 6, 0, 0.03));
    m_messages = std::make_unique<MessageBoxFixture>();
}

// Undoes init in reverse order; the database goes last.
void TestAutomaticManualFormula::cleanup()
{
    m_messages.reset();
    model().clear();
    m_database.reset();
}

// The window must be shown before isVisible is asked about a child, because a child of a hidden
// window counts as hidden whatever its own state.
std::unique_ptr<AutomaticManualFormula> TestAutomaticManualFormula::newWindow()
{
    auto window = std::make_unique<AutomaticManualFormula>();
    window->updateColorantFiles();
    window->show();
    return window;
}

std::unique_ptr<AutomaticManualFormula> TestAutomaticManualFormula::initializedWithTwoColorants()
{
    setMixedStandard({2, 3}, {0.4, 0.6}, 0.03);
    auto window = newWindow();
    // Entry 0 is "(None)", so box indexes run one ahead of the colorant numbers: 3 and 4 choose
    // colorants 2 and 3, the two in the standard.
    colorantBox(*window, 1)->setCurrentIndex(3);
    colorantBox(*window, 2)->setCurrentIndex(4);
    // Coordinates is checked by default and refuses fewer than four colorants, so two need the
    // curve method.
    part<QRadioButton>(*window, "radioButton_curve")->click();
    click(*window, "toolButton_initialization");
    return window;
}

void TestAutomaticManualFormula::click(AutomaticManualFormula &window, const char *button)
{
    part<QToolButton>(window, button)->click();
}

void TestAutomaticManualFormula::formAndFile()
{
    auto window = newWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Automatic/Manual Formula"));
    QVERIFY(!part<QToolButton>(*window, "toolButton_optimisation")->isVisible());
    QVERIFY(part<QRadioButton>(*window, "radioButton_coordinates")->isChecked());
    QCOMPARE(part<QComboBox>(*window, "comboBox_colorant_file")->currentText(), QStringLiteral("Paints"));
    for (int row = 1; row <= 6; ++row) {
        QComboBox *box = colorantBox(*window, row);
        QCOMPARE(box->count(), 7);
        QCOMPARE(box->itemText(0), QStringLiteral("(None)"));
        // Only the first row is open at the start; a later row opens when the row above it gets a
        // colorant.
        QCOMPARE(box->isEnabled(), row == 1);
    }
    // Optimisation and Save change nothing.
    click(*window, "toolButton_save");
    QVERIFY(model().samples().isEmpty());
}

// Fills four rows, empties the third and checks that the reset runs down from there while the rows
// above keep their contents.
void TestAutomaticManualFormula::rowsCascade()
{
    auto window = newWindow();
    for (int row = 1; row <= 4; ++row)
        colorantBox(*window, row)->setCurrentIndex(row);
    for (int row = 1; row <= 4; ++row) {
        rowWidget<QCheckBox>(*window, "checkBox_", row)->setChecked(true);
        rowWidget<QSlider>(*window, "horizontalSlider_", row)->setValue(20);
        rowWidget<QLineEdit>(*window, "lineEdit_value_", row)->setText("7");
    }
    // Row 5 has no colorant yet; it is open because row 4 has one.
    QVERIFY(colorantBox(*window, 5)->isEnabled());
    colorantBox(*window, 3)->setCurrentIndex(0);
    // The loop starts at the emptied row itself: row 3 is disabled along with those below,
    // although row 2 still holds a colorant.
    for (int row = 3; row <= 6; ++row) {
        QCOMPARE(colorantBox(*window, row)->currentIndex(), 0);
        QVERIFY(!colorantBox(*window, row)->isEnabled());
        QVERIFY(!rowWidget<QCheckBox>(*window, "checkBox_", row)->isChecked());
        QCOMPARE(rowWidget<QSlider>(*window, "horizontalSlider_", row)->value(), 0);
        QVERIFY(rowWidget<QLineEdit>(*window, "lineEdit_value_", row)->text().isEmpty());
        QVERIFY(!rowWidget<QLineEdit>(*window, "lineEdit_value_", row)->isEnabled());
    }
    for (int row = 1; row <= 2; ++row) {
        QCOMPARE(colorantBox(*window, row)->currentIndex(), row);
        QVERIFY(rowWidget<QCheckBox>(*window, "checkBox_", row)->isChecked());
        QCOMPARE(rowWidget<QLineEdit>(*window, "lineEdit_value_", row)->text(), QStringLiteral("7"));
    }
    // Another colorant in row 2 opens row 3 again and drops the 7 typed for the former colorant.
    colorantBox(*window, 2)->setCurrentIndex(5);
    QVERIFY(colorantBox(*window, 3)->isEnabled());
    QVERIFY(rowWidget<QLineEdit>(*window, "lineEdit_value_", 2)->text().isEmpty());
}

// Rows 1, 2 and 4 give two colorants: too few for Coordinates, enough for Curve.
void TestAutomaticManualFormula::chosenColorantsEndAtTheFirstEmptyRow()
{
    setMixedStandard({2, 3}, {0.4, 0.6}, 0.03);
    auto window = newWindow();
    for (int row = 1; row <= 4; ++row)
        colorantBox(*window, row)->setCurrentIndex(row);
    colorantBox(*window, 3)->setCurrentIndex(0);
    colorantBox(*window, 3)->setEnabled(true);
    colorantBox(*window, 3)->setCurrentIndex(3);
    colorantBox(*window, 4)->setEnabled(true);
    colorantBox(*window, 4)->setCurrentIndex(4);
    // Emptying row 3 normally clears row 4 as well. With its signals blocked the cascade does not
    // run, which leaves the gap this test needs.
    colorantBox(*window, 3)->blockSignals(true);
    colorantBox(*window, 3)->setCurrentIndex(0);
    colorantBox(*window, 3)->blockSignals(false);
    QCOMPARE(colorantBox(*window, 4)->currentIndex(), 4);
    m_messages->expect();
    click(*window, "toolButton_initialization");
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("It needs at least 4 colorants!"));
    // Curve accepts the two colorants before the gap. The message count staying at 1 shows that
    // this click raised no second box.
    part<QRadioButton>(*window, "radioButton_curve")->click();
    click(*window, "toolButton_initialization");
    QCOMPARE(model().samples().size(), 1);
    QCOMPARE(m_messages->seen().size(), 1);
}

void TestAutomaticManualFormula::initializationRefusals()
{
    auto window = newWindow();
    colorantBox(*window, 1)->setCurrentIndex(1);
    m_messages->expect();
    click(*window, "toolButton_initialization");
    // With one colorant and Coordinates checked the row count is too small as well, so this text
    // shows that the standard is checked first.
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Please set the standard!"));
    setMixedStandard({2, 3}, {0.4, 0.6}, 0.03);
    part<QRadioButton>(*window, "radioButton_curve")->click();
    m_messages->expect();
    click(*window, "toolButton_initialization");
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("It needs at least 2 colorants!"));
    m_messages->expect();
    // The refused clicks added no entry, so Automation has nothing to work on.
    click(*window, "toolButton_automation");
    QCOMPARE(m_messages->seen().last().text, QStringLiteral("Please initialize first!"));
    QVERIFY(model().samples().isEmpty());
}

// All amounts zero: the prediction of nothing but the colorants' zero mixture, as the
// model predicts it with the file's first K1 and the window's own constants.
void TestAutomaticManualFormula::initializationAddsTheZeroRecipe()
{
    auto window = initializedWithTwoColorants();
    QCOMPARE(model().samples().size(), 1);
    const kq::SampleEx &entry = model().samples().first();
    QCOMPARE(entry.name(0), QStringLiteral("Fomulation"));
    QCOMPARE(entry.origin(), int(kq::OriginNone));
    // One default entry for each of the two chosen colorants, their amounts left at zero.
    QVector<tx::letdown> mixture(2);
    const tx::sample expected = model().predictSample(
        {colorantFixtures::synthetic(2), colorantFixtures::synthetic(3)}, mixture, tx::ksFactor(),
        {0.03, 0.65, 0.06, 1.0, 0.4});
    for (int band = 0; band < tx::bandCount; ++band)
        QCOMPARE(entry.sample().reflectance[band], expected.reflectance[band]);
}

void TestAutomaticManualFormula::automationWritesTheOptimisedRecipe_data()
{
    QTest::addColumn<bool>("byCurve");
    QTest::newRow("curve") << true;
    QTest::newRow("coordinates") << false;
}

// The optimiser's amounts in the rows and its prediction in the entry Initialization added,
// even with a later sample behind it.
void TestAutomaticManualFormula::automationWritesTheOptimisedRecipe()
{
    QFETCH(bool, byCurve);
    setMixedStandard({2, 3, 4, 5}, {0.1, 0.2, 0.3, 0.4}, 0.03);
    // Set before the window is created. The 80 shows up again as the sum of the amounts and as the
    // sliders' maximum.
    writeSetting(QStringLiteral("MatchColor/quantityForFormulation"), 80);
    auto window = newWindow();
    // Rows 1 to 4 take box indexes 3 to 6, which are colorants 2 to 5, the same four the standard
    // is mixed from. Four are needed because one data row uses Coordinates.
    for (int row = 1; row <= 4; ++row)
        colorantBox(*window, row)->setCurrentIndex(row + 2);
    part<QRadioButton>(*window, byCurve ? "radioButton_curve" : "radioButton_coordinates")->click();
    click(*window, "toolButton_initialization");
    // Puts a sample behind the entry, so writing to the last sample instead of the right one would
    // be noticed.
    model().addSample(kq::SampleEx("later", tx::sample(), kq::OriginNone));
    // Created after addSample, so the count covers the Automation clicks alone.
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    click(*window, "toolButton_automation");
    QCOMPARE(changes.size(), 1);

    tx::sample expected;
    expected.flag_spec = 1;
    double dE = 0.0, meta = 0.0;
    QVector<double> amounts;
    QVector<tx::colorant> colorants;
    for (int which = 2; which <= 5; ++which)
        colorants << colorantFixtures::synthetic(which);
    QVector<tx::letdown> mixture(4);
    const QVector<double> coefficients{0.03, 0.65, 0.06, 1.0, 0.4};
    // Either call fills expected and amounts, which are then compared with what the window wrote
    // to its rows and its entry.
    if (byCurve)
        model().matchByCurve(expected, dE, meta, amounts, colorants, mixture, tx::ksFactor(), coefficients);
    else
        model().matchByCoordinates(expected, dE, meta, amounts, colorants, mixture, tx::ksFactor(), coefficients);
    QCOMPARE(amounts.size(), 4);
    QVERIFY(qAbs(amounts[0] + amounts[1] + amounts[2] + amounts[3] - 80.0) < 1e-6);
    // The fourth colorant has a real share, so the check of row 4 is not met by a zero.
    QVERIFY(amounts[3] > 1.0);
    for (int row = 1; row <= 4; ++row) {
        QCOMPARE(rowWidget<QLineEdit>(*window, "lineEdit_value_", row)->text(), tx::amountText(amounts[row - 1]));
        auto *slider = rowWidget<QSlider>(*window, "horizontalSlider_", row);
        QCOMPARE(slider->maximum(), 80);
        // The line edit shows the amount as text, while the slider holds a whole position kept
        // between 0 and 80.
        QCOMPARE(slider->value(), qBound(0, tx::amountPosition(amounts[row - 1]), 80));
    }
    const kq::SampleEx &entry = model().samples().first();
    QCOMPARE(entry.name(0), QStringLiteral("Fomulation"));
    for (int band = 0; band < tx::bandCount; ++band)
        QCOMPARE(entry.sample().reflectance[band], expected.reflectance[band]);
    // The later sample still has its default reflectance, so the recipe went into the first one
    // alone.
    QCOMPARE(model().samples().last().sample().reflectance[5], 0.0);
    // A second run finds its entry again.
    click(*window, "toolButton_automation");
    QCOMPARE(changes.size(), 2);
}

// Once the entry has left the list there is nothing to write into.
void TestAutomaticManualFormula::automationNeedsItsEntry()
{
    auto window = initializedWithTwoColorants();
    // The second sample bears the same name as the entry. Once the entry is deleted, a search by
    // name would still find this one and write into it.
    model().addSample(kq::SampleEx("Fomulation", tx::sample(), kq::OriginNone));
    model().deleteSample(1);
    QCOMPARE(model().samples().size(), 1);
    m_messages->expect();
    click(*window, "toolButton_automation");
    QCOMPARE(m_messages->seen().size(), 1);
    QCOMPARE(m_messages->seen().first().text, QStringLiteral("Please initialize first!"));
    // The namesake keeps its zero reflectance.
    QCOMPARE(model().samples().first().sample().reflectance[3], 0.0);
}

// Creates the application object that widgets need before any window can be built.
QTEST_MAIN(TestAutomaticManualFormula)
#include "TestAutomaticManualFormula.moc"
