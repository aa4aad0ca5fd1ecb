/*
 * Accepts drags onto a line edit and, on a drop, reads item-model entries from the dropped data.
 */
#include "LineEditDrogData.h"

#include "DragAndDrop.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

LineEditDrogData::LineEditDrogData(QWidget *parent)
    : QLineEdit(parent)
{
}

void LineEditDrogData::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepts whatever is dragged in; the source is checked only in dropEvent.
    event->accept();
}

void LineEditDrogData::dropEvent(QDropEvent *event)
{
    const QObject *source = dropSourceOf(event);
    if (!source || qstrcmp(source->metaObject()->className(), "QTableWidget") != 0)
        return;
    const QMimeData *data = event->mimeData();
    for (const QString &format : data->formats()) {
        for (const ItemModelEntry &entry : readItemModelData(data->data(format))) {
            qDebug() << "LineEditDrogData drop" << entry.row << entry.column << entry.roles;
            if (entry.column != 2)
                continue;
            // The text is set before the signal, so a directly connected slot already reads the
            // new text.
            setText(entry.roles.value(Qt::DisplayRole).toString());
            emit drogDataRow(entry.row);
        }
    }
}
