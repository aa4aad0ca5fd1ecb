#pragma once

#include <QObject>
#include <QPointF>

class QGraphicsView;

// Mouse-wheel zoom for any graphics view: a vertical wheel turn with exactly the zoom
// modifiers held scales the view around the scene point under the mouse.
class Graphics_view_zoom : public QObject
{
    Q_OBJECT

public:
    explicit Graphics_view_zoom(QGraphicsView *view);

    void applyZoom(double factor);
    void setZoomModifiers(Qt::KeyboardModifiers modifiers);
    void setFactorBase(double value);

signals:
    void zoomed();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void followMouse(const QPoint &position);

    QGraphicsView *view;
    Qt::KeyboardModifiers zoomModifiers = Qt::ControlModifier;
    double factorBase = 1.0015;
    QPointF anchorScenePos;
    QPointF anchorViewportPos;
};
