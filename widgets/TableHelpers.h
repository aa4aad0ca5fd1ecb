#pragma once

#include <QImage>
#include <QList>
#include <QStringList>
#include <QVector>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QTableWidget;
class QTableWidgetItem;

// The rows of the items, each once, ascending; an item outside any table counts as row -1.
QVector<int> selectedRows(const QList<QTableWidgetItem *> &items);

// The display text of each item, in list order.
QStringList itemTexts(const QList<QListWidgetItem *> &items);

// The pictures one below the other, each at the left edge, on opaque white: as wide as
// the widest and as high as the tallest times their number. No picture gives a null image.
QImage stackPictures(const QList<QImage> &pictures);

// Names that a narrow column, list or box would cut off: the column widens to its widest
// text, never below minimumWidth, the list and the box to theirs, and every cell and item
// shows its whole text as its tool tip. The column's header label counts too.
void fitColumnToTexts(QTableWidget *table, int column, int minimumWidth);
// Every column at least as wide as its header's label.
void fitHeaderTexts(QTableWidget *table);
void showWholeTexts(QListWidget *list);
void showWholeTexts(QComboBox *box);
