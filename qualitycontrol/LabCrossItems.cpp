/*
 * Makes the markers and bold labels that both Lab cross views put into their scenes. A marker gets
 * its tool tip from the same differences that the views later use to place it, so text and
 * position agree. The scene owns the items; callers only position them.
 */
#include "LabCrossItems.h"

#include "IlluminantSlots.h"
#include "LabCrossRectItem.h"
#include "PlainText.h"

#include <QBrush>
#include <QFont>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QPen>

namespace {

QString markerToolTip(const QString &name, const LabDifferences &d)
{
    // One arg call for every field, so that a name holding "%2" stays as it is.
    return QStringLiteral("%1\r\n ΔL = %2 Δa = %3 Δb = %4 ΔdE = %5")
        .arg(name, QString::number(d.first, 'g', 6), QString::number(d.second, 'g', 6),
             QString::number(d.third, 'g', 6), QString::number(d.total, 'g', 6));
}

} // namespace

LabDifferences labDifferences(const tx::sample &record, int illuminant)
{
    // Slots 3 to 6 of a result block hold the three component differences and the total, in that
    // order.
    const double *block = resultsUnder(record, illuminant);
    return {block[3], block[4], block[5], block[6]};
}

LabCrossRectItem *addLabCrossMarker(QGraphicsScene *scene, const kq::SampleEx &sample, int illuminant)
{
    auto *marker = new LabCrossRectItem(0, 0, 2, 2, nullptr);
    marker->setPen(QPen());
    marker->setBrush(QBrush(Qt::black));
    scene->addItem(marker);
    // The rotation turns about the item's origin, which is the rectangle's corner at (0, 0); that
    // corner becomes the top of the diamond.
    marker->setRotation(45);
    const LabDifferences differences = labDifferences(sample.sample(), illuminant);
    marker->setToolTip(plainToolTip(markerToolTip(sample.name(illuminant), differences)));
    return marker;
}

QGraphicsSimpleTextItem *addBoldText(QGraphicsScene *scene, const QString &text)
{
    QFont font;
    font.setWeight(QFont::Bold);
    return scene->addSimpleText(text, font);
}
