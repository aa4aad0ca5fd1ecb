/*
 * Drives a QualityControl window through its widgets and slots and compares what it shows, asks
 * and saves with kq::model(), the list it shares with other windows. A test usually opens its
 * window, changes the model or acts on the table, then reads cells, the mark, dialogs or the list
 * file. A standard, when set, takes row 0 and pushes the samples down one row, which the row
 * numbers throughout rely on. Fixtures are built before each test; afterwards the window's delayed
 * list reader must have run before window and fixtures are dropped.
 */
#include "AppFolder.h"
#include "ColorFixtures.h"
#include "DatabaseFixture.h"
#include "FatalStop.h"
#include "LabTrends.h"
#include "MessageBoxFixture.h"
#include "Metamerism.h"
#include "ProgramEnd.h"
#include "QcListFile.h"
#include "QualityControl.h"
#include "QualityControlSaveDialog.h"
#include "QualityListFixture.h"
#include "Settings.h"
#include "TxSql.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What the result widget displays after a click on a row. NoMark also covers a texture that
// matches neither picture. Test data carries the values as int.
enum Mark { NoMark, MatchMark, NoMatchMark };

// Positions in the full header of 12 labels. Columns 3 to 9 hold the seven result values, so the
// total, index 6 of them, is in column 3 + 6 = 9.
const int nameColumn = 2;
const int totalColumn = 9;
const int visibleColumn = 11;

// Standards are mostly made here and samples by shiftedEntry(); the differing spectra let a test
// tell the two by swatch colour as well as by name.
kq::SampleEx peakedEntry(const QString &name)
{
    return kq::SampleEx(name, colorFixtures::withSpectrum(colorFixtures::peakedSpectrum), kq::OriginNone);
}

kq::SampleEx shiftedEntry(const QString &name)
{
    return kq::SampleEx(name, colorFixtures::withSpectrum(colorFixtures::shiftedSpectrum), kq::OriginNone);
}

// Scales the resource picture to the texture's size and compares the images exactly. The aspect
// and smoothing modes matter, because another mode can give other pixels and then no picture would
// match.
bool sameTexture(const QPixmap &texture, const char *picture)
{
    const QImage expected = QPixmap(QString::fromLatin1(picture))
                                .scaled(texture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .toImage();
    return texture.toImage() == expected;
}

Mark shownMark(const QWidget *result)
{
    const QPixmap texture = result->palette().brush(QPalette::Window).texture();
    // A widget without a texture is unmarked; answering here avoids scaling the pictures to an
    // empty size.
    if (texture.isNull())
        return NoMark;
    if (sameTexture(texture, ":/Resource/018-match.png"))
        return MatchMark;
    if (sameTexture(texture, ":/Resource/019-no match.png"))
        return NoMatchMark;
    return NoMark;
}

QStringList columnTexts(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("<none>"));
    return texts;
}

// Lists the model's entries in order, the standard first with a prefix, so one comparison shows
// both which entries exist and which of them is the standard.
QStringList entryNames()
{
    QStringList names;
    for (const kq::SampleEx &entry : kq::model().standarSamples())
        names << QStringLiteral("standard ") + entry.name(0);
    for (const kq::SampleEx &entry : kq::model().samples())
        names << entry.name(0);
    return names;
}

// Everything a table shows: each cell's text, tool tip, flags, icon and colour, the name
// column's width and the standard's colour beside the table.
QStringList shownTable(QWidget *window)
{
    auto *table = window->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    QStringList lines{QStringLiteral("%1 rows, %2 columns, name column %3 px")
                          .arg(table->rowCount())
                          .arg(table->columnCount())
                          .arg(table->columnWidth(nameColumn))};
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            // Icons are compared by cache key, so two windows agree only if they use copies of one
            // QIcon, not icons loaded separately from the same picture. An unset background is
            // written as empty text, because a brush without style still has a colour and would
            // look like a painted cell.
            cells << (item ? QStringLiteral("%1 (%2) %3 %4 %5")
                                 .arg(item->text(), item->toolTip())
                                 .arg(int(item->flags()))
                                 .arg(item->icon().cacheKey())
                                 .arg(item->background().style() == Qt::NoBrush ? QString()
                                                                                : item->background().color().name())
                           : QStringLiteral("-"));
        }
        lines << cells.join(QStringLiteral(" | "));
    }
    const QWidget *standard = window->findChild<QWidget *>(QStringLiteral("widget_standard"));
    lines << standard->palette().color(QPalette::Base).name() + QLatin1Char(' ') + standard->toolTip();
    return lines;
}

// Uses the program's own writeQcList() on a memory buffer. Comparing the result with the file
// therefore proves which entries were saved, not how the format is laid out.
QByteArray listBytes(const QVector<kq::SampleEx> &standards, const QVector<kq::SampleEx> &samples)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeQcList(buffer, standards, samples);
    return buffer.data();
}

// Runs action while a popup or modal window it opens is on screen, hands that window to
// look, and closes it.
template <typename Look>
void whileOpen(const std::function<void()> &action, Look look)
{
    bool seen = false;
    // The timer is set before action() runs because action() is expected to stay in the event loop
    // of a menu or modal dialog until that closes. The timer fires inside that loop. Its lambda
    // refers to locals of this call, so action must process events before it returns.
    QTimer::singleShot(0, [&] {
        // An open menu is a popup and not a modal widget, so both have to be asked for.
        QWidget *open = QApplication::activePopupWidget();
        if (!open)
            open = QApplication::activeModalWidget();
        seen = open != nullptr;
        if (open) {
            look(open);
            // Closing ends the window's event loop and lets action() return.
            open->close();
        }
    });
    action();
    // Fails the test when no window appeared. A failed check in a helper returns from the helper
    // alone; the calling test function runs on.
    QVERIFY(seen);
}

} // namespace

// Qt Test calls init() and cleanup() around every test function, and once more for each row
// supplied by the slot of the same name ending in _data.
class TestQualityControl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsAreNumberedWithAndWithoutStandard();
    void emptyListShowsPlainStandard();
    void namesShowWhole();
    void cellsShowTheEntryUnderTheChosenIlluminant();
    void illuminantButtonsSwitchTheShownValues();
    void rebuildAnnouncesVisibilityOnce();
    void changedListShowsAsInAFreshWindow();
    void markComparesTheShownTotal_data();
    void markComparesTheShownTotal();
    void toleranceIsReadAtEveryClick();
    void standardRowLeavesMarkAndSwatch();
    void noStandardClearsTheMark();
    void shortHeaderLeavesColumnsEmpty();
    void visibleCellWritesTheFlag_data();
    void visibleCellWritesTheFlag();
    void deleteGoesFromTheHighestRow();
    void makeStandardUsesTheLowestRow();
    void makeLastRowStandardTakesTheLastSample();
    void refusedCommands_data();
    void refusedCommands();
    void swatchOnlySelectionIsNoSelection();
    void contextMenuOffersTheFiveCommands();
    void saveOpensTheSaveDialog();
    void metamerismShowsTheLowestSelectedSample();
    void trendsShowThreeComponents();
    void textsFollowTheLanguage();
    void closeBeforeTheListIsReadKeepsTheFile();
    void listIsSavedAtCloseAndWhenTheDatabaseEndsTheProgram();

private:
    void openWindow();
    // Needs an open window. The table belongs to that window, so the pointer must not be kept past
    // a reset of m_window.
    QTableWidget *table() const { return m_window->findChild<QTableWidget *>(QStringLiteral("tableWidget")); }
    // Returns the plain QWidget; callers that need a label or radio button cast it to the type
    // they know the name stands for.
    QWidget *child(const char *name) const { return m_window->findChild<QWidget *>(QLatin1String(name)); }
    void clickRow(int row);
    void selectRows(const QVector<int> &rows);
    void addStandardAndSamples(int samples);

    std::unique_ptr<QualityListFixture> m_list;
    std::unique_ptr<MessageBoxFixture> m_boxes;
    // Declared last, so that destroying the test object would also drop the window before the
    // fixtures, the same order as in cleanup().
    std::unique_ptr<QualityControl> m_window;
};

// The window is not opened here, because some tests must first store settings or write the list
// file that the window will read.
void TestQualityControl::init()
{
    m_list = std::make_unique<QualityListFixture>();
    m_boxes = std::make_unique<MessageBoxFixture>();
}

// A window's reader outlives it; each test lets it run, so that it never reads the
// next test's list.
void TestQualityControl::cleanup()
{
    if (m_window)
        QTRY_VERIFY(m_window->hasReadList());
    // The window goes first: closing it writes the list file, which needs the folder held by
    // m_list.
    m_window.reset();
    m_boxes.reset();
    m_list.reset();
}

// As the main window does right after building it.
void TestQualityControl::openWindow()
{
    m_window = std::make_unique<QualityControl>(nullptr);
    // The labels decide how many columns the table has, so they are set before a test puts entries
    // into the model.
    m_window->setHeaderLabels(sampleTableHeaderLabels());
    m_window->setResultUnderLabels(illuminantNames());
    m_window->show();
    // Mouse clicks need a window that is on screen. Waiting can process events, so the window's
    // list reader may already run here.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestQualityControl::clickRow(int row)
{
    QTableWidget *list = table();
    // visualRect() answers in viewport coordinates, so the click is sent to the viewport and not
    // to the table. The name column exists even under the shortened header of
    // shortHeaderLeavesColumnsEmpty().
    const QRect cell = list->visualRect(list->model()->index(row, nameColumn));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

// Selects the name cells in the order given, so a test can show that a command does not depend on
// selection order. Each row must already have a name item.
void TestQualityControl::selectRows(const QVector<int> &rows)
{
    table()->clearSelection();
    for (int row : rows)
        table()->item(row, nameColumn)->setSelected(true);
}

// The standard takes row 0, so sample Si lands on row i: a call with 3 gives Std, S1, S2 and S3 on
// rows 0 to 3.
void TestQualityControl::addStandardAndSamples(int samples)
{
    kq::model().setStandarSample(peakedEntry(QStringLiteral("Std")));
    QVector<kq::SampleEx> entries;
    for (int i = 0; i < samples; ++i)
        entries << shiftedEntry(QStringLiteral("S%1").arg(i + 1));
    kq::model().addSamples(entries);
}

void TestQualityControl::rowsAreNumberedWithAndWithoutStandard()
{
    openWindow();
    kq::model().addSamples({shiftedEntry(QStringLiteral("A")),
                                            shiftedEntry(QStringLiteral("B")),
                                            shiftedEntry(QStringLiteral("C"))});
    QCOMPARE(columnTexts(table(), 0), (QStringList{"1", "2", "3"}));
    // Kept to show below that samples go on sharing one icon after the standard has moved them
    // down a row.
    const qint64 sampleIcon = table()->item(0, 0)->icon().cacheKey();
    QCOMPARE(table()->item(2, 0)->icon().cacheKey(), sampleIcon);

    kq::model().setStandarSample(peakedEntry(QStringLiteral("Std")));
    QCOMPARE(columnTexts(table(), 0), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(columnTexts(table(), nameColumn), (QStringList{"Std", "A", "B", "C"}));
    // This icon is made separately and has its own cache key, so here the drawn pixels are
    // compared instead.
    const QImage diamond = QIcon(QStringLiteral(":/Resource/014-diamond.png")).pixmap(16).toImage();
    QCOMPARE(table()->item(0, 0)->icon().pixmap(16).toImage(), diamond);
    QCOMPARE(table()->item(1, 0)->icon().cacheKey(), sampleIcon);

    QStringList labels;
    for (int column = 0; column < table()->columnCount(); ++column)
        labels << table()->horizontalHeaderItem(column)->text();
    QCOMPARE(labels, sampleTableHeaderLabels());
    // Pins the column count that the fixed column numbers in the other tests depend on.
    QCOMPARE(labels.size(), 12);
}

// Two batches whose names differ only at their ends can be told apart: the name column
// fits the longest name, Latin or Chinese, and each name cell carries its whole name as a
// tool tip; a short list keeps the column's starting width.
void TestQualityControl::namesShowWhole()
{
    openWindow();
    const int startWidth = table()->columnWidth(nameColumn);
    kq::model().addSample(shiftedEntry(QStringLiteral("A")));
    QCOMPARE(table()->columnWidth(nameColumn), startWidth);
    const QStringList names{QStringLiteral("Sunflower batch 2026-12-17 first shift"),
                            QStringLiteral("Sunflower batch 2026-12-17 second shift"),
                            QStringLiteral("向日葵黄 第二批 2026年12月17日 夜班")};
    for (const QString &name : names)
        kq::model().addSample(shiftedEntry(name));
    const QFontMetrics metrics(table()->font());
    // No standard is set and row 0 holds A, so names[0] is on row 1.
    for (int row = 1; row <= names.size(); ++row) {
        const QTableWidgetItem *item = table()->item(row, nameColumn);
        QCOMPARE(item->text(), names[row - 1]);
        QCOMPARE(item->toolTip(), names[row - 1]);
        // The width must exceed the text's own width, since a cell also needs room for its
        // margins.
        QVERIFY2(table()->columnWidth(nameColumn) > metrics.horizontalAdvance(item->text()), qPrintable(item->text()));
    }
}

void TestQualityControl::emptyListShowsPlainStandard()
{
    openWindow();
    kq::model().setStandarSample(peakedEntry(QStringLiteral("Std")));
    // Shows that the tool tip was set, so that finding it empty at the end proves it was cleared.
    QVERIFY(!child("widget_standard")->toolTip().isEmpty());
    // deleteSample() counts as the table does: with a standard set, index 0 is the standard and 1
    // the first sample.
    kq::model().deleteSample(0);
    QCOMPARE(table()->rowCount(), 0);
    QCOMPARE(child("widget_standard")->palette().color(QPalette::Base), QColor(0xEC, 0xE8, 0xE4));
    QCOMPARE(child("widget_standard")->toolTip(), QString());
}

// The shown values are the model's; the table only formats them.
void TestQualityControl::cellsShowTheEntryUnderTheChosenIlluminant()
{
    openWindow();
    kq::model().setStandarSample(peakedEntry(QStringLiteral("Std")));
    kq::model().addSample(shiftedEntry(QString()));
    const kq::SampleEx &sample = kq::model().samples().at(0);
    const tx::sample &record = sample.sample();
    // The sample is on row 1 and so has number 2. The swatch has no text, and an entry without a
    // name shows the name of its colour. Seven values, the meta value and the visible flag
    // complete the 12 columns.
    QStringList expected = {QStringLiteral("2"), QString(), kq::SampleEx::colorName(record.rgb1)};
    for (int i = 0; i < 7; ++i)
        expected << QString::number(record.res1[i], 'f', 2);
    expected << QString::number(record.meta, 'f', 4) << QStringLiteral("1");
    for (int column = 0; column < 12; ++column) {
        const QTableWidgetItem *item = table()->item(1, column);
        QCOMPARE(item ? item->text() : QString(), expected.at(column));
        if (item)
            QCOMPARE(bool(item->flags() & Qt::ItemIsEditable), column == visibleColumn);
        // Nothing in the standard's row can be edited, not even its visible cell.
        QVERIFY(!(table()->item(0, column) && (table()->item(0, column)->flags() & Qt::ItemIsEditable)));
    }
    const QTableWidgetItem *swatch = table()->item(1, 1);
    QVERIFY(swatch);
    QCOMPARE(swatch->background().color(), sample.color(0));
    QCOMPARE(swatch->toolTip(), sample.color(0).name());
    // Enabled but neither selectable nor editable, so a swatch takes no part in choosing rows.
    QCOMPARE(swatch->flags(), Qt::ItemIsEnabled);
    QCOMPARE(child("widget_standard")->palette().color(QPalette::Base),
             kq::model().standarSamples().at(0).color(0));
}

void TestQualityControl::illuminantButtonsSwitchTheShownValues()
{
    // Stored before openWindow(), which passes illuminantNames() to the window for the button
    // texts.
    m_list->setSetting(QStringLiteral("Illuminant/illuminant1"), IlluminantD65);
    m_list->setSetting(QStringLiteral("Illuminant/illuminant2"), IlluminantA);
    m_list->setSetting(QStringLiteral("Illuminant/illuminant3"), IlluminantTL84);
    openWindow();
    QCOMPARE(static_cast<QRadioButton *>(child("radioButton_illuminant_3"))->text(), QStringLiteral("TL84"));
    kq::model().setStandarSample(peakedEntry(QStringLiteral("Std")));
    kq::model().addSample(shiftedEntry(QString()));
    // The spy starts after the list is filled, so it counts just the rebuild caused by the click.
    QSignalSpy rebuilt(&kq::model(), &kq::QualityControlEx::visibleChanged);

    QTest::mouseClick(child("radioButton_illuminant_3"), Qt::LeftButton);
    // Button ids start at 0, so the third button has id 2.
    QCOMPARE(kq::model().checkedId(), 2);
    QCOMPARE(rebuilt.count(), 1);
    const kq::SampleEx &sample = kq::model().samples().at(0);
    const tx::sample &record = sample.sample();
    // Without a difference between the first and third illuminant, the cell checks below would
    // pass even if the table had not switched.
    QVERIFY(record.res3[1] != record.res1[1]);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(table()->item(1, 3 + i)->text(), QString::number(record.res3[i], 'f', 2));
    QCOMPARE(table()->item(1, 1)->toolTip(), sample.color(2).name());
    // A nameless entry keeps the name of its colour under the first illuminant.
    QCOMPARE(table()->item(1, nameColumn)->text(), kq::SampleEx::colorName(record.rgb1));
}

void TestQualityControl::rebuildAnnouncesVisibilityOnce()
{
    openWindow();
    addStandardAndSamples(3);
    QSignalSpy visibility(&kq::model(), &kq::QualityControlEx::visibleChanged);
    // The rebuild fills four visible cells; a single signal shows that these writes are not
    // announced cell by cell.
    kq::model().addSample(shiftedEntry(QStringLiteral("S4")));
    QCOMPARE(visibility.count(), 1);
    kq::model().setStandarSample(shiftedEntry(QStringLiteral("New")));
    // The spy's count runs on, so 2 means one more signal for the new standard.
    QCOMPARE(visibility.count(), 2);
    QCOMPARE(table()->rowCount(), 5);
}

// A table kept through changes of every kind shows what a window built afresh on the
// resulting list shows.
void TestQualityControl::changedListShowsAsInAFreshWindow()
{
    kq::QualityControlEx &model = kq::model();
    openWindow();
    // One change to the list; the text names the step when the comparison fails.
    struct Step
    {
        const char *what;
        std::function<void()> change;
    };
    // The steps build on one another, so inserting or moving one changes the rows that later steps
    // refer to.
    const Step steps[] = {
        {"samples added", [&] {
             model.addSamples({shiftedEntry(QStringLiteral("A")), shiftedEntry(QStringLiteral("B")),
                               shiftedEntry(QString())});
         }},
        {"a standard set", [&] { model.setStandarSample(peakedEntry(QStringLiteral("Std"))); }},
        {"a sample added", [&] { model.addSample(peakedEntry(QStringLiteral("D"))); }},
        {"a sample hidden in its cell", [&] { table()->item(2, visibleColumn)->setText(QStringLiteral("0")); }},
        {"another illuminant", [&] { QTest::mouseClick(child("radioButton_illuminant_3"), Qt::LeftButton); }},
        {"a long name added", [&] { model.addSample(shiftedEntry(QStringLiteral("Sunflower batch 2026-12-17 night"))); }},
        {"rows deleted", [&] {
             // The rows are now the standard, A, B, the nameless sample, D and the long name, so 2
             // and 5 remove B and the long name.
             selectRows({2, 5});
             m_window->on_toolButton_delete_clicked();
         }},
        {"a sample made the standard", [&] { model.setStandarSample(2); }},
        {"an entry changed in place", [&] {
             // Assigning into samples() goes past the model's own methods, so the values are
             // recalculated and the change announced by hand.
             model.samples()[0] = peakedEntry(QStringLiteral("A renamed"));
             model.recalculate();
             model.emitSampleChanged();
         }},
        {"the standard deleted", [&] { model.deleteSample(0); }},
        {"every sample deleted", [&] {
             // The step before removed the standard, so index 0 is a sample each time and the loop
             // empties the list.
             while (!model.samples().isEmpty())
                 model.deleteSample(0);
         }},
    };
    for (const Step &step : steps) {
        step.change();
        // Taken before the second window exists, so it can also show whether opening that window
        // disturbed the first.
        const QStringList followed = shownTable(m_window.get());
        auto fresh = std::make_unique<QualityControl>(nullptr);
        fresh->setHeaderLabels(sampleTableHeaderLabels());
        fresh->setResultUnderLabels(illuminantNames());
        fresh->show();
        QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
        // A new window fills its table at the model's next change; the third illuminant's
        // button makes one.
        if (static_cast<QRadioButton *>(child("radioButton_illuminant_3"))->isChecked())
            QTest::mouseClick(fresh->findChild<QRadioButton *>(QStringLiteral("radioButton_illuminant_3")), Qt::LeftButton);
        else
            fresh->updateTable();
        // The list file it reads is missing: the list is the model's.
        QTRY_VERIFY(fresh->hasReadList());
        // Both windows follow the same model; the kept one must look the same after the fresh one
        // was built and filled.
        QCOMPARE(followed, shownTable(m_window.get()));
        QVERIFY2(shownTable(fresh.get()) == followed, step.what);
        // Closing the fresh window writes qc.dat. The file is removed afterwards, so the next
        // step's window finds none and the model's list stays as it is.
        fresh.reset();
        QFile::remove(m_list->folder().filePath(QStringLiteral("qc.dat")));
    }
}

void TestQualityControl::markComparesTheShownTotal_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("mark");

    QTest::newRow("0.194 passes") << 0.194 << "0.19" << int(MatchMark);
    // The mark follows the rounded text: 0.1996 is below 0.20 but is shown as 0.20 and fails like
    // 0.20 itself, while 0.194 is shown as 0.19 and passes.
    QTest::newRow("0.1996 is shown 0.20 and fails") << 0.1996 << "0.20" << int(NoMatchMark);
    QTest::newRow("0.20 fails") << 0.20 << "0.20" << int(NoMatchMark);
    QTest::newRow("0.2049 is shown 0.20 and fails") << 0.2049 << "0.20" << int(NoMatchMark);
    QTest::newRow("0 passes") << 0.0 << "0.00" << int(MatchMark);
    // Every ordering comparison with NaN is false, so a rule written as "fails if too large" would
    // wrongly let this row pass.
    QTest::newRow("not a number fails") << qQNaN() << "nan" << int(NoMatchMark);
}

void TestQualityControl::markComparesTheShownTotal()
{
    QFETCH(double, total);
    QFETCH(QString, shown);
    QFETCH(int, mark);
    openWindow();
    addStandardAndSamples(1);
    // Overwrites the calculated total, which is index 6 of the values and shown in column 9. The
    // model does not announce such a write, hence the updateTable() call, which leaves the value
    // as set.
    kq::model().samples()[0].sample().res1[6] = total;
    m_window->updateTable();
    QCOMPARE(table()->item(1, totalColumn)->text(), shown);
    clickRow(1);
    QCOMPARE(int(shownMark(child("widget_result"))), mark);
    QCOMPARE(kq::model().currentRow(), 1);
    QCOMPARE(child("widget_sample")->toolTip(), table()->item(1, 1)->toolTip());
}

void TestQualityControl::toleranceIsReadAtEveryClick()
{
    openWindow();
    addStandardAndSamples(1);
    kq::model().samples()[0].sample().res1[6] = 0.25;
    m_window->updateTable();
    clickRow(1);
    QCOMPARE(int(shownMark(child("widget_result"))), int(NoMatchMark));
    // Nothing but the setting changes between the clicks: 0.25 fails at first and passes under
    // 0.3, so the tolerance cannot have been kept from the first click.
    m_list->setSetting(QStringLiteral("MatchColor/dE"), 0.3);
    clickRow(1);
    QCOMPARE(int(shownMark(child("widget_result"))), int(MatchMark));
}

void TestQualityControl::standardRowLeavesMarkAndSwatch()
{
    openWindow();
    addStandardAndSamples(1);
    // A total of 0.1 passes, so there is a mark that the click on the standard's row could wrongly
    // remove.
    kq::model().samples()[0].sample().res1[6] = 0.1;
    m_window->updateTable();
    clickRow(1);
    const QString sampleTip = child("widget_sample")->toolTip();
    clickRow(0);
    QCOMPARE(kq::model().currentRow(), 0);
    QCOMPARE(int(shownMark(child("widget_result"))), int(MatchMark));
    QCOMPARE(child("widget_sample")->toolTip(), sampleTip);
    // The two swatches differ, so the unchanged tool tip really means that the sample's colour
    // stayed.
    QVERIFY(sampleTip != table()->item(0, 1)->toolTip());
}

// The samples keep the differences of the last standard; without one there is nothing
// to pass or fail against.
void TestQualityControl::noStandardClearsTheMark()
{
    openWindow();
    addStandardAndSamples(1);
    kq::model().samples()[0].sample().res1[6] = 0.1;
    m_window->updateTable();
    clickRow(1);
    QCOMPARE(int(shownMark(child("widget_result"))), int(MatchMark));
    // Removes the standard, which moves the sample from row 1 to row 0 and gives it number 1. The
    // next click on row 0 therefore hits a sample: the swatch follows it, but no mark is shown.
    kq::model().deleteSample(0);
    QCOMPARE(columnTexts(table(), 0), QStringList{"1"});
    clickRow(0);
    QCOMPARE(int(shownMark(child("widget_result"))), int(NoMark));
    QCOMPARE(child("widget_sample")->toolTip(), table()->item(0, 1)->toolTip());
}

void TestQualityControl::shortHeaderLeavesColumnsEmpty()
{
    openWindow();
    // Four labels leave out the total and visible columns. A click then finds no total to judge
    // and shows no mark, and the sample's visible flag stays 1.
    m_window->setHeaderLabels(
        {QStringLiteral("Number"), QStringLiteral("Colors"), QStringLiteral("Name"), QStringLiteral("L*")});
    addStandardAndSamples(1);
    QCOMPARE(table()->columnCount(), 4);
    QCOMPARE(columnTexts(table(), nameColumn), (QStringList{"Std", "S1"}));
    clickRow(1);
    QCOMPARE(int(shownMark(child("widget_result"))), int(NoMark));
    QCOMPARE(kq::model().samples().at(0).sample().visible, 1);
}

void TestQualityControl::visibleCellWritesTheFlag_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("visible");

    QTest::newRow("0 hides") << "0" << 0;
    QTest::newRow("letters hide") << "abc" << 0;
    QTest::newRow("empty hides") << "" << 0;
    // The text is read as a decimal number and any value other than zero shows the sample. Read as
    // an integer, 0.5 would not convert and would hide it.
    QTest::newRow("0.5 shows") << "0.5" << 1;
    QTest::newRow("2 with spaces shows") << " 2 " << 1;
    QTest::newRow("-1 shows") << "-1" << 1;
}

void TestQualityControl::visibleCellWritesTheFlag()
{
    QFETCH(QString, typed);
    QFETCH(int, visible);
    openWindow();
    addStandardAndSamples(2);
    // Starts from the opposite flag, so the expected value can come only from the edit. Row 2 is
    // the sample at index 1.
    kq::model().samples()[1].sample().visible = 1 - visible;
    m_window->updateTable();
    QSignalSpy visibility(&kq::model(), &kq::QualityControlEx::visibleChanged);
    table()->item(2, visibleColumn)->setText(typed);
    QCOMPARE(kq::model().samples().at(1).sample().visible, visible);
    QCOMPARE(kq::model().samples().at(0).sample().visible, 1);
    QCOMPARE(visibility.count(), 1);
    // The cell keeps the text as typed; " 2 " is not rewritten as 1 although the flag becomes 1.
    QCOMPARE(table()->item(2, visibleColumn)->text(), typed);
}

void TestQualityControl::deleteGoesFromTheHighestRow()
{
    openWindow();
    addStandardAndSamples(3);
    // Rows 0, 2 and 3 are Std, S2 and S3. Deleting upwards from row 0 would shift the rest, so row
    // 2 would then be S3 and S2 would survive; from the highest row down, S1 remains.
    selectRows({0, 2, 3});
    m_window->on_toolButton_delete_clicked();
    QCOMPARE(entryNames(), QStringList{"S1"});
    QCOMPARE(columnTexts(table(), nameColumn), QStringList{"S1"});
}

void TestQualityControl::makeStandardUsesTheLowestRow()
{
    openWindow();
    addStandardAndSamples(4);
    selectRows({4, 2});
    m_window->on_toolButton_make_a_standard_clicked();
    // Row 2 is S2. It replaces the old standard and also stays among the samples.
    QCOMPARE(entryNames(), (QStringList{"standard S2", "S1", "S2", "S3", "S4"}));
}

void TestQualityControl::makeLastRowStandardTakesTheLastSample()
{
    openWindow();
    kq::model().addSamples(
        {shiftedEntry(QStringLiteral("A")), peakedEntry(QStringLiteral("Tree"))});
    // Unlike the make-a-standard command, this takes the last sample out of the list: Tree becomes
    // the standard and A alone is left.
    m_window->makeLastRowStandard();
    QCOMPARE(entryNames(), (QStringList{"standard Tree", "A"}));
    QCOMPARE(columnTexts(table(), 0), (QStringList{"1", "2"}));
}

void TestQualityControl::refusedCommands_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("hasStandard");
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString warning = QStringLiteral("Warning");
    const QString noItems = QStringLiteral("No items selected!");
    // The rows with nothing selected do have a standard, so the empty selection is the one reason
    // for refusal.
    QTest::newRow("make a standard, nothing selected")
        << "action_make_a_standard" << true << QVector<int>() << warning << noItems;
    QTest::newRow("delete, nothing selected")
        << "action_delete" << true << QVector<int>() << warning << noItems;
    QTest::newRow("save, nothing selected") << "action_save" << true << QVector<int>() << warning << noItems;
    QTest::newRow("metamerism, nothing selected")
        << "action_metamerism" << true << QVector<int>() << warning << noItems;
    // Row 0 is the standard. Having it in the selection is refused even though row 2 is a sample.
    QTest::newRow("metamerism with the standard row")
        << "action_metamerism" << true << QVector<int>{0, 2} << warning << noItems;
    QTest::newRow("metamerism without a standard")
        << "action_metamerism" << false << QVector<int>{1} << warning << "Please set a standard!";
    QTest::newRow("trends without a standard") << "action_trends" << false << QVector<int>{1} << "Critical"
                                               << "Please set a standard and a sample";
}

void TestQualityControl::refusedCommands()
{
    QFETCH(QString, action);
    QFETCH(bool, hasStandard);
    QFETCH(QVector<int>, rows);
    QFETCH(QString, title);
    QFETCH(QString, text);
    openWindow();
    if (hasStandard)
        addStandardAndSamples(2);
    else
        kq::model().addSamples(
            {shiftedEntry(QStringLiteral("S1")), shiftedEntry(QStringLiteral("S2"))});
    selectRows(rows);
    const QStringList before = entryNames();
    // Called before the trigger, because the box opens and has to be answered while trigger() is
    // still running.
    m_boxes->expect();
    m_window->findChild<QAction *>(action)->trigger();
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().at(0).title, title);
    QCOMPARE(m_boxes->seen().at(0).text, text);
    // A refused command must leave the list and its order as they were.
    QCOMPARE(entryNames(), before);
}

void TestQualityControl::swatchOnlySelectionIsNoSelection()
{
    openWindow();
    addStandardAndSamples(2);
    table()->clearSelection();
    // Column 1 is the swatch. It is selected straight in the selection model, and selectedRows()
    // must still report nothing, so the delete command asks for a selection and removes no sample.
    table()->selectionModel()->select(table()->model()->index(1, 1), QItemSelectionModel::Select);
    QVERIFY(m_window->selectedRows().isEmpty());
    m_boxes->expect();
    m_window->on_toolButton_delete_clicked();
    QCOMPARE(kq::model().samples().size(), 2);
}

void TestQualityControl::contextMenuOffersTheFiveCommands()
{
    openWindow();
    QStringList texts;
    // Emitting the signal stands in for a right click; the menu then opens as a popup that
    // whileOpen() reads and closes.
    whileOpen([this] { emit table()->customContextMenuRequested(QPoint(5, 5)); },
              [&texts](QWidget *open) {
                  for (const QAction *action : open->actions())
                      texts << action->text();
              });
    QCOMPARE(texts, (QStringList{"Make a Standard", "Metamerism", "Trends", "Save", "Delete"}));
}

void TestQualityControl::saveOpensTheSaveDialog()
{
    bool opened = false;
    // Starts as true, so the check below fails unless the dialog was really looked at.
    bool hasParent = true;
    // A QPointer turns null when its widget is destroyed, which is how the end of the dialog is
    // noticed.
    QPointer<QWidget> shown;
    {
        // The dialog lists the database's files; it gets a database of its own.
        const DatabaseFixture database;
        openWindow();
        addStandardAndSamples(2);
        selectRows({2});
        whileOpen([this] { m_window->findChild<QAction *>(QStringLiteral("action_save"))->trigger(); },
                  [&](QWidget *open) {
                      shown = open;
                      opened = qobject_cast<QualityControlSaveDialog *>(open) != nullptr;
                      hasParent = open->parentWidget() != nullptr;
                  });
        // The window has to be finished inside this scope, while the database fixture exists;
        // cleanup() would come too late.
        QTRY_VERIFY(m_window->hasReadList());
        m_window.reset();
    }
    // Set back before the checks, because a failed check leaves the function at once.
    tx::setApplicationFolder(m_list->folder().path());
    QVERIFY(opened);
    QVERIFY(!hasParent);
    // Destroyed once closed.
    QVERIFY(shown.isNull());
    QCOMPARE(entryNames(), (QStringList{"standard Std", "S1", "S2"}));
}

void TestQualityControl::metamerismShowsTheLowestSelectedSample()
{
    openWindow();
    addStandardAndSamples(3);
    // Selected out of order: the lowest row is 2, which is S2, the sample at index 1.
    selectRows({3, 2});
    m_window->findChild<QAction *>(QStringLiteral("action_metamerism"))->trigger();
    Metamerism *metamerism = nullptr;
    // The window is a top-level widget that the test has no pointer to, so it is searched for by
    // type.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<Metamerism *>(window))
            metamerism = found;
    QVERIFY(metamerism);
    QVERIFY(metamerism->isVisible());
    const tx::sample &second = kq::model().samples().at(1).sample();
    QCOMPARE(metamerism->findChild<QLabel *>(QStringLiteral("label_sample"))->text(), QStringLiteral("S2"));
    QCOMPARE(metamerism->findChild<QLabel *>(QStringLiteral("label_ill_1_dE_value"))->text(),
             QString::number(second.res1[6], 'f', 2));
    metamerism->close();
    // Reused on the next opening.
    selectRows({1});
    // The pointer found above is used again, so this also shows that closing did not destroy the
    // window and that it is filled anew.
    m_window->findChild<QAction *>(QStringLiteral("action_metamerism"))->trigger();
    QCOMPARE(metamerism->findChild<QLabel *>(QStringLiteral("label_sample"))->text(), QStringLiteral("S1"));
    metamerism->close();
}

void TestQualityControl::trendsShowThreeComponents()
{
    openWindow();
    addStandardAndSamples(2);
    QString title;
    QStringList plotted;
    // No row is selected here; trends need a standard and samples, not a selection.
    whileOpen([this] { m_window->findChild<QAction *>(QStringLiteral("action_trends"))->trigger(); },
              [&](QWidget *open) {
                  title = open->windowTitle();
                  // A failed check inside this lambda returns to whileOpen(), which still closes
                  // the dialog.
                  QVERIFY(open->windowFlags() & Qt::WindowCloseButtonHint);
                  QVERIFY(!(open->windowFlags() & Qt::WindowMinimizeButtonHint));
                  for (const LabTrends *view : open->findChildren<LabTrends *>()) {
                      QStringList texts;
                      int markers = 0;
                      for (const QGraphicsItem *item : view->scene()->items()) {
                          if (const auto *text = qgraphicsitem_cast<const QGraphicsSimpleTextItem *>(item))
                              texts << text->text();
                          // Each sample is drawn as one rectangle, so two samples give 2 markers
                          // in a view and, with its label, a text such as dL:2.
                          markers += qgraphicsitem_cast<const QGraphicsRectItem *>(item) ? 1 : 0;
                      }
                      plotted << QStringLiteral("%1:%2").arg(texts.join(QString())).arg(markers);
                  }
              });
    QCOMPARE(title, QStringLiteral("LabTrendsView"));
    QCOMPARE(plotted, (QStringList{"dL:2", "da:2", "db:2"}));
}

void TestQualityControl::textsFollowTheLanguage()
{
    openWindow();
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(":/Language/Tintrix_zh.qm")));
    QCoreApplication::installTranslator(&chinese);
    m_window->updateLanguage();
    // Removed before the checks, which read texts already stored in the widgets. Later tests then
    // run untranslated even if one of the checks fails.
    QCoreApplication::removeTranslator(&chinese);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("质量控制"));
    QCOMPARE(static_cast<QLabel *>(child("label_result_under"))->text(), QStringLiteral("光源"));
    QCOMPARE(m_window->findChild<QAction *>(QStringLiteral("action_make_a_standard"))->text(),
             QStringLiteral("制作标样"));
    QCOMPARE(table()->horizontalHeaderItem(0)->text(), QStringLiteral("编号"));
    QCOMPARE(static_cast<QRadioButton *>(child("radioButton_illuminant_1"))->text(), illuminantNames().at(0));
}

// The saved list comes back from the event loop after the window is built; a window closed
// before that must leave the file as it was, and the list still comes back. No event is
// processed between building and closing, so the reader cannot have run.
void TestQualityControl::closeBeforeTheListIsReadKeepsTheFile()
{
    const QByteArray saved
        = listBytes({peakedEntry(QStringLiteral("Std"))}, {shiftedEntry(QStringLiteral("S1"))});
    QVERIFY(m_list->folder().writeFile(QStringLiteral("qc.dat"), saved));
    // Built without openWindow(), because waiting for the window to appear could process events
    // and let the reader run.
    m_window = std::make_unique<QualityControl>(nullptr);
    m_window->show();
    QVERIFY(!m_window->hasReadList());
    m_window.reset();
    QCOMPARE(fileBytes(qcFilePath()), saved);
    // The reader fills the model although the window is gone. Waiting here also matters because
    // cleanup() has no window left to wait for.
    QTRY_COMPARE(entryNames(), (QStringList{"standard Std", "S1"}));
}

void TestQualityControl::listIsSavedAtCloseAndWhenTheDatabaseEndsTheProgram()
{
    QVERIFY(m_list->folder().writeFile(QStringLiteral("qc.dat"),
                                       listBytes({peakedEntry(QStringLiteral("Std"))}, {})));
    openWindow();
    // The saved standard must have arrived before the sample is added, or the reader could still
    // change the list afterwards.
    QTRY_COMPARE(table()->rowCount(), 1);
    kq::model().addSample(shiftedEntry(QStringLiteral("S1")));

    // No colour database in the folder: opening it ends the program.
    int endStatus = 0;
    // The handler records the exit status, so the test goes on after the point where the program
    // would end.
    installProgramEnd([&endStatus](int status) { endStatus = status; });
    m_boxes->expect();
    // The warning must appear; Qt Test fails a test whose announced message does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^OPen sql failed!")));
    kq::TxSql::instance().open();
    // Cleared before the first check can leave the function, since the lambda refers to the local
    // endStatus.
    tx::setFatalStopHandler({});
    QCOMPARE(endStatus, EXIT_FAILURE);
    const QByteArray expected
        = listBytes(kq::model().standarSamples(), kq::model().samples());
    // The window is still open, so this file was written on the way to ending the program and not
    // by a close.
    QCOMPARE(fileBytes(qcFilePath()), expected);

    // Index 1 is S1, behind the standard. The list now differs from the saved one, so the last
    // comparison proves that closing wrote the file again.
    kq::model().deleteSample(1);
    m_window.reset();
    QCOMPARE(fileBytes(qcFilePath()), listBytes(kq::model().standarSamples(), {}));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestQualityControl)
#include "TestQualityControl.moc"
