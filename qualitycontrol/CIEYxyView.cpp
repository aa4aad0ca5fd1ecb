/*
 * Paints the chromaticity diagram into one pixmap and shows it as the scene's only item. A model
 * change, a resize or a new illuminant stores the wanted size and starts a zero timer; when that
 * fires, the grid, the spectral locus and the measured points are painted in this order. The order
 * matters: the grid step sets the scales that toPixel needs, and the points reuse the pen the
 * locus step leaves behind. One illuminant index selects both the locus and the values shown for
 * each record.
 */
#include "CIEYxyView.h"

#include "IlluminantSlots.h"
#include "QualityControlEx.h"
#include "SampleEx.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {

// The plot area spans x and y from 0 to this chromaticity.
constexpr double plotExtent = 0.83;
constexpr double gridStep = 0.25;
constexpr int segmentsPerBand = 40;

// Takes the first three bytes as red, green and blue; the fourth is ignored, so the colour is
// opaque.
QColor packedColor(qint32 packed)
{
    const std::array<quint8, 4> bytes = kq::SampleEx::colorBytes(packed);
    return QColor(bytes[0], bytes[1], bytes[2]);
}

void setPenStyle(QPainter &painter, Qt::PenStyle style)
{
    QPen pen = painter.pen();
    pen.setStyle(style);
    painter.setPen(pen);
}

} // namespace

CIEYxyView::CIEYxyView(QWidget *parent)
    : QGraphicsView(parent)
    , scene(new QGraphicsScene(nullptr))
{
    setScene(scene);
    // Passing this as the context ends the connection with the view, so the lambda cannot run on a
    // destroyed one.
    connect(kq::QualityControlEx::instance(), &kq::QualityControlEx::sampleChanged, this,
            [this] { requestRedraw(viewport()->size()); });
}

CIEYxyView::~CIEYxyView()
{
    // setScene does not take ownership and the scene has no parent, so it is deleted here.
    delete scene;
}

void CIEYxyView::setIlluminant(int index)
{
    illuminantIndex = index;
    requestRedraw(viewport()->size());
}

int CIEYxyView::getMargin() const
{
    return margin;
}

// Requests no redraw: the new margin shows from the next one on.
void CIEYxyView::setMargin(int pixels)
{
    margin = pixels;
}

// Valid once drawGrid has set the scales for the same size. Pixel rows count downwards, so y is
// subtracted: with height 440 and margin 20, y 0 lands on row 420 and y 0.83 on row 20.
QPointF CIEYxyView::toPixel(const QPointF &chromaticity, int height) const
{
    return QPointF(margin + scaleX * chromaticity.x(), (height - margin) - scaleY * chromaticity.y());
}

// The event is the viewport's, inside the frame: the picture is the size of what shows.
void CIEYxyView::resizeEvent(QResizeEvent *event)
{
    requestRedraw(event->size());
    QGraphicsView::resizeEvent(event);
}

// Model changes, resizes and illuminant clicks that arrive within one turn of the event
// loop paint one picture, at the size asked last.
void CIEYxyView::requestRedraw(const QSize &size)
{
    m_pendingSize = size;
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    QTimer::singleShot(0, this, &CIEYxyView::redrawRequested);
}

void CIEYxyView::redrawRequested()
{
    // Cleared before painting, so that a request made during the redraw starts a new timer instead
    // of being dropped.
    m_redrawPending = false;
    redraw(m_pendingSize.width(), m_pendingSize.height());
}

void CIEYxyView::redraw(int width, int height)
{
    const QPixmap picture = render(width, height);
    // Clearing deletes the old pixmap item, so pixmapItem dangles until the next line replaces it.
    scene->clear();
    pixmapItem = scene->addPixmap(picture);
    pixmapItem->setPos(0, 0);
    // Left to itself the scene would learn of the picture only after the view had placed
    // its empty rectangle in the middle: the first picture would show pushed aside.
    scene->setSceneRect(picture.rect());
}

QPixmap CIEYxyView::render(int width, int height)
{
    // An image without area cannot be painted on; a null pixmap takes its place.
    if (width <= 0 || height <= 0)
        return QPixmap();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawGrid(painter, width, height);
    computeLocus(painter, width, height);
    drawPoints(painter, width, height);
    painter.end();
    return QPixmap::fromImage(image);
}

void CIEYxyView::drawGrid(QPainter &painter, int width, int height)
{
    const double innerWidth = width - 2 * margin;
    const double innerHeight = height - 2 * margin;
    scaleX = innerWidth / plotExtent;
    scaleY = innerHeight / plotExtent;
    const double stepX = innerWidth * gridStep / plotExtent;
    const double stepY = innerHeight * gridStep / plotExtent;
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);

    double value = 0.0;
    // Truncating keeps the lines after the first on whole pixels. With height 440 and margin 20
    // the step is about 120.5, giving rows 420, 299, 178 and 57 for 0, 0.25, 0.5 and 0.75.
    for (double y = height - margin; y > margin; y = std::trunc(y - stepY)) {
        setPenStyle(painter, value == 0.0 ? Qt::SolidLine : Qt::DashLine);
        painter.drawLine(QPointF(margin, y), QPointF(width - margin, y));
        painter.drawText(QPointF(0, y + 4), QStringLiteral("%1").arg(value));
        value += gridStep;
    }
    value = 0.0;
    for (double x = margin; x < width - 2 * margin; x = std::trunc(x + stepX)) {
        setPenStyle(painter, value == 0.0 ? Qt::SolidLine : Qt::DashLine);
        painter.drawLine(QPointF(x, margin), QPointF(x, height - margin));
        painter.drawText(QPointF(x - 4, height - margin + 10), QStringLiteral("%1").arg(value));
        value += gridStep;
    }
    setPenStyle(painter, Qt::SolidLine);
}

// The locus follows the model's current weighting tables at every redraw.
void CIEYxyView::computeLocus(QPainter &painter, int width, int height)
{
    const illuminantEx &tables = std::as_const(*kq::QualityControlEx::instance()).illuminants();
    tx::computeSpectralLocus(this, tables.illuminant1(), tables.illuminant2(), tables.illuminant3(),
                             illuminantIndex);
    drawLocus(painter, width, height);
}

void CIEYxyView::drawLocus(QPainter &painter, int width, int height)
{
    Q_UNUSED(width)
    const QPointF whitePixel = toPixel(QPointF(whiteX, whiteY), height);
    const QPointF first(locusX[0], locusY[0]);
    QPointF previous = first;
    // Each pass covers the stretch from band j to band j + 1 in the colour of band j, hence one
    // pass fewer than there are bands.
    for (int j = 0; j < tx::bandCount - 1; ++j) {
        painter.setPen(QPen(packedColor(bandColors[j]), 1));
        for (int k = 1; k <= segmentsPerBand; ++k) {
            const QPointF next = tx::spectralLocusPoint(*this, j, k, segmentsPerBand);
            painter.drawLine(toPixel(previous, height), toPixel(next, height));
            // Once per stretch, a spoke runs from its starting point to the white point.
            if (k == 1)
                painter.drawLine(toPixel(previous, height), whitePixel);
            previous = next;
        }
    }
    // The line of purples closes the locus from 400 to 710 nm.
    painter.setPen(QPen(Qt::black));
    painter.drawLine(toPixel(first, height), toPixel(previous, height));

    const QColor white = packedColor(whiteColor);
    painter.setPen(white);
    painter.setBrush(white);
    // The radius is 0.01 in chromaticity units, so the disc grows with the window and turns oval
    // when the two scales differ.
    painter.drawEllipse(QRectF(whitePixel.x() - 0.01 * scaleX, whitePixel.y() - 0.01 * scaleY, 0.02 * scaleX,
                               0.02 * scaleY));
}

// The pen stays that of the white-point disc, so every square has its outline.
void CIEYxyView::drawPoints(QPainter &painter, int width, int height)
{
    Q_UNUSED(width)
    const kq::QualityControlEx &model = *kq::QualityControlEx::instance();
    // Only the first standard is drawn, in red; the green samples come later and cover it where
    // they overlap.
    if (model.hasStandarSample())
        drawPoint(painter, model.standarSamples().first().sample(), QColor(255, 0, 0), height);
    for (const kq::SampleEx &sample : model.samples())
        drawPoint(painter, sample.sample(), QColor(0, 255, 0), height);
}

void CIEYxyView::drawPoint(QPainter &painter, const tx::sample &record, const QColor &fill, int height)
{
    if (record.visible == 0)
        return;
    const ConstIlluminantSlots shown = illuminantSlots(&record, illuminantIndex);
    const double x = shown.res[1];
    const double y = shown.res[2];
    // Written as a negation so that NaN, which fails every comparison, is skipped along with zero
    // and negative values.
    if (!(x > 0 && y > 0 && x < plotExtent))
        return;
    painter.setBrush(fill);
    const QPointF pixel = toPixel(QPointF(x, y), height);
    // The square is 4 pixels wide at any window size, centred on the point.
    painter.drawRect(QRectF(pixel.x() - 2, pixel.y() - 2, 4, 4));
}
