#pragma once

#include <QGraphicsScene>

// A plain scene for one chart; it holds nothing but the items its user adds.
class SpectralCurveScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit SpectralCurveScene(QObject *parent = nullptr);
    ~SpectralCurveScene() override;
};
