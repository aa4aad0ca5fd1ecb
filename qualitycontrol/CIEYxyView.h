#pragma once

#include "Chromaticity.h"
#include "Records.h"

#include <QGraphicsView>
#include <QPixmap>
#include <QPointF>
#include <QSize>

class QGraphicsPixmapItem;
class QGraphicsScene;
class QPainter;

// The CIE x,y chromaticity diagram of the quality-control list: a grid, the spectral locus
// of the current observer with rays to the white point of the shown illuminant, and the
// standard (red) and the samples (green). Everything is one picture the size of the view.
// The locus members (whiteX, whiteY, whiteColor, wavelengths, locusX, locusXSecond,
// locusXSteps, locusY, locusYSecond, locusYSteps, bandColors) come from the core's record,
// which the core fills at every redraw.
class CIEYxyView : public QGraphicsView, private tx::SpectralLocus
{
    Q_OBJECT

public:
    explicit CIEYxyView(QWidget *parent = nullptr);
    ~CIEYxyView() override;

    // Shows quality-control illuminant 0, 1 or 2.
    void setIlluminant(int index);
    // Paints a new picture of that size and puts it into the scene.
    void redraw(int width, int height);
    QPixmap render(int width, int height);

    int getMargin() const;
    void setMargin(int pixels);
    // The pixel of a chromaticity in a picture of that height.
    QPointF toPixel(const QPointF &chromaticity, int height) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void requestRedraw(const QSize &size);
    void redrawRequested();
    void drawGrid(QPainter &painter, int width, int height);
    void computeLocus(QPainter &painter, int width, int height);
    void drawLocus(QPainter &painter, int width, int height);
    void drawPoints(QPainter &painter, int width, int height);
    void drawPoint(QPainter &painter, const tx::sample &record, const QColor &fill, int height);

    QGraphicsScene *scene;
    QGraphicsPixmapItem *pixmapItem = nullptr;
    int illuminantIndex = 0;
    int margin = 20;
    double scaleX = 1.0;
    double scaleY = 1.0;
    QSize m_pendingSize;
    bool m_redrawPending = false;
};
