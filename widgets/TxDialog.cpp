/*
 * Stops Escape before QDialog turns it into reject() and refuses close events, so close() returns
 * false too.
 */
#include "TxDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

TxDialog::TxDialog(QWidget *parent)
    : QDialog(parent)
{
}

void TxDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TxDialog::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
