/*
 * A graphics scene whose constructor and destructor each write a debug line.
 */
#include "SpectralCurveScene.h"

#include <QDebug>

SpectralCurveScene::SpectralCurveScene(QObject *parent)
    : QGraphicsScene(parent)
{
    qDebug() << "SpectralCurveScene";
}

SpectralCurveScene::~SpectralCurveScene()
{
    qDebug() << "~SpectralCurveScene";
}
