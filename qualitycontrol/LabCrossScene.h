#pragma once

#include <QGraphicsScene>

// The scene of the colour-opponent plane of the Lab cross diagram.
class LabCrossScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit LabCrossScene(QObject *parent = nullptr);
};
