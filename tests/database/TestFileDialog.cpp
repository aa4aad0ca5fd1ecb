/*
 * Drives a FileDialog with simulated clicks and typing against a database refilled for each test,
 * then compares its widgets, the shared quality-control model and recorded drags with the stored
 * rows. init() builds the database and the message-box recorder and empties the model; the
 * expected lists rest on the order in which it inserts the rows. The usual path chooses a kind,
 * selects or searches rows and clicks the add button, which reads the records and appends samples
 * to model(). Tests that click show the dialog first, so that the list is laid out and the events
 * reach it.
 */
#include "ColourSchema.h"
#include "DatabaseFixture.h"
#include "DragFixture.h"
#include "FileDialog.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"
#include "TxListWidget.h"
#include "TxSql.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

// The data-driven tests pass these vectors through addColumn and QFETCH, which work on Qt meta
// types.
Q_DECLARE_METATYPE(QVector<int>)
Q_DECLARE_METATYPE(QVector<float>)

namespace {

using kq::model;

// Band i holds first + i, so a spectrum is recognised by its first value alone: 40 stands for 40,
// 41, 42 and so on. Records that share a name can still be told apart this way.
QVector<double> fixtureSpectrum(double first)
{
    QVector<double> values;
    for (int band = 0; band < tx::bandCount; ++band)
        values << first + band;
    return values;
}

QVector<double> reflectances(const kq::SampleEx &entry)
{
    // Copies the plain array by its begin and end pointers, so the result compares directly with
    // fixtureSpectrum().
    return QVector<double>(entry.sample().reflectance, entry.sample().reflectance + tx::bandCount);
}

QStringList rowTexts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The point is in viewport coordinates, which is why the mouse events built from it go to
// list->viewport() and not to the list itself.
QPoint rowCentre(QListWidget *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

// Clicks the rows in this order, each after the first with Ctrl held.
void selectRows(QListWidget *list, const QVector<int> &rows)
{
    // Ctrl toggles a row in an extended selection, so a row given twice would end up deselected. A
    // plain first click drops whatever was selected before.
    for (int i = 0; i < rows.size(); ++i)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, i ? Qt::ControlModifier : Qt::NoModifier,
                          rowCentre(list, rows[i]));
}

} // namespace

// The record browser: what it lists for a kind, file and pattern, which row each added
// sample comes from, and what a drag of a row carries.
class TestFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void form();
    void opensOnFirstSpectralFile();
    void kindsListTheirFiles_data();
    void kindsListTheirFiles();
    void emptySpectraTable();
    void search_data();
    void search();
    void searchWithoutMatch();
    void searchNeedsPatternAndFile_data();
    void searchNeedsPatternAndFile();
    void addInSelectionOrder_data();
    void addInSelectionOrder();
    void standardsAndNoSelection();
    void recipeCarriesComposition_data();
    void recipeCarriesComposition();
    void searchedRecipeLoadsAndDragsItsRow();
    void goneRecordIsSkipped();
    void escapeAndCancel();

private:
    // A recipe whose band i holds first + i and whose colorant i (1 to 10) is 100 + i at
    // i / 16.
    bool insertRecipe(const QString &file, int numero, const QString &name, int count, double first);
    void show(FileDialog &dialog);
    void chooseKind(FileDialog &dialog, int kind);

    // Both are created in init() and released in cleanup(), so one test's rows and recorded boxes
    // do not reach the next.
    std::unique_ptr<DatabaseFixture> m_fixture;
    std::unique_ptr<MessageBoxFixture> m_boxes;
};

void TestFileDialog::init()
{
    m_fixture = std::make_unique<DatabaseFixture>();
    m_boxes = std::make_unique<MessageBoxFixture>();
    // The model is shared by the whole program and outlives a test, so samples added by the
    // previous test have to go before counts are checked.
    model().clear();
    // Pairs of name and number. The numbers deliberately disagree with the insertion order, names
    // differ only in case, and Twin occurs twice, so a lookup by row index or by name alone would
    // pick a different record.
    const QVector<QPair<QString, int>> batch = {{"Red", 3}, {"RED", 1}, {"Redish", 2},
                                                {"Blue", 4}, {"Twin", 5}, {"Twin", 6}};
    // The spectrum starts at 10 * (i + 1), which links a list row to its reflectances: row 0
    // starts at 10, row 3 (Blue) at 40, row 5 (the second Twin) at 60.
    for (int i = 0; i < batch.size(); ++i)
        QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", batch[i].second, batch[i].first, 10 * (i + 1)));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Other", 1, "Green", 70));
    QVERIFY(m_fixture->insertSpectrum("STANDARD", "Targets", 1, "Sky", 80));
    QVERIFY(insertRecipe("Recipes", 1, "Mix", 2, 90));
}

void TestFileDialog::cleanup()
{
    // Released in the reverse order of their creation in init().
    m_boxes.reset();
    m_fixture.reset();
}

bool TestFileDialog::insertRecipe(const QString &file, int numero, const QString &name, int count, double first)
{
    // Names and values are collected side by side and bound by position, so whatever is appended
    // to one list must be appended to the other in the same order.
    QStringList columns{"fichier", "numero", "nom", "nbMatieresConstituantes"};
    QVariantList values{file, numero, name, count};
    // The ten colorant slots are filled whatever count says, so a test can see that slots past the
    // count are left out. Sixteenths are exact in both double and float, which lets the quantities
    // be compared without rounding.
    for (int i = 1; i <= 10; ++i) {
        columns << QStringLiteral("numMatiere%1").arg(i) << QStringLiteral("concentration%1").arg(i);
        values << 100 + i << i / 16.0;
    }
    columns << kq::ColourSchema::bandColumns("ref%1");
    for (double value : fixtureSpectrum(first))
        values << value;
    // The first placeholder is written out and the others are repeated with a leading comma, which
    // gives exactly one per column: three columns would give "?, ?, ?".
    return m_fixture->exec(QStringLiteral("INSERT INTO FORMULES (%1) VALUES (?%2)")
                               .arg(columns.join(','), QString(", ?").repeated(columns.size() - 1)),
                           values);
}

void TestFileDialog::show(FileDialog &dialog)
{
    // QVERIFY returns from the function it stands in, so a failure here ends this helper and marks
    // the test as failed, while the calling test still runs on.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

void TestFileDialog::chooseKind(FileDialog &dialog, int kind)
{
    // The index follows the combo box order: 0 Spectral, 1 Standard, 2 Formulas. Choosing the
    // index that is already current emits no change signal, so kind 0 on a fresh dialog leaves the
    // opening state as it is.
    dialog.findChild<QComboBox *>("comboBox_file_type")->setCurrentIndex(kind);
}

void TestFileDialog::form()
{
    FileDialog dialog;
    QCOMPARE(dialog.objectName(), QString("FileDialog"));
    QCOMPARE(dialog.windowTitle(), QString("File"));
    QCOMPARE(comboTexts(dialog.findChild<QComboBox *>("comboBox_file_type")),
             QStringList({"Spectral", "Standard", "Formulas"}));
    QCOMPARE(dialog.findChild<QPushButton *>("pushButton_search")->text(), QString("search"));
    QCOMPARE(dialog.findChild<QToolButton *>("toolButton_ok")->text(), QString("Add"));
    QCOMPARE(dialog.findChild<QToolButton *>("toolButton_cancel")->text(), QString("Cancel"));
    QCOMPARE(dialog.findChild<QToolButton *>("toolButton_ok")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(dialog.findChild<QLabel *>("label_info")->text(),
             QString("%: replace zero or many char;\n _: replace one char;\n [^charlist]:one char not in the list ;\n"
                     " [charlist]: one char in the list;\n"));
    auto *list = dialog.findChild<TxListWidget *>("listWidget_records");
    QVERIFY(list);
    // Dragging a row and selecting several with Ctrl, as later tests do, both depend on these two
    // settings.
    QVERIFY(list->dragEnabled());
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
}

void TestFileDialog::opensOnFirstSpectralFile()
{
    FileDialog dialog;
    auto *list = dialog.findChild<TxListWidget *>("listWidget_records");
    QCOMPARE(dialog.findChild<QComboBox *>("comboBox_file_type")->currentIndex(), 0);
    QCOMPARE(comboTexts(dialog.findChild<QComboBox *>("comboBox_file")), QStringList({"Batch", "Other"}));
    // The dialog has not been shown here, so the list must already be filled by the constructor.
    // The names come in insertion order, not sorted by name or number.
    QCOMPARE(rowTexts(list), QStringList({"Red", "RED", "Redish", "Blue", "Twin", "Twin"}));
    // This vector runs parallel to the rows: row 0 is Red with number 3, row 1 is RED with number
    // 1. It is what ties a row to its record when names repeat.
    QCOMPARE(list->numbers, QVector<int>({3, 1, 2, 4, 5, 6}));
    QCOMPARE(list->fileName, QString("Batch"));
    QCOMPARE(list->sourceTag, QString("fromSpecFile"));

    // Changing the file must replace rows, numbers and file name together; a stale part would make
    // a later add or drag look up the wrong record.
    dialog.findChild<QComboBox *>("comboBox_file")->setCurrentIndex(1);
    QCOMPARE(rowTexts(list), QStringList({"Green"}));
    QCOMPARE(list->numbers, QVector<int>({1}));
    QCOMPARE(list->fileName, QString("Other"));
}

void TestFileDialog::kindsListTheirFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("tag");
    QTest::newRow("spectra") << 0 << "SPECTRES" << "fromSpecFile";
    QTest::newRow("standards") << 1 << "STANDARD" << "fromStdFile";
    QTest::newRow("recipes") << 2 << "FORMULES" << "fromFoFile";
}

void TestFileDialog::kindsListTheirFiles()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QString, tag);
    FileDialog dialog;
    chooseKind(dialog, kind);
    QStringList files;
    // A table name cannot be bound as a parameter, so it is joined into the text; it comes from
    // the data rows above. DISTINCT has no ORDER BY, so the combo box is expected to offer the
    // files in the order the database returns them.
    for (const QVariantList &row : m_fixture->rows("SELECT DISTINCT fichier FROM " + table))
        files << row.value(0).toString();
    QCOMPARE(comboTexts(dialog.findChild<QComboBox *>("comboBox_file")), files);
    QStringList names;
    // files.first() needs at least one file, which init() guarantees by storing a row in each of
    // the three tables.
    for (const QVariantList &row : m_fixture->rows("SELECT nom FROM " + table + " WHERE fichier = ? ORDER BY rowid",
                                                   {files.first()}))
        names << row.value(0).toString();
    auto *list = dialog.findChild<TxListWidget *>("listWidget_records");
    QCOMPARE(rowTexts(list), names);
    QCOMPARE(list->sourceTag, tag);
    QCOMPARE(list->fileName, files.first());
}

void TestFileDialog::emptySpectraTable()
{
    // The rows go before the dialog is built, because the constructor is what reads them. With no
    // file to select, the list must stay empty as well.
    QVERIFY(m_fixture->exec("DELETE FROM SPECTRES"));
    FileDialog dialog;
    QCOMPARE(dialog.findChild<QComboBox *>("comboBox_file")->count(), 0);
    QCOMPARE(dialog.findChild<TxListWidget *>("listWidget_records")->count(), 0);
}

void TestFileDialog::search_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<int>>("numbers");
    // The blanks around the word are trimmed and case is ignored, yet without a wildcard the whole
    // name has to match, so Redish is left out.
    QTest::newRow("whole name, any case") << " red " << QStringList{"Red", "RED"} << QVector<int>{3, 1};
    QTest::newRow("any run") << "%ed%" << QStringList{"Red", "RED", "Redish"} << QVector<int>{3, 1, 2};
    // The underscore stands for exactly one character: Red and RED fit, while Redish is too long.
    QTest::newRow("one character") << "r_d" << QStringList{"Red", "RED"} << QVector<int>{3, 1};
    QTest::newRow("duplicates") << "TW%" << QStringList{"Twin", "Twin"} << QVector<int>{5, 6};
    // The quotes must be taken as part of the pattern. Were they to end the SQL string, the
    // condition would be true for the whole table and rows would appear instead of an empty list.
    QTest::newRow("quote") << "Red' OR '1'='1" << QStringList{} << QVector<int>{};
}

void TestFileDialog::search()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);
    QFETCH(QVector<int>, numbers);
    FileDialog dialog;
    show(dialog);
    dialog.findChild<QLineEdit *>("lineEdit_search_reg")->setText(pattern);
    // An empty result brings up a message box during the click, so it has to be announced before
    // the click. The other patterns bring up none.
    if (names.isEmpty())
        m_boxes->expect();
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton_search"), Qt::LeftButton);
    auto *list = dialog.findChild<TxListWidget *>("listWidget_records");
    QCOMPARE(rowTexts(list), names);
    // The numbers have to shrink with the names. For "r_d" rows 0 and 1 keep 3 and 1; a vector
    // left at its old length would no longer belong to the rows.
    QCOMPARE(list->numbers, numbers);
    QCOMPARE(list->fileName, QString("Batch"));
    QCOMPARE(list->sourceTag, QString("fromSpecFile"));
}

void TestFileDialog::searchWithoutMatch()
{
    FileDialog dialog;
    show(dialog);
    // Green exists, but in the file Other, while the dialog stands on Batch. The search is
    // therefore confined to the chosen file.
    dialog.findChild<QLineEdit *>("lineEdit_search_reg")->setText("Green");
    m_boxes->expect();
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton_search"), Qt::LeftButton);
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen()[0].title, QString("warnning"));
    QCOMPARE(m_boxes->seen()[0].text, QString("no record!!"));
    QVERIFY(!m_boxes->seen()[0].hasParent);
    QCOMPARE(m_boxes->seen()[0].modality, Qt::ApplicationModal);
    auto *list = dialog.findChild<TxListWidget *>("listWidget_records");
    // A search without a match empties the list, unlike a search that is refused for lack of a
    // pattern or file, which leaves the rows alone.
    QCOMPARE(list->count(), 0);
    QVERIFY(list->numbers.isEmpty());
}

void TestFileDialog::searchNeedsPatternAndFile_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("hasFile");
    // One condition is missing per row and the other is met: blanks with a file chosen, then a
    // usable pattern without a file. Blanks count as no pattern.
    QTest::newRow("no pattern") << "  " << true;
    QTest::newRow("no file") << "Red" << false;
}

void TestFileDialog::searchNeedsPatternAndFile()
{
    QFETCH(QString, pattern);
    QFETCH(bool, hasFile);
    FileDialog dialog;
    show(dialog);
    if (!hasFile)
        dialog.findChild<QComboBox *>("comboBox_file")->setCurrentIndex(-1);
    auto *list = dialog.findChild<TxListWidget *>("listWidget_records");
    // Taken after the file choice was cleared, so the comparison below covers just what the
    // refused search does to the list.
    const QStringList before = rowTexts(list);
    dialog.findChild<QLineEdit *>("lineEdit_search_reg")->setText(pattern);
    m_boxes->expect();
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton_search"), Qt::LeftButton);
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen()[0].title, QString("warnning"));
    QCOMPARE(m_boxes->seen()[0].text, QString("please insert the colorant/spectrum/file to search!!"));
    QCOMPARE(rowTexts(list), before);
}

void TestFileDialog::addInSelectionOrder_data()
{
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<double>>("firsts");
    // Row 3 is clicked before row 1, so Blue (from 40) must come before RED (from 20), although
    // the list shows them the other way round.
    QTest::newRow("later row first") << QVector<int>{3, 1} << QStringList{"Blue", "RED"} << QVector<double>{40, 20};
    // Both rows read Twin; only the spectra, from 60 and from 50, prove that each row led to its
    // own record and in the clicked order.
    QTest::newRow("same name") << QVector<int>{5, 4} << QStringList{"Twin", "Twin"} << QVector<double>{60, 50};
}

void TestFileDialog::addInSelectionOrder()
{
    QFETCH(QVector<int>, rows);
    QFETCH(QStringList, names);
    QFETCH(QVector<double>, firsts);
    FileDialog dialog;
    show(dialog);
    selectRows(dialog.findChild<TxListWidget *>("listWidget_records"), rows);
    // Attached after the selection, so it counts just what the add button causes: one signal per
    // added sample, two here.
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButton_ok"), Qt::LeftButton);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(model().samples().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const kq::SampleEx &added = model().samples().at(i);
        QCOMPARE(added.name(0), names[i]);
        QCOMPARE(reflectances(added), fixtureSpectrum(firsts[i]));
        QCOMPARE(added.origin(), int(kq::OriginSpectrumRecord));
        QCOMPARE(added.sample().flag_spec, 1);
    }
    // Adding fills the sample list and leaves the standard unset. The dialog also stays open with
    // its selection, so further rows can be added without reopening it.
    QVERIFY(!model().hasStandarSample());
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<TxListWidget *>("listWidget_records")->selectedItems().size(), 2);
}

void TestFileDialog::standardsAndNoSelection()
{
    FileDialog dialog;
    show(dialog);
    // With nothing selected the click adds nothing, and no message box is announced for it.
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButton_ok"), Qt::LeftButton);
    QVERIFY(model().samples().isEmpty());
    chooseKind(dialog, 1);
    selectRows(dialog.findChild<TxListWidget *>("listWidget_records"), {0});
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButton_ok"), Qt::LeftButton);
    QCOMPARE(model().samples().size(), 1);
    QCOMPARE(model().samples().first().name(0), QString("Sky"));
    QCOMPARE(model().samples().first().origin(), int(kq::OriginStandardRecord));
    QCOMPARE(reflectances(model().samples().first()), fixtureSpectrum(80));
    // Even a record from the STANDARD table arrives as an ordinary sample; its source shows in
    // origin() alone.
    QVERIFY(!model().hasStandarSample());
}

void TestFileDialog::recipeCarriesComposition_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<int>>("numeros");
    QTest::addColumn<QVector<float>>("quantities");
    // Slot i holds colorant 100 + i at i / 16, so three colorants give 101 to 103 at 0.0625, 0.125
    // and 0.1875. The filled slots 4 to 10 must not appear.
    QTest::newRow("three colorants") << 3 << QVector<int>{101, 102, 103}
                                     << QVector<float>{1 / 16.0f, 2 / 16.0f, 3 / 16.0f};
    QTest::newRow("none") << 0 << QVector<int>{} << QVector<float>{};
    // A row has room for ten.
    QTest::newRow("count beyond the row") << 12 << QVector<int>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110}
                                          << QVector<float>{1 / 16.0f, 2 / 16.0f, 3 / 16.0f, 4 / 16.0f, 5 / 16.0f,
                                                            6 / 16.0f, 7 / 16.0f, 8 / 16.0f, 9 / 16.0f, 10 / 16.0f};
}

void TestFileDialog::recipeCarriesComposition()
{
    QFETCH(int, count);
    QFETCH(QVector<int>, numeros);
    QFETCH(QVector<float>, quantities);
    // Removes the recipe from init(), so that row 0 is certain to be the one inserted next.
    QVERIFY(m_fixture->exec("DELETE FROM FORMULES"));
    QVERIFY(insertRecipe("Recipes", 4, "Orange", count, 35));
    FileDialog dialog;
    show(dialog);
    chooseKind(dialog, 2);
    selectRows(dialog.findChild<TxListWidget *>("listWidget_records"), {0});
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButton_ok"), Qt::LeftButton);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(model().samples().size(), 1);
    const kq::SampleEx &added = model().samples().first();
    QCOMPARE(added.name(0), QString("Orange"));
    QCOMPARE(reflectances(added), fixtureSpectrum(35));
    QCOMPARE(added.sample().flag_spec, 1);
    QCOMPARE(added.sample().visible, 1);
    QCOMPARE(added.origin(), int(kq::OriginRecipeRecord));
    QVERIFY(added.colorantFile().isEmpty());
    QCOMPARE(added.composition().first, numeros);
    QCOMPARE(added.composition().second, quantities);
}

void TestFileDialog::searchedRecipeLoadsAndDragsItsRow()
{
    QVERIFY(m_fixture->exec("DELETE FROM FORMULES"));
    // The count is numero % 4 and the spectrum starts at 10 * numero: R10 has two colorants and
    // starts at 100, R2 has two and starts at 20. The spectrum tells these two apart where the
    // composition cannot.
    for (int numero = 1; numero <= 10; ++numero)
        QVERIFY(insertRecipe("Recipes", numero, QStringLiteral("R%1").arg(numero), numero % 4, 10 * numero));
    DragFixture drags;
    FileDialog dialog;
    show(dialog);
    chooseKind(dialog, 2);
    dialog.findChild<QLineEdit *>("lineEdit_search_reg")->setText("r1%");
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton_search"), Qt::LeftButton);
    auto *list = dialog.findChild<TxListWidget *>("listWidget_records");
    QCOMPARE(rowTexts(list), QStringList({"R1", "R10"}));

    // Row 1 is R10 in the filtered list but R2 in the full one, so loading by the unfiltered
    // position would give a spectrum from 20.
    selectRows(list, {1});
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButton_ok"), Qt::LeftButton);
    QCOMPARE(model().samples().size(), 1);
    QCOMPARE(model().samples().first().name(0), QString("R10"));
    QCOMPARE(reflectances(model().samples().first()), fixtureSpectrum(100));
    QCOMPARE(model().samples().first().composition().first, QVector<int>({101, 102}));

    // A drag needs a press, then a move with the button still down over at least the start
    // distance. The steps are sent one by one, because a click would release the button before the
    // move.
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(list, 1));
    const QPoint to = rowCentre(list, 1) + QPoint(QApplication::startDragDistance(), 0);
    // In a move event no button changes, hence NoButton first, while LeftButton in the next
    // argument says that it is being held. Without the held button the list would not begin a
    // drag.
    QMouseEvent move(QEvent::MouseMove, to, list->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(drags.drags().size(), 1);
    // The text carries name, file, source tag and record number, separated by commas. The last
    // field is the stored number 10, not the row index 1.
    QCOMPARE(drags.drags().first().text, QString("R10,Recipes,fromFoFile,10"));
}

void TestFileDialog::goneRecordIsSkipped()
{
    FileDialog dialog;
    show(dialog);
    auto *list = dialog.findChild<TxListWidget *>("listWidget_records");
    selectRows(list, {0, 1});
    // Deleted after the selection, so the list still shows a row whose record is gone. The
    // comparison has to respect case, since RED must remain to be loaded.
    QVERIFY(m_fixture->exec("DELETE FROM SPECTRES WHERE nom = 'Red'"));
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    // Must be set before the click that logs the warning. It also makes the test fail if the
    // warning never comes. The parentheses are escaped because the text is a regular expression.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SPECTRES: record \"Red\" \\(number 3\\) of \"Batch\" is no "
                                                          "longer stored"));
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButton_ok"), Qt::LeftButton);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(model().samples().size(), 1);
    QCOMPARE(model().samples().first().name(0), QString("RED"));

    chooseKind(dialog, 2);
    selectRows(list, {0});
    // File and number stay the same and only the name changes, which is enough for the record to
    // count as gone: the lookup includes the name.
    QVERIFY(m_fixture->exec("UPDATE FORMULES SET nom = 'Renamed'"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("FORMULES: record \"Mix\".*no longer stored"));
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButton_ok"), Qt::LeftButton);
    // Still the one sample from the first half; the vanished recipe added nothing.
    QCOMPARE(model().samples().size(), 1);
}

void TestFileDialog::escapeAndCancel()
{
    FileDialog dialog;
    show(dialog);
    // A QDialog closes on Escape by default, so staying visible is behaviour of this dialog that
    // has to be kept.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    // A row is selected before cancelling, so the empty model shows that cancel discards the
    // selection rather than having nothing to add.
    selectRows(dialog.findChild<TxListWidget *>("listWidget_records"), {0});
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButton_cancel"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(model().samples().isEmpty());
}

// The class with Q_OBJECT is defined in a source file, so its generated meta-object code has to be
// included after it.
QTEST_MAIN(TestFileDialog)
#include "TestFileDialog.moc"
