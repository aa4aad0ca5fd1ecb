/*
 * Fits a natural cubic spline through measured points, paints the curves in one item and lists
 * their names in a scrolling legend. The item's setCurves supplies the splines and setGeometry the
 * scale; paint then builds the missing pixel paths, and hovering evaluates the same splines to
 * find the curve under the mouse. Splines are in data units and outlive a change of scale, whereas
 * paths are in chart pixels and do not. The legend reads the curve list through a pointer, so its
 * setCurves must run after a list change to bring the scroll position back into range.
 */
#include "SpectralCurveItems.h"

#include <QFontMetricsF>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// How far from a curve, in chart pixels, the mouse still counts as on it.
constexpr qreal hoverDistance = 4;
constexpr qreal legendPadding = 4;
constexpr qreal legendSpacing = 6;

// Second derivatives of the natural cubic spline through the points (zero at both ends),
// from the tridiagonal system solved directly.
QVector<double> naturalSplineCurvature(const QVector<QPointF> &points)
{
    const int n = points.size();
    QVector<double> m(n, 0.0);
    // Without an inner point there is nothing to solve; zero curvature makes two points a straight
    // line.
    if (n < 3)
        return m;
    QVector<double> diagonal(n, 0.0);
    QVector<double> right(n, 0.0);
    // One equation per inner point; x must strictly increase, or a division by zero follows. For
    // (0,0), (1,1), (2,0) the diagonal is 4 and the right side 6 * (-1 - 1) = -12, so the middle
    // curvature is -3.
    for (int i = 1; i < n - 1; ++i) {
        const double before = points[i].x() - points[i - 1].x();
        const double after = points[i + 1].x() - points[i].x();
        diagonal[i] = 2.0 * (before + after);
        right[i] = 6.0 * ((points[i + 1].y() - points[i].y()) / after - (points[i].y() - points[i - 1].y()) / before);
    }
    // Forward elimination, then back substitution.
    for (int i = 2; i < n - 1; ++i) {
        const double before = points[i].x() - points[i - 1].x();
        // The system is symmetric: the same gap couples both rows, so it serves in the factor and
        // in the correction of the diagonal.
        const double factor = before / diagonal[i - 1];
        diagonal[i] -= factor * before;
        right[i] -= factor * right[i - 1];
    }
    for (int i = n - 2; i >= 1; --i) {
        const double after = points[i + 1].x() - points[i].x();
        // The last inner row has no unknown after it, because the curvature at the end point is
        // fixed at zero.
        m[i] = (right[i] - (i + 1 < n - 1 ? after * m[i + 1] : 0.0)) / diagonal[i];
    }
    return m;
}

} // namespace

void SpectralCurve::setPoints(const QVector<QPointF> &measured)
{
    points = measured;
    curvature = naturalSplineCurvature(points);
    path = QPainterPath();
}

double SpectralCurve::valueAt(double x) const
{
    const int n = points.size();
    if (n == 0)
        return 0;
    if (n == 1)
        return points[0].y();
    // Leaving both end points out of the search keeps i between 0 and n - 2, so points[i + 1]
    // exists. With points at 400, 410 and 420, x = 420 gives i = 1, a = 0 and b = 1, which is the
    // last point itself.
    const auto after = std::upper_bound(points.cbegin() + 1, points.cend() - 1, x,
                                        [](double at, const QPointF &point) { return at < point.x(); });
    const int i = int(after - points.cbegin()) - 1;
    const double h = points[i + 1].x() - points[i].x();
    const double a = (points[i + 1].x() - x) / h;
    const double b = (x - points[i].x()) / h;
    // A straight line plus a cubic correction that vanishes where a or b is 1, so the curve passes
    // through the measured points.
    return a * points[i].y() + b * points[i + 1].y()
        + ((a * a * a - a) * curvature[i] + (b * b * b - b) * curvature[i + 1]) * h * h / 6.0;
}

QPointF SpectralPlotGeometry::position(const QPointF &value) const
{
    // Pixel y grows downwards, hence the subtraction from the bottom. With bottom 300, height 240
    // and a range of 0 to 120, the value 60 lands at 180.
    return QPointF(area.left() + (value.x() - minimumX) / (maximumX - minimumX) * area.width(),
                   area.bottom() - (value.y() - minimumY) / (maximumY - minimumY) * area.height());
}

QPointF SpectralPlotGeometry::value(const QPointF &position) const
{
    // An empty plot area would divide by zero below.
    if (area.width() <= 0 || area.height() <= 0)
        return QPointF(minimumX, minimumY);
    return QPointF(minimumX + (position.x() - area.left()) / area.width() * (maximumX - minimumX),
                   minimumY + (area.bottom() - position.y()) / area.height() * (maximumY - minimumY));
}

SpectralCurvesItem::SpectralCurvesItem(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setAcceptHoverEvents(true);
    // Presses pass through to whatever lies beneath.
    setAcceptedMouseButtons(Qt::NoButton);
    // A tip or a hover repaints the viewport: the curves come from the cache, drawn anew
    // only when they or the scale change.
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
}

QRectF SpectralCurvesItem::boundingRect() const
{
    return m_geometry.area;
}

void SpectralCurvesItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    painter->save();
    // A spline can overshoot its points and leave the axis range, and an item must not paint
    // outside its bounding rectangle.
    painter->setClipRect(m_geometry.area);
    painter->setBrush(Qt::NoBrush);
    QPen pen;
    pen.setWidth(1);
    for (SpectralCurve &curve : m_curves) {
        if (curve.path.isEmpty())
            buildPath(curve);
        pen.setColor(curve.color);
        painter->setPen(pen);
        painter->drawPath(curve.path);
    }
    painter->restore();
}

void SpectralCurvesItem::setCurves(QVector<SpectralCurve> curves)
{
    // Curves are matched by index: appending one reuses all earlier splines, while removing the
    // first shifts the others and usually refits them.
    for (int i = 0; i < curves.size() && i < m_curves.size(); ++i) {
        SpectralCurve &curve = curves[i];
        const SpectralCurve &old = m_curves.at(i);
        if (curve.points == old.points) {
            curve.curvature = old.curvature;
            curve.path = old.path;
        }
    }
    for (SpectralCurve &curve : curves) {
        // A size mismatch marks a curve that inherited no spline above.
        if (curve.curvature.size() != curve.points.size())
            curve.setPoints(curve.points);
    }
    m_curves = std::move(curves);
    // The old index means nothing in the new list. The handler is not called, so the caller has to
    // hide its own tip.
    m_hovered = -1;
    update();
}

void SpectralCurvesItem::setGeometry(const SpectralPlotGeometry &geometry)
{
    if (geometry.area == m_geometry.area && geometry.minimumX == m_geometry.minimumX
        && geometry.maximumX == m_geometry.maximumX && geometry.minimumY == m_geometry.minimumY
        && geometry.maximumY == m_geometry.maximumY)
        return;
    // The scene must hear of the change while boundingRect still returns the old area.
    prepareGeometryChange();
    m_geometry = geometry;
    for (SpectralCurve &curve : m_curves)
        curve.path = QPainterPath();
    update();
}

// Each segment between two measured points is the spline's cubic, as a Bezier curve whose
// inner control points lie a third of the way along, on the tangents.
void SpectralCurvesItem::buildPath(SpectralCurve &curve) const
{
    const QVector<QPointF> &p = curve.points;
    const QVector<double> &m = curve.curvature;
    QPainterPath path;
    if (p.isEmpty()) {
        curve.path = path;
        return;
    }
    path.moveTo(m_geometry.position(p[0]));
    for (int i = 0; i + 1 < p.size(); ++i) {
        const double h = p[i + 1].x() - p[i].x();
        const double slope = (p[i + 1].y() - p[i].y()) / h;
        // Spline slopes at both ends of the segment. For (0,0) to (1,1) with curvatures 0 and -3
        // they are 1.5 and 0, so the curve is level at the second point.
        const double startTangent = slope - h * (2.0 * m[i] + m[i + 1]) / 6.0;
        const double endTangent = slope + h * (m[i] + 2.0 * m[i + 1]) / 6.0;
        // The mapping to pixels is linear on each axis, so mapping the control points maps the
        // whole cubic exactly.
        path.cubicTo(m_geometry.position(QPointF(p[i].x() + h / 3.0, p[i].y() + startTangent * h / 3.0)),
                     m_geometry.position(QPointF(p[i + 1].x() - h / 3.0, p[i + 1].y() - endTangent * h / 3.0)),
                     m_geometry.position(p[i + 1]));
    }
    curve.path = path;
}

int SpectralCurvesItem::curveAt(const QPointF &position, QPointF *value) const
{
    if (!m_geometry.area.contains(position))
        return -1;
    const double x = m_geometry.value(position).x();
    // Later curves are painted over earlier ones, so the search runs backwards to find the topmost
    // first.
    for (int i = m_curves.size() - 1; i >= 0; --i) {
        const SpectralCurve &curve = m_curves.at(i);
        if (curve.points.isEmpty() || x < curve.points.first().x() || x > curve.points.last().x())
            continue;
        const QPointF onCurve(x, curve.valueAt(x));
        // Only the vertical distance counts; on a miss value stays untouched.
        if (std::fabs(m_geometry.position(onCurve).y() - position.y()) <= hoverDistance) {
            if (value)
                *value = onCurve;
            return i;
        }
    }
    return -1;
}

void SpectralCurvesItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    QPointF value;
    const int curve = curveAt(event->pos(), &value);
    // Leaving a curve is reported once, while moves along a curve are reported each time so that a
    // tip can follow.
    if (curve < 0 && m_hovered < 0)
        return;
    m_hovered = curve;
    if (m_onHover)
        m_onHover(curve, value);
}

void SpectralCurvesItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    Q_UNUSED(event)
    if (m_hovered < 0)
        return;
    m_hovered = -1;
    if (m_onHover)
        m_onHover(-1, QPointF());
}

SpectralLegendItem::SpectralLegendItem(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

QRectF SpectralLegendItem::boundingRect() const
{
    return m_rect;
}

void SpectralLegendItem::setRect(const QRectF &rect)
{
    if (rect == m_rect)
        return;
    prepareGeometryChange();
    m_rect = rect;
    // A taller rectangle shows more rows, which may require an earlier first row.
    scrollTo(m_firstRow);
    update();
}

void SpectralLegendItem::setFont(const QFont &font)
{
    m_font = font;
    update();
}

void SpectralLegendItem::setCurves(const QVector<SpectralCurve> *curves)
{
    // The list is not copied and must stay alive while it is set here; null means no rows.
    m_curves = curves;
    scrollTo(m_firstRow);
    update();
}

qreal SpectralLegendItem::rowHeight() const
{
    return QFontMetricsF(m_font).height() + legendPadding;
}

qreal SpectralLegendItem::markSize() const
{
    return std::round(QFontMetricsF(m_font).height() * 0.7);
}

int SpectralLegendItem::rowsShown() const
{
    // Whole rows only, and at least one even in an empty rectangle. A height of 100 with rows of
    // 20 gives 92 / 20, so 4 rows.
    return std::max(1, int((m_rect.height() - 2 * legendPadding) / rowHeight()));
}

QString SpectralLegendItem::shownName(const QString &name) const
{
    const qreal room = m_rect.width() - 2 * legendPadding - markSize() - legendSpacing;
    return QFontMetricsF(m_font).elidedText(name, Qt::ElideRight, std::max<qreal>(room, 0));
}

QStringList SpectralLegendItem::shownNames() const
{
    QStringList names;
    if (!m_curves)
        return names;
    const int last = std::min<int>(m_curves->size(), m_firstRow + rowsShown());
    for (int row = m_firstRow; row < last; ++row)
        names << shownName(m_curves->at(row).name);
    return names;
}

void SpectralLegendItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    if (!m_curves || m_curves->isEmpty())
        return;
    painter->save();
    painter->setClipRect(m_rect);
    painter->setFont(m_font);
    const qreal height = rowHeight();
    const qreal mark = markSize();
    const int last = std::min<int>(m_curves->size(), m_firstRow + rowsShown());
    qreal top = m_rect.top() + legendPadding;
    for (int row = m_firstRow; row < last; ++row, top += height) {
        const SpectralCurve &curve = m_curves->at(row);
        const QRectF markRect(m_rect.left() + legendPadding, top + (height - mark) / 2, mark, mark);
        painter->setPen(curve.color);
        painter->setBrush(curve.color);
        painter->drawRect(markRect);
        painter->setPen(m_labelColor);
        const QRectF textRect(markRect.right() + legendSpacing, top, m_rect.right() - markRect.right() - legendSpacing,
                              height);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shownName(curve.name));
    }
    painter->restore();
}

void SpectralLegendItem::scrollTo(int row)
{
    const int count = m_curves ? m_curves->size() : 0;
    // The outer max handles a list shorter than the legend. With 10 curves and 4 rows, row 8
    // becomes 6; with 3 curves the result is 0.
    const int first = std::max(0, std::min(row, count - rowsShown()));
    if (first == m_firstRow)
        return;
    m_firstRow = first;
    update();
}

void SpectralLegendItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_dragStart = event->pos().y();
    m_dragFirstRow = m_firstRow;
    // Accepting the press makes this item receive the moves that follow.
    event->accept();
}

// Dragging up brings the later names into view, as a touch list does.
void SpectralLegendItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // Counting from the press rather than the last move keeps rounding from adding up. With rows
    // of 20, dragging up 45 pixels from row 3 leads to row 5.
    scrollTo(m_dragFirstRow + int((m_dragStart - event->pos().y()) / rowHeight()));
}
