/*
 * Exercises the application's main window from the outside with Qt Test: a test prepares database
 * rows, settings or model entries, builds a MainWindow, triggers its actions by object name and
 * then inspects widgets, the model, message boxes and opened files. The helpers at the top find
 * widgets and measure sizes, so the tests themselves read as steps and expectations. State that
 * outlives a window is shared between tests: the model behind model(), the working directory, the
 * local-file opener and the database connection, which is why init() and cleanup() rebuild and
 * undo it around each run. Order matters inside a test: rows and language are set before the
 * window is built when it has to read them at start, and expected dialogs or message boxes are
 * announced before the action that opens them, because that action blocks until they close.
 */
#include "ApproachSearch.h"
#include "AutoColorMatchEx.h"
#include "AutomaticColorMatching.h"
#include "CIEYxyDiagram.h"
#include "CIEYxyView.h"
#include "Characterization.h"
#include "ColorantFixtures.h"
#include "ColorStrengthDialog.h"
#include "ColorSystem.h"
#include "Configure.h"
#include "CreateDatabase.h"
#include "DataBaseManager.h"
#include "DatabaseFixture.h"
#include "FileDialog.h"
#include "FormulaSaveDlg.h"
#include "FormulationByCombinations.h"
#include "KeyboardDialog.h"
#include "LabCrossView.h"
#include "LabCrossView_.h"
#include "MainWindow.h"
#include "MenuLayoutFile.h"
#include "MessageBoxFixture.h"
#include "ModalDialog.h"
#include "OpacityCalculate.h"
#include "OpenLocalFile.h"
#include "QualityControl.h"
#include "QualityControlEx.h"
#include "QualityControlSaveDialog.h"
#include "Settings.h"
#include "SpectralCurveView.h"
#include "Spectrometernew.h"
#include "TestRecipe.h"
#include "TxSql.h"
#include "Warehouse.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDataStream>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

using kq::model;

// The model is one object for the whole process, so samples or a standard left by one test would
// show up in the next window. Both init() and cleanup() call this, which also protects windows
// built between two tests, in a data function.
void resetModel()
{
    model().clear();
}

// Looks among the window's direct children, where the form puts its actions, so an action of the
// same name inside a dock or child window is not returned. The result is null for an unknown name,
// and many callers dereference it at once, so a misspelt name crashes instead of failing a check.
QAction *action(MainWindow &window, const QString &name)
{
    return window.findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

// Turns a menu or tool bar into a list that can be compared in one go. Separators have no useful
// name and become "|", so the order of the entries and their grouping are both checked.
QStringList actionNames(const QList<QAction *> &actions)
{
    QStringList names;
    for (const QAction *entry : actions)
        names << (entry->isSeparator() ? QStringLiteral("|") : entry->objectName());
    return names;
}

// Searches the whole widget tree by object name and works for a hidden dock too, which the tests
// need because this dock starts hidden.
QDockWidget *automaticMatchingDock(MainWindow &window)
{
    return window.findChild<QDockWidget *>(QStringLiteral("automaticColorMatchingDock"));
}

QDockWidget *spectralDock(MainWindow &window)
{
    return window.findChild<QDockWidget *>(QStringLiteral("spectralCurveDock"));
}

// The main splitter is the content of the central scroll area, not the central widget itself. The
// scroll area has to exist, since its result is used unchecked; if it holds something other than a
// splitter, the cast yields null and the caller's QVERIFY can report it.
QSplitter *mainSplitterOf(MainWindow &window)
{
    return qobject_cast<QSplitter *>(
        window.findChild<QScrollArea *>(QStringLiteral("centralScrollArea"))->widget());
}

// The chart area has no parent, so it cannot be reached through the window and is looked up among
// the application's top-level widgets, hidden ones included. The first match is returned, so a
// test must not keep two main windows alive when it calls this. Null means that there is no such
// area.
QMdiArea *chartArea()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *area = qobject_cast<QMdiArea *>(widget))
            return area;
    }
    return nullptr;
}

// The search starts from the QualityControl child so that a table with the same object name in
// another window is not picked up. Both lookups must succeed, because neither result is checked
// here.
QTableWidget *qualityTable(MainWindow &window)
{
    return window.findChild<QualityControl *>()->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
}

// The position in the returned list equals the column number, and callers rely on that: they pass
// indexOf() of a label on as a column. Every column must have a header item, since a column
// without one gives a null pointer here.
QStringList headerLabels(QTableWidget *table)
{
    QStringList labels;
    for (int column = 0; column < table->columnCount(); ++column)
        labels << table->horizontalHeaderItem(column)->text();
    return labels;
}

// Used before and after an action to see what it opened. Pop-up menus are top-level widgets as
// well, so they are left out; otherwise an open menu would count as a new window. The order is
// that of topLevelWidgets() and carries no meaning.
QVector<QWidget *> visibleWindowsBesides(const QWidget *window)
{
    QVector<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // A widget drawn in a graphics scene counts as top-level without being a window.
        if (widget != window && widget->isVisible() && !qobject_cast<QMenu *>(widget)
            && !widget->graphicsProxyWidget())
            windows << widget;
    }
    return windows;
}

// Three conditions together mean that the picture fits exactly: same size, same place, no scroll
// bars. Size alone would not do, since a scrolled picture has the right size too. With a viewport
// of 500 x 400 the drawn items must measure 500 x 400 and map to the rectangle at 0,0 with that
// size.
void verifyPictureFillsTheView(QGraphicsView *view)
{
    const QRectF drawn = view->scene()->itemsBoundingRect();
    QCOMPARE(drawn.size(), QSizeF(view->viewport()->size()));
    QCOMPARE(view->viewportTransform().mapRect(drawn), QRectF(view->viewport()->rect()));
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    QVERIFY(!view->verticalScrollBar()->isVisible());
}

// A maximized window on a 1366 x 768 screen: a 40 px task bar and a title bar of 38 leave
// it this much.
const QSize laptopWindow(1366, 768 - 40 - 38);

// Brings the window to 1366 x 690, the room computed above. The tests do not call show() first, so
// the wait relies on the window showing itself when built. It also comes up maximized, and
// showNormal() has to come before resize() for the new size to hold. A window that cannot shrink
// that far fails the last comparison after its timeout.
void showOnLaptopScreen(MainWindow &window)
{
    // QVERIFY returns from this helper alone. The failure is recorded, but the calling test goes
    // on with its next line; the same holds for the other verify helpers.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showNormal();
    window.resize(laptopWindow);
    QTRY_COMPARE(window.size(), laptopWindow);
}

// Checks both what the window could shrink to and what it is now. It expects showOnLaptopScreen()
// to have set the size before the test opened its docks.
void verifyFitsLaptopScreen(MainWindow &window)
{
    // expandedTo() takes the larger value on each side separately: a hint of 900 x 500 and a
    // minimum of 1000 x 400 give 1000 x 500. Either of the two can be the one that keeps a window
    // large.
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    QVERIFY2(least.width() <= laptopWindow.width() && least.height() <= laptopWindow.height(),
             qPrintable(QStringLiteral("least size %1 x %2").arg(least.width()).arg(least.height())));
    // Opening a dock can push a window beyond the size it was given, so the size is compared once
    // more after the docks are open.
    QCOMPARE(window.size(), laptopWindow);
}

// One row for each language of the program.
void addLanguageRows()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 0;
    QTest::newRow("Chinese") << 1;
}

// Why a window opened from the menus would not fit a maximized laptop window: its least
// size or its size beyond the screen's room; empty when it fits.
QString laptopMisfit(const QWidget *shown)
{
    // The larger of hint and explicit minimum on each side, as in verifyFitsLaptopScreen(),
    // because a dialog may set just one of them.
    const QSize least = shown->minimumSizeHint().expandedTo(shown->minimumSize());
    const auto within = [](QSize size) {
        return size.width() <= laptopWindow.width() && size.height() <= laptopWindow.height();
    };
    // A window passes when both sizes stay within 1366 x 690. One with a small least size that
    // opens at 1400 x 600 is still a misfit, since the user would see it cut at first.
    if (within(least) && within(shown->size()))
        return QString();
    return QStringLiteral("%1: least %2 x %3, size %4 x %5")
        .arg(QLatin1String(shown->metaObject()->className()))
        .arg(least.width()).arg(least.height()).arg(shown->width()).arg(shown->height());
}

// The same for a window shown on its own, and for the sub-windows of the chart area.
QStringList shownWindowMisfits(QWidget *shown)
{
    // A window that does not appear is reported as a misfit of its own and its size is not judged,
    // because the size of an unexposed window may not be the final one.
    if (!QTest::qWaitForWindowExposed(shown))
        return {QStringLiteral("%1 not shown").arg(QLatin1String(shown->metaObject()->className()))};
    // Windows that fit add empty strings to the list, so callers remove those before they test it
    // for emptiness.
    QStringList misfits{laptopMisfit(shown)};
    for (QMdiSubWindow *sub : shown->findChildren<QMdiSubWindow *>())
        misfits << laptopMisfit(sub);
    return misfits;
}

// Every column of the table can be scrolled into its viewport, which shows in the window.
void verifyColumnsReachable(MainWindow &window, QTableWidget *table)
{
    // A hidden table would have a meaningless viewport, and the loop scrolls to cells of row 0, so
    // at least one row must exist. Tests put a standard into the model first for that reason.
    QVERIFY(table->isVisible());
    QVERIFY(table->rowCount() > 0);
    for (int column = 0; column < table->columnCount(); ++column) {
        table->scrollTo(table->model()->index(0, column));
        // The left edge of the column in viewport coordinates after scrolling. It has to lie
        // within the viewport, so at a width of 300 the values 0 to 299 pass and 300 fails. The
        // right edge is not checked: a column wider than the viewport still counts as reachable.
        const int left = table->columnViewportPosition(column);
        QVERIFY2(left >= 0 && left < table->viewport()->width(), qPrintable(QString::number(column)));
    }
    // Being scrollable is not enough when the table itself lies outside the window, as it could
    // inside the central scroll area. The viewport is therefore mapped to window coordinates and
    // has to overlap the window at least in part.
    const QRect shown(table->viewport()->mapTo(&window, QPoint(0, 0)), table->viewport()->size());
    QVERIFY(QRect(QPoint(0, 0), window.size()).intersects(shown));
}

// The window's own labels, buttons and table headers, and the names in its boxes, that
// show less than their text.
// Widgets held at a size of 1 or less are hidden by design and do not count.
QStringList cutTexts(QWidget *window)
{
    // Goes through the visible descendants and compares the room each one asks for with the room
    // it has. The result lists readable descriptions, so that a failing test prints which text is
    // cut and by how much.
    QStringList cut;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->maximumWidth() <= 1)
            continue;
        // Stays empty for widgets of other kinds and for labels that wrap, because a wrapping
        // label may be narrower than its text and still show it whole.
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->wordWrap() ? QString() : label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        else if (auto *box = qobject_cast<QComboBox *>(widget))
            text = box->currentText();
        // The hint includes margins and icons besides the text, so a widget with a hint of 90 at a
        // width of 80 is reported. For a combo box the hint follows the box's size policy for its
        // contents and not the current text alone.
        if (!text.isEmpty() && widget->sizeHint().width() > widget->width())
            cut << QStringLiteral("%1 \"%2\" %3 < %4").arg(widget->objectName(), text).arg(widget->width())
                       .arg(widget->sizeHint().width());
        // Headers are none of the kinds above, so they arrive here with an empty text and are
        // judged section by section. Vertical headers are skipped.
        auto *header = qobject_cast<QHeaderView *>(widget);
        if (!header || header->orientation() != Qt::Horizontal)
            continue;
        for (int section = 0; section < header->count(); ++section) {
            // A section is cut when its own hint exceeds its size, for example 80 against 60.
            // Headers are reported under the name of the table that owns them, which is easier to
            // find than a header's own name.
            if (!header->isSectionHidden(section) && header->sectionSizeHint(section) > header->sectionSize(section))
                cut << QStringLiteral("%1 header \"%2\"").arg(header->parent()->objectName(),
                                                              header->model()->headerData(section, Qt::Horizontal).toString());
        }
    }
    return cut;
}

// Names of the table's column that its item delegate cannot show whole, or that carry no
// tool tip with the whole name.
QStringList cutNames(QTableWidget *table, int column)
{
    // Asks the delegate for the width of each row, including rows scrolled out of view, so a long
    // name at the end of a long list is found too.
    QStringList cut;
    QStyleOptionViewItem option;
    option.initFrom(table->viewport());
    // initFrom() takes palette and font metrics from the widget but does not set the option's
    // font, and the delegate measures text with that font. Without this line the widths would
    // belong to the default font instead of the table's.
    option.font = table->font();
    for (int row = 0; row < table->rowCount(); ++row) {
        const QModelIndex index = table->model()->index(row, column);
        const QString name = index.data().toString();
        // Two separate demands: the cell is wide enough, and the tool tip repeats the name. A name
        // that fits but has no matching tool tip is listed as well.
        if (table->itemDelegate()->sizeHint(option, index).width() > table->columnWidth(column)
            || index.data(Qt::ToolTipRole).toString() != name)
            cut << name;
    }
    return cut;
}

// Builds a flat curve: the whole reflectance array gets the same level, so two entries with
// different levels, such as 50 and 45, are sure to differ. The entry is marked as having a
// spectrum, as visible and as coming from a measurement.
kq::SampleEx spectrumEntry(const QString &name, double level)
{
    tx::sample record;
    std::fill(std::begin(record.reflectance), std::end(record.reflectance), level);
    record.flag_spec = 1;
    record.visible = 1;
    return kq::SampleEx(name, record, kq::OriginMeasurement);
}

// Plays the user in the open keyboard dialog. It must run while that dialog is the active modal
// widget, which is the case inside a ModalDialog callback; anywhere else the QVERIFY fails. The
// closing click on OK lets the blocked trigger() in the test return.
void typeEntry(const QString &name, const QString &value, bool coordinates)
{
    auto *dialog = qobject_cast<tx::gui::KeyboardDialog *>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->setText(name);
    if (coordinates) {
        // The coordinate fields are on the second tab, so it is brought to the front before they
        // are filled. The three fields get the same value: "40" means 40, 40, 40.
        dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
        for (int i = 1; i <= 3; ++i)
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_position_%1").arg(i))->setText(value);
    } else {
        // One field for each 10 nm from 400 to 710, both ends included, which makes 32 fields.
        // They are found by the wavelength in their object name, such as lineEdit_400nm.
        for (int wavelength = 400; wavelength <= 710; wavelength += 10)
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_%1nm").arg(wavelength))->setText(value);
    }
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
}

// The form's actions: object name, text, tool tip ("" for the default), whether the form
// shows it and enables it, and whether it has an icon.
struct ActionRow
{
    const char *name;
    const char *text;
    const char *toolTip;
    bool visible;
    bool enabled;
    bool hasIcon;
};

// One row for each of the 33 actions; formHasEveryActionInItsPlace() also compares that count, so
// a new action needs both a row here and a new number there. The enabled flag is what the form
// sets, independent of visibility: action_file is hidden and yet listed as enabled.
const ActionRow actionRows[] = {
    {"action_keyboard", "Keyboard", "keyboard", true, true, true},
    {"action_configure", "Configure", "configure", true, true, true},
    {"action_qualityControl", "QualityControl", "qualityControl", false, false, true},
    {"action_spectrometer", "Spectrometer", "spectrometer", false, false, true},
    {"action_formulation_by_combinations", "FormulationByCombinations", "formulationByCombinations", false, true, true},
    {"action_characterization", "Characterization", "characterization", true, true, true},
    {"action_file", "File", "file", false, true, true},
    {"action_chinese", "Chinese", "chinese", true, true, true},
    {"action_english", "English", "english", true, true, true},
    {"action_spectralCurve", "SpectralCurve", "spectralCurve", true, true, true},
    {"action_calculate_W1_and_Y1", "Calculate W1 and Y1", "calculate W1 and Y1", true, true, false},
    {"action_changeLog", "ChangeLog", "changeLog", false, true, true},
    {"action_about", "About", "about", true, true, true},
    {"action_color_strength", "Color strength", "color strength", true, true, false},
    {"action_help_document", "Help document", "help document", true, true, true},
    {"action_automatic_manual_formula", "Automatic/Manual formula", "Automatic/Manual formula", false, false, true},
    {"action_correction_formula", "Correction formula", "correction formula", true, true, true},
    {"action_labCross", "LabCross", "labCross", true, true, true},
    {"action_approach_search", "ApproachSearch", "approachSearch", true, true, true},
    {"actionBy_Concentration", "By Concentration...", "", true, true, false},
    {"actionBy_WaveLength", "By WaveLength", "", true, true, false},
    {"action_fitting_ks", "K&S Fitting", "", false, true, true},
    {"action_automatic_color_matching", "Automatic color matching", "Automatic color matching", true, true, true},
    {"actionModify_DataBases", "Modify DataBases", "", true, true, true},
    {"actionCIE_Yxy_Diagram", "CIE Yxy Diagram", "", true, true, true},
    {"actionOpacity_Calculate", "Opacity Calculate", "", true, true, false},
    {"actionR457", "R457", "", true, true, false},
    {"actionWIE_313", "WIE 313", "", true, true, false},
    {"actionYI313", "YI 313", "", true, true, false},
    {"actionYI_D1925", "YI D1925", "", true, true, false},
    {"actionWI_CIE", "WI CIE", "", true, true, false},
    {"action_spectrometers", "Spectrometers", "", false, true, true},
    {"actionTest_Recipe", "Modify  Recipe", "", true, true, true},
};

} // namespace

// The main window on a fresh application folder with a colour database of the schema; the
// working directory, where the layout file and the log go, is that folder too.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each plain test and each data row. A slot
    // ending in _data fills the rows for the test of the same name, and it runs once before the
    // first init() of that test, so it cannot count on m_database or m_boxes.
    void init();
    void cleanup();
    void formHasEveryActionInItsPlace();
    void firstStartShowsTreeQualityControlAndCurves();
    void layoutSurvivesARestart();
    void firstStartShowsTheDifferenceBesideTheCurves();
    void damagedLayoutFileIsIgnored_data();
    void damagedLayoutFileIsIgnored();
    void statusMessagesCarryTheirTime();
    void typedEntriesBecomeTheStandardAndSamples();
    void standardRecordFromTheTreeBecomesTheStandard();
    void colorantFileFromTheTreeReachesTheFormulation();
    void aboutBoxHasOneOkButton();
    void strengthAndLabCrossNeedAStandardAndASample_data();
    void strengthAndLabCrossNeedAStandardAndASample();
    void strengthAndLabCrossOpenTheirDialogs();
    void cieDiagramNeedsTheYxySystem();
    void cieDiagramFirstShowsTheWholePicture();
    void subWindowsAreCentredInTheChartArea_data();
    void subWindowsAreCentredInTheChartArea();
    void opacityStartsAMeasurementEachTime();
    void searchAndRecipeTestOpenModeless();
    void fileBrowsersAndDatabaseEditorOpen();
    void spectralCurveActionFloatsTheDock();
    void changeLogAndManualsOpenThroughTheSystem_data();
    void changeLogAndManualsOpenThroughTheSystem();
    void releaseNotesNameReachableEntries();
    void missingFilesOpenNothing();
    void manualThatDoesNotOpenNamesItsPath_data();
    void manualThatDoesNotOpenNamesItsPath();
    void actionsOfMissingWindowsDoNothing();
    void automaticColorMatchingActionTogglesItsDock();
    void measurementWithAutoMatchStartsOneRun();
    void settingsOkRefreshesTheWindow();
    void heldDatabaseAtStartIsShownAndReadOnceFree();
    void settingsOkOnAHeldDatabaseKeepsTheLists();
    void languageAtStart_data();
    void languageAtStart();
    void languageSwitchIsKeptForTheNextStart();
    void closingClosesWindowsWithoutParent();
    void everyDockFitsALaptopScreen_data();
    void everyDockFitsALaptopScreen();
    void menuWindowsFitALaptopScreen_data();
    void menuWindowsFitALaptopScreen();
    void innerDialogsFitALaptopScreen_data();
    void innerDialogsFitALaptopScreen();
    void matchingResultsShowOnALaptopScreen_data();
    void matchingResultsShowOnALaptopScreen();
    void floatedDocksStayOnTheScreen_data();
    void floatedDocksStayOnTheScreen();
    void namesAndLabelsShowWhole_data();
    void namesAndLabelsShowWhole();

private:
    // Owns the temporary folder and the database in it for one test run. It exists from init() to
    // cleanup(), and the working directory points into its folder during that time.
    std::unique_ptr<DatabaseFixture> m_database;
    // Answers message boxes that would otherwise block the test, and keeps what they showed. A
    // test announces the answer with expect() before the action and reads seen() after it.
    std::unique_ptr<MessageBoxFixture> m_boxes;
    // The URLs handed to the opener that init() installs, in the order of the calls. An empty list
    // shows that nothing was opened.
    QVector<QUrl> m_opened;
};

// The folder must exist before it can become the working directory, and both must be ready before
// a test builds a window, which reads its database and layout file at start. A failed QVERIFY here
// makes Qt Test skip the test function.
void TestMainWindow::init()
{
    resetModel();
    m_database = std::make_unique<DatabaseFixture>();
    QVERIFY(QDir::setCurrent(m_database->folder().path()));
    m_boxes = std::make_unique<MessageBoxFixture>();
    m_opened.clear();
    // Records the request and reports success, so no external program is started by a test run.
    // The lambda keeps a pointer to this object, so cleanup() replaces it.
    setLocalFileOpener([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
}

// Undoes init() in an order that matters: the opener goes first, windows still open next, and the
// folder is left before the fixture that owns it is destroyed.
void TestMainWindow::cleanup()
{
    setLocalFileOpener({});
    // Windows of this type have no parent and opacityStartsAMeasurementEachTime() leaves two of
    // them open. They are closed here so that the next test does not count them among its own.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<OpacityCalculate *>(widget))
            widget->close();
    }
    m_boxes.reset();
    // A directory that is the current one cannot be removed on Windows, so the process moves out
    // before the fixture goes away.
    QDir::setCurrent(QDir::tempPath());
    m_database.reset();
    resetModel();
}

// Compares the form with the table of actions, then the menus and the tool bar with their expected
// order. The texts are the English ones, so the first step waits until the translation is in
// effect; comparing earlier would see the source texts, such as "By WaveLength..".
void TestMainWindow::formHasEveryActionInItsPlace()
{
    MainWindow window;
    // The English file, installed at start, comes into effect with the language-change event.
    QTRY_COMPARE(action(window, QStringLiteral("actionBy_WaveLength"))->text(), QStringLiteral("By WaveLength"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tintrix"));
    // Makes the check complete in both directions: the loop below finds a missing action, and this
    // count finds an added one that has no row.
    QCOMPARE(window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly).size(), 33);
    for (const ActionRow &row : actionRows) {
        QAction *entry = action(window, QLatin1String(row.name));
        QVERIFY2(entry, row.name);
        QCOMPARE(entry->text(), QString::fromUtf8(row.text));
        // An empty tool tip in the row means that the form sets none. Qt then derives one from the
        // text, which is not checked here.
        if (*row.toolTip)
            QCOMPARE(entry->toolTip(), QString::fromUtf8(row.toolTip));
        QCOMPARE(entry->isVisible(), row.visible);
        // A hidden action also reads as disabled; shown, it tells what the form set.
        entry->setVisible(true);
        QCOMPARE(entry->isEnabled(), row.enabled);
        QCOMPARE(!entry->icon().isNull(), row.hasIcon);
        QVERIFY(!entry->isCheckable());
        QVERIFY(entry->shortcut().isEmpty());
    }
    QStringList titles;
    // Joins object name and title, so a menu with the right title but a changed name, or the other
    // way round, shows up in the same comparison.
    for (QAction *entry : window.menuBar()->actions())
        titles << entry->menu()->objectName() + QLatin1Char('=') + entry->text();
    QCOMPARE(titles, (QStringList{"menu_file=File", "menu_module=Formula", "menu_display=Display",
                                  "menu_language=Language", "menu_help=Help"}));
    // Lists hidden entries too, since a menu's actions() holds whatever was added to it. That is
    // why action_changeLog appears under Help although its row says that it is not shown.
    auto menu = [&](const char *name) { return actionNames(window.findChild<QMenu *>(QLatin1String(name))->actions()); };
    QCOMPARE(menu("menu_file"), (QStringList{"action_configure", "action_approach_search", "action_keyboard",
                                             "actionModify_DataBases"}));
    QCOMPARE(menu("menu_module"),
             (QStringList{"action_qualityControl", "action_automatic_manual_formula", "action_formulation_by_combinations",
                          "action_characterization", "action_correction_formula", "actionTest_Recipe",
                          "action_automatic_color_matching"}));
    QCOMPARE(menu("menu_display"),
             (QStringList{"action_spectralCurve", "action_labCross", "action_fitting_ks", "actionCIE_Yxy_Diagram"}));
    QCOMPARE(menu("menu_language"), (QStringList{"action_chinese", "action_english"}));
    QCOMPARE(menu("menu_help"), (QStringList{"action_help_document", "action_changeLog", "action_about"}));
    QVERIFY(!window.findChild<QMenu *>(QStringLiteral("menu_module"))->separatorsCollapsible());
    auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QCOMPARE(window.toolBarArea(toolBar), Qt::TopToolBarArea);
    QCOMPARE(actionNames(toolBar->actions()),
             (QStringList{"action_configure", "action_approach_search", "action_keyboard", "|", "action_spectrometer",
                          "|", "action_qualityControl", "action_automatic_manual_formula",
                          "action_formulation_by_combinations", "action_correction_formula", "action_spectralCurve",
                          "action_characterization", "action_file", "action_spectrometers", "|", "action_labCross",
                          "action_automatic_color_matching"}));
}

// Walks down the nested splitters by index. The outer one is horizontal with two children: on the
// left a vertical splitter with the tree above and the instrument panel below, on the right one
// with quality control first and the formulation second. The docks are checked afterwards.
void TestMainWindow::firstStartShowsTreeQualityControlAndCurves()
{
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.isMaximized());
    QSplitter *mainSplitter = mainSplitterOf(window);
    QVERIFY(mainSplitter);
    QCOMPARE(mainSplitter->orientation(), Qt::Horizontal);
    QCOMPARE(mainSplitter->count(), 2);
    auto *left = qobject_cast<QSplitter *>(mainSplitter->widget(0));
    auto *right = qobject_cast<QSplitter *>(mainSplitter->widget(1));
    QVERIFY(left && right);
    QVERIFY(qobject_cast<Warehouse *>(left->widget(0)));
    // The instrument panel sits below the tree, alone in a splitter of its own.
    QCOMPARE(left->orientation(), Qt::Vertical);
    QCOMPARE(left->count(), 2);
    auto *panelSplitter = qobject_cast<QSplitter *>(left->widget(1));
    QVERIFY(panelSplitter);
    QCOMPARE(panelSplitter->orientation(), Qt::Horizontal);
    QVERIFY(!panelSplitter->opaqueResize());
    QVERIFY(!left->opaqueResize());
    QCOMPARE(panelSplitter->count(), 1);
    auto *panel = qobject_cast<Spectrometernew *>(panelSplitter->widget(0));
    QVERIFY(panel);
    // The panel may not grow beyond 280 pixels, so extra height in the left column goes to the
    // tree. The height actually reached is compared two lines further down.
    QCOMPARE(panel->maximumHeight(), 280);
    QVERIFY(panel->isVisible());
    QVERIFY(panel->height() <= 280);
    // Both rectangles are in the coordinates of the left splitter, so they can be compared
    // directly. bottom() is the last row that still belongs to the tree, so a panel starting right
    // below it passes.
    QVERIFY(panelSplitter->geometry().top() >= left->widget(0)->geometry().bottom());
    QVERIFY(qobject_cast<QualityControl *>(right->widget(0)));
    QCOMPARE(right->count(), 2);
    QVERIFY(qobject_cast<FormulationByCombinations *>(right->widget(1)));
    QVERIFY(left->widget(0)->isVisible());
    QVERIFY(right->widget(0)->isVisible());
    QVERIFY(right->widget(1)->isVisible());
    QCOMPARE(headerLabels(qualityTable(window)).size(), 12);

    QDockWidget *dock = spectralDock(window);
    QVERIFY(dock);
    QVERIFY(dock->isVisible());
    QVERIFY(!dock->isFloating());
    QCOMPARE(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    // Floating is the one thing the user may do with this dock: it has no close button and cannot
    // be dragged to another edge. The comparison is exact, so an additional feature fails it.
    QCOMPARE(dock->features(), QDockWidget::DockWidgetFloatable);
    QCOMPARE(dock->windowTitle(), QStringLiteral("SpectralCurveView"));
    QVERIFY(qobject_cast<SpectralCurveView *>(dock->widget()));
    // The four docks are the curves, automatic matching, characterization and correction formula.
    // The last three start hidden.
    QCOMPARE(window.findChildren<QDockWidget *>().size(), 4);
    for (const char *name : {"characterizationDock", "correctionFormulaDock"}) {
        auto *hidden = window.findChild<QDockWidget *>(QLatin1String(name));
        QVERIFY(hidden);
        QVERIFY(!hidden->isVisible());
    }
    QDockWidget *matchingDock = automaticMatchingDock(window);
    QVERIFY(matchingDock);
    QVERIFY(!matchingDock->isVisible());
    QCOMPARE(window.dockWidgetArea(matchingDock), Qt::BottomDockWidgetArea);
    QCOMPARE(matchingDock->windowTitle(), QStringLiteral("Automatic color matching"));
    QVERIFY(qobject_cast<AutomaticColorMatching *>(matchingDock->widget()));
    // The chart area is created along with the window but stays hidden until an action puts
    // something into it; other tests rely on finding it before that.
    QVERIFY(chartArea());
    QVERIFY(!chartArea()->isVisible());
}

// A first start on a large screen: the table shows the name, the coordinates and the total
// difference beside the docked curves, also when a long list brings its scroll bar.
void TestMainWindow::firstStartShowsTheDifferenceBesideTheCurves()
{
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window starts maximized, so it is taken out of that state before it gets the fixed size
    // that the column widths are judged at.
    window.showNormal();
    window.resize(1600, 1000);
    QTRY_COMPARE(window.size(), QSize(1600, 1000));
    // Sixty rows are more than fit into the height, which forces the vertical scroll bar to
    // appear. The bar takes width from the viewport, so the columns are checked under the tighter
    // condition.
    for (int entry = 0; entry < 60; ++entry)
        model().addSample(spectrumEntry(QStringLiteral("entry %1").arg(entry), 40));
    QTableWidget *table = qualityTable(window);
    QTRY_COMPARE(table->rowCount(), 60);
    QTRY_VERIFY(table->verticalScrollBar()->isVisible());
    const QStringList labels = headerLabels(table);
    // True when the whole column lies within the viewport. At a viewport width of 500 a column 60
    // wide passes at position 440, where it ends at exactly 500, and fails at 441.
    auto shown = [table](int column) {
        const int left = table->columnViewportPosition(column);
        return left >= 0 && left + table->columnWidth(column) <= table->viewport()->width();
    };
    for (const QString &label : {QStringLiteral("Name"), QStringLiteral("L*"), QStringLiteral("a*"),
                                 QStringLiteral("b*"), QStringLiteral("dE*")}) {
        const int column = labels.indexOf(label);
        QVERIFY2(column >= 0, qPrintable(label));
        QTRY_VERIFY2(shown(column), qPrintable(label));
    }
    QDockWidget *dock = spectralDock(window);
    QVERIFY(dock->isVisible());
    QVERIFY(!dock->isFloating());
    // The point at x = width() is the first pixel to the right of the table. Mapped to window
    // coordinates it can be compared with the docked widget's own position, and the dock may not
    // begin to the left of it, so it cannot cover the last columns.
    QVERIFY(dock->geometry().left() >= table->mapTo(&window, QPoint(table->width(), 0)).x());
}

// The dock comes back floating (the saved state finds it by its name) and the splitters
// at their sizes.
void TestMainWindow::layoutSurvivesARestart()
{
    // Declared outside the block because they have to outlive the first window, whose splitters
    // are gone when the values are compared.
    QList<int> mainSizes;
    QList<int> rightSizes;
    {
        // The inner scope ends the first window before the file is read. By the time it is
        // destroyed the layout has to be on disk, and the second window must be built after that.
        MainWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSplitter *mainSplitter = mainSplitterOf(window);
        const int dockedWidth = mainSplitter->width();
        action(window, QStringLiteral("action_spectralCurve"))->trigger();
        // Floating the dock gives its room to the splitter, but with a delay. Setting the sizes
        // before the splitter has grown would divide a width that is about to change.
        QTRY_VERIFY(mainSplitter->width() > dockedWidth);
        // The splitter may adjust what it is asked for, for instance to make room for its handle.
        // The sizes are therefore read back, and those values are compared later instead of 150
        // and the rest.
        mainSplitter->setSizes({150, mainSplitter->width() - 150});
        mainSizes = mainSplitter->sizes();
        rightSizes = qobject_cast<QSplitter *>(mainSplitter->widget(1))->sizes();
    }
    // The file is checked on its own before a window uses it, so a failure tells whether saving or
    // restoring went wrong.
    MenuLayout saved;
    QVERIFY(loadMenuLayout(&saved));
    QCOMPARE(saved.mainSizes, mainSizes);
    QCOMPARE(saved.rightSizes, rightSizes);
    QCOMPARE(saved.rightSizes.size(), 2);
    QVERIFY(!saved.windowState.isEmpty());

    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(spectralDock(window)->isFloating());
    // The saved sizes can come back unchanged because the dock floats again too; were it docked,
    // the splitter would be narrower and would have to distribute less width.
    QCOMPARE(mainSplitterOf(window)->sizes(), mainSizes);
}

// A row gives the bytes of the layout file, whether the window state in them is expected to be
// applied, and an intact file with the same state but empty size lists. The last one serves as the
// reference for the splitter sizes. The window below is built before init(), so without the
// fixture's folder and database.
void TestMainWindow::damagedLayoutFileIsIgnored_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("stateRestored");
    QTest::addColumn<QByteArray>("stateOnly");
    QByteArray state;
    {
        MainWindow window;
        // Hiding the tool bar leaves a mark in the state. A later window with a hidden tool bar
        // has applied this state, one with a visible tool bar has not.
        window.findChild<QToolBar *>(QStringLiteral("mainToolBar"))->hide();
        state = window.saveState(0);
    }
    // Writes the three parts in the order the layout file has them: window state, main sizes,
    // right sizes. The rows below cut or extend this sequence at chosen places.
    auto stream = [](const QByteArray &windowState, const QList<int> &mainSizes, const QList<int> &rightSizes) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << windowState << mainSizes << rightSizes;
        return bytes;
    };
    const QByteArray whole = stream(state, {300, 500}, {200, 100});
    // QDataStream writes a byte array as a length of four bytes followed by the content. A state
    // of 200 bytes thus ends at offset 204, where the first size list begins.
    const int stateEnd = 4 + state.size();
    const QByteArray stateOnly = stream(state, {}, {});
    QTest::newRow("empty file") << QByteArray() << false << stateOnly;
    // Twenty bytes are the length and the first 16 bytes of the state, so the length promises more
    // than the file holds.
    QTest::newRow("short state") << whole.left(20) << false << stateOnly;
    // The length claims 0x7fffffff, about two billion bytes, while just the real state follows. A
    // reader that reserved memory from the length alone would fail here.
    QTest::newRow("state length beyond the file") << QByteArray::fromHex("7fffffff") + state << false << stateOnly;
    // Text in another format: its first four characters, "[Gen", read as a length give about 1.5
    // billion, far more than the file contains.
    QTest::newRow("foreign bytes") << QByteArray("[General]\nstate=1\n") << false << stateOnly;
    // The state is whole, but the list after it claims 0x40000000 entries and holds two, 300 and
    // 500. The state is expected to be applied and the sizes ignored.
    QTest::newRow("size count beyond the file")
        << whole.left(stateEnd) + QByteArray::fromHex("400000000000012c000001f4") << true << stateOnly;
    // Eight bytes after the state are the count, 2, and the first size, 300. The second size is
    // absent, so the list does not count.
    QTest::newRow("short size list") << whole.left(stateEnd + 8) << true << stateOnly;
    // An undamaged file whose lists are empty: the state is applied and the splitters keep the
    // sizes they were built with.
    QTest::newRow("empty size lists") << stateOnly << true << stateOnly;
}

// Nothing of a damaged file is applied but what it holds whole, and a count never makes
// the reader allocate what the file cannot hold.
void TestMainWindow::damagedLayoutFileIsIgnored()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, stateRestored);
    QFETCH(QByteArray, stateOnly);
    // Replaces the file completely and reports whether each byte was written. The file is closed
    // when the lambda returns, so the next window reads finished content.
    auto writeLayoutFile = [](const QByteArray &bytes) {
        QFile file(menuLayoutPath());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    // The splitters as built, under the dock arrangement the file restores (or not).
    QList<int> builtSizes;
    {
        // Starts the reference run from a known point. With no file the window has its built-in
        // arrangement; with stateOnly it has the restored one, whose hidden tool bar can change
        // the room the splitters get.
        QFile::remove(menuLayoutPath());
        if (stateRestored)
            QVERIFY(writeLayoutFile(stateOnly));
        MainWindow window;
        builtSizes = mainSplitterOf(window)->sizes();
    }
    // Has to come after the reference window is gone, because a window writes its own layout when
    // it ends and would overwrite the damaged bytes.
    QVERIFY(writeLayoutFile(contents));
    MainWindow window;
    QCOMPARE(mainSplitterOf(window)->sizes(), builtSizes);
    // The mark set in the data function: the tool bar is hidden exactly when the state was
    // applied.
    QCOMPARE(window.findChild<QToolBar *>(QStringLiteral("mainToolBar"))->isHidden(), stateRestored);
}

// Two messages are shown in a row and the pattern is anchored at both ends, so the bar must hold
// the second one alone, preceded by its time in brackets.
void TestMainWindow::statusMessagesCarryTheirTime()
{
    MainWindow window;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    window.OnShowMsg(QStringLiteral("Connect fail!"));
    window.OnShowMsg(QStringLiteral("Connect success!"));
    const QString shown = window.statusBar()->currentMessage();
    const QRegularExpression form(QStringLiteral("^\\[(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\\] Connect success!$"));
    const QRegularExpressionMatch match = form.match(shown);
    QVERIFY2(match.hasMatch(), qPrintable(shown));
    const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The stamp has whole seconds, so the lower limit is cut to whole seconds too. Started at
    // 10:00:06.700, before is 10:00:05.700 and the limit 10:00:05; the stamp 10:00:06 lies above
    // it and not later than now.
    QVERIFY(stamp >= before.addMSecs(-before.time().msec()));
    QVERIFY(stamp <= QDateTime::currentDateTime());
}

// Two colours typed in through the Keyboard action: the first is made the standard as the
// tree does for a standard record, the second stays a sample.
void TestMainWindow::typedEntriesBecomeTheStandardAndSamples()
{
    MainWindow window;
    QTableWidget *table = qualityTable(window);
    {
        // Must exist before the action is triggered: the dialog runs its own event loop inside
        // trigger(), and the callback types and confirms during that time. The block ends the
        // helper before the second dialog is opened with one of its own.
        ModalDialog<tx::gui::KeyboardDialog> keyboard([](tx::gui::KeyboardDialog *) {
            typeEntry(QStringLiteral("grey"), QStringLiteral("50"), false);
        });
        action(window, QStringLiteral("action_keyboard"))->trigger();
        QVERIFY(keyboard.seen());
    }
    QCOMPARE(model().samples().size(), 1);
    QCOMPARE(model().samples().first().name(0), QStringLiteral("grey"));
    window.findChild<Warehouse *>()->On_MyTree_click(3, {QStringLiteral("standard"), QStringLiteral("file"),
                                                          QStringLiteral("grey")});
    // The entry is moved, not copied: it becomes the standard and the sample list is empty
    // afterwards.
    QVERIFY(model().hasStandarSample());
    QCOMPARE(model().standarSamples().first().name(0), QStringLiteral("grey"));
    QVERIFY(model().samples().isEmpty());
    {
        ModalDialog<tx::gui::KeyboardDialog> keyboard([](tx::gui::KeyboardDialog *) {
            typeEntry(QStringLiteral("typed Lab"), QStringLiteral("40"), true);
        });
        action(window, QStringLiteral("action_keyboard"))->trigger();
        QVERIFY(keyboard.seen());
    }
    QCOMPARE(model().samples().size(), 1);
    // The table has the standard in row 0 and the samples below it. Column 2 is the name and
    // column 3 the first coordinate.
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("grey"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("typed Lab"));
    // The typed Lab 40, 40, 40 is shown back in the coordinates columns.
    QCOMPARE(table->item(1, 3)->text().toDouble(), 40.0);
}

void TestMainWindow::standardRecordFromTheTreeBecomesTheStandard()
{
    // Stored before the window is built, because the tree is filled at start.
    QVERIFY(m_database->insertSpectrum(QStringLiteral("STANDARD"), QStringLiteral("Shades"), 1,
                                       QStringLiteral("Ivory"), 40.0));
    MainWindow window;
    // A sample that is already there shows at the end that choosing a standard from the database
    // leaves the sample list alone.
    model().addSample(spectrumEntry(QStringLiteral("earlier"), 30.0));
    auto *tree = window.findChild<Warehouse *>()->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(tree);
    QTreeWidgetItem *record = nullptr;
    // Looks for the exact text at every depth of the tree, since the record sits below its group
    // and file. The null start value lets the QVERIFY report a record that is not listed.
    for (QTreeWidgetItem *item : tree->findItems(QStringLiteral("Ivory"), Qt::MatchExactly | Qt::MatchRecursive))
        record = item;
    QVERIFY(record);
    // As a click on the item: the narrow tree may not show it whole.
    emit tree->itemClicked(record, 0);
    QTRY_VERIFY(model().hasStandarSample());
    QCOMPARE(model().standarSamples().first().name(0), QStringLiteral("Ivory"));
    QCOMPARE(model().samples().size(), 1);
    QCOMPARE(model().samples().first().name(0), QStringLiteral("earlier"));
}

// The first colorant file is loaded at start; a click on another in the tree loads that.
void TestMainWindow::colorantFileFromTheTreeReachesTheFormulation()
{
    QVERIFY(m_database->insertColorant(QStringLiteral("Paints"), 1, QStringLiteral("White"), tx::colorant()));
    QVERIFY(m_database->insertColorant(QStringLiteral("Inks"), 1, QStringLiteral("Cyan"), tx::colorant()));
    MainWindow window;
    auto *formulation = window.findChild<FormulationByCombinations *>();
    QVERIFY(formulation);
    auto *files = formulation->findChild<QComboBox *>(QStringLiteral("comboBox_colorant_file"));
    auto *colorants = formulation->findChild<QListWidget *>(QStringLiteral("listWidget_colorants"));
    QCOMPARE(files->currentText(), QStringLiteral("Paints"));
    QCOMPARE(colorants->item(0)->text(), QStringLiteral("White"));
    // The path starts with the kind of entry, "colorant", followed by the file name. The call
    // returns after the new file is loaded, so the boxes can be compared without waiting.
    window.On_Tree_click(0, {QStringLiteral("colorant"), QStringLiteral("Inks")});
    QCOMPARE(files->currentText(), QStringLiteral("Inks"));
    QCOMPARE(colorants->item(0)->text(), QStringLiteral("Cyan"));
    // Paints also exists as a colorant file, so a handler that looked at the name alone would
    // switch back to it. The click on a spectrum entry has to leave Inks selected.
    window.On_Tree_click(1, {QStringLiteral("spectrum"), QStringLiteral("Paints")});
    QCOMPARE(files->currentText(), QStringLiteral("Inks"));
}

void TestMainWindow::aboutBoxHasOneOkButton()
{
    MainWindow window;
    m_boxes->expect(QMessageBox::Ok);
    action(window, QStringLiteral("action_about"))->trigger();
    QCOMPARE(m_boxes->seen().size(), 1);
    const SeenMessageBox &box = m_boxes->seen().first();
    QCOMPARE(box.title, QStringLiteral("About"));
    QVERIFY(!box.hasParent);
    QCOMPARE(box.textFormat, Qt::RichText);
    QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QCOMPARE(box.icon.size(), QSize(128, 128));
    // Anchored at both ends, so additional or lost lines fail. The build time is matched by form,
    // not by value: a day below 10 has a space in front, as the compiler's __DATE__ writes it,
    // hence the blank in [ 0-9].
    const QRegularExpression text(QStringLiteral(
        "^<h1>Tintrix</h1><h4>Built on [A-Z][a-z]{2} [ 0-9]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d</h4><h4>Version 1\\.4\\.8</h4>"
        "<h2>System Requirements</h2><h4>Windows 7 or later</h4><h4>4GB\\(or more\\)RAM</h4>"
        "<h4>At least 100MB free hard disk space\\(for installation\\)</h4>"
        "<h4>Available USB port\\(for USB logger interface cable\\)</h4>$"));
    QVERIFY2(text.match(box.text).hasMatch(), qPrintable(box.text));
}

// Both actions are tried with neither entry, with the standard alone and with a sample alone,
// which makes six rows. The combination with both present has its own test below.
void TestMainWindow::strengthAndLabCrossNeedAStandardAndASample_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<bool>("withStandard");
    QTest::addColumn<bool>("withSample");
    for (const char *name : {"action_color_strength", "action_labCross"}) {
        QTest::addRow("%s, neither", name) << QString::fromLatin1(name) << false << false;
        QTest::addRow("%s, standard only", name) << QString::fromLatin1(name) << true << false;
        QTest::addRow("%s, samples only", name) << QString::fromLatin1(name) << false << true;
    }
}

void TestMainWindow::strengthAndLabCrossNeedAStandardAndASample()
{
    QFETCH(QString, actionName);
    QFETCH(bool, withStandard);
    QFETCH(bool, withSample);
    MainWindow window;
    if (withStandard)
        model().setStandarSample(spectrumEntry(QStringLiteral("standard"), 50.0));
    if (withSample)
        model().addSample(spectrumEntry(QStringLiteral("sample"), 45.0));
    // Without a callback it just notes whether such a dialog appeared. It is set up before the
    // trigger, so a dialog that opened in spite of the missing entries would be seen.
    ModalDialog<ColorStrengthDialog> strength;
    m_boxes->expect(QMessageBox::Ok);
    action(window, actionName)->trigger();
    QVERIFY(!strength.seen());
    QVERIFY(window.findChildren<LabCrossView *>().isEmpty());
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("Critical"));
    QCOMPARE(m_boxes->seen().first().text, QStringLiteral("Please set a standard and a sample"));
    QVERIFY(m_boxes->seen().first().hasParent);
    QCOMPARE(m_boxes->seen().first().buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
}

void TestMainWindow::strengthAndLabCrossOpenTheirDialogs()
{
    MainWindow window;
    model().setStandarSample(spectrumEntry(QStringLiteral("standard"), 50.0));
    model().addSample(spectrumEntry(QStringLiteral("sample"), 45.0));
    {
        ModalDialog<ColorStrengthDialog> strength;
        action(window, QStringLiteral("action_color_strength"))->trigger();
        QVERIFY(strength.seen());
    }
    // The dialog exists only while its event loop runs, so the callback copies what is needed and
    // the comparisons follow afterwards. A failing check inside the lambda would merely leave the
    // lambda.
    QSize crossSize;
    QString crossTitle;
    bool hasBothViews = false;
    ModalDialog<QDialog> cross([&](QDialog *dialog) {
        crossSize = dialog->size();
        crossTitle = dialog->windowTitle();
        hasBothViews = dialog->findChild<LabCrossView *>() && dialog->findChild<LabCrossView_ *>();
    });
    action(window, QStringLiteral("action_labCross"))->trigger();
    QVERIFY(cross.seen());
    QCOMPARE(crossSize, QSize(514, 404));
    QCOMPARE(crossTitle, QStringLiteral("LabCross"));
    QVERIFY(hasBothViews);
}

// The colour system is read at every trigger, so a change in the settings counts at once.
void TestMainWindow::cieDiagramNeedsTheYxySystem()
{
    MainWindow window;
    // The temporary QSettings object is destroyed at the end of the statement, which writes the
    // value to the file. The action reads the file afterwards and so finds the new system.
    QSettings(configFilePath(), QSettings::IniFormat).setValue(QStringLiteral("Cie/system"), CieXyz);
    m_boxes->expect(QMessageBox::Ok);
    action(window, QStringLiteral("actionCIE_Yxy_Diagram"))->trigger();
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("Warning"));
    QCOMPARE(m_boxes->seen().first().text, QStringLiteral("You should be in Yxy system"));
    QVERIFY(!chartArea()->isVisible());

    QSettings(configFilePath(), QSettings::IniFormat).setValue(QStringLiteral("Cie/system"), CieYxy);
    action(window, QStringLiteral("actionCIE_Yxy_Diagram"))->trigger();
    action(window, QStringLiteral("actionCIE_Yxy_Diagram"))->trigger();
    QMdiArea *area = chartArea();
    QVERIFY(area->isVisible());
    // Two triggers give two diagrams side by side in the area; an open one is not reused.
    QCOMPARE(area->subWindowList().size(), 2);
    for (QMdiSubWindow *sub : area->subWindowList()) {
        QVERIFY(qobject_cast<CIEYxyDiagram *>(sub->widget()));
        QVERIFY(sub->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(sub->isVisible());
    }
    // Closing deletes the sub-window through the event loop and not at once. The guarded pointer
    // turns null when that has happened, which is what the next check waits for.
    QPointer<QMdiSubWindow> first = area->subWindowList().first();
    first->close();
    QTRY_VERIFY(!first);
}

// The first picture fills the view as it first shows: the view maps the drawn scene onto
// its whole viewport, with nothing scrolled away or pushed aside.
void TestMainWindow::cieDiagramFirstShowsTheWholePicture()
{
    QSettings(configFilePath(), QSettings::IniFormat).setValue(QStringLiteral("Cie/system"), CieYxy);
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    action(window, QStringLiteral("actionCIE_Yxy_Diagram"))->trigger();
    QMdiArea *area = chartArea();
    QVERIFY(QTest::qWaitForWindowExposed(area));
    QCOMPARE(area->subWindowList().size(), 1);
    auto *view = area->subWindowList().first()->widget()->findChild<CIEYxyView *>(QStringLiteral("graphicsView"));
    QVERIFY(view);
    // Names the base class to reach QGraphicsView's own scene(), whatever the derived view
    // declares under that name. One item in the scene means that the first picture has been drawn.
    QTRY_COMPARE(view->QGraphicsView::scene()->items().size(), 1);
    verifyPictureFillsTheView(view);
    // So does the picture of another illuminant.
    QTest::mouseClick(area->findChild<QRadioButton *>(QStringLiteral("radioButton_illum2")), Qt::LeftButton);
    // The view paints once its queued request arrives.
    QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
    verifyPictureFillsTheView(view);
}

// The area is 600 x 400 in the test. A content of 200 x 100 fits both ways, 900 is too wide and
// 700 too tall, so the rows cover each side fitting or not, independent of the other.
void TestMainWindow::subWindowsAreCentredInTheChartArea_data()
{
    QTest::addColumn<QSize>("contentSize");
    QTest::addColumn<bool>("centredAcross");
    QTest::addColumn<bool>("centredDown");
    QTest::newRow("smaller") << QSize(200, 100) << true << true;
    QTest::newRow("wider") << QSize(900, 100) << false << true;
    QTest::newRow("taller") << QSize(200, 700) << true << false;
    QTest::newRow("larger") << QSize(1000, 800) << false << false;
}

// Centred in the area without a change of size; a side that does not fit starts at 0.
void TestMainWindow::subWindowsAreCentredInTheChartArea()
{
    QFETCH(QSize, contentSize);
    QFETCH(bool, centredAcross);
    QFETCH(bool, centredDown);
    MainWindow window;
    QMdiArea *area = chartArea();
    area->resize(600, 400);
    area->show();
    QVERIFY(QTest::qWaitForWindowExposed(area));
    QCOMPARE(area->size(), QSize(600, 400));
    // Created without a parent; the sub-window that takes it in becomes its owner, so the test
    // does not delete it.
    auto *content = new QWidget;
    content->setFixedSize(contentSize);
    window.showInMdiArea(content);
    QCOMPARE(area->subWindowList().size(), 1);
    QMdiSubWindow *sub = area->subWindowList().first();
    QVERIFY(sub->isVisible());
    // The sub-window adds its frame and title to the content, so it may be larger but not smaller.
    // A smaller one would mean that it was squeezed into the area.
    QVERIFY(sub->width() >= contentSize.width() && sub->height() >= contentSize.height());
    // The centre is computed in whole pixels, so one pixel of difference is allowed. A sub-window
    // 208 wide at x = 196 ends at 403, and its centre is 299 instead of 300.
    const QPoint centre = sub->geometry().center();
    if (centredAcross)
        QVERIFY2(qAbs(centre.x() - 300) <= 1, qPrintable(QString::number(centre.x())));
    else
        QCOMPARE(sub->x(), 0);
    if (centredDown)
        QVERIFY2(qAbs(centre.y() - 200) <= 1, qPrintable(QString::number(centre.y())));
    else
        QCOMPARE(sub->y(), 0);
}

void TestMainWindow::opacityStartsAMeasurementEachTime()
{
    MainWindow window;
    action(window, QStringLiteral("actionOpacity_Calculate"))->trigger();
    QCOMPARE(model().opacityState(), 1);
    // Imitates a measurement that has moved on to its next step. The second trigger must begin
    // again at 1 instead of continuing from 2.
    model().setOpacityState(2);
    action(window, QStringLiteral("actionOpacity_Calculate"))->trigger();
    QCOMPARE(model().opacityState(), 1);
    int open = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<OpacityCalculate *>(widget) && widget->isVisible()) {
            ++open;
            QVERIFY(!widget->parentWidget());
            // These windows must not count when Qt decides whether the last window has closed;
            // otherwise a forgotten one would keep the program running after the main window is
            // gone.
            QVERIFY(!widget->testAttribute(Qt::WA_QuitOnClose));
            QVERIFY(widget->windowFlags() & Qt::WindowStaysOnTopHint);
        }
    }
    QCOMPARE(open, 2);
}

// Each trigger opens one more, without parent; a closed one is gone, and the main window
// closes the rest with itself.
void TestMainWindow::searchAndRecipeTestOpenModeless()
{
    QVERIFY(m_database->insertColorant(QStringLiteral("Paints"), 1, QStringLiteral("White"), tx::colorant()));
    auto window = std::make_unique<MainWindow>();
    window->show();
    for (const char *name : {"action_approach_search", "action_approach_search", "actionTest_Recipe"})
        action(*window, QLatin1String(name))->trigger();
    // Guarded pointers, because the windows are deleted during the test and a plain pointer could
    // not tell that.
    QVector<QPointer<QWidget>> searches;
    QVector<QPointer<QWidget>> tests;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        if (qobject_cast<ApproachSearch *>(widget)) {
            QVERIFY(widget->windowFlags() & Qt::WindowStaysOnTopHint);
            searches << widget;
        } else if (qobject_cast<TestRecipe *>(widget)) {
            QCOMPARE(widget->findChild<QComboBox *>(QStringLiteral("comboBox_color_file"))->currentText(),
                     QStringLiteral("Paints"));
            tests << widget;
        } else {
            // Other visible windows, the main window among them, are passed over so that the two
            // checks below apply to the searches and recipe tests alone.
            continue;
        }
        QVERIFY(!widget->parentWidget());
        QVERIFY(!widget->isModal());
    }
    QCOMPARE(searches.size(), 2);
    QCOMPARE(tests.size(), 1);
    searches.first()->close();
    QTRY_VERIFY(searches.first().isNull());
    QVERIFY(searches.last());
    window->close();
    // Closing the main window has to delete the windows that are left, not just hide them; the
    // deletion may need the event loop, hence the wait.
    QTRY_VERIFY(searches.last().isNull() && tests.first().isNull());
}

void TestMainWindow::fileBrowsersAndDatabaseEditorOpen()
{
    MainWindow window;
    // The form does not show this action, but trigger() works on it all the same. Triggering twice
    // shows that each call opens another browser.
    action(window, QStringLiteral("action_file"))->trigger();
    action(window, QStringLiteral("action_file"))->trigger();
    const QList<FileDialog *> browsers = window.findChildren<FileDialog *>();
    QCOMPARE(browsers.size(), 2);
    for (FileDialog *browser : browsers) {
        QVERIFY(browser->isVisible());
        QVERIFY(!browser->isModal());
    }
    QPointer<FileDialog> closed = browsers.first();
    closed->close();
    QTRY_VERIFY(!closed);

    ModalDialog<DataBaseManager> editor;
    action(window, QStringLiteral("actionModify_DataBases"))->trigger();
    QVERIFY(editor.seen());
    // The editor has to be deleted after use, not merely hidden. The loop after this line covers
    // an editor without a parent, which a search below the window would miss.
    QTRY_VERIFY(window.findChildren<DataBaseManager *>().isEmpty());
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<DataBaseManager *>(widget));
}

// The action floats the dock but is no toggle: a second trigger leaves it floating. It also does
// not bring back a hidden dock, as the last three steps show after docking and hiding it by hand.
void TestMainWindow::spectralCurveActionFloatsTheDock()
{
    MainWindow window;
    QDockWidget *dock = spectralDock(window);
    action(window, QStringLiteral("action_spectralCurve"))->trigger();
    QVERIFY(dock->isFloating());
    QVERIFY(dock->isVisible());
    action(window, QStringLiteral("action_spectralCurve"))->trigger();
    QVERIFY(dock->isFloating());
    dock->setFloating(false);
    dock->hide();
    action(window, QStringLiteral("action_spectralCurve"))->trigger();
    QVERIFY(!dock->isVisible());
}

void TestMainWindow::changeLogAndManualsOpenThroughTheSystem_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("file");
    QTest::newRow("change log") << QStringLiteral("action_changeLog") << 0 << QStringLiteral("ReadMe.html");
    QTest::newRow("English manual") << QStringLiteral("action_help_document") << 0
                                    << QStringLiteral("Tintrix User Manual.doc");
    QTest::newRow("Chinese manual") << QStringLiteral("action_help_document") << 1
                                    << QStringLiteral("Tintrix 用户手册.pdf");
    QTest::newRow("any other language") << QStringLiteral("action_help_document") << 2
                                        << QStringLiteral("Tintrix 用户手册.pdf");
}

void TestMainWindow::changeLogAndManualsOpenThroughTheSystem()
{
    QFETCH(QString, actionName);
    QFETCH(int, language);
    QFETCH(QString, file);
    // The three files are written for each row, so the test shows which one the action chooses and
    // not merely which one exists.
    for (const QString &name : {QStringLiteral("ReadMe.html"), QStringLiteral("Tintrix User Manual.doc"),
                                QStringLiteral("Tintrix 用户手册.pdf")})
        QVERIFY(m_database->folder().writeFile(name, "page"));
    // Stored before the window is built, so it is the language that the window starts with. The
    // value 2 stands for neither English nor Chinese and is expected to give the Chinese manual.
    setLanguageType(language);
    MainWindow window;
    action(window, actionName)->trigger();
    QCOMPARE(m_opened.size(), 1);
    QVERIFY(m_opened.first().isLocalFile());
    QCOMPARE(m_opened.first().toLocalFile(), m_database->folder().filePath(file));
}

// Every "Menu > Entry" the release notes name is a shown entry of that menu.
void TestMainWindow::releaseNotesNameReachableEntries()
{
    QFile notes(QStringLiteral(TINTRIX_RELEASE_NOTES));
    QVERIFY(notes.open(QIODevice::ReadOnly));
    // The notes are HTML with line breaks in running text. simplified() turns each run of white
    // space into one blank, so a menu path split over two lines is found as well.
    const QString text = QString::fromUtf8(notes.readAll()).simplified();
    MainWindow window;
    QTRY_COMPARE(action(window, QStringLiteral("actionModify_DataBases"))->text(), QStringLiteral("Modify DataBases"));
    // Matches a word, an escaped ">" and an entry text that ends at a comma or closing bracket.
    // "(File &gt; Configure)" yields "File" and "Configure".
    QRegularExpressionMatchIterator paths = QRegularExpression(QStringLiteral("(\\w+) &gt; ([\\w ]+?)[,)]")).globalMatch(text);
    int named = 0;
    while (paths.hasNext()) {
        const QRegularExpressionMatch path = paths.next();
        const QString where = path.captured(1) + " > " + path.captured(2);
        const QAction *menu = nullptr;
        for (const QAction *entry : window.menuBar()->actions()) {
            if (entry->text() == path.captured(1))
                menu = entry;
        }
        QVERIFY2(menu, qPrintable(where));
        bool shown = false;
        // An entry that exists but is hidden does not count, since a reader of the notes could not
        // find it.
        for (const QAction *entry : menu->menu()->actions())
            shown = shown || (entry->text() == path.captured(2) && entry->isVisible());
        QVERIFY2(shown, qPrintable(where));
        ++named;
    }
    // Guards the test itself: if the notes changed their notation, the pattern would find nothing
    // and the loop would pass without checking a single path.
    QVERIFY(named >= 5);
}

// The fixture folder starts without a ReadMe.html, so the action has nothing to open and must not
// call the opener.
void TestMainWindow::missingFilesOpenNothing()
{
    MainWindow window;
    action(window, QStringLiteral("action_changeLog"))->trigger();
    QVERIFY(m_opened.isEmpty());
}

// A manual that is missing, or that no program takes, is named with its whole path, so that
// the operator can open it by hand.
void TestMainWindow::manualThatDoesNotOpenNamesItsPath_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("file");
    QTest::newRow("English manual missing") << 0 << false << QStringLiteral("Tintrix User Manual.doc");
    QTest::newRow("no program for the Chinese manual") << 1 << true << QStringLiteral("Tintrix 用户手册.pdf");
}

void TestMainWindow::manualThatDoesNotOpenNamesItsPath()
{
    QFETCH(int, language);
    QFETCH(bool, present);
    QFETCH(QString, file);
    if (present)
        QVERIFY(m_database->folder().writeFile(file, "manual"));
    // Replaces the opener from init() by one that records the request and refuses it, as a system
    // without a suitable program would. cleanup() removes this one in the same way.
    setLocalFileOpener([this](const QUrl &url) {
        m_opened << url;
        return false;
    });
    setLanguageType(language);
    MainWindow window;
    m_boxes->expect();
    action(window, QStringLiteral("action_help_document"))->trigger();
    // A manual that does not exist is noticed before the opener is asked, so the count is 0 there
    // and 1 for the manual that is present but refused. Both cases lead to one message box.
    QCOMPARE(m_opened.size(), present ? 1 : 0);
    QCOMPARE(m_boxes->seen().size(), 1);
    QVERIFY2(m_boxes->seen().first().text.contains(m_database->folder().filePath(file)),
             qPrintable(m_boxes->seen().first().text));
}

void TestMainWindow::actionsOfMissingWindowsDoNothing()
{
    MainWindow window;
    // Windows and child widgets are recorded before the triggers. The child count also reveals a
    // widget that is created but stays hidden, which the list of visible windows would not.
    const QVector<QWidget *> before = visibleWindowsBesides(&window);
    const int children = window.findChildren<QWidget *>().size();
    // Watches for QDialog, the common base, so a modal dialog of whatever kind would be noticed.
    ModalDialog<QDialog> anyDialog;
    for (const char *name : {"action_qualityControl", "action_spectrometer", "action_formulation_by_combinations",
                             "action_automatic_manual_formula",
                             "action_spectrometers"})
        action(window, QLatin1String(name))->trigger();
    // Gives windows that an action might open through a queued call the chance to appear before
    // the comparison.
    QCoreApplication::processEvents();
    QVERIFY(!anyDialog.seen());
    QCOMPARE(visibleWindowsBesides(&window), before);
    QCOMPARE(window.findChildren<QWidget *>().size(), children);
    QVERIFY(!chartArea()->isVisible());
}

// The dock keeps its window, and the window its state, while hidden; its title follows the
// language.
void TestMainWindow::automaticColorMatchingActionTogglesItsDock()
{
    MainWindow window;
    window.show();
    QDockWidget *dock = automaticMatchingDock(window);
    // Remembered so that the dock can be shown to hold the same widget after hiding, not a newly
    // built one that would have lost its contents.
    QWidget *matching = dock->widget();
    QAction *toggle = action(window, QStringLiteral("action_automatic_color_matching"));
    toggle->trigger();
    QVERIFY(dock->isVisible());
    toggle->trigger();
    QVERIFY(!dock->isVisible());
    QCOMPARE(dock->widget(), matching);
    action(window, QStringLiteral("action_chinese"))->trigger();
    // The retranslation arrives with an event, so the first title is waited for. The inner
    // window's title is compared right after it, without a wait of its own.
    QTRY_COMPARE(dock->windowTitle(), QStringLiteral("一键配色"));
    QCOMPARE(matching->windowTitle(), QStringLiteral("一键配色"));
    action(window, QStringLiteral("action_english"))->trigger();
    QTRY_COMPARE(dock->windowTitle(), QStringLiteral("Automatic color matching"));
}

// The instrument panel's signal starts matching at once, in the dock that stays hidden; a
// second measurement during the run starts nothing.
void TestMainWindow::measurementWithAutoMatchStartsOneRun()
{
    for (int i = 0; i < 4; ++i)
        QVERIFY(m_database->insertColorant(QStringLiteral("Paints"), i + 1, QStringLiteral("Colorant %1").arg(i),
                                           colorantFixtures::synthetic(i)));
    tx::sample standard;
    // A rising curve: 40 in the first band, 41 in the second and so on, giving the run a target
    // spectrum. It is set as the standard before the window is built.
    for (int band = 0; band < tx::bandCount; ++band)
        standard.reflectance[band] = 40.0 + band;
    standard.flag_spec = 1;
    model().setStandarSample(kq::SampleEx(QStringLiteral("measured"), standard, kq::OriginMeasurement));
    MainWindow window;
    window.show();
    auto *matching = qobject_cast<AutomaticColorMatching *>(automaticMatchingDock(window)->widget());
    // Connected before the signal is emitted, because the run starts within the emit and its start
    // would otherwise be missed.
    QSignalSpy starts(matching->worker(), &AutoColorMatchEx::toStarting);
    QSignalSpy stops(matching->worker(), &AutoColorMatchEx::toStop);
    emit model().autoColorMatching();
    QVERIFY(matching->isRunning());
    // Sent while the first run is known to be going. The start count of 1 further down shows that
    // it was ignored and not queued for later.
    emit model().autoColorMatching();
    // toStop comes from the run's thread, possibly before a spy's wait would begin: wait
    // for the window to see the run end instead.
    QTRY_VERIFY_WITH_TIMEOUT(!matching->isRunning(), 60000);
    QTRY_COMPARE(stops.count(), 1);
    QCOMPARE(starts.count(), 1);
    QCOMPARE(matching->findChild<QTableWidget *>()->rowCount(), 1);
    QVERIFY(!automaticMatchingDock(window)->isVisible());
    QCOMPARE(stops.count(), 1);
}

// Ok in the settings: new column labels and illuminant names in the quality-control window,
// new weighting tables in the model and the chosen database reopened.
void TestMainWindow::settingsOkRefreshesTheWindow()
{
    QVERIFY(m_database->createDatabase(QStringLiteral("Second.sqlite")));
    // Only the database in use at start gets a colorant file. An empty list at the end therefore
    // shows that the lists were read again from Second.sqlite.
    QVERIFY(m_database->insertColorant(QStringLiteral("Paints"), 1, QStringLiteral("White"), tx::colorant()));
    MainWindow window;
    auto *colorantFiles = window.findChild<FormulationByCombinations *>()->findChild<QComboBox *>(
        QStringLiteral("comboBox_colorant_file"));
    QCOMPARE(colorantFiles->count(), 1);
    // The number is copied, since the illuminant behind the pointer changes when the settings are
    // confirmed and could not be compared with itself.
    const double whiteBefore = model().illuminants().illuminant1()->Xn;
    // The callback acts as the user in the settings dialog: it picks another system, another
    // illuminant and the second database and then clicks OK, so one pass covers the three effects
    // checked below.
    ModalDialog<tx::gui::Configure> settings([](tx::gui::Configure *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox_system_list"))->setCurrentIndex(CieXyz);
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox_illuminant1_list"))->setCurrentIndex(IlluminantD65);
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox_database_list"))->setCurrentText(QStringLiteral("Second.sqlite"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
    });
    action(window, QStringLiteral("action_configure"))->trigger();
    QVERIFY(settings.seen());
    QCOMPARE(headerLabels(qualityTable(window)),
             (QStringList{"Number", "Colors", "Name", "X", "Y", "Z", "dX", "dY", "dZ", "dE*", "MI", "Visible"}));
    auto *firstIlluminant = window.findChild<QRadioButton *>(QStringLiteral("radioButton_illuminant_1"));
    QCOMPARE(firstIlluminant->text(), QStringLiteral("D65"));
    QVERIFY(model().illuminants().illuminant1()->Xn != whiteBefore);
    QVERIFY(kq::TxSql::instance().database.isOpen());
    QVERIFY(kq::TxSql::instance().database.databaseName().contains(QStringLiteral("/Second.sqlite")));
    QCOMPARE(colorantFiles->count(), 0);
}

namespace {

// The characterization window has a box with the same object name, so the search begins at the
// formulation window. A search from the main window could return either.
QComboBox *formulationFiles(MainWindow &window)
{
    return window.findChild<FormulationByCombinations *>()->findChild<QComboBox *>(
        QStringLiteral("comboBox_colorant_file"));
}

// Starts at the Characterization child for the same reason; the name selects one of its boxes.
QComboBox *characterizationBox(MainWindow &window, const char *name)
{
    return window.findChild<Characterization *>()->findChild<QComboBox *>(QLatin1String(name));
}

// Looks for an exact text at any depth, since records sit below groups and files. It compares the
// text alone, so a test needs names that occur in one place.
bool treeLists(MainWindow &window, const QString &text)
{
    auto *tree = window.findChild<Warehouse *>()->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    return !tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
}

} // namespace

// Another program holds the file while the program starts: the window comes up all the same,
// says which file and why in the status bar, and its lists fill once the file is free.
void TestMainWindow::heldDatabaseAtStartIsShownAndReadOnceFree()
{
    QVERIFY(m_database->insertColorant(QStringLiteral("Paints"), 1, QStringLiteral("White"), tx::colorant()));
    QVERIFY(m_database->insertSpectrum(QStringLiteral("SPECTRES"), QStringLiteral("Batch"), 1,
                                       QStringLiteral("Grass"), 10.0));
    // The rows above left the shared connection open. It is closed so that the other side can take
    // its lock and the window has to open the file itself, which is the situation under test.
    kq::TxSql::instance().close();
    auto lock = std::make_unique<DatabaseLock>(m_database->path());
    QVERIFY(lock->isHeld());
    MainWindow window;
    const QString shown = window.statusBar()->currentMessage();
    // The message must hold both the path and the database's own reason, so the operator learns
    // which file is in use and why it cannot be read.
    QVERIFY2(shown.contains(m_database->path()) && shown.contains(QStringLiteral("database is locked")),
             qPrintable(shown));
    QVERIFY(!treeLists(window, QStringLiteral("Grass")));
    QCOMPARE(formulationFiles(window)->count(), 0);
    QCOMPARE(characterizationBox(window, "comboBox_spectral_file")->count(), 0);
    lock.reset();
    // Nothing is triggered after the lock is released: the window has to notice by itself, which
    // may take a while, hence the 30 seconds. The other lists are then compared at once, as they
    // are filled in the same pass.
    QTRY_COMPARE_WITH_TIMEOUT(formulationFiles(window)->count(), 1, 30000);
    QVERIFY(treeLists(window, QStringLiteral("Grass")));
    QCOMPARE(characterizationBox(window, "comboBox_colorant_file")->count(), 1);
    QCOMPARE(characterizationBox(window, "comboBox_spectral_file")->count(), 1);
}

// Ok while another program holds the file: the same database stays chosen, so the lists and
// the characterization window's choice stay; the status bar says why nothing was read.
void TestMainWindow::settingsOkOnAHeldDatabaseKeepsTheLists()
{
    QVERIFY(m_database->insertColorant(QStringLiteral("Paints"), 1, QStringLiteral("White"), tx::colorant()));
    MainWindow window;
    // The instrument panel's messages share the bar.
    QSignalSpy shown(window.statusBar(), &QStatusBar::messageChanged);
    QComboBox *colorantFiles = characterizationBox(window, "comboBox_colorant_file");
    // Choosing the file fills the second box with its colorants. That dependent list is the part
    // that would be lost if the file list were cleared and filled again.
    colorantFiles->setCurrentIndex(0);
    QComboBox *colorants = characterizationBox(window, "comboBox_colorant");
    QCOMPARE(colorants->count(), 1);
    // Taken after the window has read its lists, so the settings meet a database that was readable
    // a moment ago.
    auto lock = std::make_unique<DatabaseLock>(m_database->path());
    QVERIFY(lock->isHeld());
    ModalDialog<tx::gui::Configure> settings([](tx::gui::Configure *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
    });
    action(window, QStringLiteral("action_configure"))->trigger();
    QVERIFY(settings.seen());
    // Builds the list anew from the spy at every call, so the waiting comparison below sees
    // messages that arrive later. The text is the first argument of the signal.
    const auto messages = [&shown] {
        QStringList texts;
        for (const QList<QVariant> &message : shown)
            texts << message.value(0).toString();
        return texts;
    };
    // The two filters keep messages that contain the path and the reason together. Exactly one is
    // expected: none would leave the user without an explanation, and several would mean repeated
    // reports.
    QVERIFY2(messages().filter(m_database->path()).filter(QStringLiteral("database is locked")).size() == 1,
             qPrintable(messages().join('\n')));
    QCOMPARE(colorantFiles->count(), 1);
    QCOMPARE(colorantFiles->currentText(), QStringLiteral("Paints"));
    QCOMPARE(colorants->count(), 1);
    QCOMPARE(formulationFiles(window)->count(), 1);
    lock.reset();
    QTRY_COMPARE_WITH_TIMEOUT(messages().filter(QStringLiteral("can be used again")).size(), 1, 30000);
    QCOMPARE(colorantFiles->currentText(), QStringLiteral("Paints"));
}

// The third row uses a language type with no translation and so shows the source texts. The
// English row differs from it in places, "By WaveLength" against "By WaveLength..", which tells
// whether the English file was really loaded.
void TestMainWindow::languageAtStart_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("byWaveLength");
    QTest::addColumn<QString>("fitting");
    QTest::addColumn<QString>("formulaMenu");
    QTest::addColumn<QString>("keyboardTip");
    QTest::addColumn<QString>("dockTitle");
    QTest::addColumn<QString>("qualityTitle");
    QTest::newRow("English") << 0 << "By WaveLength" << "K&S Fitting" << "Formula" << "keyboard"
                             << "SpectralCurveView" << "Qulity Control";
    QTest::newRow("Chinese") << 1 << "按照波长" << "K&S平滑处理" << "配方" << "键盘输入" << "光谱曲线"
                             << "质量控制";
    QTest::newRow("source texts") << 2 << "By WaveLength.." << "FittingKS" << "Formula" << "keyboard"
                                  << "SpectralCurveView" << "Qulity Control";
}

void TestMainWindow::languageAtStart()
{
    QFETCH(int, language);
    setLanguageType(language);
    MainWindow window;
    QFETCH(QString, byWaveLength);
    // Waits for the translation to take effect. The comparisons after it need no wait, because the
    // same language change updates the other texts.
    QTRY_COMPARE(action(window, QStringLiteral("actionBy_WaveLength"))->text(), byWaveLength);
    QFETCH(QString, fitting);
    QCOMPARE(action(window, QStringLiteral("action_fitting_ks"))->text(), fitting);
    QFETCH(QString, formulaMenu);
    QCOMPARE(window.findChild<QMenu *>(QStringLiteral("menu_module"))->title(), formulaMenu);
    QFETCH(QString, keyboardTip);
    QCOMPARE(action(window, QStringLiteral("action_keyboard"))->toolTip(), keyboardTip);
    QFETCH(QString, dockTitle);
    QCOMPARE(spectralDock(window)->windowTitle(), dockTitle);
    QFETCH(QString, qualityTitle);
    QCOMPARE(window.findChild<QualityControl *>()->findChild<QLabel *>(QStringLiteral("label"))->text(), qualityTitle);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tintrix"));
    // This tool tip is the same in each of the three languages, and so is the window title above.
    QCOMPARE(action(window, QStringLiteral("action_labCross"))->toolTip(), QStringLiteral("labCross"));
    // Starting the program must not change the stored language, not even a value without a
    // translation.
    QCOMPARE(languageType(), language);
}

void TestMainWindow::languageSwitchIsKeptForTheNextStart()
{
    {
        MainWindow window;
        QAction *byWaveLength = action(window, QStringLiteral("actionBy_WaveLength"));
        QTRY_COMPARE(byWaveLength->text(), QStringLiteral("By WaveLength"));
        action(window, QStringLiteral("action_chinese"))->trigger();
        // The choice is stored at once, while the visible texts follow with the language-change
        // event; so the first is compared directly and the second is waited for.
        QCOMPARE(languageType(), 1);
        QTRY_COMPARE(byWaveLength->text(), QStringLiteral("按照波长"));
        QCOMPARE(spectralDock(window)->windowTitle(), QStringLiteral("光谱曲线"));
        auto *calculation = window.findChild<FormulationByCombinations *>()->findChild<QToolButton *>(
            QStringLiteral("toolButton_calculation"));
        QCOMPARE(calculation->text(), QStringLiteral("计算"));
        action(window, QStringLiteral("action_english"))->trigger();
        QCOMPARE(languageType(), 0);
        QTRY_COMPARE(byWaveLength->text(), QStringLiteral("By WaveLength"));
        QCOMPARE(action(window, QStringLiteral("action_fitting_ks"))->text(), QStringLiteral("K&S Fitting"));
        QCOMPARE(spectralDock(window)->windowTitle(), QStringLiteral("SpectralCurveView"));
        QCOMPARE(calculation->text(), QStringLiteral("Calculation"));
        // The last choice before the window ends is Chinese, which differs from the English that
        // the test began with. The restarted window can show it only by having read the stored
        // value.
        action(window, QStringLiteral("action_chinese"))->trigger();
    }
    MainWindow restarted;
    QTRY_COMPARE(action(restarted, QStringLiteral("actionBy_WaveLength"))->text(), QStringLiteral("按照波长"));
    QCOMPARE(QSettings(configFilePath(), QSettings::IniFormat).value(QStringLiteral("Language/type")).toInt(), 1);
}

void TestMainWindow::closingClosesWindowsWithoutParent()
{
    // The diagram action refuses to open in another colour system, and a message box would appear
    // in place of the chart area.
    QSettings(configFilePath(), QSettings::IniFormat).setValue(QStringLiteral("Cie/system"), CieYxy);
    MainWindow window;
    window.show();
    action(window, QStringLiteral("actionCIE_Yxy_Diagram"))->trigger();
    action(window, QStringLiteral("actionOpacity_Calculate"))->trigger();
    QVERIFY(chartArea()->isVisible());
    // Makes sure that there is something to close; without it the final check would also pass if
    // neither action had opened a window.
    QVERIFY(!visibleWindowsBesides(&window).isEmpty());
    QVERIFY(window.close());
    QVERIFY(visibleWindowsBesides(&window).isEmpty());
}

// Provides main() with a QApplication and runs the private slots of the class. The definitions may
// follow it, since the class declaration is sufficient here.
QTEST_MAIN(TestMainWindow)

void TestMainWindow::everyDockFitsALaptopScreen_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("actions");
    // A row names the docks to open in turn. The pairs put matching at the bottom together with a
    // second dock, the tightest case for the window.
    const QVector<QPair<const char *, QStringList>> opened = {
        {"first start", {}},
        {"matching", {"action_automatic_color_matching"}},
        {"characterization", {"action_characterization"}},
        {"correction", {"action_correction_formula"}},
        {"matching and characterization", {"action_automatic_color_matching", "action_characterization"}},
        {"matching and correction", {"action_automatic_color_matching", "action_correction_formula"}},
        {"curves floated", {"action_spectralCurve"}},
    };
    // Seven arrangements in two languages give 14 rows. The languages are run separately because
    // text width decides how narrow a dock can get.
    for (int language : {0, 1}) {
        for (const auto &row : opened)
            QTest::addRow("%s, %s", language == 0 ? "English" : "Chinese", row.first) << language << row.second;
    }
}

// Each dock opened from the Formula and Display menus leaves the window's least size
// within a laptop screen, and the quality-control table's columns within reach.
void TestMainWindow::everyDockFitsALaptopScreen()
{
    QFETCH(int, language);
    QFETCH(QStringList, actions);
    setLanguageType(language);
    // Puts one row into the quality-control table, which verifyColumnsReachable() needs in order
    // to scroll to its cells.
    model().setStandarSample(spectrumEntry(QStringLiteral("Sunflower batch 12"), 40));
    MainWindow window;
    showOnLaptopScreen(window);
    for (const QString &name : actions) {
        QAction *opener = action(window, name);
        // Confirms that the user can reach the action from one of the two menus. A dock that no
        // menu opens would make the row pointless.
        QVERIFY(window.findChild<QMenu *>(QStringLiteral("menu_module"))->actions().contains(opener)
                || window.findChild<QMenu *>(QStringLiteral("menu_display"))->actions().contains(opener));
        opener->trigger();
    }
    QCoreApplication::processEvents();
    verifyFitsLaptopScreen(window);
    verifyColumnsReachable(window, qualityTable(window));
    // The screen has room for the docks' own sizes.
    QDockWidget *matching = automaticMatchingDock(window);
    if (matching->isVisible())
        QVERIFY(matching->widget()->width() >= 640 && matching->widget()->height() >= 240);
    auto *characterization = window.findChild<QDockWidget *>(QStringLiteral("characterizationDock"));
    if (characterization->isVisible()) {
        // This dock wraps its form in a scroll area, so the form's own least width is found one
        // level further down.
        const QWidget *form = qobject_cast<QScrollArea *>(characterization->widget())->widget();
        // The dock has to be as wide as its form needs, but 640 is enough for a wider form, which
        // then scrolls. A form that needs 500 demands 500, one that needs 900 demands 640.
        QVERIFY(characterization->width() >= std::min(form->minimumSizeHint().width(), 640));
    }
}

void TestMainWindow::menuWindowsFitALaptopScreen_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("actionName");
    // Every menu entry that opens a dialog or a window of its own; the docks have their test
    // above, and message boxes size themselves to their text.
    const char *const openers[] = {
        "action_keyboard", "action_configure", "action_file", "actionModify_DataBases",
        "action_approach_search", "actionTest_Recipe", "action_color_strength", "action_labCross",
        "action_fitting_ks", "actionBy_Concentration", "actionBy_WaveLength", "actionCIE_Yxy_Diagram",
        "actionOpacity_Calculate", "actionR457",
    };
    // Fourteen actions in two languages give 28 rows, each with a window of its own, so one misfit
    // does not hide another.
    for (int language : {0, 1}) {
        for (const char *name : openers)
            QTest::addRow("%s, %s", language == 0 ? "English" : "Chinese", name)
                << language << QString::fromLatin1(name);
    }
}

// What a menu opens, modal or not, in the chart area or on its own, fits the room of a
// maximized window on a 1366 x 768 screen.
void TestMainWindow::menuWindowsFitALaptopScreen()
{
    QFETCH(int, language);
    QFETCH(QString, actionName);
    setLanguageType(language);
    // Several of the actions have conditions: the diagram needs the Yxy system, and colour
    // strength and LabCross need a standard and a sample. They are met for each row, so that no
    // action answers with a message box instead of its window.
    QSettings(configFilePath(), QSettings::IniFormat).setValue(QStringLiteral("Cie/system"), CieYxy);
    model().setStandarSample(spectrumEntry(QStringLiteral("Sunflower batch 12"), 50.0));
    model().addSample(spectrumEntry(QStringLiteral("Sunflower batch 13"), 45.0));
    MainWindow window;
    showOnLaptopScreen(window);
    const QVector<QWidget *> before = visibleWindowsBesides(&window);
    QStringList misfits;
    // A modal dialog is gone when trigger() returns, so it is measured in the callback while it is
    // open. Its base class QDialog is used because the rows open dialogs of different types.
    ModalDialog<QDialog> modal([&misfits](QDialog *dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        misfits << laptopMisfit(dialog);
    });
    QAction *opener = action(window, actionName);
    QVERIFY(opener);
    opener->trigger();
    // No modal dialog was seen, so the action must have opened a window that is still there. It is
    // found by comparing the visible windows with those from before the trigger.
    if (!modal.seen()) {
        QVector<QWidget *> opened;
        // The comma expression reads the list again at each attempt of the wait, so a window that
        // appears late is still found, and opened holds the latest list afterwards.
        QTRY_VERIFY((opened = visibleWindowsBesides(&window), opened.size() > before.size()));
        for (QWidget *shown : opened) {
            if (!before.contains(shown))
                misfits << shownWindowMisfits(shown);
        }
    }
    // Windows that fit have contributed empty strings; what remains describes real misfits and is
    // printed if there are some.
    misfits.removeAll(QString());
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("; "))));
    QVERIFY(m_boxes->seen().isEmpty());
    QVERIFY(window.close());
}

void TestMainWindow::innerDialogsFitALaptopScreen_data()
{
    addLanguageRows();
}

// The dialogs that other windows open (a new database from the settings, saving a list or
// a recipe) fit as well.
void TestMainWindow::innerDialogsFitALaptopScreen()
{
    QFETCH(int, language);
    setLanguageType(language);
    MainWindow window;
    showOnLaptopScreen(window);
    // The dialogs are local objects with the window as parent. Declared after it, they are
    // destroyed before it and leave its list of children, so the window does not delete them a
    // second time.
    CreateDatabase database(&window);
    QualityControlSaveDialog list(&window);
    FormulaSaveDlg recipe(&window);
    QStringList misfits;
    for (QDialog *dialog : {static_cast<QDialog *>(&database), static_cast<QDialog *>(&list),
                            static_cast<QDialog *>(&recipe)}) {
        // Shown with show() and not exec(), so the test keeps control and can measure the dialog
        // before closing it.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        misfits << laptopMisfit(dialog);
        dialog->close();
    }
    misfits.removeAll(QString());
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("; "))));
}

void TestMainWindow::matchingResultsShowOnALaptopScreen_data()
{
    addLanguageRows();
}

// After a run at least five recipes show in the matching dock, inside the window.
void TestMainWindow::matchingResultsShowOnALaptopScreen()
{
    QFETCH(int, language);
    setLanguageType(language);
    // Six colorants give the run more than one combination to offer, and the long names test the
    // width of the name columns.
    for (int i = 0; i < 6; ++i)
        QVERIFY(m_database->insertColorant(QStringLiteral("Paints of the spring series"), i + 1,
                                           QStringLiteral("Colorant %1 of the spring series").arg(i),
                                           colorantFixtures::synthetic(i)));
    // The standard is requested from colorants 0, 2 and 3 with shares of 0.6, 0.3 and 0.1, which
    // add up to 1, so the stored colorants include the ones it is made from.
    model().setStandarSample(kq::SampleEx(QStringLiteral("measured"),
                                          colorantFixtures::mixedStandard({0, 2, 3}, {0.6, 0.3, 0.1}),
                                          kq::OriginMeasurement));
    MainWindow window;
    showOnLaptopScreen(window);
    action(window, QStringLiteral("action_automatic_color_matching"))->trigger();
    auto *matching = qobject_cast<AutomaticColorMatching *>(automaticMatchingDock(window)->widget());
    QTest::mouseClick(matching->findChild<QPushButton *>(QStringLiteral("pushButton_automatic_color_matching")),
                      Qt::LeftButton);
    // The click starts the run before it returns, so it can be checked at once. The calculation is
    // given up to a minute to finish.
    QVERIFY(matching->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!matching->isRunning(), 60000);
    auto *table = matching->findChild<QTableWidget *>(QStringLiteral("tableWidget_result_show"));
    QVERIFY(table->rowCount() >= 5);
    QCoreApplication::processEvents();
    verifyFitsLaptopScreen(window);
    // The first two columns hold the names, and cutNames() also looks at the rows below the ones
    // in view.
    for (int column : {0, 1}) {
        const QStringList names = cutNames(table, column);
        QVERIFY2(names.isEmpty(), qPrintable(names.join(QStringLiteral("; "))));
    }
    for (int row = 0; row < 5; ++row) {
        // The cell's rectangle is in viewport coordinates. contains() demands the whole cell, so a
        // fifth row that is cut at the lower edge fails.
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        QVERIFY2(table->viewport()->rect().contains(cell), qPrintable(QString::number(row)));
        // A row can be whole within the table while the dock reaches below the window. The lower
        // corner is therefore mapped to the window and compared with its height.
        const QPoint bottom = table->viewport()->mapTo(&window, cell.bottomLeft());
        QVERIFY2(bottom.y() < window.height(), qPrintable(QString::number(row)));
    }
}


void TestMainWindow::floatedDocksStayOnTheScreen_data()
{
    // One row for each dock that starts hidden. The action opens the dock, and the object name is
    // used to find it afterwards.
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<QString>("dockName");
    QTest::newRow("matching") << "action_automatic_color_matching" << "automaticColorMatchingDock";
    QTest::newRow("characterization") << "action_characterization" << "characterizationDock";
    QTest::newRow("correction") << "action_correction_formula" << "correctionFormulaDock";
}

// A dock floated from the bottom of the window opens inside the screen, whole.
void TestMainWindow::floatedDocksStayOnTheScreen()
{
    QFETCH(QString, actionName);
    QFETCH(QString, dockName);
    MainWindow window;
    // Taller than the offscreen screen, as a maximized window is on a small one with a
    // dock at its bottom edge.
    showOnLaptopScreen(window);
    // Leaves out areas that the system reserves, such as a task bar. It is read before the dock
    // floats, as the limit for the final position.
    const QRect screen = window.screen()->availableGeometry();
    action(window, actionName)->trigger();
    auto *dock = window.findChild<QDockWidget *>(dockName);
    QTRY_VERIFY(dock->isVisible());
    dock->setFloating(true);
    QTRY_VERIFY(dock->isFloating());
    // The frame is included, since a title bar beyond the edge could not be grabbed with the
    // mouse. The position may be corrected after the dock has become a window, so the check is
    // repeated until it holds.
    QTRY_VERIFY2(screen.contains(dock->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3 x %4").arg(dock->frameGeometry().left())
                                .arg(dock->frameGeometry().top()).arg(dock->width()).arg(dock->height())));
}


void TestMainWindow::namesAndLabelsShowWhole_data()
{
    // Four arrangements in two languages give eight rows; an empty action name means that no dock
    // is opened.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("dockAction");
    for (int language : {0, 1}) {
        const char *name = language == 0 ? "English" : "Chinese";
        QTest::addRow("%s, no dock", name) << language << QString();
        QTest::addRow("%s, matching", name) << language << "action_automatic_color_matching";
        QTest::addRow("%s, characterization", name) << language << "action_characterization";
        QTest::addRow("%s, correction", name) << language << "action_correction_formula";
    }
}

// On a laptop screen, in either language and beside any dock, the quality-control table
// shows every name whole, the longest one far down the list too, and the window's own
// labels and headers are not cut.
void TestMainWindow::namesAndLabelsShowWhole()
{
    QFETCH(int, language);
    QFETCH(QString, dockAction);
    setLanguageType(language);
    // The long file and colorant names reach the boxes of the other windows, whose labels and
    // boxes cutTexts() examines.
    QVERIFY(m_database->insertColorant(QStringLiteral("Demo colorants of the spring series"), 1,
                                       QStringLiteral("Titanium white, rutile"), colorantFixtures::synthetic(0)));
    MainWindow window;
    showOnLaptopScreen(window);
    if (!dockAction.isEmpty())
        action(window, dockAction)->trigger();
    QCoreApplication::processEvents();
    // Measured one after the other while the window shows, the longest last, far below
    // the rows in view.
    model().setStandarSample(spectrumEntry(QStringLiteral("Sunflower batch 1"), 40));
    // Adds entries 2 to 39, that is 38 samples. With the standard before them and the long one
    // after them the table has the 40 rows that are checked below.
    for (int entry = 2; entry < 40; ++entry)
        model().addSample(spectrumEntry(QStringLiteral("Sunflower batch %1").arg(entry), 40));
    // The widest name comes last and mixes Latin and Chinese characters, so a column sized by the
    // first rows or by one script alone would cut it.
    model().addSample(spectrumEntry(QStringLiteral("Sunflower batch 40 of the second mill, 向日葵"), 40));
    // The language chosen again re-applies every text, the table's labels too.
    action(window, language == 0 ? "action_english" : "action_chinese")->trigger();
    QCoreApplication::processEvents();
    QTableWidget *table = qualityTable(window);
    QCOMPARE(table->rowCount(), 40);
    // The name column is found by its label, which follows the language, so the check does not
    // depend on the column's position.
    const QStringList names = cutNames(table, headerLabels(table).indexOf(language == 0 ? "Name" : "名称"));
    QVERIFY2(names.isEmpty(), qPrintable(names.join(QStringLiteral("; "))));
    // Run last, when the dock is open, the table is full and the texts have been applied again,
    // because each of these can change the widths.
    const QStringList texts = cutTexts(&window);
    QVERIFY2(texts.isEmpty(), qPrintable(texts.join(QStringLiteral("; "))));
}

#include "TestMainWindow.moc"
