/*
 * Turns a press and a far enough move into a record drag: the press stores position and item, and
 * each move tests them before the pressed row is packed into mime data.
 */
#include "TxListWidget.h"

#include "DragAndDrop.h"
#include "RecordReference.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

TxListWidget::TxListWidget(QWidget *parent)
    : QListWidget(parent)
{
}

void TxListWidget::mousePressEvent(QMouseEvent *event)
{
    pressPosition = event->pos();
    pressedItem = itemAt(pressPosition);
    QAbstractItemView::mousePressEvent(event);
}

void TxListWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!isDragStart(event))
        return;
    if (const std::optional<RecordReference> record = pressedRecord())
        startRecordDrag(*record);
}

bool TxListWidget::isDragStart(const QMouseEvent *event) const
{
    // The distance adds both axes: with a start distance of 10, a move by 6 and 4 is enough. A
    // press on empty space leaves pressedItem null and starts nothing.
    return (event->buttons() & Qt::LeftButton)
           && (event->pos() - pressPosition).manhattanLength() >= QApplication::startDragDistance()
           && pressedItem;
}

// Name and number come from the same row, the pressed one: with several rows selected
// the first selected row need not be the one dragged.
std::optional<RecordReference> TxListWidget::pressedRecord() const
{
    const int pressedRow = row(pressedItem);
    // With three numbers, row 3 gives no record and so no drag.
    if (pressedRow < 0 || pressedRow >= numbers.size())
        return std::nullopt;
    return RecordReference(pressedItem->text(), fileName, sourceTag, numbers.at(pressedRow));
}

void TxListWidget::startRecordDrag(const RecordReference &record)
{
    auto *data = new QMimeData;
    record.writeMimeData(data);
    auto *drag = new QDrag(this);
    // The drag owns the mime data from here on.
    drag->setMimeData(data);
    runDrag(drag, Qt::CopyAction | Qt::MoveAction);
}
