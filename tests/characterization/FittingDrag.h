#pragma once

#include "FittingView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtCharts/QChart>
#include <QtCharts/QScatterSeries>
#include <QtTest>

// Where a data point of the fitting view's chart lies in its viewport.
inline QPoint fittingViewPosition(FittingView &view, const QPointF &value)
{
    QtCharts::QChart *chart = view.fittingChart();
    const QPointF inChart = chart->mapToPosition(value, view.fittingSeries());
    return view.mapFromScene(chart->mapToScene(inChart));
}

// Presses the point at from, moves the mouse with the button held to the height of the
// value to, and releases there. With to equal to from the mouse never moves.
inline void dragFittingPoint(FittingView &view, const QPointF &from, const QPointF &to)
{
    QWidget *viewport = view.viewport();
    const QPoint start = fittingViewPosition(view, from);
    const QPoint end = fittingViewPosition(view, to);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    if (end != start) {
        QMouseEvent move(QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, end);
}
