/*
 * Builds a complete MainWindow for each test and checks how the characterization dock reacts to
 * what reaches it from outside: actions, signals of the database tree, the settings dialog and the
 * fitting dialog. init() empties the shared kq::QualityControlEx and sets up a fresh
 * DatabaseFixture; a test that needs data puts it into the database or the model before it creates
 * its window. The helpers look widgets up by object name or type, and the checks compare what they
 * show with the model. Dialogs are answered by a ModalDialog set up before the action that opens
 * them, because the lambda has to run while the action is still being handled.
 */
#include "../app/ModalDialog.h"
#include "Characterization.h"
#include "Configure.h"
#include "AppFolder.h"
#include "DatabaseFixture.h"
#include "FittingDrag.h"
#include "FittingToolBar.h"
#include "FittingView.h"
#include "KSCurve2ByWaveLength.h"
#include "KsLessageCurve.h"
#include "MainWindow.h"
#include "MainWindowDocks.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"
#include "Settings.h"
#include "Warehouse.h"
#include "WidgetParts.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Looks among the window's direct children only, so an action of the same name deeper in a dock is
// not taken. The name must exist, as the callers trigger the result without testing it.
QAction *action(MainWindow &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

// The search follows object parents, not visibility, so a hidden dock is found too.
QDockWidget *dockOf(MainWindow &window)
{
    return window.findChild<QDockWidget *>(QStringLiteral("characterizationDock"));
}

// Found by type inside the dock, which must therefore exist; dockStartsHiddenAndToggles() tests
// both pointers first.
Characterization *windowOf(MainWindow &window)
{
    return dockOf(window)->findChild<Characterization *>();
}

// The lookup starts at the Characterization window, not at the main window, whose other docks
// could hold widgets of the same name.
template<class T> T *dockPart(MainWindow &window, const char *name)
{
    return part<T>(*windowOf(window), QLatin1String(name));
}

// Gives the entries in box order, so one comparison with a list checks their number, order and
// texts together; an empty box gives an empty list.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The area is a top-level widget of its own, so a findChild() on the main window is not used. The
// first match is returned, which is clear only while a single chart area exists; without one the
// result is null.
QMdiArea *chartArea()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *area = qobject_cast<QMdiArea *>(widget))
            return area;
    }
    return nullptr;
}

} // namespace

// The characterization window in its dock of the main window: its place, its action, the
// database tree's clicks, the language and the settings refresh.
class TestCharacterizationDock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dockStartsHiddenAndToggles();
    void dockKeepsItsPlaceAcrossARestart();
    void treeClicksChooseFilesEvenWhenHidden();
    void languageSwitchReachesTheWindow();
    void settingsRefreshReloadsTheLists();
    void settingsOkOnTheSameDatabaseKeepsTheWorkingSet();
    void kSDialogsOpenAsSubWindows();
    void fittingDialogEditsTheWorkingSet();

private:
    void useDemoDatabase();

    // A pointer, so that useDemoDatabase() can exchange the fixture within a test and cleanup()
    // can end it at a chosen moment.
    std::unique_ptr<DatabaseFixture> m_database;
    // Exists from init() to cleanup(). A test that provokes a message box calls expect() before
    // the click and reads seen() after it.
    std::unique_ptr<MessageBoxFixture> m_boxes;
};

// The model is a singleton that outlives each test, so letdowns or samples left by one would show
// up in the next window.
void TestCharacterizationDock::init()
{
    kq::QualityControlEx::instance()->clear();
    m_database = std::make_unique<DatabaseFixture>();
    // Needs the fixture made just above. Relative paths resolve in its folder from here on.
    QVERIFY(QDir::setCurrent(m_database->folder().path()));
    m_boxes = std::make_unique<MessageBoxFixture>();
}

void TestCharacterizationDock::cleanup()
{
    m_boxes.reset();
    // Moves the process out of the fixture's folder before the fixture goes; some platforms will
    // not remove a directory that is still the current one.
    QDir::setCurrent(QDir::tempPath());
    m_database.reset();
    kq::QualityControlEx::instance()->clear();
}

// To be called before the MainWindow is created, so that the window opens the demo data. A failed
// check returns from this helper only, not from the test that called it.
void TestCharacterizationDock::useDemoDatabase()
{
    // The new fixture is built before the assignment destroys the one from init(). The next check
    // makes sure that the application folder is still the new one's after both steps.
    m_database = std::make_unique<DatabaseFixture>(QStringLiteral("Demo.sqlite"));
    QCOMPARE(tx::applicationFolder(), m_database->folder().path());
    // The current directory is still the folder of the fixture just replaced.
    QVERIFY(QDir::setCurrent(m_database->folder().path()));
    QVERIFY(m_database->copyDemoDatabase());
}

void TestCharacterizationDock::dockStartsHiddenAndToggles()
{
    MainWindow window;
    // Widgets in a window that is not shown report themselves as invisible, so without this wait
    // the check for a hidden dock would pass for any dock. The test never calls show() itself.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDockWidget *dock = dockOf(window);
    QVERIFY(dock);
    QVERIFY(windowOf(window));
    QVERIFY(!dock->isVisible());
    QCOMPARE(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    QCOMPARE(dock->maximumWidth(), 640);
    QVERIFY(dock->titleBarWidget());
    QCOMPARE(dock->windowTitle(), QStringLiteral("Characterization"));
    QDockWidget *curves = window.findChild<QDockWidget *>(QStringLiteral("spectralCurveDock"));

    action(window, "action_characterization")->trigger();
    QTRY_VERIFY(dock->isVisible());
    // Lists only docks stacked as tabs with this one; lying beside the curve dock in the same area
    // would not be enough.
    QVERIFY(window.tabifiedDockWidgets(dock).contains(curves));
    action(window, "action_characterization")->trigger();
    QVERIFY(!dock->isVisible());
    // The third trigger shows that hiding was not final: the one action works as a switch in both
    // directions.
    action(window, "action_characterization")->trigger();
    QTRY_VERIFY(dock->isVisible());
}

void TestCharacterizationDock::dockKeepsItsPlaceAcrossARestart()
{
    verifyDockKeepsItsPlaceAcrossARestart("action_characterization", "characterizationDock", Qt::RightDockWidgetArea);
}

// The database tree sends the module, the file and, for a colorant, its name; a shorter
// path than its code needs is passed over.
void TestCharacterizationDock::treeClicksChooseFilesEvenWhenHidden()
{
    useDemoDatabase();
    MainWindow window;
    auto *tree = window.findChild<Warehouse *>();
    QVERIFY(!dockOf(window)->isVisible());
    // Emitting the signal directly replaces a mouse click on the tree. Code 2 carries module, file
    // and colorant name, code 1 only module and file.
    emit tree->On_MyTree_click(2, {QStringLiteral("colorant"), QStringLiteral("Demo colorants"),
                                   QStringLiteral("Yellow")});
    QCOMPARE(dockPart<QComboBox>(window, "comboBox_colorant_file")->currentText(), QStringLiteral("Demo colorants"));
    QCOMPARE(dockPart<QComboBox>(window, "comboBox_colorant")->currentText(), QStringLiteral("Yellow"));
    // The name alone was sent, so number 3 proves that the window looked Yellow up in the
    // database.
    QCOMPARE(windowOf(window)->colorantIdentity().numero(), 3);
    emit tree->On_MyTree_click(1, {QStringLiteral("spectrum"), QStringLiteral("Demo letdowns")});
    QCOMPARE(dockPart<QListWidget>(window, "listWidget_curves")->count(), 24);

    // Both paths are one entry short: code 2 needs three and gets two, code 1 needs two and gets
    // one. Yellow and the 24 curves chosen before must therefore remain.
    emit tree->On_MyTree_click(2, {QStringLiteral("colorant"), QStringLiteral("Demo colorants")});
    emit tree->On_MyTree_click(1, {QStringLiteral("spectrum")});
    QCOMPARE(dockPart<QComboBox>(window, "comboBox_colorant")->currentText(), QStringLiteral("Yellow"));
    QCOMPARE(dockPart<QListWidget>(window, "listWidget_curves")->count(), 24);
    QVERIFY(!dockOf(window)->isVisible());
}

void TestCharacterizationDock::languageSwitchReachesTheWindow()
{
    MainWindow window;
    QDockWidget *dock = dockOf(window);
    // Fetched once before the switches, so the header checks below also show that the same table
    // is translated in place and not replaced.
    auto *table = dockPart<QTableWidget>(window, "tableWidget");
    action(window, "action_chinese")->trigger();
    // Waits for the title to change; the plain checks after it rely on the window's other texts
    // having changed by then.
    QTRY_COMPARE(dock->windowTitle(), QStringLiteral("颜料库管理"));
    QCOMPARE(dockPart<QLabel>(window, "label_colorant_file")->text(), QStringLiteral("颜料文件"));
    QCOMPARE(dockPart<QPushButton>(window, "pushButton_delete_all")->text(), QStringLiteral("全部删除"));
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("名称"));
    // Compares the current entry, so translating the items must not leave the box without a
    // selection.
    QCOMPARE(dockPart<QComboBox>(window, "comboBox_fitting_s_values")->currentText(), QStringLiteral("多项式 3"));
    action(window, "action_english")->trigger();
    QTRY_COMPARE(dock->windowTitle(), QStringLiteral("Characterization"));
    QCOMPARE(dockPart<QLabel>(window, "label_colorant_file")->text(), QStringLiteral("Colorant File"));
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("name"));
    QCOMPARE(dockPart<QComboBox>(window, "comboBox_fitting_k_values")->currentText(), QStringLiteral("Linear"));
}

void TestCharacterizationDock::settingsRefreshReloadsTheLists()
{
    QVERIFY(m_database->exec("INSERT INTO MATIERES (fichier, numero, nom) VALUES ('First', 1, 'Red')"));
    QVERIFY(m_database->createDatabase(QStringLiteral("Second.sqlite")));
    // Redirects the fixture's later statements to the second file. The application's own choice is
    // untouched: the window created below still lists First.
    m_database->setCurrent(QStringLiteral("Second.sqlite"));
    QVERIFY(m_database->exec("INSERT INTO MATIERES (fichier, numero, nom) VALUES ('Second', 1, 'Blue')"));
    QVERIFY(m_database->insertSpectrum("SPECTRES", "Second tints", 1, "Blue 5%", 20.0));
    MainWindow window;
    auto *files = dockPart<QComboBox>(window, "comboBox_colorant_file");
    QCOMPARE(itemTexts(files), QStringList{"First"});
    // The lambda picks the other database and presses Ok. seen() later proves that the dialog did
    // appear, since otherwise none of this would have run.
    ModalDialog<tx::gui::Configure> settings([](tx::gui::Configure *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox_database_list"))->setCurrentText(QStringLiteral("Second.sqlite"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
    });
    action(window, "action_configure")->trigger();
    QVERIFY(settings.seen());
    // The same box as before the dialog, now with only the new database's file: its list was
    // replaced, not extended.
    QCOMPARE(itemTexts(files), QStringList{"Second"});
    QCOMPARE(itemTexts(dockPart<QComboBox>(window, "comboBox_spectral_file")), QStringList{"Second tints"});
}

// Ok with only another number of iterations: the stored Yellow, recomputed after one
// letdown lost bands, keeps its file, name and table, and Save stores the recomputed set.
void TestCharacterizationDock::settingsOkOnTheSameDatabaseKeepsTheWorkingSet()
{
    useDemoDatabase();
    MainWindow window;
    Characterization *characterization = windowOf(window);
    characterization->setColorant(QStringLiteral("Demo colorants"), QStringLiteral("Yellow"));
    characterization->setSpectralFile(QStringLiteral("Demo letdowns"));
    kq::QualityControlEx &model = *kq::QualityControlEx::instance();
    QVERIFY(model.letdowns().size() > 3);
    // A copy by value, since the K&S click overwrites the model's colorant.
    const tx::colorant stored = model.colorant();
    // Takes bands 0 to 9 of the third letdown out of K and S, so the fit there rests on fewer
    // points and gives other coefficients than the stored ones.
    for (int band = 0; band < 10; ++band) {
        model.letdowns()[2].flag_use_K[band] = 0;
        model.letdowns()[2].flag_use_S[band] = 0;
    }
    dockPart<QPushButton>(window, "pushButton_ks")->click();
    const tx::colorant recomputed = model.colorant();
    // Guards the test itself: if the recomputed coefficients equalled the stored ones, a reload by
    // the settings dialog could not be told from a kept working set.
    QVERIFY(!std::equal(recomputed.coefK, recomputed.coefK + tx::bandCount, stored.coefK));
    const QVector<tx::letdown> letdowns = model.letdowns();
    auto *table = dockPart<QTableWidget>(window, "tableWidget");
    // A cell without an item counts as an empty text, so that every position keeps its place in
    // the list and two snapshots can be compared as a whole.
    auto tableCells = [table] {
        QStringList cells;
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column)
                cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
        }
        return cells;
    };
    const QStringList cells = tableCells();
    QVERIFY(!cells.isEmpty());

    ModalDialog<tx::gui::Configure> settings([](tx::gui::Configure *dialog) {
        // Only this field is changed; the database selection stays as it is, which is the case
        // where the working set has to survive.
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_iteration_number"))->setText(QStringLiteral("50"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
    });
    action(window, "action_configure")->trigger();
    QVERIFY(settings.seen());
    QCOMPARE(dockPart<QComboBox>(window, "comboBox_colorant_file")->currentText(), QStringLiteral("Demo colorants"));
    QCOMPARE(dockPart<QComboBox>(window, "comboBox_colorant")->currentText(), QStringLiteral("Yellow"));
    QCOMPARE(dockPart<QComboBox>(window, "comboBox_spectral_file")->currentText(), QStringLiteral("Demo letdowns"));
    QCOMPARE(dockPart<QListWidget>(window, "listWidget_curves")->count(), 24);
    QCOMPARE(tableCells(), cells);

    m_boxes->expect();
    dockPart<QPushButton>(window, "pushButton_save")->click();
    QCOMPARE(m_boxes->seen().size(), 1);
    // Loading another colorant and Yellow again reads back what Save stored.
    characterization->setColorant(QStringLiteral("Demo colorants"), QStringLiteral("Red"));
    characterization->setColorant(QStringLiteral("Demo colorants"), QStringLiteral("Yellow"));
    // A reference to the live model, now filled from the database, while letdowns is the copy
    // taken before the settings dialog opened.
    const QVector<tx::letdown> &loaded = model.letdowns();
    QCOMPARE(loaded.size(), letdowns.size());
    for (int i = 0; i < loaded.size(); ++i) {
        for (int band = 0; band < tx::bandCount; ++band) {
            QCOMPARE(loaded[i].K[band], letdowns[i].K[band]);
            QCOMPARE(loaded[i].S[band], letdowns[i].S[band]);
            QCOMPARE(loaded[i].flag_use_K[band], letdowns[i].flag_use_K[band]);
            QCOMPARE(loaded[i].flag_use_S[band], letdowns[i].flag_use_S[band]);
        }
    }
    for (int band = 0; band < tx::bandCount; ++band) {
        // QCOMPARE allows a tiny relative difference between doubles, so the trip through the
        // database need not be exact to the last bit.
        QCOMPARE(model.colorant().coefK[band], recomputed.coefK[band]);
        QCOMPARE(model.colorant().coefS[band], recomputed.coefS[band]);
    }
}

// Each trigger opens one more dialog in the chart area; closing its sub-window deletes it.
void TestCharacterizationDock::kSDialogsOpenAsSubWindows()
{
    MainWindow window;
    action(window, "actionBy_Concentration")->trigger();
    action(window, "actionBy_Concentration")->trigger();
    action(window, "actionBy_WaveLength")->trigger();
    QMdiArea *area = chartArea();
    QVERIFY(area);
    QTRY_VERIFY(area->isVisible());
    // The list comes in order of creation by default, so entries 0 and 1 belong to the two
    // concentration triggers and entry 2 to the wavelength trigger.
    const QList<QMdiSubWindow *> windows = area->subWindowList();
    QCOMPARE(windows.size(), 3);
    QVERIFY(qobject_cast<KsLessageCurve *>(windows[0]->widget()));
    QVERIFY(qobject_cast<KsLessageCurve *>(windows[1]->widget()));
    QVERIFY(windows[0]->widget() != windows[1]->widget());
    QVERIFY(qobject_cast<KSCurve2ByWaveLength *>(windows[2]->widget()));
    // A QPointer turns null when its object is destroyed, which is how the deletion is seen. The
    // check retries, since the deletion may wait for the event loop.
    QPointer<QWidget> dialog = windows[0]->widget();
    windows[0]->close();
    QTRY_VERIFY(!dialog);
    // The area is asked again because windows is a copy made earlier and still holds the closed
    // entry.
    QCOMPARE(area->subWindowList().size(), 2);
}

void TestCharacterizationDock::fittingDialogEditsTheWorkingSet()
{
    tx::letdown record;
    record.cc = 0.5;
    record.K[0] = 10;
    // Set before the window is created; this one letdown is the point that the drag picks up.
    kq::QualityControlEx::instance()->setLetdowns({record});
    MainWindow window;
    Characterization *characterization = windowOf(window);
    QString title;
    bool modal = false;
    // Runs inside trigger() while the dialog is open, so title and modal are passed out by
    // reference and compared afterwards. A failed check in here leaves only the lambda.
    ModalDialog<QDialog> fitting([&](QDialog *dialog) {
        title = dialog->windowTitle();
        modal = dialog->isModal();
        auto *view = dialog->findChild<FittingView *>();
        QVERIFY(view);
        dialog->resize(760, 560);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // K must be chosen before the drag, which aims at the record's K.
        view->fittingToolBar()->findChild<QRadioButton *>(QStringLiteral("radioK"))->click();
        // Starts on the record's own point, concentration 0.5 and K 10, and raises K to 80 at the
        // same concentration.
        dragFittingPoint(*view, QPointF(0.5, 10), QPointF(0.5, 80));
    });
    action(window, "action_fitting_ks")->trigger();
    QVERIFY(fitting.seen());
    QCOMPARE(title, QStringLiteral("Fitting"));
    QVERIFY(modal);
    // The drag passes through whole screen positions, so K lands near 80 and not exactly on it.
    QVERIFY(qAbs(characterization->workingLetdowns()[0].K[0] - 80) < 0.5);
}

QTEST_MAIN(TestCharacterizationDock)
#include "TestCharacterizationDock.moc"
