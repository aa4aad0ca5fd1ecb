#pragma once

#include "DragFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QVector>
#include <QtTest>

// The operator's hand on the characterization window: typing, dropping curves, reading the
// boxes and the letdown table.
namespace CharacterizationDriver {

inline QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

inline QString cell(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

inline void typeInto(QComboBox *box, const QString &text)
{
    box->lineEdit()->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

inline void typeInto(QLineEdit *field, const QString &text)
{
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Selects those rows of the curve list and drags them; a DragFixture delivers the drop.
inline void dropCurves(QListWidget *list, const QVector<int> &rows)
{
    list->clearSelection();
    QModelIndexList indexes;
    for (int row : rows) {
        list->item(row)->setSelected(true);
        indexes << list->model()->index(row, 0);
    }
    DragFixture::drag(list, list->model()->mimeData(indexes));
}

} // namespace CharacterizationDriver
