#pragma once

#include "ChartBase.h"

namespace tx {
struct letdown;
}

// K or S against concentration (in percent) at one band: a point per letdown of the
// working set, blue where the letdown is used and red where not, and the colorant's fitted
// curve in green. A point dragged vertically takes the value it is released at; a
// double-click switches its use flag. The edits go straight into the working set.
class KSChart : public ChartBase
{
    Q_OBJECT

public:
    explicit KSChart(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    void drawFittedCurve(QPainter *painter);
    void drawPoints(QPainter *painter);

private:
    int band() const;
    double shownValue(const tx::letdown &record) const;
    // The first letdown near the position, or -1; a position off the plot ranges hits none.
    int hitTest(const QPoint &position) const;

    int selected = -1;
    int pressX = 0;
    int pressY = 0;
};
