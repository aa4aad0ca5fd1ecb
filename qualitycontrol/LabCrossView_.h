#pragma once

#include "SampleEx.h"

#include <QGraphicsView>
#include <QVector>

class LabCrossScene_;

// The lightness strip: a light upper half and a dark lower half, with one marker per
// sample on the vertical axis at its first difference.
class LabCrossView_ : public QGraphicsView
{
    Q_OBJECT

public:
    explicit LabCrossView_(QWidget *parent = nullptr);
    ~LabCrossView_() override;

    // Adds one marker per sample to what the scene already holds.
    void setSamples(QVector<kq::SampleEx> samples, int illuminant);

private:
    void drawHalves();
    void drawAxis();
    void drawHalfNames();

    LabCrossScene_ *scene;
};
