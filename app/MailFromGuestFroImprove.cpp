/*
 * Construction only hands the parent to QObject, whose destructor deletes its children.
 */
#include "MailFromGuestFroImprove.h"

MailFromGuestFroImprove::MailFromGuestFroImprove(QObject *parent)
    : QObject(parent)
{
}
