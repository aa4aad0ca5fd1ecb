#include "SpectralCurveView.h"

#include "AppFolder.h"
#include "CheckedFileWrite.h"
#include "Chromaticity.h"
#include "Graphics_view_zoom.h"
#include "MessageBox.h"
#include "QualityControlEx.h"
#include "Records.h"
#include "SpectralCurveItems.h"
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
#include <QtCharts/QValueAxis>

#include <array>

using namespace QtCharts;

namespace {

constexpr int barWidth = 400;
constexpr int barHeight = 20;
constexpr int barFirstNm = 380;

// Small enough for the spectral-curve dock at its first-start width of about 250 pixels.
const QSizeF minimumChartSize(180, 180);
// Below these the eleven ticks' labels of the large chart would overlap.
constexpr qreal wideChartWidth = 700;
constexpr qreal lowChartHeight = 400;
// From the chart's full width on, the legend lies over the plot's empty strip beyond the
// last measured band (710 to 780 nm) and the wavelengths keep their decimals; narrower, the
// legend stands beside the plot and the wavelengths lose their decimals.
constexpr qreal fullChartWidth = 960;
// The legend's place in a chart of the full size, 960 x 640: x 770, y 48, 135 x 550.
constexpr qreal fullLegendRightGap = 55;
constexpr qreal fullLegendWidth = 135;
constexpr qreal fullLegendTop = 48;
constexpr qreal fullLegendHeight = 550;
constexpr qreal fullLegendBottomGap = 42;
// Qt Charts keeps this much room on either side of a tick label.
constexpr qreal tickLabelPadding = 4;
constexpr qreal tickLabelSlack = 2;
constexpr qreal smallestTickFont = 6;
// Where the chart's own items lie: the curves as its series would, the legend above them.
constexpr qreal curvesZValue = 4;
constexpr qreal legendZValue = 10;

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
    , curveItem(new SpectralCurvesItem(chart))
    , legendItem(new SpectralLegendItem(chart))
    , model(kq::QualityControlEx::instance())
{
    // A list change moves curves all over the chart: tracking the smallest dirty region of
    // hundreds of curve items costs more than painting the whole viewport.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    initChart();
    chart->createDefaultAxes();
    scene->addItem(chart);
    // The chart's own legend would keep a marker item per curve and lay all of them out at
    // every change; the legend item shows the rows that fit.
    chart->legend()->hide();
    legendItem->setFont(chart->legend()->font());
    legendItem->setLabelColor(chart->legend()->labelColor());
    legendItem->setCurves(&curveItem->curves());
    curveItem->setZValue(curvesZValue);
    legendItem->setZValue(legendZValue);
    curveItem->setHoverHandler([this](int curve, const QPointF &point) { onCurveHovered(curve, point); });
    auto *zoom = new Graphics_view_zoom(this);
    zoom->setZoomModifiers(Qt::NoModifier);
    initTipLabel();
    initSaveAction();
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        placeCurves();
        fitWavelengthLabels();
        placeSpectrumBar();
    });
    connect(model, &kq::QualityControlEx::sampleChanged, this, &SpectralCurveView::updateData);
    connect(model, &kq::QualityControlEx::languageChanged, this, [this] { viewport()->update(); });
    connect(model, &kq::QualityControlEx::visibleChanged, this, &SpectralCurveView::updateData);
}

SpectralCurveView::~SpectralCurveView()
{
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

// A curve whose points did not change keeps its spline: a list that grows by one entry
// builds one new curve, recolours the one before it and paints once.
void SpectralCurveView::drawCurves(const QVector<kq::SampleEx> &entries)
{
    resetAxes();
    QVector<SpectralCurve> curves;
    curves.reserve(entries.size());
    for (const kq::SampleEx &entry : entries) {
        if (entry.sample().visible == 0)
            continue;
        SpectralCurve curve;
        curve.name = entry.name(0);
        curve.color = curveColor(curves.size(), entries.size());
        curve.points = curvePoints(entry.sample());
        curves << curve;
    }
    if (tipLabel->isVisible())
        onCurveHovered(-1, QPointF());
    curveItem->setCurves(std::move(curves));
    legendItem->setCurves(&curveItem->curves());
    if (entries.isEmpty())
        return;
    placeLegend();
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
    const bool full = isFullWidth();
    for (QAbstractAxis *axis : chart->axes(Qt::Horizontal)) {
        auto *values = static_cast<QValueAxis *>(axis);
        values->setRange(380, 780);
        values->setTickCount(narrow ? 5 : 11);
        if (narrow)
            values->setLabelFormat(QStringLiteral("%.0f"));
        else if (full)
            values->setLabelFormat(QStringLiteral("%.2fnm"));
        else
            values->setLabelFormat(QStringLiteral("%.0fnm"));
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

bool SpectralCurveView::isFullWidth() const
{
    return chart->size().width() >= fullChartWidth;
}

// At full width the legend lies over the empty strip beyond the last band, 135 px wide at
// a fixed distance from the right edge; between that and narrow, it stands on the right
// beside the plot, as wide as its longest name needs; narrow, it lists the names under the
// plot. Either way it covers no curve, and the margins keep room for the spectrum bar under
// the tick labels.
void SpectralCurveView::placeLegend()
{
    const QSizeF size = chart->size();
    const QFontMetricsF metrics(chart->legend()->font());
    QRectF place;
    QMargins margins = wideMargins;
    if (isFullWidth()) {
        const qreal height = qMin(fullLegendHeight, size.height() - fullLegendTop - fullLegendBottomGap);
        place = QRectF(size.width() - fullLegendRightGap - fullLegendWidth, fullLegendTop, fullLegendWidth, height);
        margins.setBottom(margins.bottom() + barHeight);
    } else if (isNarrow()) {
        const int shown = curveItem->curves().size();
        const qreal line = metrics.height() + 6;
        const qreal height = qMin(shown * line + 8, size.height() / 3);
        place = QRectF(6, size.height() - height - 4, size.width() - 12, height);
        margins = QMargins(6, 6, 12, int(height) + barHeight + 8);
    } else {
        qreal longest = 0;
        for (const SpectralCurve &curve : curveItem->curves())
            longest = qMax(longest, metrics.horizontalAdvance(curve.name));
        // The marker and the legend's own padding come before the name.
        const qreal width = qBound(qreal(135), longest + 50, size.width() / 3);
        place = QRectF(size.width() - width - 10, 48, width, size.height() - 90);
        margins.setRight(int(width) + 20);
        margins.setBottom(margins.bottom() + barHeight);
    }
    if (chart->margins() != margins)
        chart->setMargins(margins);
    legendItem->setRect(place);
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

void SpectralCurveView::onCurveHovered(int curve, const QPointF &point)
{
    if (curve < 0) {
        chart->setCursor(Qt::ArrowCursor);
        tipLabel->hide();
        return;
    }
    chart->setCursor(Qt::CrossCursor);
    tipLabel->setPos(chart->mapToScene(curveItem->geometry().position(point)));
    auto *label = static_cast<QLabel *>(tipLabel->widget());
    // One arg call for all three, so that a name holding "%2" stays as it is.
    label->setText(QStringLiteral("%1\n%2nm\n%3%")
                       .arg(curveItem->curves().at(curve).name, QString::number(point.x(), 'g', 6),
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

// Qt Charts cuts a tick label wider than its share of the axis (the plot's width over the
// tick count, less the label's padding on both sides) to "..."; the wavelengths take a
// smaller font where the chart's font would not show them whole. The font does not change
// the plot's width, so one fit holds until the width changes.
void SpectralCurveView::fitWavelengthLabels()
{
    const QList<QAbstractAxis *> horizontal = chart->axes(Qt::Horizontal);
    if (horizontal.isEmpty())
        return;
    auto *axis = static_cast<QValueAxis *>(horizontal.first());
    if (!wavelengthFont)
        wavelengthFont = std::make_unique<QFont>(axis->labelsFont());
    const int ticks = axis->tickCount();
    const qreal room = chart->plotArea().width() / ticks - 2 * tickLabelPadding - tickLabelSlack;
    QStringList labels;
    for (int tick = 0; tick < ticks; ++tick) {
        const double value = axis->min() + (axis->max() - axis->min()) * tick / (ticks - 1);
        labels << QString::asprintf(qPrintable(axis->labelFormat()), value);
    }
    QFont font = *wavelengthFont;
    auto widest = [&labels](const QFont &candidate) {
        const QFontMetricsF metrics(candidate);
        qreal width = 0;
        for (const QString &label : qAsConst(labels))
            width = qMax(width, metrics.boundingRect(label).width());
        return width;
    };
    while (font.pointSizeF() > smallestTickFont && widest(font) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    if (axis->labelsFont() != font)
        axis->setLabelsFont(font);
}

void SpectralCurveView::placeCurves()
{
    SpectralPlotGeometry geometry;
    geometry.area = chart->plotArea();
    for (QAbstractAxis *axis : chart->axes(Qt::Horizontal)) {
        geometry.minimumX = static_cast<QValueAxis *>(axis)->min();
        geometry.maximumX = static_cast<QValueAxis *>(axis)->max();
    }
    for (QAbstractAxis *axis : chart->axes(Qt::Vertical)) {
        geometry.minimumY = static_cast<QValueAxis *>(axis)->min();
        geometry.maximumY = static_cast<QValueAxis *>(axis)->max();
    }
    curveItem->setGeometry(geometry);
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
    // The curves' cache belongs to the viewport; a picture painted from it could show the
    // curves of an earlier list.
    const QGraphicsItem::CacheMode cache = curveItem->cacheMode();
    curveItem->setCacheMode(QGraphicsItem::NoCache);
    scene->render(&painter);
    curveItem->setCacheMode(cache);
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
