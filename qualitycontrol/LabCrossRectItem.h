#pragma once

#include <QGraphicsRectItem>

// The marker of one sample in the Lab cross diagrams. It takes hover events, so that its
// tool tip shows, but hovering repaints nothing.
class LabCrossRectItem : public QGraphicsRectItem
{
public:
    explicit LabCrossRectItem(QGraphicsItem *parent = nullptr);
    explicit LabCrossRectItem(const QRectF &rect, QGraphicsItem *parent = nullptr);
    LabCrossRectItem(qreal x, qreal y, qreal width, qreal height, QGraphicsItem *parent = nullptr);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
};
