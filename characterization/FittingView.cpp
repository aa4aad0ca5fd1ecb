/*
 * Plots K or S of the letdowns as scatter points and writes dragged points back to them. The tool
 * bar holds the choice of band and of K or S; its signals reach showKS and showBand, which refill
 * the series. A drag runs from beginDrag through mouseMoveEvent, which records the position, to
 * finishDrag, which moves the point and updates the records. Until setCharacterization has
 * supplied a window, nothing is filled or written back.
 */
#include "FittingView.h"

#include "Characterization.h"
#include "FittingScene.h"
#include "FittingToolBar.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QtCharts/QChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

namespace {

// Serves both as the initial top of the Y axis and as the upper bound of a dragged value.
constexpr double highestValue = 120.0;

// Gives the first axis in that direction, or null when the chart has none, which is the case until
// createDefaultAxes has run.
QAbstractAxis *axisOf(QChart *chart, Qt::Orientation orientation)
{
    const QList<QAbstractAxis *> axes = chart->axes(orientation);
    return axes.isEmpty() ? nullptr : axes.first();
}

} // namespace

FittingView::FittingView(QWidget *parent)
    : QGraphicsView(parent)
    , scene(new FittingScene(nullptr))
    , chart(new QChart())
{
    setScene(scene);
    initChart();
}

// The scene owns the chart with its series and read-outs, and the tool bar's proxy.
FittingView::~FittingView()
{
    delete scene;
}

void FittingView::setCharacterization(Characterization *window)
{
    characterization = window;
}

// The order matters: the axes are built from the series, so it is added first, and the tool bar is
// given its initial state only after its signals are connected.
void FittingView::initChart()
{
    chart->setMinimumSize(640, 480);
    chart->setTitle(tr("Fitting K&S"));
    chart->legend()->hide();

    series = new QScatterSeries();
    series->setPointLabelsFormat(QStringLiteral("(@xPoint,@yPoint)"));
    series->setPointLabelsVisible(true);
    series->setMarkerSize(10);
    series->setColor(QColor(0, 255, 0));
    chart->addSeries(series);
    connect(series, &QScatterSeries::pressed, this, &FittingView::beginDrag);
    connect(series, &QScatterSeries::released, this, &FittingView::finishDrag);

    // Default axes follow the types of the series already in the chart and are attached to them;
    // without a series there would be no axis to set a range on.
    chart->createDefaultAxes();
    QAbstractAxis *xAxis = axisOf(chart, Qt::Horizontal);
    xAxis->setRange(0, 1);
    xAxis->setTitleText(tr("Consistence"));
    axisOf(chart, Qt::Vertical)->setRange(0, highestValue);

    chart->setAcceptHoverEvents(true);
    setRenderHint(QPainter::Antialiasing);
    // Hands ownership of the chart to the scene.
    scene->addItem(chart);

    xReadout = new QGraphicsSimpleTextItem(chart);
    xReadout->setPos(0.78 * chart->size().width(), chart->size().height() - 30);
    xReadout->setText(QStringLiteral("X: "));
    yReadout = new QGraphicsSimpleTextItem(chart);
    yReadout->setPos(0.78 * chart->size().width(), chart->size().height() - 20);
    yReadout->setText(QStringLiteral("Y: "));

    toolBar = new FittingToolBar(0.0, highestValue, 400, nullptr);
    // A widget can only live in a scene through a proxy, which addWidget creates and returns.
    scene->addWidget(toolBar)->setPos(0, 0);

    connect(toolBar, &FittingToolBar::minChanged, this,
            [this](double value) { axisOf(chart, Qt::Vertical)->setMin(value); });
    connect(toolBar, &FittingToolBar::maxChanged, this,
            [this](double value) { axisOf(chart, Qt::Vertical)->setMax(value); });
    connect(toolBar, &FittingToolBar::radioButtonKSChanged, this, &FittingView::showKS);
    connect(toolBar, &FittingToolBar::lambdaChanged, this, &FittingView::showBand);
    // Emits even though 0 is already the stored id, so showKS runs once and puts the title K on
    // the Y axis. No window is set yet, so no points are filled.
    toolBar->setRadioButtonKS(0);
}

// Rebuilds the points from the records in their list order, with concentration as X. The band
// indexes K and S directly, so it must be a valid band.
void FittingView::fillSeries(int band, bool isS)
{
    series->clear();
    for (const tx::letdown &record : characterization->workingLetdowns())
        series->append(record.cc, isS ? record.S[band] : record.K[band]);
}

void FittingView::showKS(int ks)
{
    // The title is set even without a characterization window, which the call from initChart
    // relies on.
    axisOf(chart, Qt::Vertical)->setTitleText(ks != 0 ? tr("S") : tr("K"));
    if (characterization)
        fillSeries(toolBar->lambda(), ks != 0);
}

void FittingView::showBand(int band)
{
    // Takes the band from the signal and the K or S choice from the tool bar, the mirror image of
    // showKS.
    if (characterization)
        fillSeries(band, toolBar->radioButtonKS() != 0);
}

void FittingView::beginDrag()
{
    dragging = true;
    // Forgets movement from before the press, so that finishDrag can tell a click from a drag.
    dragMoved = false;
    setCursor(Qt::CrossCursor);
}

void FittingView::mouseMoveEvent(QMouseEvent *event)
{
    // View pixels go to scene, then to chart, then to axis values of the series; each step needs
    // the previous one's coordinates.
    const QPointF value = chart->mapToValue(chart->mapFromScene(mapToScene(event->pos())), series);
    xReadout->setText(QStringLiteral("X: %1").arg(value.x()));
    yReadout->setText(QStringLiteral("Y: %1").arg(value.y()));
    if (dragging) {
        dragX = value.x();
        dragY = value.y();
        dragMoved = true;
    }
    // The base class passes the move on to the scene's items, so the chart and the tool bar keep
    // getting it.
    QGraphicsView::mouseMoveEvent(event);
}

// A drag moves a point vertically only, and never outside 0 to 120 whatever the axis shows.
// A press and release without movement in between leaves everything as it was.
void FittingView::finishDrag(const QPointF &point)
{
    dragging = false;
    setCursor(Qt::ArrowCursor);
    if (!dragMoved)
        return;
    dragMoved = false;
    // Replaces the mouse's X with the point's own, which keeps the concentration fixed and lets
    // the comparison below find its records.
    dragX = point.x();
    // A release at 134 stores 120, one at -3 stores 0.
    dragY = qBound(0.0, dragY, highestValue);
    series->replace(point, QPointF(dragX, dragY));
    if (!characterization)
        return;
    const int band = toolBar->lambda();
    const bool isK = toolBar->radioButtonKS() == 0;
    for (tx::letdown &record : characterization->workingLetdowns()) {
        // The comparison is relative, so tiny rounding differences still match. Letdowns that
        // share the concentration all take the new value.
        if (!qFuzzyCompare(record.cc, dragX))
            continue;
        if (isK)
            record.K[band] = dragY;
        else
            record.S[band] = dragY;
    }
}

void runFittingDialog(Characterization *window)
{
    QDialog dialog;
    dialog.setWindowIcon(QIcon(QStringLiteral(":/Resource/043-puzzle.png")));
    dialog.setWindowTitle(QCoreApplication::translate("MainWindow", "Fitting"));
    auto *layout = new QGridLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new FittingView(nullptr);
    // The layout makes the dialog the view's parent, so the view is destroyed with the dialog when
    // this function returns.
    layout->addWidget(view);
    view->setCharacterization(window);
    // Blocks until the dialog is closed; edits have reached the letdowns by then, as each drag
    // writes at its release.
    dialog.exec();
}
