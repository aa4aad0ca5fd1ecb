#include "TableHelpers.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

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

// The table's own size hint for a column looks only at the rows in view: a short table
// beside a dock, or a name further down the list, would be cut.
void fitColumnToTexts(QTableWidget *table, int column, int minimumWidth)
{
    const QFontMetricsF metrics(table->font());
    // The item delegate's padding on either side of its text, the grid line, and a pixel
    // for the fraction the delegate's own size hint rounds away before it elides.
    const int padding = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1)
                        + (table->showGrid() ? 1 : 0) + 1;
    const int iconSide = table->iconSize().isValid()
                             ? table->iconSize().width()
                             : table->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, table);
    int widest = std::max(minimumWidth, table->horizontalHeader()->sectionSizeHint(column));
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem *item = table->item(row, column);
        if (!item)
            continue;
        item->setToolTip(item->text());
        const int iconWidth = item->icon().isNull() ? 0 : iconSide + padding;
        const int textWidth = static_cast<int>(std::ceil(metrics.horizontalAdvance(item->text())));
        widest = std::max(widest, textWidth + padding + iconWidth);
    }
    table->setColumnWidth(column, widest);
}

void fitHeaderTexts(QTableWidget *table)
{
    QHeaderView *header = table->horizontalHeader();
    for (int column = 0; column < table->columnCount(); ++column)
        table->setColumnWidth(column, std::max(table->columnWidth(column), header->sectionSizeHint(column)));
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
