/*
 * Reduces lists of view items to plain row numbers or texts, reading the items without changing
 * them.
 */
#include "TableHelpers.h"

#include <QListWidgetItem>
#include <QTableWidgetItem>

#include <algorithm>

QVector<int> selectedRows(const QList<QTableWidgetItem *> &items)
{
    QVector<int> rows;
    for (const QTableWidgetItem *item : items)
        rows << item->row();
    // unique drops only neighbouring repeats, hence the sort: 3, 1, 3 becomes 1, 3, 3 and then 1,
    // 3.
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
