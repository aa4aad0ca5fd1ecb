/*
 * Draws a fixed square background around the origin and adds a marker for each sample. The
 * constructor creates the scene and fills it with triangles, then axes, then names; items added
 * later lie on top, so this order keeps lines and text visible and the markers above them. The
 * standard has no item of its own: it is the origin, where the axes cross.
 */
#include "LabCrossView.h"

#include "LabCrossItems.h"
#include "LabCrossRectItem.h"
#include "LabCrossScene.h"

#include <QGraphicsSimpleTextItem>
#include <QPen>
#include <QPolygonF>

namespace {

// Half the side of the coloured square, in difference units.
constexpr double half = 200;

struct Triangle
{
    QPolygonF corners;
    QColor fill;
};

// In scene coordinates y grows downwards, so -half is the top edge. The order is left, top, right,
// bottom, and the four triangles share the corner at the origin.
const Triangle triangles[] = {
    {QPolygonF({{0, 0}, {-half, -half}, {-half, half}}), QColor(192, 220, 192)},
    {QPolygonF({{0, 0}, {half, -half}, {-half, -half}}), QColor(240, 240, 180)},
    {QPolygonF({{0, 0}, {half, half}, {half, -half}}), QColor(240, 210, 210)},
    {QPolygonF({{0, 0}, {-half, half}, {half, half}}), QColor(166, 202, 240)},
};

} // namespace

LabCrossView::LabCrossView(QWidget *parent)
    : QGraphicsView(new LabCrossScene(nullptr), parent)
    , scene(static_cast<LabCrossScene *>(QGraphicsView::scene()))
{
    drawTriangles();
    drawAxes();
    drawSideNames();
}

LabCrossView::~LabCrossView()
{
    // The scene was created without a parent and a view does not own its scene, so it is freed
    // here.
    delete scene;
}

void LabCrossView::drawTriangles()
{
    const QPen noOutline(QColor(255, 255, 255, 0));
    for (const Triangle &triangle : triangles)
        scene->addPolygon(triangle.corners, noOutline, QBrush(triangle.fill));
}

void LabCrossView::drawAxes()
{
    scene->addLine(0, half, 0, -half);
    scene->addLine(half, 0, -half, 0);
}

// Each name sits inside the square, centred on its edge; the side ones read along it.
void LabCrossView::drawSideNames()
{
    QGraphicsSimpleTextItem *yellow = addBoldText(scene, QStringLiteral("Yellow"));
    yellow->setPos(-yellow->boundingRect().width() / 2, -half);

    QGraphicsSimpleTextItem *red = addBoldText(scene, QStringLiteral("Red"));
    // Turned by 90 degrees, the text runs downwards and its height extends to the left of its
    // position. A text 40 units wide therefore starts at y = -20 and ends at 20.
    red->setRotation(90);
    red->setPos(half, -red->boundingRect().width() / 2);

    QGraphicsSimpleTextItem *blue = addBoldText(scene, QStringLiteral("Blue"));
    blue->setPos(-blue->boundingRect().width() / 2, half - blue->boundingRect().height());

    QGraphicsSimpleTextItem *green = addBoldText(scene, QStringLiteral("Green"));
    // Turned by 270 degrees, the text runs upwards, so it has to start half its width below the
    // axis.
    green->setRotation(270);
    green->setPos(-half, green->boundingRect().width() / 2);
}

void LabCrossView::setSamples(QVector<kq::SampleEx> samples, int illuminant)
{
    for (const kq::SampleEx &sample : samples) {
        LabCrossRectItem *marker = addLabCrossMarker(scene, sample, illuminant);
        const LabDifferences d = labDifferences(sample.sample(), illuminant);
        // The third difference is negated because y grows downwards: differences of 3 and 5 put
        // the marker at (3, -5), towards the yellow side.
        marker->setPos(d.second, -d.third);
    }
}
