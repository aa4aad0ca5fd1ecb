/*
 * Maps data values to widget pixels and back, draws the axes and grid over the same range, and
 * clips segments to the plot rectangle. The conversions and the axis labels share xMin, xMax, yMin
 * and yMax, so a range changed by setParam reaches all of them at the next paint. The plot edges
 * are worked out from the current widget size at each call, so a resize needs no bookkeeping here.
 */
#include "ChartBase.h"

#include "QualityControlEx.h"

#include <QDebug>
#include <QPainter>
#include <QPalette>

#include <cmath>

double pointDistance(double x1, double y1, double x2, double y2)
{
    return std::hypot(x2 - x1, y2 - y1);
}

bool liesBetween(double a, double b, double v)
{
    // The product is negative only when the two differences have opposite signs: for 10, 30 and 20
    // it is -10 * 10. A v equal to an end gives 0 and does not count.
    return (a - v) * (b - v) < 0;
}

ChartBase::ChartBase(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setPalette(QPalette(QColor(255, 255, 255)));
    setAutoFillBackground(true);
    connect(kq::QualityControlEx::instance(), &kq::QualityControlEx::updateKSCurve, this, &ChartBase::reUpdate);
}

void ChartBase::reUpdate()
{
    repaint();
}

void ChartBase::setParam(KSChartParam *p)
{
    m_param = p;
    // The old scale has to be read before it is overwritten below, because the visible range keeps
    // its relative place on it. With a scale of 0 to 10 showing 2 to 4, a new scale of 0 to 20
    // shows 4 to 8. The old scale must not have zero length.
    const double s0 = yScaleMin;
    const double s1 = yScaleMax;
    const double p0 = p->min;
    const double p1 = p->max;
    yMin = float(p0 + (p1 - p0) * (yMin - s0) / (s1 - s0));
    yMax = float(p0 + (p1 - p0) * (yMax - s0) / (s1 - s0));
    qDebug() << yMin << yMax;
    yScaleMin = p->min;
    yScaleMax = p->max;
    update();
}

double ChartBase::toPixelX(double x) const
{
    return (plotRight() - plotLeft()) * (x - xMin) / (double(xMax) - xMin) + plotLeft();
}

double ChartBase::toPixelY(double y) const
{
    // Pixels grow downwards, so the value is measured up from the bottom. In a widget 240 high
    // with margins of 20, 2.5 on a range of 0 to 10 lands at 220 - 0.25 * 200 = 170.
    return plotBottom() - (y - yMin) / (double(yMax) - yMin) * (plotBottom() - plotTop());
}

double ChartBase::toDataX(double px) const
{
    return xMin + (px - plotLeft()) / double(plotRight() - plotLeft()) * (double(xMax) - xMin);
}

double ChartBase::toDataY(double py) const
{
    return yMin + (plotBottom() - py) / double(plotBottom() - plotTop()) * (double(yMax) - yMin);
}

void ChartBase::drawAxes(QPainter *painter)
{
    const int W = width();
    const int H = height();
    const int L = plotLeft();
    const int R = plotRight();
    const int T = plotTop();
    const int B = plotBottom();
    const int N = divisions;

    painter->setPen(QPen(QColor(0, 0, 0), 1, Qt::SolidLine));
    painter->drawLine(L, B, R, B);
    painter->drawLine(L, B, L, T);

    const double dx = double(W - L - marginRight) / N;
    for (int i = 1; i <= N; ++i) {
        const double x = L + i * dx;
        if (i % 5 != 0) {
            painter->drawLine(QPointF(x, B), QPointF(x, B - 5));
            continue;
        }
        painter->drawLine(QPointF(x, B), QPointF(x, B - 8));
        const QString value = QString::number(xMin + (double(xMax) - xMin) * i / N, 'f', 2);
        // Any other mode, such as the initial -1, leaves the X axis with ticks but no numbers.
        if (m_labelMode == 0)
            painter->drawText(QPointF(x, H - 10), QStringLiteral("%1%").arg(value));
        else if (m_labelMode == 1)
            painter->drawText(QPointF(x, H - 10), QStringLiteral("%1").arg(value));
    }

    // Whole pixels: a plot height that is no multiple of the divisions leaves the last tick
    // below the top of the axis.
    const int dy = (H - marginBottom - marginTop) / N;
    for (int j = 1; j <= N; ++j) {
        const int y = B - j * dy;
        if (j % 5 != 0) {
            painter->drawLine(L, y, L + 5, y);
            continue;
        }
        painter->drawLine(L, y, L + 8, y);
        const QString value = QString::number(yMin + (double(yMax) - yMin) * j / N, 'f', 2);
        painter->drawText(QPointF(0, y), QStringLiteral("%1").arg(value));
    }

    painter->setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
    for (int k = 5; k <= N; k += 5) {
        painter->drawLine(QPointF(L + k * dx, B), QPointF(L + k * dx, T));
        painter->drawLine(QPointF(L, B - k * dy), QPointF(R, B - k * dy));
    }
}

bool ChartBase::clipLine(double x1, double y1, double x2, double y2, QPointF &p, QPointF &q) const
{
    const double L = plotLeft();
    const double R = plotRight();
    const double T = plotTop();
    const double B = plotBottom();
    const auto inside = [&](double x, double y) {
        return L - 0.1 <= x && x <= R + 0.1 && T - 0.1 <= y && y <= B + 0.1;
    };
    const bool firstInside = inside(x1, y1);
    const bool secondInside = inside(x2, y2);
    if (!firstInside && x2 < L - 0.1)
        return false;
    if (firstInside && secondInside) {
        p = QPointF(x1, y1);
        q = QPointF(x2, y2);
        return true;
    }
    if (!firstInside && !secondInside)
        return false;

    // The last edge crossing found wins. A vertical edge is crossed only when the ends lie on
    // its two sides, a horizontal one only by a segment that is not parallel to it.
    const auto verticalEdge = [&](double edge) {
        // Strictly between also means that x1 and x2 differ, so the division below has a divisor
        // other than 0. For (10, 50)-(30, 70) and the edge 20 it gives y = 60.
        if (!liesBetween(x1, x2, edge))
            return;
        const double y = (x1 * y2 - y1 * x2 + (y1 - y2) * edge) / (x1 - x2);
        if (T < y && y < B)
            q = QPointF(edge, y);
    };
    const auto horizontalEdge = [&](double edge) {
        if (y1 == y2)
            return;
        const double x = (y1 * x2 - x1 * y2 + (x1 - x2) * edge) / (y1 - y2);
        if (L < x && x < R && liesBetween(x1, x2, x))
            q = QPointF(x, edge);
    };
    verticalEdge(L);
    horizontalEdge(T);
    verticalEdge(R);
    horizontalEdge(B);

    // The (0, 0) that q had on entry stands for no crossing found. Otherwise p becomes the end
    // inside the plot and q the crossing, whichever end came first.
    if (q.x() != 0 && q.y() != 0) {
        p = firstInside ? QPointF(x1, y1) : QPointF(x2, y2);
        return true;
    }
    return false;
}
