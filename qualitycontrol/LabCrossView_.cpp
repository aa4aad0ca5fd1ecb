/*
 * Draws a vertical strip around the origin and adds a marker for each sample on its axis. The
 * background is built once in the constructor, halves first, so that the axis, the names and the
 * later markers lie above them. The standard corresponds to y = 0, where the two halves meet.
 */
#include "LabCrossView_.h"

#include "LabCrossItems.h"
#include "LabCrossRectItem.h"
#include "LabCrossScene_.h"

#include <QGraphicsSimpleTextItem>
#include <QPen>

namespace {

// Half the height of the strip, in difference units; the strip is half as wide as high.
constexpr int halfHeight = 200;
// 200 / 4 gives 50, so the strip is 100 units wide and 400 units high.
constexpr int halfWidth = halfHeight / 4;

} // namespace

LabCrossView_::LabCrossView_(QWidget *parent)
    : QGraphicsView(new LabCrossScene_(nullptr), parent)
    , scene(static_cast<LabCrossScene_ *>(QGraphicsView::scene()))
{
    drawHalves();
    drawAxis();
    drawHalfNames();
}

LabCrossView_::~LabCrossView_()
{
    // Neither the scene's parent, which is null, nor the view base class would free the scene.
    delete scene;
}

void LabCrossView_::drawHalves()
{
    const QPen noOutline(QColor(255, 255, 255, 0));
    // The upper half has negative y, since y grows downwards in a scene.
    scene->addRect(QRectF(QPointF(-halfWidth, -halfHeight), QPointF(halfWidth, 0)), noOutline,
                   QBrush(QColor(255, 255, 255)));
    scene->addRect(QRectF(QPointF(-halfWidth, 0), QPointF(halfWidth, halfHeight)), noOutline,
                   QBrush(QColor(192, 192, 192)));
}

void LabCrossView_::drawAxis()
{
    scene->addLine(0, 0, 0, halfHeight);
    scene->addLine(0, 0, 0, -halfHeight);
}

void LabCrossView_::drawHalfNames()
{
    QGraphicsSimpleTextItem *light = addBoldText(scene, QStringLiteral("Light"));
    light->setPos(-light->boundingRect().width() / 2, -halfHeight);

    QGraphicsSimpleTextItem *dark = addBoldText(scene, QStringLiteral("Dark"));
    dark->setPos(-dark->boundingRect().width() / 2, halfHeight - dark->boundingRect().height());
}

void LabCrossView_::setSamples(QVector<kq::SampleEx> samples, int illuminant)
{
    for (const kq::SampleEx &sample : samples) {
        LabCrossRectItem *marker = addLabCrossMarker(scene, sample, illuminant);
        // The sign is turned so that a lighter sample rises: a first difference of 3 gives y = -3,
        // in the light half.
        marker->setPos(0, -labDifferences(sample.sample(), illuminant).first);
    }
}
