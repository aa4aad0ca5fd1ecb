#pragma once

#include "KSChartParam.h"

#include <QPointF>
#include <QWidget>

class QPainter;

// The Euclidean distance of two points.
double pointDistance(double x1, double y1, double x2, double y2);
// Whether v lies strictly between a and b, in either order.
bool liesBetween(double a, double b, double v);

// A chart drawn by hand in widget pixels: a plot rectangle inside fixed margins, the axes
// with ticks, labels and a dotted grid, and segments clipped to the plot. It repaints
// whenever the working model announces new K and S.
class ChartBase : public QWidget
{
    Q_OBJECT

public:
    explicit ChartBase(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Binds the chart to the view's parameters and maps the visible Y range onto their scale.
    void setParam(KSChartParam *p);
    KSChartParam *param() const { return m_param; }
    int labelMode() const { return m_labelMode; }
    void setLabelMode(int mode) { m_labelMode = mode; }

    // The visible part of the segment (x1, y1)-(x2, y2), in pixels; q must be (0, 0) on
    // entry. A segment whose two ends both lie outside the plot is never drawn.
    bool clipLine(double x1, double y1, double x2, double y2, QPointF &p, QPointF &q) const;

    // Data to pixels and back, on the current widget size.
    double toPixelX(double x) const;
    double toPixelY(double y) const;
    double toDataX(double px) const;
    double toDataY(double py) const;

public slots:
    virtual void reUpdate();

protected:
    virtual void drawAxes(QPainter *painter);

    int plotLeft() const { return marginLeft; }
    int plotRight() const { return width() - marginRight; }
    int plotTop() const { return marginTop; }
    int plotBottom() const { return height() - marginBottom; }

    int marginLeft = 20;
    int marginTop = 20;
    int marginRight = 20;
    int marginBottom = 20;
    int divisions = 20;
    float xScaleMin = 0.0f;
    float xScaleMax = 100.0f;
    float yScaleMax = 10.0f;
    float yScaleMin = 0.0f;
    float xMin = 0.0f;
    float xMax = 100.0f;
    float yMin = 0.0f;
    float yMax = 10.0f;
    bool axesVisible = true;

private:
    KSChartParam *m_param = nullptr;
    int m_labelMode = -1;
};
