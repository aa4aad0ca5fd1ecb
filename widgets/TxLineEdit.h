#pragma once

#include <QLineEdit>

class QMimeData;
class RecordReference;

// A field that takes records dropped from the record list ("listWidget_records") or an
// entry of the quality-control table ("tableWidget"). It never changes its own text:
// the receivers decide.
class TxLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TxLineEdit(QWidget *parent = nullptr);

signals:
    // The drop's text from the record list, the empty text from the table.
    void dropData(const QString &text);
    // The same drop read as a record, from the structured form when the drag has one, so
    // that a comma in a name or file cannot shift the fields. A drop from the table gives
    // an invalid reference (the table's current entry is meant); a drop from the record
    // list that names no record gives no dropRecord at all.
    void dropRecord(const RecordReference &record);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void takeRecordDrop(const QMimeData *data);
};
