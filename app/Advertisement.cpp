/*
 * Passes the parent on to QLabel and adds nothing more.
 */
#include "Advertisement.h"

Advertisement::Advertisement(QWidget *parent)
    : QLabel(parent)
{
}
