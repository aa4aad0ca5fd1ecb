#include "LabelShow.h"

#include <QMouseEvent>

LabelShow::LabelShow(QWidget *parent)
    : QLabel(parent)
{
}

LabelShow::LabelShow(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

// The second press of a double-click arrives as a double-click event and is not counted.
void LabelShow::mousePressEvent(QMouseEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        emit clicked();
}
