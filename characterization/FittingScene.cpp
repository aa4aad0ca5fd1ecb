/*
 * Passes the parent to QGraphicsScene and adds no behaviour of its own.
 */
#include "FittingScene.h"

FittingScene::FittingScene(QObject *parent)
    : QGraphicsScene(parent)
{
}
