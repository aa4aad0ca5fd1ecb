/*
 * Drives the characterization window through its widgets and compares what they show with the data
 * model behind them and with the rows of a SQLite database. A typical test fills the database,
 * opens the window, chooses a colorant and a spectral file, drops curves on the letdown box and
 * then reads fields, table cells, model vectors and stored values. The fixtures for database,
 * window and message boxes come from the base class; init and cleanup start and stop them. Filling
 * comes before opening, because rows added later reach the lists only when the window reloads
 * them.
 */
#include "Characterization.h"
#include "CharacterizationDriver.h"
#include "AppFolder.h"
#include "DatabaseFixture.h"
#include "DragFixture.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"
#include "TxComboxBox.h"
#include "TxSql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// Internal reflectances of 40 % from tests/characterization/saunderson_reference.py (the
// correction's eight passes come within 3e-10 of them).
// Choosing the colorant file Paints sets K1 to its first colorant's 0.02.
constexpr double internalAt40Paints = 0.587265684286148;
// The same 40 % with K1 0.024, ka2 0.6, kb2 0.05, kc2 1 and kd2 0.35. Two tests reach it in
// different ways: one sets the five values on the model before a drop, the other has the K1 button
// find them after it. A change to these inputs needs a new reference value.
constexpr double internalAt40AfterK1 = 0.568394944946241;

} // namespace

using namespace CharacterizationDriver;

// The characterization window on real SQLite files: the lists, letdown intake, the letdown
// table with its use flags, K1 and the input checks.
class TestCharacterization : public CharacterizationWindowTest
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, and again for each data row,
    // so a row starts on freshly started fixtures. A slot whose name ends in _data is not a test
    // itself: it supplies the rows for the slot of the same name without the ending, so the two
    // must be renamed together.
    void init();
    void cleanup();
    void demoListsFilesColorantsAndCurves();
    void choicesCompareNamesExactly();
    void typedColorantNames();
    void typedColorantFileNames();
    void typedBeginningLoadsNoOtherColorant_data();
    void typedBeginningLoadsNoOtherColorant();
    void dropAddsSelectedCurvesOnce();
    void intakeUsesTheModelsCoefficients();
    void curveWithoutStoredSpectrumIsLeftOut();
    void refusedDropsAddNothing_data();
    void refusedDropsAddNothing();
    void atMost21Letdowns();
    void reloadKeepsLetdownsListed();
    void typedConcentrations_data();
    void typedConcentrations();
    void concentrationValidator_data();
    void concentrationValidator();
    void concentrationWithoutLetdownIsCleared();
    void tableShowsPairsAndMean();
    void tableOfOneLetdownAndOfZeroConcentration();
    void useFlagButtons();
    void useFlagButtonsNeedALetdown();
    void tableRowCount_data();
    void tableRowCount();
    void k1FromTheDarkestCurve_data();
    void k1FromTheDarkestCurve();
    void k1Refusals_data();
    void k1Refusals();
    void k1StopsAtACurveWithoutSpectrum();
    void failedK1WriteIsReported();
    void typedK1AndPrice_data();
    void typedK1AndPrice();
    void deleteAllEmptiesTheWorkingSet();
    void databaseEditReloadsTheLists();
    void namesAreBoundValues();

private:
    void useDemoDatabase();
    // Paints' Yellow and the curves of Tints chosen.
    void openOnPaints();
    // The rows of a refusal: no colorant file, no colorant, and the last check's own.
    static void refusalRows(const char *lastCheck, const char *lastWarning);
    // Chooses what a refusal row names.
    void chooseRefusalRow();
};

void TestCharacterization::init()
{
    startFixtures();
}

void TestCharacterization::cleanup()
{
    stopFixtures();
}

// Puts the demo database in place of the one the test started with. A check that fails in a helper
// returns from the helper alone; the calling test still goes on to its next line.
void TestCharacterization::useDemoDatabase()
{
    // The new fixture is constructed before the assignment destroys the previous one. The next
    // line makes sure that the application folder still belongs to the new fixture after that.
    m_database = std::make_unique<DatabaseFixture>(QStringLiteral("Demo.sqlite"));
    QCOMPARE(tx::applicationFolder(), m_database->folder().path());
    QVERIFY(m_database->copyDemoDatabase());
}

void TestCharacterization::openOnPaints()
{
    // Choosing the file also puts White's K1 into the model, so tests that start here work with
    // 0.02 and not with the 0.04 of a window in which nothing is chosen.
    fillPaintsDatabase();
    openWindow();
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    m_window->setSpectralFile(QStringLiteral("Tints"));
}

void TestCharacterization::refusalRows(const char *lastCheck, const char *lastWarning)
{
    // Shared by the curve drop and the K1 button, which both look for the colorant file first,
    // then for the colorant, then for a condition of their own. The first row lacks file and
    // colorant together and still expects the file warning, which fixes the order of those two
    // checks.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("colorant");
    QTest::addColumn<QString>("spectralFile");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no colorant file") << "" << "" << "Tints" << "You must input a colorant file name!";
    QTest::newRow("no colorant") << "Paints" << "" << "Tints" << "You must input a colorant name!";
    // File and colorant are given here and the spectral file is left out, so no curve is listed
    // either. That lets one row serve both callers, each with its own warning.
    QTest::newRow(lastCheck) << "Paints" << "Red" << "" << lastWarning;
}

void TestCharacterization::chooseRefusalRow()
{
    // QFETCH reads the data row that is running, so a helper may use it as long as the calling
    // test has a _data slot with these column names. The warning column is left to the caller.
    QFETCH(QString, file);
    QFETCH(QString, colorant);
    QFETCH(QString, spectralFile);
    fillPaintsDatabase();
    openWindow();
    // An empty colorant is passed on together with its file, which gives the state "file chosen,
    // colorant not". An empty file skips the call and leaves both boxes without a choice.
    if (!file.isEmpty())
        m_window->setColorant(file, colorant);
    if (!spectralFile.isEmpty())
        m_window->setSpectralFile(spectralFile);
}

// Lists -----------------------------------------------------------------------------------

void TestCharacterization::demoListsFilesColorantsAndCurves()
{
    useDemoDatabase();
    openWindow();
    auto *files = child<QComboBox>("comboBox_colorant_file");
    QVERIFY(files->count() >= 1);
    // Filling the list chooses nothing: no file counts as chosen until one is picked.
    QCOMPARE(files->currentIndex(), -1);
    QVERIFY(files->currentText().isEmpty());
    // The position is looked up by exact text. A missing name would give -1, leave nothing chosen
    // and make the colorant comparison below fail.
    files->setCurrentIndex(itemTexts(files).indexOf(QStringLiteral("Demo colorants")));
    const QStringList demoColorants{"White", "Black", "Yellow", "Orange", "Red", "Violet", "Blue", "Green"};
    for (const char *name : {"comboBox_colorant", "comboBox_colorant_to_mix"}) {
        auto *box = child<QComboBox>(name);
        QCOMPARE(itemTexts(box), demoColorants);
        // The item data hold the colorant's number, which starts at 1 while the index starts at 0:
        // Yellow is item 2 and has number 3.
        for (int i = 0; i < box->count(); ++i)
            QCOMPARE(box->itemData(i, Qt::UserRole).toInt(), i + 1);
    }
    QCOMPARE(child<QComboBox>("comboBox_colorant")->currentIndex(), -1);
    // The field shows percent and the model holds the fraction, so 4 here is 0.04 there. The same
    // factor of 100 lies between the concentration fields and cc.
    QCOMPARE(child<QLineEdit>("lineEdit_k1")->text(), QStringLiteral("4"));
    QCOMPARE(model().k1(), 0.04);

    m_window->setSpectralFile(QStringLiteral("Demo letdowns"));
    QCOMPARE(curves()->count(), 24);
    QCOMPARE(curves()->item(0)->text(), QStringLiteral("Yellow 1%"));
    QCOMPARE(curves()->item(23)->text(), QStringLiteral("Green 25%"));
    // The hidden fit models keep the values the computation uses.
    QCOMPARE(child<QComboBox>("comboBox_fitting_k_values")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>("comboBox_fitting_s_values")->currentText(), QStringLiteral("Polynomial 3"));
    QVERIFY(!child<QCheckBox>("checkBox_fitting_only")->isChecked());
    QCOMPARE(child<QComboBox>("comboBox_fitting_k_values")->width(), 0);
}

// A tree click names file and colorant exactly; the first click also fills the file list.
void TestCharacterization::choicesCompareNamesExactly()
{
    useDemoDatabase();
    // Built here and not by openWindow, so that setColorant is the first call the new window gets
    // and has to fill the file list by itself.
    m_window = std::make_unique<Characterization>();
    m_window->setColorant(QStringLiteral("Demo colorants"), QStringLiteral("Yellow"));
    auto *files = child<QComboBox>("comboBox_colorant_file");
    auto *colorants = child<QComboBox>("comboBox_colorant");
    QCOMPARE(files->currentText(), QStringLiteral("Demo colorants"));
    QCOMPARE(colorants->currentText(), QStringLiteral("Yellow"));
    QCOMPARE(m_window->colorantIdentity().numero(), 3);
    QCOMPARE(m_window->colorantIdentity().file(), QStringLiteral("Demo colorants"));
    QCOMPARE(m_window->colorantIdentity().name(), QStringLiteral("Yellow"));

    // Another letter case matches nothing and the box loses its choice. When the file does not
    // match either, both boxes end at -1, yet the identity keeps the last colorant that was found.
    // A typed name behaves differently: it replaces the identity even when it is not stored.
    m_window->setColorant(QStringLiteral("Demo colorants"), QStringLiteral("yellow"));
    QCOMPARE(colorants->currentIndex(), -1);
    m_window->setColorant(QStringLiteral("demo colorants"), QStringLiteral("Red"));
    QCOMPARE(files->currentIndex(), -1);
    QCOMPARE(colorants->currentIndex(), -1);
    QCOMPARE(m_window->colorantIdentity().name(), QStringLiteral("Yellow"));

    m_window->updateUi();
    m_window->setSpectralFile(QStringLiteral("Demo Letdowns"));
    QCOMPARE(curves()->count(), 0);
    m_window->setSpectralFile(QStringLiteral("Demo letdowns"));
    QCOMPARE(curves()->count(), 24);
}

void TestCharacterization::typedColorantNames()
{
    fillPaintsDatabase();
    openWindow();
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("White"));
    m_window->setSpectralFile(QStringLiteral("Tints"));
    auto *colorants = child<QComboBox>("comboBox_colorant");

    // A typed name that is stored counts as a choice and brings the stored number with it.
    typeInto(colorants, QStringLiteral("Yellow"));
    QCOMPARE(colorants->currentText(), QStringLiteral("Yellow"));
    QCOMPARE(m_window->colorantIdentity().numero(), 2);

    dropCurves({0, 1});
    // Two flags are cleared and the nature is set to white so that the reset can be seen. Since
    // "yellow" is not stored in Paints, it becomes a new colorant: number 0, the chosen file kept,
    // nature back to other and the letdowns' use flags back to 1.
    for (tx::letdown &letdown : model().letdowns()) {
        letdown.flag_use_K[3] = 0;
        letdown.flag_use_S[30] = 0;
    }
    child<QRadioButton>("radioButton_nature_white")->setChecked(true);
    typeInto(colorants, QStringLiteral("yellow"));
    const kq::ColorantIdentity &identity = m_window->colorantIdentity();
    QCOMPARE(identity.numero(), 0);
    QCOMPARE(identity.name(), QStringLiteral("yellow"));
    QCOMPARE(identity.file(), QStringLiteral("Paints"));
    QVERIFY(child<QRadioButton>("radioButton_nature_other")->isChecked());
    for (const tx::letdown &letdown : model().letdowns()) {
        QCOMPARE(int(letdown.flag_use_K[3]), 1);
        QCOMPARE(int(letdown.flag_use_S[30]), 1);
    }
}

void TestCharacterization::typedColorantFileNames()
{
    fillPaintsDatabase();
    QVERIFY(m_database->exec("INSERT INTO MATIERES (fichier, numero, nom, K1) VALUES (' Spaced ', 1, 'Grey', 0.02)"));
    openWindow();
    auto *files = child<QComboBox>("comboBox_colorant_file");
    auto *colorants = child<QComboBox>("comboBox_colorant");
    // The stored name has a blank at both ends. Typed without them it is still found, and the box
    // then shows the stored form. Outer blanks do not count in this comparison, but letter case
    // does, as "paints" shows next.
    typeInto(files, QStringLiteral("Spaced"));
    QCOMPARE(files->currentText(), QStringLiteral(" Spaced "));
    QCOMPARE(itemTexts(colorants), QStringList{"Grey"});
    typeInto(files, QStringLiteral("paints"));
    // An unknown file has no colorants to offer, so both colorant boxes are emptied; keeping the
    // old entries would pair them with the wrong file name.
    QCOMPARE(colorants->count(), 0);
    QCOMPARE(child<QComboBox>("comboBox_colorant_to_mix")->count(), 0);
    typeInto(files, QStringLiteral("Paints"));
    // The order follows the colorant numbers. It is not the order of insertion, which differs in
    // this database: White, number 1, is not its first row.
    QCOMPARE(itemTexts(colorants), (QStringList{"White", "Yellow", "Red"}));
    QCOMPARE(child<QLineEdit>("lineEdit_k1")->text(), QStringLiteral("2"));
}

// Keys reach the box's line edit as they do from a keyboard: neither completion nor Return
// may make a typed beginning, or another letter case, into the stored Red, whose loading
// would empty the working set.
void TestCharacterization::typedBeginningLoadsNoOtherColorant_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("beginning") << QStringLiteral("Re");
    QTest::newRow("other letter case") << QStringLiteral("red");
}

void TestCharacterization::typedBeginningLoadsNoOtherColorant()
{
    QFETCH(QString, typed);
    openOnPaints();
    dropCurves({0, 1});
    auto *colorants = child<QComboBox>("comboBox_colorant");
    // The keys go to the box's own edit one character at a time, so completion gets its chance at
    // each of them; setting the text directly would pass it by. Clearing first removes "Yellow",
    // which would otherwise mix with the typed text.
    QLineEdit *field = colorants->lineEdit();
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(colorants->currentText(), typed);
    QCOMPARE(m_window->colorantIdentity().name(), typed);
    // Number 0 marks a name that is not stored. Had "Re" been completed to Red, the number would
    // be 3 and the two letdowns below would be gone.
    QCOMPARE(m_window->colorantIdentity().numero(), 0);
    QCOMPARE(model().letdowns().size(), 2);
    QCOMPARE(itemTexts(letdownBox()), (QStringList{"A", "B"}));
}

// Letdown intake --------------------------------------------------------------------------

void TestCharacterization::dropAddsSelectedCurvesOnce()
{
    openOnPaints();
    // The signal belongs to TxComboxBox, while the helper hands out the box under a more general
    // type, hence the cast.
    QSignalSpy drops(qobject_cast<TxComboxBox *>(letdownBox()), &TxComboxBox::dropListWidgetCurvesData);
    QSignalSpy history(&model(), &kq::QualityControlEx::prenextFlagChanged);
    dropCurves({0, 1, 2});
    // One drop of three curves raises the signal three times, but the set must grow by three in
    // all. Taking the whole selection at each signal would end at nine.
    QCOMPARE(drops.size(), 3);

    QCOMPARE(model().letdowns().size(), 3);
    QCOMPARE(model().letdownTables().size(), 3);
    QCOMPARE(itemTexts(letdownBox()), (QStringList{"A", "B", "C"}));
    // The curve taken last becomes the letdown on show, so the fields and the table checked
    // further down belong to C.
    QCOMPARE(letdownBox()->currentIndex(), 2);
    const QVector<kq::ColorantIdentity> &identities = model().letdownIdentities();
    QCOMPARE(identities.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The identities run parallel to the letdowns, and so do the window's origins: entry i
        // describes letdown i, and its number is the curve's number in the spectral file. A drop
        // fills the origins only; the model's letdownSources stays empty.
        QCOMPARE(identities[i].name(), QString(QChar('A' + i)));
        QCOMPARE(identities[i].label(), QString(QChar('A' + i)));
        QCOMPARE(identities[i].spectralFile(), QStringLiteral("Tints"));
        QCOMPARE(identities[i].numero(), i + 1);
        QCOMPARE(m_window->origins()[i], kq::LetdownSource("Tints", i + 1));
    }
    QVERIFY(model().letdownSources().isEmpty());

    const tx::letdown &second = model().letdowns()[1];
    // The stored curve is in percent and the model holds fractions. B starts at 40 % at 400 nm and
    // has gained 31 points at band 31, 710 nm, so the ends are 0.4 and 0.71.
    QCOMPARE(second.reflectance[0], 0.4);
    QCOMPARE(second.reflectance[31], 0.71);
    // The tolerance of 1e-9 leaves room for the error that remains after the eight passes.
    // QCOMPARE on doubles allows a relative difference of about 1e-12 and would be too strict
    // here.
    QVERIFY(qAbs(second.rint[0] - internalAt40Paints) < 1e-9);
    QCOMPARE(second.cc, 0.0);
    for (const tx::letdown &letdown : model().letdowns()) {
        for (int band = 0; band < tx::bandCount; ++band)
            QVERIFY(letdown.flag_use_K[band] == 1 && letdown.flag_use_S[band] == 1);
    }
    // A and C differ by 5 % at every band, every other pair by 25 % or more.
    const QVector<tx::letdownTable> &tables = model().letdownTables();
    // A letdown's pairs run over the other letdowns in order, leaving out itself: A has B and C, B
    // has A and C, C has A and B. The 0 entries are therefore the pair of A and C seen from both
    // sides. At 5 points apart it starts as not used, while pairs 25 points apart start as used.
    const int expected[3][2] = {{1, 0}, {1, 1}, {0, 1}};
    for (int letdown = 0; letdown < 3; ++letdown) {
        for (int pair = 0; pair < 2; ++pair) {
            QCOMPARE(int(tables[letdown].tab_ld[pair].flag_use_K[17]), expected[letdown][pair]);
            QCOMPARE(int(tables[letdown].tab_ld[pair].flag_use_S[17]), expected[letdown][pair]);
        }
    }

    QCOMPARE(table()->rowCount(), 4);
    QCOMPARE(child<QLineEdit>("lineEdit_concentration_letdown")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>("lineEdit_concentration_colorant")->text(), QStringLiteral("100"));
    // The shown letdown mixes with the first colorant, White, until told otherwise.
    QCOMPARE(child<QComboBox>("comboBox_colorant_to_mix")->currentText(), QStringLiteral("White"));
    // The mix partner is recorded for the letdown on show: C gets White's number 1, and A stays at
    // 0. Choosing item 2, Red, then changes C's entry to 3.
    QCOMPARE(identities[2].mixNumero(), 1);
    QCOMPARE(identities[0].mixNumero(), 0);
    child<QComboBox>("comboBox_colorant_to_mix")->setCurrentIndex(2);
    QCOMPARE(model().letdownIdentities()[2].mixNumero(), 3);
    QVERIFY(!history.isEmpty());
    // Intake reports both history flags as false and keeps no record of the new set.
    QCOMPARE(history.last(), (QVariantList{false, false}));
    QVERIFY(model().recordHistory().isEmpty());
}

void TestCharacterization::intakeUsesTheModelsCoefficients()
{
    openOnPaints();
    // These are set after openOnPaints, because choosing the file there sets K1 to 0.02 and would
    // replace the 0.024. The same curve then gives about 0.5684 instead of 0.5873, which shows
    // that the drop takes its coefficients from the model as it stands at that moment.
    model().setK1(0.024);
    model().setKa2(0.6);
    model().setKb2(0.05);
    model().setKc2(1.0);
    model().setKd2(0.35);
    dropCurves({1});
    QCOMPARE(model().letdowns().size(), 1);
    QVERIFY(qAbs(model().letdowns()[0].rint[0] - internalAt40AfterK1) < 1e-9);
    QCOMPARE(table()->rowCount(), 2);
}

void TestCharacterization::curveWithoutStoredSpectrumIsLeftOut()
{
    openOnPaints();
    // The list was read earlier and still shows B, so the gap is met only at the drop. C then sits
    // at position 1 but keeps number 3: once a curve is left out, position and number can no
    // longer be derived from each other.
    QVERIFY(m_database->exec("DELETE FROM SPECTRES WHERE nom = 'B'"));
    dropCurves({0, 1, 2});
    QCOMPARE(itemTexts(letdownBox()), (QStringList{"A", "C"}));
    QCOMPARE(model().letdownIdentities().size(), 2);
    QCOMPARE(model().letdownIdentities()[1].numero(), 3);
    QCOMPARE(m_window->origins().size(), 2);
    QCOMPARE(letdownBox()->currentIndex(), 1);
}

void TestCharacterization::refusedDropsAddNothing_data()
{
    refusalRows("no spectral file", "You must input the spectres files!!");
}

void TestCharacterization::refusedDropsAddNothing()
{
    QFETCH(QString, warning);
    chooseRefusalRow();
    // Without a spectral file the list is empty and there is nothing to select.
    if (curves()->count() > 0)
        curves()->item(0)->setSelected(true);
    // Here and in the other tests, expect() comes before the action that raises the box, once for
    // each box.
    m_boxes->expect();
    m_window->letdownChange(QStringLiteral("A"));
    QCOMPARE(seenTexts(), QStringList{warning});
    QVERIFY(model().letdowns().isEmpty());
    QVERIFY(model().letdownIdentities().isEmpty());
    QCOMPARE(letdownBox()->count(), 0);
    QVERIFY(m_window->origins().isEmpty());
}

// The 21st letdown is taken; a drop that would make 22 adds nothing.
void TestCharacterization::atMost21Letdowns()
{
    openOnPaints();
    // Six drops of three and one of two make 20. The same curves are taken again each time, so a
    // repeated curve is not refused and counts towards the limit.
    for (int drop = 0; drop < 6; ++drop)
        dropCurves({0, 1, 2});
    dropCurves({0, 2});
    QCOMPARE(model().letdowns().size(), 20);
    m_boxes->expect();
    // 20 + 2 would be 22, so the whole drop is refused, although its first curve would still fit.
    // The two curves raise one box between them.
    dropCurves({0, 1});
    QCOMPARE(seenTexts(), QStringList{"At most 21 letdowns can be characterized together!"});
    QCOMPARE(model().letdowns().size(), 20);
    dropCurves({1});
    QCOMPARE(model().letdowns().size(), 21);
    QCOMPARE(letdownBox()->count(), 21);
    QCOMPARE(table()->rowCount(), 22);
    m_boxes->expect();
    // At 21 a single curve is refused too. The letdown tables must not grow either, since they
    // have to stay as long as the letdowns.
    dropCurves({2});
    QCOMPARE(model().letdowns().size(), 21);
    QCOMPARE(model().letdownTables().size(), 21);
    QCOMPARE(m_boxes->seen().size(), 2);
}

// After a reload item i of the letdown box is still letdown i, none of them chosen.
void TestCharacterization::reloadKeepsLetdownsListed()
{
    openOnPaints();
    dropCurves({0, 1, 2});
    // Written past the input field, so the 25 that appears once item 0 is chosen can only have
    // been read from letdown 0.
    model().letdowns()[0].cc = 0.25;
    m_window->updateUi();
    QCOMPARE(itemTexts(letdownBox()), (QStringList{"A", "B", "C"}));
    QCOMPARE(letdownBox()->currentIndex(), -1);
    QCOMPARE(model().letdowns().size(), 3);
    QCOMPARE(table()->rowCount(), 4);
    QCOMPARE(curves()->count(), 0);
    QCOMPARE(child<QComboBox>("comboBox_colorant")->count(), 0);
    letdownBox()->setCurrentIndex(0);
    QCOMPARE(child<QLineEdit>("lineEdit_concentration_letdown")->text(), QStringLiteral("25"));
    // Typing works in the other direction: with item 0 chosen, 45 must arrive in letdown 0 as
    // 0.45.
    typeInto(child<QLineEdit>("lineEdit_concentration_letdown"), QStringLiteral("45"));
    QCOMPARE(model().letdowns()[0].cc, 0.45);
}

// Input checks ----------------------------------------------------------------------------

void TestCharacterization::typedConcentrations_data()
{
    // Each letdown row starts at cc 0.1, that is 10 and 90 in the two fields, which always add up
    // to 100 for an accepted value: 12.3456 leaves 87.6544.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("cc");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("colorantShown");
    QTest::addColumn<bool>("refused");
    QTest::newRow("25") << "25" << 0.25 << "25" << "75" << false;
    QTest::newRow("0") << "0" << 0.0 << "0" << "100" << false;
    QTest::newRow("100") << "100" << 1.0 << "100" << "0" << false;
    QTest::newRow("four decimals") << "12.3456" << 0.123456 << "12.3456" << "87.6544" << false;
    // The validator lets 100.5 pass, so the edit finishes and the range check behind it has to
    // refuse the value. The field then goes back to the stored 0.1, written with four decimals.
    QTest::newRow("100.5") << "100.5" << 0.1 << "10.0000" << "90" << true;
    // A blank is neither a value nor an error: cc stays 0.1, the other field stays 90 and no box
    // appears.
    QTest::newRow("blank") << " " << 0.1 << " " << "90" << false;
}

void TestCharacterization::typedConcentrations()
{
    QFETCH(QString, typed);
    QFETCH(double, cc);
    QFETCH(QString, shown);
    QFETCH(QString, colorantShown);
    QFETCH(bool, refused);
    openOnPaints();
    dropCurves({0, 1});
    model().letdowns()[1].cc = 0.1;
    // The drop has already left item 1 current, and choosing the current item again sends no
    // change. Going through item 0 makes the fields read the cc just written.
    letdownBox()->setCurrentIndex(0);
    letdownBox()->setCurrentIndex(1);
    auto *field = child<QLineEdit>("lineEdit_concentration_letdown");
    if (refused)
        m_boxes->expect();
    typeInto(field, typed);
    QCOMPARE(model().letdowns()[1].cc, cc);
    QCOMPARE(field->text(), shown);
    QCOMPARE(child<QLineEdit>("lineEdit_concentration_colorant")->text(), colorantShown);
    QCOMPARE(m_boxes->seen().size(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(seenTexts().first(), QStringLiteral("please insert the values(0 ~ 100)!"));
    // A typed value belongs to the letdown on show; the other one must keep its 0.
    QCOMPARE(model().letdowns()[0].cc, 0.0);
}

void TestCharacterization::concentrationValidator_data()
{
    // In a line edit, Invalid keeps the keystroke out, Intermediate lets the text stand but does
    // not let Return finish it, and Acceptable does. "5." has to be Intermediate, since it is on
    // the way to "5.5", and the empty text too, or the field could not be cleared.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::newRow("leading zeros") << "007" << int(QValidator::Invalid);
    QTest::newRow("negative") << "-1" << int(QValidator::Invalid);
    QTest::newRow("five decimals") << "1.12345" << int(QValidator::Invalid);
    QTest::newRow("above 100") << "101" << int(QValidator::Invalid);
    QTest::newRow("letters") << "1e2" << int(QValidator::Invalid);
    QTest::newRow("ends in a point") << "5." << int(QValidator::Intermediate);
    QTest::newRow("empty") << "" << int(QValidator::Intermediate);
    // Accepted although it is above 100: the upper limit is exact only in the check that follows
    // the edit, while 101 is already stopped here.
    QTest::newRow("100.5") << "100.5" << int(QValidator::Acceptable);
    QTest::newRow("100") << "100" << int(QValidator::Acceptable);
    QTest::newRow("0") << "0" << int(QValidator::Acceptable);
    QTest::newRow("four decimals") << "99.9999" << int(QValidator::Acceptable);
}

void TestCharacterization::concentrationValidator()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    openWindow();
    const QValidator *validator = child<QLineEdit>("lineEdit_concentration_letdown")->validator();
    QVERIFY(validator);
    // Both concentration fields hold the same validator object, so a change to its pattern affects
    // both.
    QCOMPARE(child<QLineEdit>("lineEdit_concentration_colorant")->validator(), validator);
    int position = text.size();
    QCOMPARE(int(validator->validate(text, position)), state);
}

void TestCharacterization::concentrationWithoutLetdownIsCleared()
{
    fillPaintsDatabase();
    openWindow();
    auto *field = child<QLineEdit>("lineEdit_concentration_letdown");
    // With no letdown on show there is nothing to take the 30, so the field is emptied and does
    // not keep a number that belongs to nothing.
    typeInto(field, QStringLiteral("30"));
    QVERIFY(field->text().isEmpty());
    // Not acceptable: Return does not finish the edit.
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    m_window->setSpectralFile(QStringLiteral("Tints"));
    dropCurves({0});
    typeInto(field, QStringLiteral("5."));
    QCOMPARE(model().letdowns()[0].cc, 0.0);
}

// Letdown table ---------------------------------------------------------------------------

// Three letdowns, the second shown: its pairs with A and C, then its own mean.
void TestCharacterization::tableShowsPairsAndMean()
{
    openOnPaints();
    dropCurves({0, 1, 2});
    tx::letdown &second = model().letdowns()[1];
    // For B the pairs are tab_ld[0] with A and tab_ld[1] with C; B itself is left out. The mean
    // row takes its values and flags from the letdown, not from the pairs.
    tx::letdownTable &pairs = model().letdownTables()[1];
    second.cc = 0.5;
    pairs.tab_ld[0].K[0] = 0.3;
    pairs.tab_ld[0].S[0] = 1.0;
    pairs.tab_ld[1].K[0] = 0.1;
    pairs.tab_ld[1].flag_use_S[0] = 0;
    second.K[0] = 0.25;
    second.S[0] = 0.75;
    second.flag_use_K[1] = 0;
    // After the drop C is on show. Changing to B redraws the table from the values written above.
    letdownBox()->setCurrentIndex(1);

    QTableWidget *letdownTable = table();
    // One name column and 32 bands in steps of 10 nm, so band b stands in column b + 1.
    QCOMPARE(letdownTable->columnCount(), 33);
    QCOMPARE(letdownTable->horizontalHeaderItem(0)->text(), QStringLiteral("name"));
    QCOMPARE(letdownTable->horizontalHeaderItem(1)->text(), QStringLiteral("400nm"));
    QCOMPARE(letdownTable->horizontalHeaderItem(32)->text(), QStringLiteral("710nm"));
    QCOMPARE(cell(letdownTable, 0, 0), QStringLiteral("A"));
    QCOMPARE(cell(letdownTable, 1, 0), QStringLiteral("C"));
    QCOMPARE(cell(letdownTable, 2, 0), QStringLiteral("mean"));
    // A cell shows the coefficient divided by the letdown's concentration of 0.5: 0.3 gives 0.6,
    // 0.1 gives 0.2 and the mean's 0.25 gives 0.5.
    QCOMPARE(cell(letdownTable, 0, 1), QStringLiteral("0.6"));
    QCOMPARE(cell(letdownTable, 1, 1), QStringLiteral("0.2"));
    QCOMPARE(cell(letdownTable, 2, 1), QStringLiteral("0.5"));
    QCOMPARE(cell(letdownTable, 2, 2), QStringLiteral("N/A"));
    QCOMPARE(cell(letdownTable, 0, 2), QStringLiteral("0"));
    // Three letdowns give four rows. Two pairs and the mean fill three of them, and the last one
    // is marked as unused.
    QCOMPARE(cell(letdownTable, 3, 0), QStringLiteral("<none>"));
    QCOMPARE(cell(letdownTable, 3, 1), QStringLiteral("<none>"));

    QTest::mouseClick(child<QRadioButton>("radioButton_s"), Qt::LeftButton);
    // S has its own flags. The pair with C is cleared for S only, so band 0 shows N/A here and 0.2
    // under K; the mean's band 1 is the other way round. The values are 1.0 / 0.5 = 2 and 0.75 /
    // 0.5 = 1.5.
    QCOMPARE(cell(letdownTable, 0, 1), QStringLiteral("2"));
    QCOMPARE(cell(letdownTable, 1, 1), QStringLiteral("N/A"));
    QCOMPARE(cell(letdownTable, 2, 1), QStringLiteral("1.5"));
    QCOMPARE(cell(letdownTable, 2, 2), QStringLiteral("0"));
    QTest::mouseClick(child<QRadioButton>("radioButton_k"), Qt::LeftButton);
    QCOMPARE(cell(letdownTable, 1, 1), QStringLiteral("0.2"));
}

void TestCharacterization::tableOfOneLetdownAndOfZeroConcentration()
{
    openOnPaints();
    dropCurves({0, 2});
    // A with concentration 0: its pair with C is not used (5 % apart), the rest shows 0.0.
    letdownBox()->setCurrentIndex(0);
    QCOMPARE(cell(table(), 0, 0), QStringLiteral("C"));
    // The use flag is looked at before the concentration, so an unused pair shows N/A even at cc
    // 0. The fixed text 0.0 stands where a division by zero would be; a zero coefficient at a real
    // concentration shows 0 instead.
    QCOMPARE(cell(table(), 0, 5), QStringLiteral("N/A"));
    QCOMPARE(cell(table(), 1, 0), QStringLiteral("mean"));
    QCOMPARE(cell(table(), 1, 5), QStringLiteral("0.0"));

    QTest::mouseClick(child<QPushButton>("pushButton_delete_all"), Qt::LeftButton);
    dropCurves({1});
    model().letdowns()[0].cc = 0.25;
    model().letdowns()[0].K[31] = 0.5;
    // Item 0 is already current after the drop, so the choice is taken away and made again to
    // redraw the table with the new cc and K.
    letdownBox()->setCurrentIndex(-1);
    letdownBox()->setCurrentIndex(0);
    QCOMPARE(table()->rowCount(), 2);
    // A single letdown has neither pairs nor a mean, so the first row carries its own name and
    // values: 0.5 / 0.25 = 2 at band 31.
    QCOMPARE(cell(table(), 0, 0), QStringLiteral("B"));
    QCOMPARE(cell(table(), 0, 32), QStringLiteral("2"));
    QCOMPARE(cell(table(), 1, 0), QStringLiteral("<none>"));
}

// The form shrinks the three buttons to nothing, so code clicks them.
void TestCharacterization::useFlagButtons()
{
    openOnPaints();
    dropCurves({0, 1, 2});
    letdownBox()->setCurrentIndex(0);
    model().letdowns()[0].cc = 0.5;
    model().letdowns()[1].flag_use_S[9] = 0;
    QTableWidget *letdownTable = table();

    // Not used on bands 0 to 3 of the mean row: the letdown's own K flags.
    letdownTable->setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 4), true);
    child<QPushButton>("pushButton_not_used")->click();
    const tx::letdown &first = model().letdowns()[0];
    QCOMPARE(int(first.flag_use_K[2]), 0);
    QCOMPARE(int(first.flag_use_K[3]), 0);
    QCOMPARE(int(first.flag_use_K[4]), 1);
    QCOMPARE(int(first.flag_use_S[2]), 1);
    QCOMPARE(cell(letdownTable, 2, 3), QStringLiteral("N/A"));
    QCOMPARE(cell(letdownTable, 2, 5), QStringLiteral("0"));

    // Used on the pair with C (5 % apart, not used) under S: that pair's S flag.
    letdownTable->clearSelection();
    QTest::mouseClick(child<QRadioButton>("radioButton_s"), Qt::LeftButton);
    // Row 1 is the pair with C and column 6 is band 5. The radio button decides which flag is
    // changed, so K stays 0 at this band, and S stays 0 at band 6 next to it.
    letdownTable->setRangeSelected(QTableWidgetSelectionRange(1, 6, 1, 6), true);
    child<QPushButton>("pushButton_used")->click();
    const tx::letdownTable &pairs = model().letdownTables()[0];
    QCOMPARE(int(pairs.tab_ld[1].flag_use_S[5]), 1);
    QCOMPARE(int(pairs.tab_ld[1].flag_use_K[5]), 0);
    QCOMPARE(int(pairs.tab_ld[1].flag_use_S[6]), 0);
    QCOMPARE(cell(letdownTable, 1, 6), QStringLiteral("0"));
    QCOMPARE(cell(letdownTable, 1, 7), QStringLiteral("N/A"));

    // Use all: every own flag of every letdown, the pair flags as they are.
    child<QPushButton>("pushButton_use_all")->click();
    QCOMPARE(int(model().letdowns()[0].flag_use_K[2]), 1);
    // This flag was cleared on B, which is not on show: the button reaches beyond the visible
    // letdown.
    QCOMPARE(int(model().letdowns()[1].flag_use_S[9]), 1);
    QCOMPARE(int(pairs.tab_ld[1].flag_use_S[6]), 0);
    QTest::mouseClick(child<QRadioButton>("radioButton_k"), Qt::LeftButton);
    QCOMPARE(cell(letdownTable, 2, 3), QStringLiteral("0"));
}

void TestCharacterization::useFlagButtonsNeedALetdown()
{
    fillPaintsDatabase();
    openWindow();
    for (const char *name : {"pushButton_use_all", "pushButton_used", "pushButton_not_used"}) {
        m_boxes->expect();
        child<QPushButton>(name)->click();
    }
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    m_window->setSpectralFile(QStringLiteral("Tints"));
    dropCurves({0});
    // A reload keeps the letdown but leaves none chosen. The button refuses in that state as well,
    // and the cleared flag shows that nothing was touched before the refusal. With the three
    // clicks on the empty set this makes four boxes.
    model().letdowns()[0].flag_use_K[0] = 0;
    m_window->updateUi();
    m_boxes->expect();
    child<QPushButton>("pushButton_use_all")->click();
    QCOMPARE(seenTexts(), QVector<QString>(4, QStringLiteral("Unable to manipulate empty data!")).toList());
    QCOMPARE(int(model().letdowns()[0].flag_use_K[0]), 0);
}

void TestCharacterization::tableRowCount_data()
{
    QTest::addColumn<int>("letdowns");
    QTest::addColumn<int>("rows");
    // From two letdowns on, the count is one row per letdown and one more: n - 1 pairs, the mean
    // and a spare row. With none or one it stays at 2.
    QTest::newRow("none") << 0 << 2;
    QTest::newRow("one") << 1 << 2;
    QTest::newRow("five") << 5 << 6;
}

void TestCharacterization::tableRowCount()
{
    QFETCH(int, letdowns);
    QFETCH(int, rows);
    openWindow();
    // The letdowns are resized directly in the model, since the row count depends on their number
    // alone and needs neither curves nor a database row.
    model().letdowns().resize(letdowns);
    m_window->updateTableRowCount();
    QCOMPARE(table()->rowCount(), rows);
}

// K1 --------------------------------------------------------------------------------------

// Dark: "dark" whose lowest band holds the given percentage, "light" from 40 %. A letdown of
// "light" is taken first, with K1 0.02 of Paints.
void TestCharacterization::k1FromTheDarkestCurve_data()
{
    QTest::addColumn<double>("lowest");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("k1");
    // The rows fit K1 as the lowest value less 0.1 point, held between 0.1 % and 4 %: 2.5 gives
    // 2.4, 0.05 would fall below zero and gives 0.1, and 9 would give 8.9 and is cut to 4.
    QTest::newRow("2.5 %") << 2.5 << "2.4" << 0.024;
    QTest::newRow("0.05 %") << 0.05 << "0.1" << 0.001;
    QTest::newRow("9 %") << 9.0 << "4" << 0.04;
}

void TestCharacterization::k1FromTheDarkestCurve()
{
    QFETCH(double, lowest);
    QFETCH(QString, shown);
    QFETCH(double, k1);
    fillPaintsDatabase();
    QVERIFY(m_database->insertSpectrum("SPECTRES", "Dark", 1, "light", 40.0));
    QVERIFY(m_database->insertSpectrum("SPECTRES", "Dark", 2, "dark", lowest));
    // Two rows with different values: the one with MODESOFT 0 must be picked, although the other
    // was inserted first.
    QVERIFY(m_database->exec("INSERT INTO COEFK2 (MODESOFT, ka2, kb2, kc2, kd2) VALUES (1, 0.9, 0.9, 0.9, 0.9)"));
    QVERIFY(m_database->exec("INSERT INTO COEFK2 (MODESOFT, ka2, kb2, kc2, kd2) VALUES (0, 0.6, 0.05, 1, 0.35)"));
    openWindow();
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    m_window->setSpectralFile(QStringLiteral("Dark"));
    // Only "light" is dropped. The button must still find "dark", because it searches the curves
    // of the chosen spectral file and not the letdowns taken so far.
    dropCurves({0});
    // COEFK2 is already filled, but the result is still the one for the starting coefficients: the
    // stored ones come into the model with the button, not with the window or the drop.
    QVERIFY(qAbs(model().letdowns()[0].rint[0] - internalAt40Paints) < 1e-9);

    QTest::mouseClick(child<QPushButton>("pushButton_k1"), Qt::LeftButton);
    QCOMPARE(model().ka2(), 0.6);
    QCOMPARE(model().kb2(), 0.05);
    QCOMPARE(model().kc2(), 1.0);
    QCOMPARE(model().kd2(), 0.35);
    QVERIFY(qAbs(model().k1() - k1) < 1e-15);
    QCOMPARE(child<QLineEdit>("lineEdit_k1")->text(), shown);
    const QList<QVariantList> rows =
        m_database->rows("SELECT fichier, K1 FROM MATIERES ORDER BY fichier, numero");
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], (QVariantList{"Other", 0.01}));
    // K1 is written to the whole colorant file, not just to the chosen Yellow, while the row of
    // the file Other keeps its 0.01.
    for (int i = 1; i < 4; ++i)
        QCOMPARE(rows[i], (QVariantList{"Paints", k1}));
    // Letdowns already in the set are corrected again with the new K1 and coefficients. A
    // reference value exists for this row alone, hence the condition.
    if (lowest == 2.5)
        QVERIFY(qAbs(model().letdowns()[0].rint[0] - internalAt40AfterK1) < 1e-9);
}

void TestCharacterization::k1Refusals_data()
{
    refusalRows("no curve", "There is no curve to determine K1 from!");
}

// A refusal comes before COEFK2 is read: nothing changes, ka2 to kd2 included.
void TestCharacterization::k1Refusals()
{
    QFETCH(QString, warning);
    chooseRefusalRow();
    // The stored values differ from the model's starting ka2 0.65 and kd2 0.4, so reading them too
    // early would show in the comparisons below.
    QVERIFY(m_database->exec("INSERT INTO COEFK2 (MODESOFT, ka2, kb2, kc2, kd2) VALUES (0, 0.6, 0.05, 1, 0.35)"));
    const double k1 = model().k1();
    m_boxes->expect();
    QTest::mouseClick(child<QPushButton>("pushButton_k1"), Qt::LeftButton);
    QCOMPARE(seenTexts(), QStringList{warning});
    QCOMPARE(model().k1(), k1);
    QCOMPARE(model().ka2(), 0.65);
    QCOMPARE(model().kd2(), 0.4);
    QCOMPARE(m_database->value("SELECT K1 FROM MATIERES WHERE nom = 'Red'").toDouble(), 0.03);
}

// ka2 to kd2 are already taken when the missing curve stops the button.
void TestCharacterization::k1StopsAtACurveWithoutSpectrum()
{
    fillPaintsDatabase();
    QVERIFY(m_database->exec("INSERT INTO COEFK2 (MODESOFT, ka2, kb2, kc2, kd2) VALUES (0, 0.6, 0.05, 1, 0.35)"));
    openWindow();
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    m_window->setSpectralFile(QStringLiteral("Tints"));
    dropCurves({1});
    // Removed after the drop, so the list still offers C and the button meets the gap in the
    // middle of its search.
    QVERIFY(m_database->exec("DELETE FROM SPECTRES WHERE nom = 'C'"));
    QCOMPARE(model().k1(), 0.02);
    QTest::mouseClick(child<QPushButton>("pushButton_k1"), Qt::LeftButton);
    QVERIFY(m_boxes->seen().isEmpty());
    QCOMPARE(model().k1(), 0.02);
    QCOMPARE(model().ka2(), 0.6);
    QCOMPARE(model().kd2(), 0.35);
    QCOMPARE(child<QLineEdit>("lineEdit_k1")->text(), QStringLiteral("2"));
    QCOMPARE(m_database->value("SELECT K1 FROM MATIERES WHERE nom = 'Yellow'").toDouble(), 0.03);
    // The letdown keeps the value from its intake even though ka2 to kd2 have changed, because the
    // correction is not run again when no K1 is found.
    QVERIFY(qAbs(model().letdowns()[0].rint[0] - internalAt40Paints) < 1e-9);
}

// A write the database refuses stores nothing and says why; the model goes on with the new K1.
void TestCharacterization::failedK1WriteIsReported()
{
    fillPaintsDatabase();
    // The trigger refuses the update of Yellow, number 2, alone. White and Red could be written,
    // so their old values below show that the write takes effect for the whole file or not at all.
    QVERIFY(m_database->exec("CREATE TRIGGER locked BEFORE UPDATE ON MATIERES WHEN OLD.numero = 2 "
                             "BEGIN SELECT RAISE(ABORT, '<K1> is locked'); END"));
    openWindow();
    m_window->setColorant(QStringLiteral("Paints"), QStringLiteral("Yellow"));
    m_window->setSpectralFile(QStringLiteral("Tints"));
    dropCurves({1});
    m_boxes->expect();
    QTest::mouseClick(child<QPushButton>("pushButton_k1"), Qt::LeftButton);
    QCOMPARE(m_boxes->seen().size(), 1);
    // The database's message is escaped before it goes into the box, where <K1> could otherwise be
    // taken for a tag and vanish from the text.
    QVERIFY2(seenTexts().first().contains(QStringLiteral("&lt;K1&gt; is locked")), qPrintable(seenTexts().first()));
    const QList<QVariantList> stored = m_database->rows("SELECT K1 FROM MATIERES WHERE fichier = 'Paints' ORDER BY rowid");
    QCOMPARE(stored, (QList<QVariantList>{{0.03}, {0.02}, {0.03}}));
    // Tints' lowest value is 10 %.
    QCOMPARE(model().k1(), 0.04);
    QCOMPARE(child<QLineEdit>("lineEdit_k1")->text(), QStringLiteral("4"));
}

void TestCharacterization::typedK1AndPrice_data()
{
    // The K1 rows mark out the range in percent: 0.1 is still accepted, 0.05 and 4.5 are not. A
    // price must be above zero; blanks around it are cut off, and a field of blanks means 0
    // without a box.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    QTest::addColumn<double>("price");
    QTest::newRow("K1 below the range") << "lineEdit_k1" << "0.05" << "Incorrect K1 value!" << 0.0;
    QTest::newRow("K1 above the range") << "lineEdit_k1" << "4.5" << "Incorrect K1 value!" << 0.0;
    QTest::newRow("K1 not a number") << "lineEdit_k1" << "abc" << "Incorrect K1 value!" << 0.0;
    QTest::newRow("K1 in range") << "lineEdit_k1" << "2" << "" << 0.0;
    QTest::newRow("K1 at the limits") << "lineEdit_k1" << "0.1" << "" << 0.0;
    QTest::newRow("negative price") << "lineEdit_price" << "-3" << "please input the price!!" << 0.0;
    QTest::newRow("zero price") << "lineEdit_price" << "0" << "please input the price!!" << 0.0;
    QTest::newRow("letters") << "lineEdit_price" << "cheap" << "please input the price!!" << 0.0;
    QTest::newRow("price") << "lineEdit_price" << " 12.5 " << "" << 12.5;
    QTest::newRow("empty price") << "lineEdit_price" << "  " << "" << 0.0;
}

// A typed K1 is only checked: the model's K1 stays.
void TestCharacterization::typedK1AndPrice()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QFETCH(double, price);
    openWindow();
    if (!box.isEmpty())
        m_boxes->expect();
    // The temporary byte array lives until the end of this statement, so its pointer is valid for
    // the lookup but must not be stored.
    typeInto(child<QLineEdit>(field.toLatin1().constData()), typed);
    QCOMPARE(seenTexts(), box.isEmpty() ? QStringList() : QStringList{box});
    if (!box.isEmpty())
        QCOMPARE(m_boxes->seen().first().title, field == "lineEdit_k1" ? QStringLiteral("Warning") : QStringLiteral("Critical"));
    QCOMPARE(model().colorant().price, price);
    // "2" is a valid entry and would be 0.02, but the model stays at its starting 0.04.
    QCOMPARE(model().k1(), 0.04);
}

// Whole set -------------------------------------------------------------------------------

void TestCharacterization::deleteAllEmptiesTheWorkingSet()
{
    openOnPaints();
    dropCurves({0, 1, 2});
    // Records, a source, a price and a coefficient are put in by hand, because a drop leaves them
    // empty and the checks after the click would prove nothing.
    model().pushRecord();
    model().letdowns()[0].cc = 0.2;
    model().pushRecord();
    model().letdownSources() << kq::LetdownSource("Tints", 1);
    model().colorant().price = 9.0;
    model().colorant().coefK[5] = 1.5;
    // The spies start after the preparation, so the counts of 1 below belong to the button alone.
    QSignalSpy history(&model(), &kq::QualityControlEx::prenextFlagChanged);
    QSignalSpy enable(&model(), &kq::QualityControlEx::enableKSLessage);

    QTest::mouseClick(child<QPushButton>("pushButton_delete_all"), Qt::LeftButton);
    QVERIFY(model().letdowns().isEmpty());
    QVERIFY(model().letdownIdentities().isEmpty());
    QVERIFY(model().letdownTables().isEmpty());
    QVERIFY(model().letdownSources().isEmpty());
    QVERIFY(m_window->origins().isEmpty());
    QVERIFY(model().recordHistory().isEmpty());
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first(), (QVariantList{false, false}));
    QCOMPARE(enable.size(), 1);
    QCOMPARE(enable.first(), QVariantList{false});
    // The computed and typed data of the colorant go back to zero, but the choice itself stays:
    // Yellow is still selected with its number 2, ready for a new set of curves.
    QCOMPARE(model().colorant().price, 0.0);
    QCOMPARE(model().colorant().coefK[5], 0.0);
    QCOMPARE(table()->rowCount(), 0);
    QCOMPARE(letdownBox()->count(), 0);
    QVERIFY(child<QLineEdit>("lineEdit_concentration_letdown")->text().isEmpty());
    QVERIFY(child<QLineEdit>("lineEdit_concentration_colorant")->text().isEmpty());
    QCOMPARE(child<QComboBox>("comboBox_colorant")->currentText(), QStringLiteral("Yellow"));
    QCOMPARE(m_window->colorantIdentity().numero(), 2);

    // Once more on the empty set: the fields and the table are cleared again.
    child<QLineEdit>("lineEdit_concentration_letdown")->setText(QStringLiteral("12"));
    // On an empty set this call gives the table two rows again, so the second click has something
    // to remove.
    m_window->updateTableRowCount();
    QTest::mouseClick(child<QPushButton>("pushButton_delete_all"), Qt::LeftButton);
    QVERIFY(child<QLineEdit>("lineEdit_concentration_letdown")->text().isEmpty());
    QCOMPARE(table()->rowCount(), 0);
}

// The database editor removed or restored a colorant: the lists are read again, the table's
// cells go and the working set stays.
void TestCharacterization::databaseEditReloadsTheLists()
{
    openOnPaints();
    dropCurves({0, 1, 2});
    QVERIFY(m_database->exec("INSERT INTO MATIERES (fichier, numero, nom, K1) VALUES ('Fresh', 1, 'Blue', 0.02)"));
    // The signal is sent by hand, once for a removal and once for a restore; the window must do
    // the same for both. The second pass also shows that a repeated reload neither loses nor
    // doubles letdowns.
    for (bool deleted : {true, false}) {
        emit model().deleteOrRollBack(deleted);
        QVERIFY(itemTexts(child<QComboBox>("comboBox_colorant_file")).contains(QStringLiteral("Fresh")));
        QCOMPARE(child<QComboBox>("comboBox_colorant_file")->currentIndex(), -1);
        QCOMPARE(curves()->count(), 0);
        // The contents go while the four rows stay, since the row count follows the letdowns,
        // which are still three.
        QCOMPARE(cell(table(), 0, 0), QStringLiteral("<none>"));
        QCOMPARE(table()->rowCount(), 4);
        QCOMPARE(model().letdowns().size(), 3);
        QCOMPARE(itemTexts(letdownBox()), (QStringList{"A", "B", "C"}));
        QCOMPARE(letdownBox()->currentIndex(), -1);
    }
}

// Quotes, commas and Chinese in every name reach the database as bound values.
void TestCharacterization::namesAreBoundValues()
{
    const QString file = QStringLiteral("涂料 O'Neil");
    QVERIFY(m_database->exec("INSERT INTO MATIERES (fichier, numero, nom, K1) VALUES (?, 1, ?, 0.02)",
                             {file, "a,b"}));
    // A file named O guards the K1 write: a name cut at its quote must not reach this row, which
    // has to keep 0.02 to the end.
    QVERIFY(m_database->exec("INSERT INTO MATIERES (fichier, numero, nom, K1) VALUES ('O', 1, 'x', 0.02)"));
    QVERIFY(m_database->insertSpectrum("SPECTRES", "a,b'", 7, "O'Neil 5%", 2.0));
    openWindow();
    m_window->setColorant(file, QStringLiteral("a,b"));
    QCOMPARE(m_window->colorantIdentity().name(), QStringLiteral("a,b"));
    m_window->setSpectralFile(QStringLiteral("a,b'"));
    dropCurves({0});
    QCOMPARE(model().letdownIdentities().size(), 1);
    QCOMPARE(model().letdownIdentities()[0].name(), QStringLiteral("O'Neil 5%"));
    QCOMPARE(model().letdowns()[0].reflectance[0], 0.02);
    QTest::mouseClick(child<QPushButton>("pushButton_k1"), Qt::LeftButton);
    // The curve's lowest value is 2 %, less 0.1 point gives 1.9 %, stored as 0.019.
    QCOMPARE(child<QLineEdit>("lineEdit_k1")->text(), QStringLiteral("1.9"));
    QCOMPARE(m_database->value("SELECT K1 FROM MATIERES WHERE fichier = ?", {file}).toDouble(), 0.019);
    QCOMPARE(m_database->value("SELECT K1 FROM MATIERES WHERE fichier = 'O'").toDouble(), 0.02);
}

// Provides main with the application object that widgets need. The meta-object code is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header;
// without it the test slots could not be found.
QTEST_MAIN(TestCharacterization)
#include "TestCharacterization.moc"
