/*
 * Provides a rectangle item that switches hover events on in each constructor, since they are off
 * by default in QGraphicsItem. The three hover handlers are deliberately empty and do not call the
 * base class, so hovering changes nothing in the item.
 */
#include "LabCrossRectItem.h"

LabCrossRectItem::LabCrossRectItem(QGraphicsItem *parent)
    : QGraphicsRectItem(parent)
{
    setAcceptHoverEvents(true);
}

LabCrossRectItem::LabCrossRectItem(const QRectF &rect, QGraphicsItem *parent)
    : QGraphicsRectItem(rect, parent)
{
    setAcceptHoverEvents(true);
}

LabCrossRectItem::LabCrossRectItem(qreal x, qreal y, qreal width, qreal height, QGraphicsItem *parent)
    : QGraphicsRectItem(x, y, width, height, parent)
{
    setAcceptHoverEvents(true);
}

void LabCrossRectItem::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    Q_UNUSED(event)
}

void LabCrossRectItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    Q_UNUSED(event)
}

void LabCrossRectItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    Q_UNUSED(event)
}
