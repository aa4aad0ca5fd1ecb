#include "TableHelpers.h"

#include <QComboBox>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

QVector<int> selectedRows(const QList<QTableWidgetItem *> &items)
{
    QVector<int> rows;
    for (const QTableWidgetItem *item : items)
        rows << item->row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QStringList itemTexts(const QList<QListWidgetItem *> &items)
{
    QStringList texts;
    for (const QListWidgetItem *item : items)
        texts << item->data(Qt::DisplayRole).toString();
    return texts;
}

QImage stackPictures(const QList<QImage> &pictures)
{
    int width = 0;
    int height = 0;
    for (const QImage &picture : pictures) {
        width = std::max(width, picture.width());
        height = std::max(height, picture.height());
    }
    QImage stacked(width, height * pictures.size(), QImage::Format_RGBA8888);
    if (stacked.isNull())
        return stacked;
    stacked.fill(Qt::white);
    QPainter painter(&stacked);
    int top = 0;
    for (const QImage &picture : pictures) {
        painter.drawImage(0, top, picture);
        top += picture.height();
    }
    return stacked;
}

void fitColumnToTexts(QTableWidget *table, int column, int minimumWidth)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (QTableWidgetItem *item = table->item(row, column))
            item->setToolTip(item->text());
    }
    table->resizeColumnToContents(column);
    if (table->columnWidth(column) < minimumWidth)
        table->setColumnWidth(column, minimumWidth);
}

void showWholeTexts(QListWidget *list)
{
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setToolTip(list->item(row)->text());
    // Wide enough for its longest text beside the scroll bar, within reason for a window.
    const int wanted = list->sizeHintForColumn(0) + 2 * list->frameWidth()
                       + list->verticalScrollBar()->sizeHint().width() + 4;
    list->setMinimumWidth(std::min(std::max(wanted, 0), 480));
}

void showWholeTexts(QComboBox *box)
{
    for (int i = 0; i < box->count(); ++i)
        box->setItemData(i, box->itemText(i), Qt::ToolTipRole);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // A layout would still squeeze it to its usual least width.
    box->setMinimumWidth(std::min(box->sizeHint().width(), 480));
}
