#pragma once

#include <QListWidget>
#include <QPoint>
#include <QString>
#include <QVector>

#include <optional>

class RecordReference;

// The record list of the record-opening dialog: dragging a row carries a RecordReference
// of that row. The owner sets sourceTag, fileName and numbers (one per row, in row order)
// whenever it fills the list.
class TxListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit TxListWidget(QWidget *parent = nullptr);

    QPoint pressPosition;
    QListWidgetItem *pressedItem = nullptr;
    QString sourceTag;
    QString fileName;
    QVector<int> numbers;

protected slots:
    void mousePressEvent(QMouseEvent *event) override;
    // Never passes the event on, so the base class's own drag and drag-selection never run.
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool isDragStart(const QMouseEvent *event) const;
    // The pressed row's record; none when the row has no record number.
    std::optional<RecordReference> pressedRecord() const;
    void startRecordDrag(const RecordReference &record);
};
