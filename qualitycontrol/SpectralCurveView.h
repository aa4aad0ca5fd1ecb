#pragma once

#include "SampleEx.h"

#include <QGraphicsView>
#include <QMargins>
#include <QPixmap>
#include <QVector>

#include <memory>

class QFont;
class QGraphicsPixmapItem;
class QGraphicsProxyWidget;
class SpectralCurveScene;
class SpectralCurvesItem;
class SpectralLegendItem;

namespace QtCharts {
class QChart;
} // namespace QtCharts

namespace kq {
class QualityControlEx;
}

// The reflectance curves of the quality-control list, one per visible entry, over 400 to
// 710 nm, with a spectrum colour bar under the wavelength axis, a value tip on the curve
// under the mouse, wheel zoom and a context-menu action that saves the chart as chart.png.
class SpectralCurveView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit SpectralCurveView(QWidget *parent = nullptr);
    ~SpectralCurveView() override;

    // Replaces every curve by the curves of the visible entries, in list order.
    void drawCurves(const QVector<kq::SampleEx> &entries);

    // 400 x 20 pixels, one column per nanometre from 380 nm on.
    static QPixmap spectrumBarPixmap();

public slots:
    // Draws the model's samples and, last, its standard; many calls within one turn of the
    // event loop draw once.
    void updateData();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void initChart();
    void initTipLabel();
    void initSaveAction();
    void drawModelEntries();
    void resetAxes();
    void setupAxes();
    void placeLegend();
    // The chart takes the view's size, down to a minimum that fits the dock's first-start
    // width; its axes and legend follow that size.
    void fitChartToView();
    bool isNarrow() const;
    bool isFullWidth() const;
    void placeSpectrumBar();
    void placeCurves();
    void fitWavelengthLabels();
    void onCurveHovered(int curve, const QPointF &point);
    void saveChart();

    SpectralCurveScene *scene;
    QtCharts::QChart *chart;
    QGraphicsPixmapItem *spectrumBar;
    QGraphicsProxyWidget *tipLabel;
    SpectralCurvesItem *curveItem;
    SpectralLegendItem *legendItem;
    const kq::QualityControlEx *model;
    bool m_updatePending = false;
    QMargins wideMargins;
    // The wavelength labels' own font, before any fitting.
    std::unique_ptr<QFont> wavelengthFont;
};
