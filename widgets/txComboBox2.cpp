/*
 * Emits the current text on Return and on focus loss, whether or not it changed, so one edit can
 * be reported twice.
 */
#include "txComboBox2.h"

#include <QFocusEvent>
#include <QKeyEvent>

txComboBox2::txComboBox2(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
}

void txComboBox2::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return) {
        emit editFinished(currentText());
        return;
    }
    QComboBox::keyPressEvent(event);
}

void txComboBox2::focusOutEvent(QFocusEvent *event)
{
    emit editFinished(currentText());
    QComboBox::focusOutEvent(event);
}
