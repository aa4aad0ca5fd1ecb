#pragma once

#include "MainWindow.h"

#include <QAction>
#include <QDockWidget>
#include <QtTest>

// A dock shown by its action is shown again at the next start, in its area, from the saved
// layout; hidden again, it stays hidden at the start after. Callers check
// QTest::currentTestFailed() afterwards.
inline void verifyDockKeepsItsPlaceAcrossARestart(const char *actionName, const char *dockName,
                                                  Qt::DockWidgetArea area)
{
    const auto action = [actionName](MainWindow &window) {
        return window.findChild<QAction *>(QLatin1String(actionName), Qt::FindDirectChildrenOnly);
    };
    const auto dock = [dockName](MainWindow &window) {
        return window.findChild<QDockWidget *>(QLatin1String(dockName));
    };
    {
        MainWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        action(window)->trigger();
        QTRY_VERIFY(dock(window)->isVisible());
    }
    {
        MainWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(dock(window)->isVisible());
        QCOMPARE(window.dockWidgetArea(dock(window)), area);
        action(window)->trigger();
        QVERIFY(!dock(window)->isVisible());
    }
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!dock(window)->isVisible());
}
