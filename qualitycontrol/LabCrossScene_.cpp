/*
 * Hands its parent to QGraphicsScene and adds nothing else.
 */
#include "LabCrossScene_.h"

LabCrossScene_::LabCrossScene_(QObject *parent)
    : QGraphicsScene(parent)
{
}
