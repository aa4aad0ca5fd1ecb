/*
 * Drives the settings dialog through its widgets, looked up by object name, and checks what it
 * shows, what reaches config.ini and which files stay in the Databases folder. init() gives every
 * test and every data row its own folder with Demo.sqlite in it, plus a message-box fixture;
 * cleanup() takes both away. A test that needs a stored state writes config.ini before it
 * constructs Configure, because the constructor is what reads the file and fills the widgets.
 * Results are read back through a new QSettings on the same file. Answers to modal dialogs have to
 * be set up before the click that opens them.
 */
#include "AppFolderFixture.h"
#include "Configure.h"
#include "CreateDatabase.h"
#include "MessageBoxFixture.h"
#include "ModalDialog.h"
#include "WidgetParts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

using tx::gui::Configure;

// The events are delivered synchronously, so whatever a directly connected slot does, including
// running a modal dialog to its end, is over when this returns.
void click(Configure &dialog, const char *button)
{
    QTest::mouseClick(part<QPushButton>(dialog, button), Qt::LeftButton);
}

// QSettings can be neither copied nor moved, so the object is built straight in the caller's
// place, as C++17 guarantees for a returned temporary; returning a named local would not compile.
// Used as a temporary, as in settings(...).setValue(...), it writes its change to disk when it is
// destroyed at the end of the statement, before a Configure built on the next line reads the file.
QSettings settings(const AppFolderFixture &folder)
{
    return QSettings(folder.filePath(QStringLiteral("config.ini")), QSettings::IniFormat);
}

// Keeps the display order and any duplicates, so one comparison covers the number, the order and
// the texts of the entries.
QStringList items(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The first-run values as config.ini shows them.
const QList<QPair<QString, QString>> firstRunValues = {
    {"Setting/cfg", "true"},
    {"Common/tolerancesLow1", "5"}, {"Common/tolerancesLow2", "5"}, {"Common/tolerancesLow3", "5"},
    {"Common/tolerancesHigh1", "5"}, {"Common/tolerancesHigh2", "5"}, {"Common/tolerancesHigh3", "5"},
    {"Common/warningTolerancesLow1", "5"}, {"Common/warningTolerancesLow2", "5"},
    {"Common/warningTolerancesLow3", "5"}, {"Common/warningTolerancesHigh1", "5"},
    {"Common/warningTolerancesHigh2", "5"}, {"Common/warningTolerancesHigh3", "5"},
    {"Database/dbName", ""},
    {"Illuminant/illuminant1", "0"}, {"Illuminant/illuminant2", "0"}, {"Illuminant/illuminant3", "0"},
    {"Observer/observer", "0"},
    {"MatchColor/dE", "0.2"}, {"MatchColor/iteration", "1"},
    {"MatchColor/quantityForFormulation", "100"}, {"MatchColor/maximumQuantityToAdd", "100"},
    {"Cie/system", "0"}, {"Cie/diff", "0"}, {"Language/type", "0"},
};

// The order is a contract with toleranceKeys in okSavesEveryFieldAndEmitsOnce(), which pairs the
// two arrays by index: entry 3, lineEdit_high_dL, belongs to Common/tolerancesHigh1. A change of
// order here needs the same change there.
const char *const toleranceEdits[] = {
    "lineEdit_low_dL", "lineEdit_low_da", "lineEdit_low_db", "lineEdit_high_dL", "lineEdit_high_da",
    "lineEdit_high_db", "lineEdit_warning_low_dL", "lineEdit_warning_low_da", "lineEdit_warning_low_db",
    "lineEdit_warning_high_dL", "lineEdit_warning_high_da", "lineEdit_warning_high_db",
};

} // namespace

// The settings dialog on a fresh application folder whose Databases folder holds the
// demo database, the template of new ones.
class TestConfigure : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void form();
    void firstOpeningWritesTheDefaults();
    // QtTest runs a slot ending in _data first and then the test of the same name once per row,
    // with init() and cleanup() around each row, so no row sees the files of another.
    void presetKeysSurviveTheFirstOpening_data();
    void presetKeysSurviveTheFirstOpening();
    void storedNumbersAreShownInGeneralFormat_data();
    void storedNumbersAreShownInGeneralFormat();
    void storedFormulaOfAnotherSystemIsShown();
    void okSavesEveryFieldAndEmitsOnce();
    void fieldsThatAreNoNumbersSaveAsZero();
    void choosingAnotherSystemRefillsTheFormulas();
    void cancelSavesNothing();
    void deleteRefusesTheDemoDatabase_data();
    void deleteRefusesTheDemoDatabase();
    void deleteRemovesAListedFile();
    void deleteLeavesAFileTheFolderDoesNotList();
    void deletingTheLastFileSavesAnEmptyName();
    void createAddsTheNewDatabaseOnTop();
    void createOfAnExistingNameFails();
    void chineseTexts();

private:
    void addDatabase(const QString &name) const;
    static ModalDialog<CreateDatabase> answerNameDialog(const QString &name);

    // Holds config.ini and the Databases directory of the running test; null between tests.
    std::unique_ptr<AppFolderFixture> m_folder;
    std::unique_ptr<MessageBoxFixture> m_boxes;
};

// A failed QVERIFY returns only from the function it stands in. One inside addDatabase() therefore
// marks the test as failed but does not stop init() itself.
void TestConfigure::init()
{
    m_folder = std::make_unique<AppFolderFixture>();
    m_boxes = std::make_unique<MessageBoxFixture>();
    // QFile::copy() creates no directories, so Databases has to exist before the demo file is
    // copied into it.
    QVERIFY(QDir().mkpath(m_folder->filePath(QStringLiteral("Databases"))));
    addDatabase(QStringLiteral("Demo.sqlite"));
}

// QtTest also calls this after a test that failed half-way, so the fixtures never leak into the
// next test. They go in the reverse order of their creation.
void TestConfigure::cleanup()
{
    m_boxes.reset();
    m_folder.reset();
}

// Copies the demo file under the given name, so all databases here have the same content and
// differ only by name. QFile::copy() refuses to overwrite, so adding a name that is already there
// fails the test.
void TestConfigure::addDatabase(const QString &name) const
{
    QVERIFY(QFile::copy(QStringLiteral(TINTRIX_DEMO_DATABASE), m_folder->filePath(QStringLiteral("Databases/") + name)));
}

// The timer inside ModalDialog starts at once and fires on the next turn of the event loop, so
// this must be called directly before the click that opens the name dialog. If the loop turned
// earlier, no such dialog would be found and the action would be spent. The caller keeps the
// returned object to ask seen().
ModalDialog<CreateDatabase> TestConfigure::answerNameDialog(const QString &name)
{
    // The name is captured by value because the action runs after this function has returned.
    return ModalDialog<CreateDatabase>([name](CreateDatabase *dialog) {
        // A mismatch here returns from the lambda only. The dialog then stays open without a name,
        // and ModalDialog rejects it, so the test fails instead of hanging.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Create database"));
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_database_name"))->setText(name);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_create")), Qt::LeftButton);
    });
}

void TestConfigure::form()
{
    Configure dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("Configure"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Configuration"));
    // Equal minimum and maximum sizes are what makes the dialog's size fixed.
    QCOMPARE(dialog.minimumSize(), QSize(520, 380));
    QCOMPARE(dialog.maximumSize(), QSize(520, 380));
    auto *list = part<QListWidget>(dialog, "listWidget");
    QStringList pages;
    for (int row = 0; row < list->count(); ++row)
        pages << list->item(row)->text();
    // The blank at the end of "Database " belongs to the untranslated source text; the English
    // translation checked in chineseTexts() shows the word without it.
    QCOMPARE(pages, (QStringList{"Database ", "Illuminant", "Observer", "Color Matching", "CIE Formula"}));
    auto *stack = part<QStackedWidget>(dialog, "stackedWidget");
    // The stack has one page more than the list has rows, 6 against 5, and the dialog opens on
    // page 4. Choosing row 1 must still bring up page 1, so row and page indexes agree there.
    QCOMPARE(stack->count(), 6);
    QCOMPARE(stack->currentIndex(), 4);
    list->setCurrentRow(1);
    QCOMPARE(stack->currentIndex(), 1);
    // The formula box and its label are shrunk to a single pixel instead of being left out: the
    // box still holds the choice that OK stores as Cie/diff, as okSavesEveryFieldAndEmitsOnce()
    // shows.
    QCOMPARE(part<QComboBox>(dialog, "comboBox_diff_list")->maximumSize(), QSize(1, 1));
    QCOMPARE(part<QLabel>(dialog, "label_diff")->maximumSize(), QSize(1, 1));
    QMovie *movie = part<QLabel>(dialog, "label_movie")->movie();
    QVERIFY(movie);
    QCOMPARE(movie->state(), QMovie::Running);
}

void TestConfigure::firstOpeningWritesTheDefaults()
{
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("config.ini"))));
    Configure dialog;
    // Read while the dialog is still open and nothing has been clicked, which proves that the
    // constructor writes the defaults, not OK.
    QSettings stored = settings(*m_folder);
    // The count complements the loop below. A missing Database/dbName would read as an empty
    // string and pass the comparison there, and a surplus key would not be noticed by it at all.
    QCOMPARE(stored.allKeys().size(), firstRunValues.size());
    for (const auto &[key, value] : firstRunValues)
        QCOMPARE(stored.value(key).toString(), value);

    for (const char *name : toleranceEdits)
        QCOMPARE(part<QLineEdit>(dialog, name)->text(), QStringLiteral("5"));
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_dE")->text(), QStringLiteral("0.2"));
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_iteration_number")->text(), QStringLiteral("1"));
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_quantity_for_formulation")->text(), QStringLiteral("100"));
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_maximum_quantity_to_add")->text(), QStringLiteral("100"));
    // The stored index 0 selects the first of the 14 entries, "A", in all three boxes.
    for (const char *name : {"comboBox_illuminant1_list", "comboBox_illuminant2_list", "comboBox_illuminant3_list"}) {
        QCOMPARE(part<QComboBox>(dialog, name)->count(), 14);
        QCOMPARE(part<QComboBox>(dialog, name)->currentText(), QStringLiteral("A"));
    }
    QCOMPARE(items(part<QComboBox>(dialog, "comboBox_observer_list")), (QStringList{"2°", "10°"}));
    QCOMPARE(part<QComboBox>(dialog, "comboBox_observer_list")->currentIndex(), 0);
    QCOMPARE(part<QComboBox>(dialog, "comboBox_system_list")->count(), 8);
    QCOMPARE(part<QComboBox>(dialog, "comboBox_system_list")->currentText(), QStringLiteral("CIE Lab"));
    QCOMPARE(items(part<QComboBox>(dialog, "comboBox_diff_list")), QStringList{"CIE Lab"});
    QCOMPARE(items(part<QComboBox>(dialog, "comboBox_database_list")), QStringList{"Demo.sqlite"});
    // With an empty stored name no entry is selected, although Demo.sqlite is listed. The choice
    // is left open instead of falling to the first file.
    QCOMPARE(part<QComboBox>(dialog, "comboBox_database_list")->currentIndex(), -1);

    // OK with nothing selected has to store the empty name again, not the first listed database.
    click(dialog, "pushButton_ok");
    QCOMPARE(settings(*m_folder).value(QStringLiteral("Database/dbName")).toString(), QString());
}

// Each preset differs from its first-run default (1 against 0, a file name against the empty
// string, 7 against 0), so an overwritten value cannot go unnoticed.
void TestConfigure::presetKeysSurviveTheFirstOpening_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("language") << QStringLiteral("Language/type") << QVariant(1);
    QTest::newRow("database") << QStringLiteral("Database/dbName") << QVariant(QStringLiteral("Other.sqlite"));
    QTest::newRow("colour system") << QStringLiteral("Cie/system") << QVariant(7);
}

// A choice made before the dialog was ever opened (a language from the menu, a database
// set by hand) is no first-run default to overwrite, also when the dialog is cancelled.
void TestConfigure::presetKeysSurviveTheFirstOpening()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    // Gives the name used by the "database" row a real file in the folder; the other rows do not
    // depend on it.
    addDatabase(QStringLiteral("Other.sqlite"));
    settings(*m_folder).setValue(key, value);
    {
        // The inner scope destroys the dialog before config.ini is read, so anything written while
        // it closes is covered as well.
        Configure dialog;
        dialog.show();
        click(dialog, "pushButton_cancel");
    }
    QSettings stored = settings(*m_folder);
    // Both sides are compared as text, because a number read from an INI file comes back as a
    // string: QVariant(7) and "7" both give "7".
    QCOMPARE(stored.value(key).toString(), value.toString());
    QCOMPARE(stored.value(QStringLiteral("Setting/cfg")).toString(), QStringLiteral("true"));
    // The preset key takes the place of its own default and the rest are still filled in: 1 + 24
    // keys make the 25 of firstRunValues.
    QCOMPARE(stored.allKeys().size(), firstRunValues.size());
}

// Six significant digits are shown: 0.123456789 is rounded to 0.123457, 100 gets no decimals, and
// 1e-7 keeps its exponent, written with two digits as 1e-07.
void TestConfigure::storedNumbersAreShownInGeneralFormat_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nine digits") << QStringLiteral("0.123456789") << QStringLiteral("0.123457");
    QTest::newRow("whole") << QStringLiteral("100") << QStringLiteral("100");
    QTest::newRow("small") << QStringLiteral("1e-7") << QStringLiteral("1e-07");
}

void TestConfigure::storedNumbersAreShownInGeneralFormat()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // cfg=true is what a first opening leaves behind, so the file looks like one the dialog has
    // already set up. Writing the raw text puts the number into the file exactly as the row spells
    // it.
    QVERIFY(m_folder->writeFile(QStringLiteral("config.ini"),
                                "[Setting]\ncfg=true\n[MatchColor]\ndE=" + stored.toLatin1() + "\n"));
    Configure dialog;
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_dE")->text(), shown);
}

// The formulas of the stored system are listed before the stored formula is chosen.
void TestConfigure::storedFormulaOfAnotherSystemIsShown()
{
    // System 0 lists a single formula, so index 2 exists only once the box has been refilled for
    // system 1. Choosing the formula before the refill would lose it.
    QVERIFY(m_folder->writeFile(QStringLiteral("config.ini"), "[Setting]\ncfg=true\n[Cie]\nsystem=1\ndiff=2\n"));
    Configure dialog;
    QCOMPARE(part<QComboBox>(dialog, "comboBox_system_list")->currentText(), QStringLiteral("CIE LabCh"));
    QCOMPARE(part<QComboBox>(dialog, "comboBox_diff_list")->currentText(), QStringLiteral("CMC"));
}

// Gives the fields values that differ from the defaults, presses OK once and reads every one of
// them back, so a field that is not saved, or is saved under another field's key, shows up.
void TestConfigure::okSavesEveryFieldAndEmitsOnce()
{
    addDatabase(QStringLiteral("Other.sqlite"));
    Configure dialog;
    QSignalSpy changes(&dialog, &Configure::cfgChange);
    // The texts run from "1.5" to "12.5", all different, so two swapped tolerance fields would be
    // caught.
    for (int i = 0; i < 12; ++i)
        part<QLineEdit>(dialog, toleranceEdits[i])->setText(QString::number(i + 1) + QStringLiteral(".5"));
    part<QComboBox>(dialog, "comboBox_database_list")->setCurrentText(QStringLiteral("Other.sqlite"));
    part<QComboBox>(dialog, "comboBox_illuminant1_list")->setCurrentIndex(5);
    // 13 is the last valid index of the 14 entries.
    part<QComboBox>(dialog, "comboBox_illuminant2_list")->setCurrentIndex(13);
    part<QComboBox>(dialog, "comboBox_illuminant3_list")->setCurrentIndex(3);
    part<QComboBox>(dialog, "comboBox_observer_list")->setCurrentIndex(1);
    // A sign and an exponent are both accepted; the text must come back as -0.2.
    part<QLineEdit>(dialog, "lineEdit_dE")->setText(QStringLiteral("-2e-1"));
    part<QLineEdit>(dialog, "lineEdit_iteration_number")->setText(QStringLiteral("12"));
    part<QLineEdit>(dialog, "lineEdit_quantity_for_formulation")->setText(QStringLiteral("250"));
    part<QLineEdit>(dialog, "lineEdit_maximum_quantity_to_add")->setText(QStringLiteral("0"));
    // The system has to be chosen before the formula, because choosing it refills the formula box
    // and puts it back to index 0.
    part<QComboBox>(dialog, "comboBox_system_list")->setCurrentIndex(7);
    part<QComboBox>(dialog, "comboBox_diff_list")->setCurrentIndex(1);
    // A dialog that was never shown is invisible anyway; only after show() does the later
    // isVisible() check prove that OK closed it.
    dialog.show();
    click(dialog, "pushButton_ok");
    // One OK gives one cfgChange, however many fields have changed.
    QCOMPARE(changes.size(), 1);
    QVERIFY(!dialog.isVisible());

    QSettings stored = settings(*m_folder);
    const QStringList toleranceKeys = {
        "Common/tolerancesLow1", "Common/tolerancesLow2", "Common/tolerancesLow3",
        "Common/tolerancesHigh1", "Common/tolerancesHigh2", "Common/tolerancesHigh3",
        "Common/warningTolerancesLow1", "Common/warningTolerancesLow2", "Common/warningTolerancesLow3",
        "Common/warningTolerancesHigh1", "Common/warningTolerancesHigh2", "Common/warningTolerancesHigh3"};
    // For i = 0 the field got "1.5" and 0 + 1.5 is expected; for i = 11 it got "12.5". These
    // values are exact in binary, so comparing them as doubles is reliable.
    for (int i = 0; i < 12; ++i)
        QCOMPARE(stored.value(toleranceKeys[i]).toDouble(), i + 1.5);
    QCOMPARE(stored.value(QStringLiteral("Database/dbName")).toString(), QStringLiteral("Other.sqlite"));
    QCOMPARE(stored.value(QStringLiteral("Illuminant/illuminant1")).toInt(), 5);
    QCOMPARE(stored.value(QStringLiteral("Illuminant/illuminant2")).toInt(), 13);
    QCOMPARE(stored.value(QStringLiteral("Illuminant/illuminant3")).toInt(), 3);
    QCOMPARE(stored.value(QStringLiteral("Observer/observer")).toInt(), 1);
    QCOMPARE(stored.value(QStringLiteral("MatchColor/dE")).toDouble(), -0.2);
    QCOMPARE(stored.value(QStringLiteral("MatchColor/iteration")).toInt(), 12);
    QCOMPARE(stored.value(QStringLiteral("MatchColor/quantityForFormulation")).toDouble(), 250.0);
    QCOMPARE(stored.value(QStringLiteral("MatchColor/maximumQuantityToAdd")).toDouble(), 0.0);
    QCOMPARE(stored.value(QStringLiteral("Cie/system")).toInt(), 7);
    QCOMPARE(stored.value(QStringLiteral("Cie/diff")).toInt(), 1);
}

// setText() is not held back by a validator, so half-typed texts such as "-", "3e" and "." reach
// the dialog as if the user had stopped in the middle of a number.
void TestConfigure::fieldsThatAreNoNumbersSaveAsZero()
{
    Configure dialog;
    part<QLineEdit>(dialog, "lineEdit_low_dL")->setText(QString());
    part<QLineEdit>(dialog, "lineEdit_high_db")->setText(QStringLiteral("-"));
    part<QLineEdit>(dialog, "lineEdit_dE")->setText(QStringLiteral("3e"));
    // A number, but not a whole one. The iteration count is read as an integer, so the result is 0
    // and not a rounded 1 or 2.
    part<QLineEdit>(dialog, "lineEdit_iteration_number")->setText(QStringLiteral("1.5"));
    part<QLineEdit>(dialog, "lineEdit_quantity_for_formulation")->setText(QStringLiteral("."));
    // Past the range of a double: no number, and never infinity, which every total would pass.
    part<QLineEdit>(dialog, "lineEdit_maximum_quantity_to_add")->setText(QStringLiteral("1e999"));
    // The negative side of the same range limit; this field is stored as
    // Common/warningTolerancesLow2.
    part<QLineEdit>(dialog, "lineEdit_warning_low_da")->setText(QStringLiteral("-1e999"));
    click(dialog, "pushButton_ok");
    // The first opening gave all these fields non-zero defaults (5, 0.2, 1 or 100), so a zero
    // below was stored by OK and is not an old value left in place.
    QSettings stored = settings(*m_folder);
    QCOMPARE(stored.value(QStringLiteral("MatchColor/maximumQuantityToAdd")).toDouble(), 0.0);
    QCOMPARE(stored.value(QStringLiteral("Common/warningTolerancesLow2")).toDouble(), 0.0);
    QCOMPARE(stored.value(QStringLiteral("Common/tolerancesLow1")).toDouble(), 0.0);
    QCOMPARE(stored.value(QStringLiteral("Common/tolerancesHigh3")).toDouble(), 0.0);
    QCOMPARE(stored.value(QStringLiteral("MatchColor/dE")).toDouble(), 0.0);
    QCOMPARE(stored.value(QStringLiteral("MatchColor/iteration")).toInt(), 0);
    QCOMPARE(stored.value(QStringLiteral("MatchColor/quantityForFormulation")).toDouble(), 0.0);
}

void TestConfigure::choosingAnotherSystemRefillsTheFormulas()
{
    QVERIFY(m_folder->writeFile(QStringLiteral("config.ini"), "[Setting]\ncfg=true\n[Cie]\nsystem=1\ndiff=2\n"));
    Configure dialog;
    // System 6 has only two formulas, so the stored index 2 has no counterpart in the new list.
    // The selection must start again at 0, and OK must store that 0 together with the new system.
    part<QComboBox>(dialog, "comboBox_system_list")->setCurrentIndex(6);
    auto *formulas = part<QComboBox>(dialog, "comboBox_diff_list");
    QCOMPARE(items(formulas), (QStringList{"CIE XYZ", "FMC-2"}));
    QCOMPARE(formulas->currentIndex(), 0);
    click(dialog, "pushButton_ok");
    QCOMPARE(settings(*m_folder).value(QStringLiteral("Cie/system")).toInt(), 6);
    QCOMPARE(settings(*m_folder).value(QStringLiteral("Cie/diff")).toInt(), 0);
}

void TestConfigure::cancelSavesNothing()
{
    { Configure firstRun; }
    // The throwaway dialog above has already written the first-run defaults. Without it the first
    // pass of the loop would create the file itself, and the comparison at the end could not tell
    // that from a save on cancel.
    const QByteArray before = fileBytes(m_folder->filePath(QStringLiteral("config.ini")));
    QVERIFY(!before.isEmpty());
    // The button and the Escape key are separate ways out, and both must discard the edits.
    for (const bool escape : {false, true}) {
        Configure dialog;
        QSignalSpy changes(&dialog, &Configure::cfgChange);
        part<QLineEdit>(dialog, "lineEdit_dE")->setText(QStringLiteral("9"));
        part<QComboBox>(dialog, "comboBox_system_list")->setCurrentIndex(3);
        dialog.show();
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            click(dialog, "pushButton_cancel");
        QVERIFY(!dialog.isVisible());
        QCOMPARE(changes.size(), 0);
    }
    // Comparing the bytes covers every key at once, including ones this test does not know.
    QCOMPARE(fileBytes(m_folder->filePath(QStringLiteral("config.ini"))), before);
}

void TestConfigure::deleteRefusesTheDemoDatabase_data()
{
    // The second row surrounds the name with blanks, which must not get it past the refusal.
    QTest::addColumn<QString>("entry");
    QTest::newRow("as listed") << QStringLiteral("Demo.sqlite");
    QTest::newRow("with blanks") << QStringLiteral("  Demo.sqlite ");
}

void TestConfigure::deleteRefusesTheDemoDatabase()
{
    QFETCH(QString, entry);
    Configure dialog;
    auto *databases = part<QComboBox>(dialog, "comboBox_database_list");
    // findText() matches exactly by default, so the row with blanks is not found and is added by
    // hand; the plain name is already listed.
    if (databases->findText(entry) < 0)
        databases->addItem(entry);
    databases->setCurrentText(entry);
    // The warning is modal and runs inside the click, so its answer has to be registered first.
    m_boxes->expect(QMessageBox::Ok);
    click(dialog, "pushButton_delete");
    QCOMPARE(m_boxes->seen().size(), 1);
    // No translator is installed here, so the dialog shows its source texts, which are compared
    // letter for letter.
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("warnning"));
    QCOMPARE(m_boxes->seen().first().text, QStringLiteral("this database can't be deleted!!"));
    QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("Databases/Demo.sqlite"))));
    QVERIFY(databases->findText(entry) >= 0);
}

void TestConfigure::deleteRemovesAListedFile()
{
    // Needs a file system that tells letter cases apart. On another one the name is already taken
    // by Demo.sqlite and the copy in addDatabase() fails.
    addDatabase(QStringLiteral("demo.sqlite"));
    addDatabase(QStringLiteral("Zeta.db"));
    Configure dialog;
    auto *databases = part<QComboBox>(dialog, "comboBox_database_list");
    QCOMPARE(databases->count(), 3);
    // Another letter case is another file.
    databases->setCurrentText(QStringLiteral("demo.sqlite"));
    click(dialog, "pushButton_delete");
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("Databases/demo.sqlite"))));
    QCOMPARE(items(databases), (QStringList{"Demo.sqlite", "Zeta.db"}));
    QCOMPARE(databases->currentIndex(), 0);
    // Now the last row is deleted. The old index 1 no longer exists afterwards, and the selection
    // must fall back to 0 instead of staying out of range.
    databases->setCurrentIndex(1);
    click(dialog, "pushButton_delete");
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("Databases/Zeta.db"))));
    QCOMPARE(items(databases), QStringList{"Demo.sqlite"});
    QCOMPARE(databases->currentIndex(), 0);
    // The demo database has to survive the deletion of a file whose name differs from its own only
    // in case.
    QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("Databases/Demo.sqlite"))));
}

// Only what the Databases folder lists now is deleted: no other path, whatever the list
// holds.
void TestConfigure::deleteLeavesAFileTheFolderDoesNotList()
{
    // This file has a database's suffix but lies one level above Databases; notes.txt below lies
    // inside but is no database. Together they test both the place and the kind of file.
    QVERIFY(m_folder->writeFile(QStringLiteral("precious.sqlite"), "keep"));
    QVERIFY(m_folder->writeFile(QStringLiteral("Databases/notes.txt"), "keep"));
    Configure dialog;
    auto *databases = part<QComboBox>(dialog, "comboBox_database_list");
    for (const QString &entry : {QStringLiteral("../precious.sqlite"), QStringLiteral("notes.txt"),
                                 QStringLiteral("../config.ini")}) {
        databases->addItem(entry);
        databases->setCurrentText(entry);
        click(dialog, "pushButton_delete");
        // An entry whose file was not deleted stays in the list. The message names the entry,
        // since three of them pass through the same line.
        QVERIFY2(databases->findText(entry) >= 0, qPrintable(entry));
    }
    QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("precious.sqlite"))));
    QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("Databases/notes.txt"))));
    QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("config.ini"))));
}

void TestConfigure::deletingTheLastFileSavesAnEmptyName()
{
    // The dialog refuses to delete Demo.sqlite, so the only file gets another name to make an
    // empty folder reachable.
    QVERIFY(QFile::rename(m_folder->filePath(QStringLiteral("Databases/Demo.sqlite")),
                          m_folder->filePath(QStringLiteral("Databases/Only.sqlite"))));
    // Makes the dialog open with this file selected, so the click on delete has a target.
    settings(*m_folder).setValue(QStringLiteral("Database/dbName"), QStringLiteral("Only.sqlite"));
    Configure dialog;
    auto *databases = part<QComboBox>(dialog, "comboBox_database_list");
    QCOMPARE(databases->currentText(), QStringLiteral("Only.sqlite"));
    click(dialog, "pushButton_delete");
    QCOMPARE(databases->count(), 0);
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("Databases/Only.sqlite"))));
    click(dialog, "pushButton_ok");
    // The stored name was Only.sqlite. Keeping it would point the settings at a file that no
    // longer exists.
    QCOMPARE(settings(*m_folder).value(QStringLiteral("Database/dbName")).toString(), QString());
}

void TestConfigure::createAddsTheNewDatabaseOnTop()
{
    // A known stored name, so the end of the test can show that creating a database and then
    // cancelling does not switch to the new one.
    settings(*m_folder).setValue(QStringLiteral("Database/dbName"), QStringLiteral("Demo.sqlite"));
    Configure dialog;
    const ModalDialog<CreateDatabase> nameDialog = answerNameDialog(QStringLiteral("  Fresh "));
    click(dialog, "pushButton_create");
    QVERIFY(nameDialog.seen());
    auto *databases = part<QComboBox>(dialog, "comboBox_database_list");
    // The typed "  Fresh " has lost its blanks and gained the suffix. The new entry comes before
    // Demo.sqlite, although it would follow it alphabetically, and is selected.
    QCOMPARE(items(databases), (QStringList{"Fresh.sqlite", "Demo.sqlite"}));
    QCOMPARE(databases->currentIndex(), 0);
    QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("Databases/Fresh.sqlite"))));
    // The file is created at once, on its own button; cancel only keeps the selection from being
    // stored.
    click(dialog, "pushButton_cancel");
    QCOMPARE(settings(*m_folder).value(QStringLiteral("Database/dbName")).toString(), QStringLiteral("Demo.sqlite"));
}

void TestConfigure::createOfAnExistingNameFails()
{
    Configure dialog;
    auto *databases = part<QComboBox>(dialog, "comboBox_database_list");
    const QStringList before = items(databases);
    // "Demo" stands for Demo.sqlite once the suffix is added, and init() has already put that file
    // there.
    const ModalDialog<CreateDatabase> nameDialog = answerNameDialog(QStringLiteral("Demo"));
    m_boxes->expect(QMessageBox::Ok);
    click(dialog, "pushButton_create");
    QVERIFY(nameDialog.seen());
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("Error"));
    QCOMPARE(m_boxes->seen().first().text, QStringLiteral("create database failed!!"));
    // A failed creation must not leave a list entry behind.
    QCOMPARE(items(databases), before);
}

void TestConfigure::chineseTexts()
{
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(":/Language/Tintrix_zh.qm")));
    // The translator must be installed before the dialog is built, because the constructor looks
    // up the texts.
    QCoreApplication::installTranslator(&chinese);
    Configure dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("配置"));
    QCOMPARE(part<QListWidget>(dialog, "listWidget")->item(0)->text(), QStringLiteral("数据管理"));
    QCOMPARE(part<QLabel>(dialog, "label_maximum_quantity_to_add")->text(), QStringLiteral("最大添加数量"));
    QCOMPARE(part<QLabel>(dialog, "label_dE")->text(), QStringLiteral("dE*"));
    m_boxes->expect(QMessageBox::Ok);
    // On a first opening no database is selected, so the demo has to be chosen before delete can
    // refuse it.
    part<QComboBox>(dialog, "comboBox_database_list")->setCurrentText(QStringLiteral("Demo.sqlite"));
    click(dialog, "pushButton_delete");
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("警告"));
    QCOMPARE(m_boxes->seen().first().text, QStringLiteral("这个数据库不能被删除!"));
    // Qt asks the newest translator first and falls back to older ones. If the Chinese one stayed
    // installed, a text missing from the English file would appear in Chinese.
    QCoreApplication::removeTranslator(&chinese);

    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/Language/Tintrix_en.qm")));
    QCoreApplication::installTranslator(&english);
    // A second dialog is needed, as the first one was filled with the Chinese texts when it was
    // built.
    Configure englishDialog;
    QCOMPARE(part<QListWidget>(englishDialog, "listWidget")->item(0)->text(), QStringLiteral("Database"));
    QCoreApplication::removeTranslator(&english);
}

// Supplies main() with a QApplication. The class with Q_OBJECT is defined in this source file, so
// its moc output has to be included after it.
QTEST_MAIN(TestConfigure)
#include "TestConfigure.moc"
