/*
 * Accepts every drag on entry and leaves the check of its source to the drop, where each entry of
 * the dragged list data becomes one signal.
 */
#include "TxComboxBox.h"

#include "DragAndDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

TxComboxBox::TxComboxBox(QWidget *parent)
    : QComboBox(parent)
{
}

void TxComboxBox::dragEnterEvent(QDragEnterEvent *event)
{
    event->accept();
}

void TxComboxBox::dropEvent(QDropEvent *event)
{
    const QObject *source = dropSourceOf(event);
    if (!source || source->objectName() != QLatin1String("listWidget_curves"))
        return;
    const QByteArray data = event->mimeData()->data(QStringLiteral("application/x-qabstractitemmodeldatalist"));
    // Two dragged curves give two signals, in the order readItemModelData returns them.
    for (const ItemModelEntry &entry : readItemModelData(data))
        emit dropListWidgetCurvesData(entry.roles.value(Qt::DisplayRole).toString());
}
