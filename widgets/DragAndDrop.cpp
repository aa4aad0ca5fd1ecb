/*
 * Runs a drag through QDrag::exec or an installed runner, and reads what a drop brings. While a
 * runner works, its drag is held in a function-local static, so a drop handled inside that call
 * can still find its source.
 */
#include "DragAndDrop.h"

#include <QDataStream>
#include <QDrag>
#include <QDropEvent>
#include <QPointer>

namespace {

DragRunner &runner()
{
    static DragRunner instance;
    return instance;
}

// The drag a runner is carrying out, which stands in for the platform's current drag.
QPointer<QDrag> &activeDrag()
{
    static QPointer<QDrag> drag;
    return drag;
}

} // namespace

Qt::DropAction runDrag(QDrag *drag, Qt::DropActions actions)
{
    if (!runner())
        return drag->exec(actions);
    // Must be set before the runner is called, since dropSourceOf may need it during the call.
    activeDrag() = drag;
    const Qt::DropAction result = runner()(drag, actions);
    activeDrag() = nullptr;
    drag->deleteLater();
    return result;
}

void setDragRunner(DragRunner dragRunner)
{
    runner() = std::move(dragRunner);
}

QObject *dropSourceOf(const QDropEvent *event)
{
    if (QObject *source = event->source())
        return source;
    return activeDrag() ? activeDrag()->source() : nullptr;
}

QVector<ItemModelEntry> readItemModelData(const QByteArray &data)
{
    QDataStream stream(data);
    QVector<ItemModelEntry> entries;
    while (!stream.atEnd()) {
        ItemModelEntry entry;
        stream >> entry.row >> entry.column >> entry.roles;
        // A failed read leaves a partly filled entry, which is dropped; the entries before it are
        // kept.
        if (stream.status() != QDataStream::Ok)
            break;
        entries.append(entry);
    }
    return entries;
}
