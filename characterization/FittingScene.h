#pragma once

#include <QGraphicsScene>

// The scene of the fitting view: the chart and the tool bar.
class FittingScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit FittingScene(QObject *parent = nullptr);
};
