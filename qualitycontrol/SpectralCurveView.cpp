#include "SpectralCurveView.h"

#include "AppFolder.h"
#include "CheckedFileWrite.h"
#include "Chromaticity.h"
#include "Graphics_view_zoom.h"
#include "MessageBox.h"
#include "QualityControlEx.h"
#include "Records.h"
#include "SpectralCurveScene.h"

#include <QAction>
#include <QBuffer>
#include <QFontMetricsF>
#include <QGraphicsPixmapItem>
#include <QGraphicsProxyWidget>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QValueAxis>

#include <array>

using namespace QtCharts;

namespace {

constexpr int barWidth = 400;
constexpr int barHeight = 20;
constexpr int barFirstNm = 380;

// A wider pen makes the raster engine stroke every curve segment as a polygon, which takes
// six times as long to paint as a one-pixel line once a few hundred curves are shown.
constexpr int curvePenWidth = 1;
// Small enough for the spectral-curve dock at its first-start width of about 250 pixels.
const QSizeF minimumChartSize(180, 180);
// Below these the eleven ticks' labels of the large chart would overlap.
constexpr qreal wideChartWidth = 700;
constexpr qreal lowChartHeight = 400;
// Below this, beside the legend, eleven wavelengths fit only without their decimals.
constexpr qreal decimalsChartWidth = 1200;

const QColor lastEntryColor(255, 0, 0);
const std::array<QColor, 5> curvePalette = {QColor(0, 255, 0), QColor(0, 0, 255), QColor(0, 255, 255),
                                            QColor(255, 0, 255), QColor(255, 255, 0)};

// The count of curves already drawn decides, not the entry's position: once an entry is
// hidden no curve reaches entries - 1, and the standard too takes a palette colour.
QColor curveColor(int drawnCount, int entryCount)
{
    if (drawnCount == entryCount - 1)
        return lastEntryColor;
    return curvePalette[(drawnCount + 1) % curvePalette.size()];
}

QVector<QPointF> curvePoints(const tx::sample &record)
{
    QVector<QPointF> points;
    points.reserve(tx::bandCount);
    for (int i = 0; i < tx::bandCount; ++i)
        points << QPointF(tx::wavelengthOf(i), record.reflectance[i]);
    return points;
}

QImage spectrumBarImage()
{
    QImage image(barWidth, barHeight, QImage::Format_RGBA8888_Premultiplied);
    for (int column = 0; column < barWidth; ++column) {
        const double w = barFirstNm + column;
        const tx::DisplayChannels colour = tx::wavelengthColor(w);
        const QRgb pixel = qRgb(colour.red, colour.green, colour.blue);
        for (int row = 0; row < barHeight; ++row)
            image.setPixel(column, row, pixel);
    }
    return image;
}

} // namespace

SpectralCurveView::SpectralCurveView(QWidget *parent)
    : QGraphicsView(new SpectralCurveScene(nullptr), parent)
    , scene(static_cast<SpectralCurveScene *>(QGraphicsView::scene()))
    , chart(new QChart)
    , spectrumBar(new QGraphicsPixmapItem(spectrumBarPixmap(), chart))
    , tipLabel(nullptr)
    , model(kq::QualityControlEx::instance())
{
    // A list change moves curves all over the chart: tracking the smallest dirty region of
    // hundreds of curve items costs more than painting the whole viewport.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    initChart();
    chart->createDefaultAxes();
    scene->addItem(chart);
    auto *zoom = new Graphics_view_zoom(this);
    zoom->setZoomModifiers(Qt::NoModifier);
    initTipLabel();
    initSaveAction();
    connect(chart, &QChart::plotAreaChanged, this, &SpectralCurveView::placeSpectrumBar);
    connect(model, &kq::QualityControlEx::sampleChanged, this, &SpectralCurveView::updateData);
    connect(model, &kq::QualityControlEx::languageChanged, this, [this] { viewport()->update(); });
    connect(model, &kq::QualityControlEx::visibleChanged, this, &SpectralCurveView::updateData);
}

SpectralCurveView::~SpectralCurveView()
{
    curveSeries.clear();
    delete scene;
}

void SpectralCurveView::initChart()
{
    wideMargins = chart->margins();
    chart->setMinimumSize(minimumChartSize);
    chart->resize(minimumChartSize);
    chart->setTitle(tr("SpectralCurve"));
}

void SpectralCurveView::initTipLabel()
{
    auto *label = new QLabel;
    label->setPalette(QPalette(QColor(255, 255, 192)));
    // Entry names come from data: never let one be read as markup.
    label->setTextFormat(Qt::PlainText);
    tipLabel = scene->addWidget(label);
    tipLabel->hide();
}

void SpectralCurveView::initSaveAction()
{
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *save = new QAction(QIcon(QStringLiteral(":/Resource/015-download.png")), tr("Save the chart"), this);
    connect(save, &QAction::triggered, this, &SpectralCurveView::saveChart);
    addAction(save);
}

void SpectralCurveView::updateData()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QTimer::singleShot(0, this, &SpectralCurveView::drawModelEntries);
}

void SpectralCurveView::drawModelEntries()
{
    m_updatePending = false;
    QVector<kq::SampleEx> entries = model->samples();
    if (model->hasStandarSample())
        entries << model->standarSamples().first();
    drawCurves(entries);
}

// Series are reused in place where the list allows: rebuilding every series and its legend
// marker costs far more than changing the points, name or colour of one.
void SpectralCurveView::drawCurves(const QVector<kq::SampleEx> &entries)
{
    resetAxes();
    int drawnCount = 0;
    for (const kq::SampleEx &entry : entries) {
        if (entry.sample().visible == 0)
            continue;
        showEntry(curve(drawnCount), entry, curveColor(drawnCount, entries.size()));
        ++drawnCount;
    }
    removeCurvesFrom(drawnCount);
    if (entries.isEmpty())
        return;
    placeLegend();
}

QSplineSeries *SpectralCurveView::curve(int index)
{
    if (index < curveSeries.size())
        return static_cast<QSplineSeries *>(curveSeries.at(index));
    return addCurve();
}

QSplineSeries *SpectralCurveView::addCurve()
{
    // No OpenGL: Qt Charts draws spline series in the scene in any case, and an OpenGL layer
    // would lie over the viewport, outside the scene that saveChart paints into chart.png.
    auto *series = new QSplineSeries;
    connect(series, &QSplineSeries::hovered, this,
            [this, series](const QPointF &point, bool state) { onSeriesHovered(series, point, state); });
    chart->addSeries(series);
    QPen pen = series->pen();
    pen.setWidth(curvePenWidth);
    series->setPen(pen);
    for (QAbstractAxis *axis : chart->axes())
        series->attachAxis(axis);
    curveSeries << series;
    return series;
}

void SpectralCurveView::showEntry(QSplineSeries *series, const kq::SampleEx &entry, const QColor &color)
{
    const QString name = entry.name(0);
    if (series->name() != name) {
        series->setName(name);
        // The legend reads its labels as rich text.
        for (QLegendMarker *marker : chart->legend()->markers(series))
            marker->setLabel(name.toHtmlEscaped());
    }
    if (series->color() != color)
        series->setColor(color);
    const QVector<QPointF> points = curvePoints(entry.sample());
    if (series->pointsVector() != points)
        series->replace(points);
}

void SpectralCurveView::removeCurvesFrom(int count)
{
    while (curveSeries.size() > count) {
        QAbstractSeries *series = curveSeries.takeLast();
        chart->removeSeries(series);
        delete series;
    }
}

// The axes stay in the chart without any series, at their fixed ranges.
void SpectralCurveView::resetAxes()
{
    setupAxes();
}

void SpectralCurveView::setupAxes()
{
    if (chart->axes().isEmpty()) {
        chart->addAxis(new QValueAxis, Qt::AlignBottom);
        chart->addAxis(new QValueAxis, Qt::AlignLeft);
    }
    // A tick every 40 nm and every 12 % with two decimals needs the room of a large chart;
    // a small one labels every 100 nm and 20 % so that no two labels overlap.
    const bool narrow = isNarrow();
    const bool low = chart->size().height() < lowChartHeight;
    for (QAbstractAxis *axis : chart->axes(Qt::Horizontal)) {
        auto *values = static_cast<QValueAxis *>(axis);
        values->setRange(380, 780);
        values->setTickCount(narrow ? 5 : 11);
        if (narrow)
            values->setLabelFormat(QStringLiteral("%.0f"));
        else if (chart->size().width() < decimalsChartWidth)
            values->setLabelFormat(QStringLiteral("%.0fnm"));
        else
            values->setLabelFormat(QStringLiteral("%.2fnm"));
        // Narrow, the unit stands once under the labels instead of in each of them.
        values->setTitleText(narrow ? QStringLiteral("nm") : QString());
    }
    for (QAbstractAxis *axis : chart->axes(Qt::Vertical)) {
        auto *values = static_cast<QValueAxis *>(axis);
        values->setRange(0, 120);
        values->setTickCount(narrow || low ? 7 : 11);
        values->setLabelFormat(narrow || low ? QStringLiteral("%.0f%") : QStringLiteral("%.2f%"));
    }
}

bool SpectralCurveView::isNarrow() const
{
    return chart->size().width() < wideChartWidth;
}

// Wide, the legend stands on the right beside the plot, as wide as its longest name needs;
// narrow, it lists the names under the plot. Either way it covers no curve, and the margins
// keep room for the spectrum bar under the tick labels.
void SpectralCurveView::placeLegend()
{
    QLegend *legend = chart->legend();
    if (legend->isAttachedToChart())
        legend->detachFromChart();
    legend->setAlignment(Qt::AlignLeft);
    const QSizeF size = chart->size();
    const QFontMetricsF metrics(legend->font());
    QRectF place;
    QMargins margins = wideMargins;
    if (isNarrow()) {
        const int shown = legend->markers().size();
        const qreal line = metrics.height() + 6;
        const qreal height = qMin(shown * line + 8, size.height() / 3);
        place = QRectF(6, size.height() - height - 4, size.width() - 12, height);
        margins = QMargins(6, 6, 12, int(height) + barHeight + 8);
    } else {
        qreal longest = 0;
        for (const QAbstractSeries *series : qAsConst(curveSeries))
            longest = qMax(longest, metrics.horizontalAdvance(series->name()));
        // The marker and the legend's own padding come before the name.
        const qreal width = qBound(qreal(135), longest + 50, size.width() / 3);
        place = QRectF(size.width() - width - 10, 48, width, size.height() - 90);
        margins.setRight(int(width) + 20);
        margins.setBottom(margins.bottom() + barHeight);
    }
    if (chart->margins() != margins)
        chart->setMargins(margins);
    if (legend->geometry() != place)
        legend->setGeometry(place);
}

void SpectralCurveView::fitChartToView()
{
    const QSize room = viewport()->size();
    const QSizeF size(qMax(minimumChartSize.width(), qreal(room.width())),
                      qMax(minimumChartSize.height(), qreal(room.height())));
    if (chart->size() != size)
        chart->resize(size);
    setSceneRect(QRectF(QPointF(0, 0), size));
    setupAxes();
    placeLegend();
}

void SpectralCurveView::onSeriesHovered(QSplineSeries *series, const QPointF &point, bool state)
{
    if (!state) {
        chart->setCursor(Qt::ArrowCursor);
        tipLabel->hide();
        return;
    }
    chart->setCursor(Qt::CrossCursor);
    tipLabel->setPos(chart->mapToScene(chart->mapToPosition(point)));
    auto *label = static_cast<QLabel *>(tipLabel->widget());
    // One arg call for all three, so that a name holding "%2" stays as it is.
    label->setText(QStringLiteral("%1\n%2nm\n%3%")
                       .arg(series->name(), QString::number(point.x(), 'g', 6),
                            QString::number(point.y(), 'g', 6)));
    label->adjustSize();
    tipLabel->show();
}

QPixmap SpectralCurveView::spectrumBarPixmap()
{
    static const QPixmap bar = QPixmap::fromImage(spectrumBarImage());
    return bar;
}

void SpectralCurveView::resizeEvent(QResizeEvent *event)
{
    fitChartToView();
    placeSpectrumBar();
    QGraphicsView::resizeEvent(event);
}

// As wide as the plot area.
void SpectralCurveView::placeSpectrumBar()
{
    const QRectF area = chart->plotArea();
    spectrumBar->setPixmap(spectrumBarPixmap().scaled(int(area.width()), barHeight, Qt::IgnoreAspectRatio,
                                                      Qt::FastTransformation));
    qreal top = area.top() + area.height();
    // The bar gives the tick labels (and, narrow, the unit) their place under the plot and
    // stands beneath them, in the room the margins keep for it.
    const QList<QAbstractAxis *> horizontal = chart->axes(Qt::Horizontal);
    if (!horizontal.isEmpty()) {
        top += QFontMetricsF(horizontal.first()->labelsFont()).height() + 8;
        if (isNarrow())
            top += QFontMetricsF(horizontal.first()->titleFont()).height();
    }
    spectrumBar->setOffset(area.left(), top);
}

void SpectralCurveView::wheelEvent(QWheelEvent *event)
{
    // The zoom filter takes the wheel turns that zoom; the others neither scroll nor zoom.
    Q_UNUSED(event)
}

void SpectralCurveView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void SpectralCurveView::saveChart()
{
    const QRectF area = scene->sceneRect();
    QImage image(int(area.width()) + 1, int(area.height()) + 1, QImage::Format_RGBA8888);
    image.fill(QColor(QStringLiteral("#fff")));
    QPainter painter(&image);
    scene->render(&painter);
    painter.end();

    const QString path = tx::applicationFolder() + QStringLiteral("/chart.png");
    // Encoded in memory first: Qt's PNG writer loses memory when the device fails mid-image.
    auto writePng = [&image](QIODevice &device) {
        QByteArray png;
        QBuffer buffer(&png);
        return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") && device.write(png) == png.size();
    };
    QString error;
    if (!tx::writeFileWhole(path, writePng, &error)) {
        warningBox(tr("The chart could not be saved:") + QStringLiteral("\r\n") + path + QStringLiteral("\r\n") + error);
        return;
    }
    informationBox(tr("save success!") + QStringLiteral("\r\n") + tr("path:") + path);
}
