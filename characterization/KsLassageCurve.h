#pragma once

#include "KSChartParam.h"

#include <QGraphicsView>

class ChartBase;
class QGraphicsScene;

// The view that hosts one K/S chart on a scene of its own, fills it with the chart and hands
// it the parameters the dialog sets.
class KsLassageCurve : public QGraphicsView
{
    Q_OBJECT

public:
    explicit KsLassageCurve(QWidget *parent = nullptr);
    ~KsLassageCurve() override;

    // 0: a concentration chart; 1: a wavelength chart; -1 creates nothing.
    void setChartType(int type);
    // Copies the parameters and rebinds the chart to them; nothing without a chart.
    void setParam(const KSChartParam &p);
    KSChartParam param() const { return m_param; }
    int chartType() const { return m_chartType; }
    ChartBase *hostedChart() const { return chart; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QGraphicsScene *scene;
    ChartBase *chart = nullptr;
    KSChartParam m_param;
    int m_chartType = 0;
};
