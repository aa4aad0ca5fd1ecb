#pragma once

#include <QGraphicsView>

namespace QtCharts {
class QChart;
class QScatterSeries;
} // namespace QtCharts

class Characterization;
class FittingScene;
class FittingToolBar;
class QGraphicsSimpleTextItem;

// K or S of the characterization window's letdowns against concentration at one band, in a
// scatter chart whose points are dragged vertically to give every letdown at that
// concentration a new value.
class FittingView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit FittingView(QWidget *parent = nullptr);
    ~FittingView() override;

    // The points are filled at the next change of K or S or of the band.
    void setCharacterization(Characterization *window);

    QtCharts::QChart *fittingChart() const { return chart; }
    QtCharts::QScatterSeries *fittingSeries() const { return series; }
    FittingToolBar *fittingToolBar() const { return toolBar; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void initChart();
    void beginDrag();
    void finishDrag(const QPointF &point);
    void showKS(int ks);
    void showBand(int band);
    void fillSeries(int band, bool isS);

    FittingScene *scene;
    QtCharts::QChart *chart;
    QtCharts::QScatterSeries *series = nullptr;
    bool dragging = false;
    double dragX = 0.0;
    double dragY = 0.0;
    QGraphicsSimpleTextItem *xReadout = nullptr;
    QGraphicsSimpleTextItem *yReadout = nullptr;
    FittingToolBar *toolBar = nullptr;
    Characterization *characterization = nullptr;
    // Whether the mouse moved since the press on a point: a plain click edits nothing.
    bool dragMoved = false;
};

// The modal fitting dialog on the letdowns of that characterization window.
void runFittingDialog(Characterization *window);
