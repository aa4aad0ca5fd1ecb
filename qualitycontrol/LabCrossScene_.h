#pragma once

#include <QGraphicsScene>

// The scene of the lightness strip of the Lab cross diagram.
class LabCrossScene_ : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit LabCrossScene_(QObject *parent = nullptr);
};
