/*
 * Connects the series' own pressed and released signals to its slots: a press logs the point's
 * coordinates, a release does nothing.
 */
#include "KSScatter.h"

#include <QDebug>

KSScatter::KSScatter(QObject *parent)
    : QtCharts::QScatterSeries(parent)
{
    connect(this, &QtCharts::QScatterSeries::pressed, this, &KSScatter::onPressed);
    connect(this, &QtCharts::QScatterSeries::released, this, &KSScatter::onReleased);
}

void KSScatter::onPressed(const QPointF &point)
{
    qDebug() << "press" << point.x() << point.y();
}

void KSScatter::onReleased(const QPointF &)
{
}
