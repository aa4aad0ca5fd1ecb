/*
 * Drives a real MainWindow against a fixture database and checks the correction formula dock from
 * the outside, finding actions, docks and labels by object name. Each test starts from a cleared
 * quality control model and one known colorant, because the window takes the contents of its
 * widgets from the database. The tests trigger the window's own actions and then read the dock,
 * the widget inside it and the docks tabbed with it.
 */
#include "CorrectionFormula.h"
#include "DatabaseFixture.h"
#include "MainWindow.h"
#include "MainWindowDocks.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// The search stops at the window's own children, so an action of the same name deeper down, for
// instance inside a dock's widget, is not picked up. A name that matches nothing gives null, which
// the callers dereference unchecked.
QAction *action(MainWindow &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

QDockWidget *dockOf(MainWindow &window, const char *name = "correctionFormulaDock")
{
    return window.findChild<QDockWidget *>(QLatin1String(name));
}

// The dock has to exist, as its pointer is used unchecked. The cast gives null when the dock holds
// another kind of widget.
CorrectionFormula *windowOf(MainWindow &window)
{
    return qobject_cast<CorrectionFormula *>(dockOf(window)->widget());
}

} // namespace

// The correction window in its dock of the main window: its place among the docks, its
// action, the saved layout and the language.
class TestCorrectionFormulaDock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dockStartsHiddenAndToggles();
    void dockKeepsItsPlaceAcrossARestart();
    void languageSwitchReachesTheWindow();

private:
    std::unique_ptr<DatabaseFixture> m_database;
    std::unique_ptr<MessageBoxFixture> m_boxes;
};

void TestCorrectionFormulaDock::init()
{
    // The model is one instance for the whole process, so what an earlier test left in it would
    // show up in the next window.
    kq::QualityControlEx::instance()->clear();
    m_database = std::make_unique<DatabaseFixture>();
    // Relative paths resolve in the fixture's folder from here on, so a window has to be built
    // after this line.
    QVERIFY(QDir::setCurrent(m_database->folder().path()));
    QVERIFY(m_database->insertColorant(QStringLiteral("Paints"), 1, QStringLiteral("White"), tx::colorant()));
    m_boxes = std::make_unique<MessageBoxFixture>();
}

void TestCorrectionFormulaDock::cleanup()
{
    m_boxes.reset();
    // The process leaves the fixture's folder before the fixture is destroyed; on Windows a
    // process's current directory cannot be removed.
    QDir::setCurrent(QDir::tempPath());
    m_database.reset();
    kq::QualityControlEx::instance()->clear();
}

void TestCorrectionFormulaDock::dockStartsHiddenAndToggles()
{
    MainWindow window;
    // Without an exposed window the check for a hidden dock would prove nothing, since isVisible()
    // is false for every child of a hidden window.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDockWidget *dock = dockOf(window);
    QVERIFY(dock);
    QVERIFY(windowOf(window));
    QVERIFY(!dock->isVisible());
    QCOMPARE(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    QVERIFY(dock->titleBarWidget());
    QCOMPARE(dock->windowTitle(), QStringLiteral("Correction formula"));
    // Reset ran: the window shows the database's colorant file.
    QCOMPARE(windowOf(window)->findChild<QComboBox *>(QStringLiteral("comboBox_colorant_file"))->currentText(),
             QStringLiteral("Paints"));

    action(window, "action_correction_formula")->trigger();
    QTRY_VERIFY(dock->isVisible());
    // The list leaves out the dock that was asked about, so it holds just its tab neighbours.
    const QList<QDockWidget *> group = window.tabifiedDockWidgets(dock);
    QVERIFY(group.contains(dockOf(window, "spectralCurveDock")));
    QVERIFY(group.contains(dockOf(window, "characterizationDock")));
    action(window, "action_correction_formula")->trigger();
    QVERIFY(!dock->isVisible());
    action(window, "action_correction_formula")->trigger();
    QTRY_VERIFY(dock->isVisible());
}

void TestCorrectionFormulaDock::dockKeepsItsPlaceAcrossARestart()
{
    verifyDockKeepsItsPlaceAcrossARestart("action_correction_formula", "correctionFormulaDock", Qt::RightDockWidgetArea);
}

// The window's title goes back to the form's own, translated.
void TestCorrectionFormulaDock::languageSwitchReachesTheWindow()
{
    MainWindow window;
    QDockWidget *dock = dockOf(window);
    action(window, "action_chinese")->trigger();
    // Only the dock's title is polled; the texts after it are compared at once and so must change
    // no later than the title.
    QTRY_COMPARE(dock->windowTitle(), QStringLiteral("配方修正"));
    QCOMPARE(windowOf(window)->windowTitle(), QStringLiteral("配方修正"));
    QCOMPARE(windowOf(window)->findChild<QLabel *>(QStringLiteral("label_colorant_file"))->text(),
             QStringLiteral("颜料文件"));
    QCOMPARE(windowOf(window)->findChild<QLabel *>(QStringLiteral("label_2"))->text(), QStringLiteral("修正配方"));
    action(window, "action_english")->trigger();
    QTRY_COMPARE(dock->windowTitle(), QStringLiteral("Correction formula"));
    QCOMPARE(windowOf(window)->windowTitle(), QStringLiteral("Correction formula"));
    QCOMPARE(windowOf(window)->findChild<QLabel *>(QStringLiteral("label_2"))->text(), QStringLiteral("Repro #1"));
}

QTEST_MAIN(TestCorrectionFormulaDock)
#include "TestCorrectionFormulaDock.moc"
