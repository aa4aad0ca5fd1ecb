#pragma once

#include <QList>
#include <QStringList>
#include <QVector>

class QListWidgetItem;
class QTableWidgetItem;

// The rows of the items, each once, ascending; an item outside any table counts as row -1.
QVector<int> selectedRows(const QList<QTableWidgetItem *> &items);

// The display text of each item, in list order.
QStringList itemTexts(const QList<QListWidgetItem *> &items);
