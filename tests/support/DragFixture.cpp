/*
 * Turns a drag into Qt events sent synchronously to a widget. The runner installed by the
 * constructor records each drag before delivering it, so refused drags are in the list too.
 * deliver() carries the action settled by one event into the next, and its result becomes the
 * runner's result.
 */
#include "DragFixture.h"

#include "DragAndDrop.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace {

SeenDrag describe(const QDrag *drag, Qt::DropActions actions)
{
    SeenDrag seen;
    // The seen source is a QPointer, so it turns null if the widget dies before the test looks;
    // text and data are copies that outlive the drag.
    seen.source = drag->source();
    seen.text = drag->mimeData()->text();
    for (const QString &format : drag->mimeData()->formats())
        seen.data.insert(format, drag->mimeData()->data(format));
    seen.actions = actions;
    return seen;
}

void leave(QWidget *target)
{
    QDragLeaveEvent event;
    QApplication::sendEvent(target, &event);
}

} // namespace

Qt::DropAction DragFixture::deliver(QWidget *target, const QMimeData *data, Qt::DropActions actions)
{
    if (!target->acceptDrops())
        return Qt::IgnoreAction;
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(centre, actions, data, Qt::LeftButton, Qt::NoModifier);
    // The move starts out accepted, with the action the enter settled on, so a widget that handles
    // only the enter still gets its drop.
    move.setDropAction(enter.dropAction());
    move.accept();
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) {
        // The target has accepted the enter, so it needs a leave to undo what it set up then;
        // after a refused enter none is sent.
        leave(target);
        return Qt::IgnoreAction;
    }
    QDropEvent drop(QPointF(centre), actions, data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(move.dropAction());
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

DragFixture::DragFixture()
{
    setDragRunner([this](QDrag *drag, Qt::DropActions actions) {
        m_drags << describe(drag, actions);
        return m_target ? deliver(m_target, drag->mimeData(), actions) : Qt::IgnoreAction;
    });
}

DragFixture::~DragFixture()
{
    // An empty runner is installed, not an earlier one, so two of these fixtures must not overlap.
    setDragRunner({});
}

Qt::DropAction DragFixture::drag(QWidget *source, QMimeData *data, Qt::DropActions actions)
{
    auto *drag = new QDrag(source);
    drag->setMimeData(data);
    return runDrag(drag, actions);
}
