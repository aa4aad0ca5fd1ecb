#pragma once

#include "ChartBase.h"

// The fitted K or S of every letdown over the 32 bands, each a natural cubic spline in a
// colour of its own that changes at every repaint.
class KSCurveChart : public ChartBase
{
    Q_OBJECT

public:
    explicit KSCurveChart(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void paintEvent(QPaintEvent *event) override;

    void drawCurves(QPainter *painter);
    void drawSpline(int n, const double *x, const double *y, const double *M, const double *h, int steps,
                    QPainter *painter);
};
