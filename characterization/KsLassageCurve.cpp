#include "KsLassageCurve.h"

#include "KSChart.h"
#include "KSCurveChart.h"
#include "SpectralCurveScene.h"

#include <QResizeEvent>

KsLassageCurve::KsLassageCurve(QWidget *parent)
    : QGraphicsView(parent)
    , scene(new SpectralCurveScene(nullptr))
{
    setScene(scene);
}

// The scene owns the chart's proxy and with it the chart.
KsLassageCurve::~KsLassageCurve()
{
    delete scene;
}

void KsLassageCurve::setChartType(int type)
{
    m_chartType = type;
    if (type == 0)
        chart = new KSChart(nullptr);
    else if (type == 1)
        chart = new KSCurveChart(nullptr);
    else if (type == -1)
        return;
    if (!chart)
        return;
    chart->setParam(&m_param);
    chart->setLabelMode(type);
    if (!chart->graphicsProxyWidget())
        scene->addWidget(chart);
    chart->resize(viewport()->size());
}

void KsLassageCurve::setParam(const KSChartParam &p)
{
    if (!chart)
        return;
    m_param = p;
    chart->setParam(&m_param);
}

// The event is the viewport's: the chart fills what the view shows.
void KsLassageCurve::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    if (chart)
        chart->resize(event->size());
}

void KsLassageCurve::wheelEvent(QWheelEvent *)
{
}
