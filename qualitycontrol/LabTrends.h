#pragma once

#include "SampleEx.h"

#include <QGraphicsView>
#include <QPointF>
#include <QVector>

class QGraphicsItem;
class QGraphicsLineItem;
class QGraphicsScene;

// One difference component of every sample, sample after sample from left to right, as
// hollow diamonds joined by a dotted line about a baseline at y = 0. One scene unit in y
// is one unit of colour difference, drawn upwards.
class LabTrends : public QGraphicsView
{
    Q_OBJECT

public:
    explicit LabTrends(QWidget *parent = nullptr);
    ~LabTrends() override;

    void addTitle(const QString &text);
    // illuminant 1 and 2 take res2 and res3, anything else res1; component 1 and 2 take
    // the second and third difference, anything else the first.
    void setSamples(QVector<kq::SampleEx> samples, int illuminant, int component);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void addPoint(QGraphicsItem *marker, const kq::SampleEx &sample, int position, int illuminant,
                  int component);

    QGraphicsScene *m_scene;
    QGraphicsLineItem *m_baseline;
    QVector<QPointF> m_points;
    double m_spacing;
};
