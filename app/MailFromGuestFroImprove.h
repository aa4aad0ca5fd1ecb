#pragma once

#include <QObject>

// Declared for mailing suggestions from users; nothing creates it yet.
class MailFromGuestFroImprove : public QObject
{
    Q_OBJECT

public:
    explicit MailFromGuestFroImprove(QObject *parent = nullptr);
};
