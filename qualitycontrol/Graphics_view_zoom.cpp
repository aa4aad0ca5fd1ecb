/*
 * Filters the events of a view's viewport to zoom around the point under the mouse. Mouse moves
 * store an anchor, both in viewport and in scene coordinates, and a wheel turn with the right
 * modifiers scales the view and scrolls that scene point back under the same pixel. Other events
 * go on to the view.
 */
#include "Graphics_view_zoom.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// A move of a few pixels keeps the anchor, so that a hand resting on the mouse does not
// shift the zoom centre.
constexpr int anchorTolerance = 5;

bool isVertical(const QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    return std::abs(delta.y()) >= std::abs(delta.x());
}

} // namespace

Graphics_view_zoom::Graphics_view_zoom(QGraphicsView *view)
    : QObject(view)
    , view(view)
{
    // Mouse and wheel events arrive at the viewport, not at the view itself, so the filter has to
    // sit there.
    view->viewport()->installEventFilter(this);
    view->setMouseTracking(true);
}

void Graphics_view_zoom::setZoomModifiers(Qt::KeyboardModifiers modifiers)
{
    zoomModifiers = modifiers;
}

void Graphics_view_zoom::setFactorBase(double value)
{
    factorBase = value;
}

void Graphics_view_zoom::applyZoom(double factor)
{
    view->scale(factor, factor);
    // The anchor is centred first, then the view is shifted by its old distance from the centre.
    // With a 400 by 300 viewport and the anchor at (300, 150), the offset is (100, 0); the point
    // at (100, 150) becomes the centre and the anchor returns to x = 300, as far as the scroll
    // range allows.
    view->centerOn(anchorScenePos);
    const QPointF viewportCentre(view->viewport()->width() / 2.0, view->viewport()->height() / 2.0);
    const QPointF offset = anchorViewportPos - viewportCentre;
    const QPointF centre = QPointF(view->mapFromScene(anchorScenePos)) - offset;
    view->centerOn(view->mapToScene(centre.toPoint()));
    emit zoomed();
}

bool Graphics_view_zoom::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        followMouse(static_cast<QMouseEvent *>(event)->pos());
    } else if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (QApplication::keyboardModifiers() == zoomModifiers && isVertical(wheel)) {
            // One usual wheel notch is 120, so the default base gives 1.0015^120, about 1.197; a
            // notch back gives the inverse, about 0.835.
            applyZoom(std::pow(factorBase, wheel->angleDelta().y()));
            // Consuming the event keeps the view from scrolling as well.
            return true;
        }
    }
    return QObject::eventFilter(object, event);
}

void Graphics_view_zoom::followMouse(const QPoint &position)
{
    const QPoint moved = position - anchorViewportPos.toPoint();
    if (std::abs(moved.x()) > anchorTolerance || std::abs(moved.y()) > anchorTolerance) {
        anchorViewportPos = position;
        anchorScenePos = view->mapToScene(position);
    }
}
