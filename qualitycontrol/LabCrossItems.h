#pragma once

#include "SampleEx.h"

#include <QString>

class LabCrossRectItem;
class QGraphicsScene;
class QGraphicsSimpleTextItem;

// Items shared by the two Lab cross diagrams. Scene units are colour-difference units.

// The differences to the standard that the model computed for one sample: the three
// component differences and the total.
struct LabDifferences
{
    double first = 0.0;
    double second = 0.0;
    double third = 0.0;
    double total = 0.0;
};

// Illuminant 1 and 2 choose the second and third result block, any other value the first.
LabDifferences labDifferences(const tx::sample &record, int illuminant);

// A black diamond with the sample's name and differences as its tool tip; its top corner
// is the item's position, which the caller sets.
LabCrossRectItem *addLabCrossMarker(QGraphicsScene *scene, const kq::SampleEx &sample, int illuminant);

// A label in the default font, bold, at the origin; the caller places it by its size.
QGraphicsSimpleTextItem *addBoldText(QGraphicsScene *scene, const QString &text);
