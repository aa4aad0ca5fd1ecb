#pragma once

#include <QByteArray>
#include <QMap>
#include <QVariant>
#include <QVector>

#include <functional>

class QDrag;
class QDropEvent;
class QObject;

// Every drag the program starts runs through here. The platform carries it out unless a
// runner is set: the offscreen platform cannot run a drag, so tests set a runner that
// delivers the drop themselves. The drag is deleted later either way.
Qt::DropAction runDrag(QDrag *drag, Qt::DropActions actions);

using DragRunner = std::function<Qt::DropAction(QDrag *drag, Qt::DropActions actions)>;
void setDragRunner(DragRunner runner);

// The object a drop was dragged from: the drag's source, or null for a drag from
// another program.
QObject *dropSourceOf(const QDropEvent *event);

// One entry of Qt's item-model drag data ("application/x-qabstractitemmodeldatalist").
struct ItemModelEntry
{
    int row = 0;
    int column = 0;
    QMap<int, QVariant> roles;
};

// Reads entries until the data ends; damaged data ends the reading at the first bad entry.
QVector<ItemModelEntry> readItemModelData(const QByteArray &data);
