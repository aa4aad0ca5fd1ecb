#pragma once

#include "SampleEx.h"

#include <QGraphicsView>
#include <QVector>

class LabCrossScene;

// The colour-opponent plane around the standard: four coloured triangles with the
// standard at the centre and one marker per sample at its second and third differences.
class LabCrossView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit LabCrossView(QWidget *parent = nullptr);
    ~LabCrossView() override;

    // Adds one marker per sample to what the scene already holds.
    void setSamples(QVector<kq::SampleEx> samples, int illuminant);

private:
    void drawTriangles();
    void drawAxes();
    void drawSideNames();

    LabCrossScene *scene;
};
