/*
 * Draws the letdowns of the shared quality-control model with the fitted curve, and edits them by
 * mouse. Painting and hit testing both go through band() and shownValue(), so what is clicked is
 * what is drawn. A press stores the index of the point it hits in selected, and the release uses
 * and clears it; a double-click does its own hit test. Concentrations are fractions in the records
 * and percent on the X axis.
 */
#include "KSChart.h"

#include "KubelkaMunk.h"
#include "QualityControlEx.h"
#include "Records.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Refers to the model's live list, so writes through it change the working set itself.
QVector<tx::letdown> &workingLetdowns()
{
    return kq::QualityControlEx::instance()->letdowns();
}

} // namespace

KSChart::KSChart(QWidget *parent, Qt::WindowFlags flags)
    : ChartBase(parent, flags)
{
}

int KSChart::band() const
{
    return tx::bandOf(param()->lambda);
}

// Needs a bound param(); the event handlers test for it before they get here.
double KSChart::shownValue(const tx::letdown &record) const
{
    return param()->isK ? record.K[band()] : record.S[band()];
}

void KSChart::paintEvent(QPaintEvent *)
{
    if (!param())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Axes go first so that the curve and points are painted over them.
    if (axesVisible)
        drawAxes(&painter);
    drawFittedCurve(&painter);
    drawPoints(&painter);
}

void KSChart::drawFittedCurve(QPainter *painter)
{
    painter->setPen(QPen(QColor(0, 255, 0), 1, Qt::SolidLine));
    const tx::colorant colorant = kq::QualityControlEx::instance()->colorant();
    // A scratch record: its concentration is stepped along the axis and its K and S are computed
    // anew each time, so no letdown is touched.
    tx::letdown record;
    tx::evaluateColorant(colorant, record);
    QPointF start(toPixelX(0), toPixelY(shownValue(record)));
    for (int i = 1; i <= 99; ++i) {
        // Keeps the concentration in step with i, which is the X position in percent: at i = 35 it
        // is about 0.35.
        record.cc += 0.01;
        tx::evaluateColorant(colorant, record);
        const double v = shownValue(record);
        if (v < yMin || v > yMax)
            continue;
        const QPointF point(toPixelX(i), toPixelY(v));
        QPointF p;
        QPointF q;
        // Only the part that clipLine returns in p and q is drawn.
        if (clipLine(start.x(), start.y(), point.x(), point.y(), p, q))
            painter->drawLine(p, q);
        start = point;
    }
}

void KSChart::drawPoints(QPainter *painter)
{
    const QPen used(QColor(0, 0, 255), 1, Qt::SolidLine);
    const QPen unused(QColor(255, 0, 0), 1, Qt::SolidLine);
    const int b = band();
    for (const tx::letdown &record : workingLetdowns()) {
        const double x = record.cc * 100;
        const double y = shownValue(record);
        // Points outside the plot are left out, not moved to its edge.
        if (x < xMin || x > xMax || y < yMin || y > yMax)
            continue;
        const int px = int(toPixelX(x));
        const int py = int(toPixelY(y));
        // Use is flagged per band and separately for K and S, so a letdown can be blue at one band
        // and red at the next.
        const char flag = param()->isK ? record.flag_use_K[b] : record.flag_use_S[b];
        painter->setPen(flag ? used : unused);
        // QRect includes both corners, so the marker's box is 4 by 4 pixels, from px - 2 to px +
        // 1.
        painter->drawEllipse(QRect(QPoint(px - 2, py - 2), QPoint(px + 1, py + 1)));
    }
}

int KSChart::hitTest(const QPoint &position) const
{
    const double x = toDataX(position.x());
    const double y = toDataY(position.y());
    if (x < xMin || x > xMax || y < yMin || y > yMax)
        return -1;
    // A fiftieth of the shown range: over 0 to 100 percent a click must be less than 2 away, over
    // a Y range of 0 to 10 less than 0.2. Zooming in therefore tightens the tolerance in data
    // units.
    const double xTolerance = (double(xMax) - xMin) / 50;
    const double yTolerance = (double(yMax) - yMin) / 50;
    const QVector<tx::letdown> &letdowns = workingLetdowns();
    for (int i = 0; i < letdowns.size(); ++i) {
        if (std::abs(x - letdowns[i].cc * 100) < xTolerance && std::abs(y - shownValue(letdowns[i])) < yTolerance)
            return i;
    }
    return -1;
}

void KSChart::mousePressEvent(QMouseEvent *event)
{
    pressX = event->pos().x();
    pressY = event->pos().y();
    // A miss stores -1, which makes the coming release edit nothing.
    selected = param() ? hitTest(event->pos()) : -1;
}

// Only a real drag edits: a plain click on a point would otherwise give it the value of the
// click position, up to the hit tolerance away from its own.
void KSChart::mouseReleaseEvent(QMouseEvent *event)
{
    // Must be computed before the press position is cleared below. The distance is the sum of both
    // directions: 6 pixels across and 4 down count as 10.
    const bool moved = (event->pos() - QPoint(pressX, pressY)).manhattanLength() >= QApplication::startDragDistance();
    pressX = 0;
    pressY = 0;
    setCursor(Qt::ArrowCursor);
    QVector<tx::letdown> &letdowns = workingLetdowns();
    // The index is checked again because the working set may have changed size since the press.
    if (selected >= 0 && selected < letdowns.size() && param()) {
        const double y = toDataY(event->pos().y());
        // A release on or beyond the Y limits leaves the value as it was. Horizontal movement
        // counts as a drag but does not alter the concentration.
        if (moved && yMin < y && y < yMax) {
            if (param()->isK)
                letdowns[selected].K[band()] = y;
            else
                letdowns[selected].S[band()] = y;
        }
        repaint();
    }
    selected = -1;
}

// Qt sends this in place of the second press, so selected stays -1 and the release that follows
// edits nothing.
void KSChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!param())
        return;
    const int hit = hitTest(event->pos());
    if (hit < 0)
        return;
    tx::letdown &record = workingLetdowns()[hit];
    // A reference into the record, so the switch below is stored in the working set. Only the
    // shown band and quantity are affected.
    char &flag = param()->isK ? record.flag_use_K[band()] : record.flag_use_S[band()];
    flag = flag ? 0 : 1;
    repaint();
}

// The wheel neither scrolls nor zooms the chart.
void KSChart::wheelEvent(QWheelEvent *)
{
}
