/*
 * Passes the parent on to QGraphicsScene and adds no behaviour.
 */
#include "LabCrossScene.h"

LabCrossScene::LabCrossScene(QObject *parent)
    : QGraphicsScene(parent)
{
}
