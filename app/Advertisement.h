#pragma once

#include <QLabel>

// A plain label kept for advertising pictures; nothing creates it yet.
class Advertisement : public QLabel
{
    Q_OBJECT

public:
    explicit Advertisement(QWidget *parent = nullptr);
};
