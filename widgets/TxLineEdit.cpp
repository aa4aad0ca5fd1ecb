/*
 * Lets every drag enter and sorts drops by the source's object name: a record list drop goes
 * through takeRecordDrop, a table drop emits both signals empty, and any other source emits
 * nothing.
 */
#include "TxLineEdit.h"

#include "DragAndDrop.h"
#include "RecordReference.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

TxLineEdit::TxLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void TxLineEdit::dragEnterEvent(QDragEnterEvent *event)
{
    event->accept();
}

void TxLineEdit::dropEvent(QDropEvent *event)
{
    const QObject *source = dropSourceOf(event);
    // Without a source object the name stays empty and matches neither branch.
    const QString sourceName = source ? source->objectName() : QString();
    qDebug() << "TxLineEdit drop from" << sourceName << event->mimeData()->text();
    if (sourceName == QLatin1String("listWidget_records")) {
        takeRecordDrop(event->mimeData());
    } else if (sourceName == QLatin1String("tableWidget")) {
        emit dropData(QString());
        emit dropRecord(RecordReference());
    }
}

void TxLineEdit::takeRecordDrop(const QMimeData *data)
{
    // The text goes out before the check, so dropData fires even when no dropRecord follows.
    emit dropData(data->text());
    const RecordReference record = RecordReference::fromMimeData(data);
    if (!record.isValid()) {
        qWarning("TxLineEdit: the dropped text \"%s\" names no record", qUtf8Printable(data->text()));
        return;
    }
    emit dropRecord(record);
}
