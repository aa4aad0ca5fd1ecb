#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <array>
#include <functional>

// One reflectance curve of the spectral chart: its name, its colour and its measured
// points (x in nm, y in percent), drawn as the natural cubic spline through them.
struct SpectralCurve
{
    QString name;
    QColor color;
    QVector<QPointF> points;
    // Second derivatives of the spline at the points.
    QVector<double> curvature;
    // The spline as cubic segments, in chart coordinates; empty until first painted.
    QPainterPath path;

    void setPoints(const QVector<QPointF> &measured);
    // The spline's value at x, which must lie within the points.
    double valueAt(double x) const;
};

// Where the chart's plot area shows which values: x from 380 to 780 nm, y from 0 to 120 %.
struct SpectralPlotGeometry
{
    QRectF area;
    double minimumX = 380;
    double maximumX = 780;
    double minimumY = 0;
    double maximumY = 120;

    QPointF position(const QPointF &value) const;
    QPointF value(const QPointF &position) const;
};

// Every curve of the chart in one item over the plot area. A list of thousands of entries
// is one item that paints one path per curve, kept as a device cache between list
// changes, instead of a chart series (with its own item, domain and legend marker) per
// curve, whose upkeep grows with the square of the list.
class SpectralCurvesItem : public QGraphicsItem
{
public:
    // Called with the curve under the mouse and the point of its spline there; a negative
    // index when the mouse left the curves.
    using HoverHandler = std::function<void(int curve, const QPointF &value)>;

    explicit SpectralCurvesItem(QGraphicsItem *parent);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    const QVector<SpectralCurve> &curves() const { return m_curves; }
    // Replaces the curves; one whose points did not change keeps its spline and path.
    void setCurves(QVector<SpectralCurve> curves);
    void setGeometry(const SpectralPlotGeometry &geometry);
    const SpectralPlotGeometry &geometry() const { return m_geometry; }
    void setHoverHandler(HoverHandler handler) { m_onHover = std::move(handler); }
    // The topmost curve within a few pixels of position (chart coordinates), or -1.
    int curveAt(const QPointF &position, QPointF *value = nullptr) const;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    void buildPath(SpectralCurve &curve) const;

    QVector<SpectralCurve> m_curves;
    SpectralPlotGeometry m_geometry;
    HoverHandler m_onHover;
    int m_hovered = -1;
};

// The chart's legend: a coloured mark and the name of each curve, one row per curve in
// drawing order, within its rectangle; a drag scrolls a list longer than the rectangle.
// It paints only the rows that show, however long the list.
class SpectralLegendItem : public QGraphicsItem
{
public:
    explicit SpectralLegendItem(QGraphicsItem *parent);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void setRect(const QRectF &rect);
    QRectF rect() const { return m_rect; }
    void setFont(const QFont &font);
    void setLabelColor(const QColor &color) { m_labelColor = color; }
    void setCurves(const QVector<SpectralCurve> *curves);
    // The curves' names as the rows show them, elided to the legend's width, top first.
    QStringList shownNames() const;
    int firstRow() const { return m_firstRow; }
    qreal rowHeight() const;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;

private:
    int rowsShown() const;
    qreal markSize() const;
    QString shownName(const QString &name) const;
    void scrollTo(int row);

    QRectF m_rect;
    QFont m_font;
    QColor m_labelColor = Qt::black;
    const QVector<SpectralCurve> *m_curves = nullptr;
    int m_firstRow = 0;
    qreal m_dragStart = 0;
    int m_dragFirstRow = 0;
};
