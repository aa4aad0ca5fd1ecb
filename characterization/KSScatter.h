#pragma once

#include <QtCharts/QScatterSeries>

// A scatter series that reports where it was pressed.
class KSScatter : public QtCharts::QScatterSeries
{
    Q_OBJECT

public:
    explicit KSScatter(QObject *parent = nullptr);

public slots:
    void onPressed(const QPointF &point);
    void onReleased(const QPointF &point);
};
