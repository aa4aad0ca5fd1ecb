#pragma once

#include <QLineEdit>

// Takes cells of column 2 dropped from a table: shows the cell's text and reports its row.
// Nothing creates it yet.
class LineEditDrogData : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEditDrogData(QWidget *parent = nullptr);

signals:
    void drogDataRow(int row);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
