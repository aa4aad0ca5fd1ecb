/*
 * Draws one smooth curve per letdown over the wavelengths. At each paint drawCurves computes
 * fitted K and S on a copy of each letdown, takes the spline's second derivatives from the model,
 * and leaves drawSpline to turn them into short line segments. Nothing is cached, so a repaint
 * picks up changes to the letdowns or to the colorant.
 */
#include "KSCurveChart.h"

#include "KubelkaMunk.h"
#include "QualityControlEx.h"
#include "Records.h"

#include <QDebug>
#include <QPainter>

#include <random>

namespace {

// Painting runs on the GUI thread only, so the curve colours have a generator to themselves.
unsigned nextColorValue()
{
    // Static, so the sequence runs on from one paint to the next. It is default seeded and so
    // starts the same way in each run of the program.
    static std::minstd_rand generator;
    return unsigned(generator());
}

} // namespace

KSCurveChart::KSCurveChart(QWidget *parent, Qt::WindowFlags flags)
    : ChartBase(parent, flags)
{
    // X is a wavelength in nm here, so the limits span the bands.
    xScaleMin = xMin = 400;
    xScaleMax = xMax = 710;
    yScaleMax = yMax = 10;
}

void KSCurveChart::paintEvent(QPaintEvent *)
{
    if (!param())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (axesVisible)
        drawAxes(&painter);
    drawCurves(&painter);
}

void KSCurveChart::drawCurves(QPainter *painter)
{
    qDebug() << "updateData";
    double x[tx::bandCount];
    for (int i = 0; i < tx::bandCount; ++i)
        x[i] = tx::wavelengthOf(i);
    double y[tx::bandCount];
    double M[tx::bandCount] = {};
    double h[tx::bandCount] = {};
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    for (const tx::letdown &record : model->letdowns()) {
        // The evaluation writes into the record it is given; working on a copy keeps the letdown's
        // own K and S.
        tx::letdown copy = record;
        tx::evaluateColorant(model->colorant(), copy);
        // Drawn in separate statements because the order in which function arguments are evaluated
        // is not fixed.
        const unsigned first = nextColorValue();
        const unsigned second = nextColorValue();
        const unsigned third = nextColorValue();
        painter->setPen(QPen(QColor(int(third % 256), int(second % 256), int(first % 256)), 1, Qt::SolidLine));
        for (int i = 0; i < tx::bandCount; ++i)
            y[i] = param()->isK ? copy.K[i] : copy.S[i];
        // Fills M with the second derivatives at the bands and h with the interval widths, h[k]
        // lying between points k - 1 and k.
        kq::QualityControlEx::splineSecondDerivatives(tx::bandCount, x, y, M, h);
        drawSpline(tx::bandCount, x, y, M, h, 20, painter);
    }
}

void KSCurveChart::drawSpline(int n, const double *x, const double *y, const double *M, const double *h, int steps,
                              QPainter *painter)
{
    // A single point has no interval to draw.
    if (n < 2)
        return;
    QPointF start(toPixelX(x[0]), toPixelY(y[0]));
    for (int k = 1; k < n; ++k) {
        for (int j = 1; j <= steps; ++j) {
            // Each interval is cut into equal steps, and the last one, j = steps, lands on x[k].
            // With 32 bands and 20 steps a curve has 620 segments.
            const double t = x[k - 1] + j * h[k] / steps;
            const double left = x[k] - t;
            const double right = t - x[k - 1];
            // The cubic in terms of the distances to both ends. At t = x[k] left is 0 and the M
            // terms cancel, which leaves y[k], so the curve passes through the data. With M zero
            // it is linear: h = 10, y from 2 to 4, right = 2.5 gives (2 * 7.5 + 4 * 2.5) / 10 =
            // 2.5.
            const double s = (M[k - 1] * left * left * left + M[k] * right * right * right) / (6 * h[k])
                + (y[k - 1] * left + y[k] * right) / h[k] - (M[k - 1] * left + M[k] * right) * h[k] / 6;
            const QPointF point(toPixelX(t), toPixelY(s));
            QPointF p;
            QPointF q;
            if (clipLine(start.x(), start.y(), point.x(), point.y(), p, q))
                painter->drawLine(p, q);
            // Advances even when the segment was clipped away, so the curve re-enters the plot at
            // the right place.
            start = point;
        }
    }
}
