/*
 * Checks two graphics views that plot colour differences as markers: a plane for the second and
 * third difference and a strip for the first. The tests build samples with known differences, pass
 * them to setSamples and inspect the items in the scene through the helpers below, without showing
 * a window. Scene y grows downwards, so a positive difference that is drawn upwards has a negative
 * y. Every test creates its own views, so nothing carries over from one to the next.
 */
#include "LabCrossRectItem.h"
#include "LabCrossView.h"
#include "LabCrossView_.h"

#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QTest>
#include <QTextDocument>

#include <cmath>

namespace {

// A sample whose results under illuminant k (0, 1, 2) hold the given differences.
kq::SampleEx withDifferences(const QString &name, int illuminant, double dL, double da, double db, double dE)
{
    tx::sample record;
    // Illuminants 1 and 2 select the second and third result block; any other index falls back to
    // the first.
    double *block = illuminant == 1 ? record.res2 : illuminant == 2 ? record.res3 : record.res1;
    block[3] = dL;
    block[4] = da;
    block[5] = db;
    block[6] = dE;
    record.visible = 1;
    return kq::SampleEx(name, record, kq::OriginMeasurement);
}

// Ascending order lists the lowest item first, and items at the same level come in the order they
// were added. Index 0 is therefore the first sample passed in, and the last marker is the one
// drawn on top.
QList<LabCrossRectItem *> markersOf(QGraphicsView &view)
{
    QList<LabCrossRectItem *> markers;
    const QList<QGraphicsItem *> items = view.QGraphicsView::scene()->items(Qt::AscendingOrder);
    for (QGraphicsItem *item : items) {
        if (auto *marker = dynamic_cast<LabCrossRectItem *>(item))
            markers << marker;
    }
    return markers;
}

// Matches the whole text exactly and returns null when there is no such item, which callers verify
// before using it.
QGraphicsSimpleTextItem *textItem(QGraphicsView &view, const QString &text)
{
    for (QGraphicsItem *item : view.QGraphicsView::scene()->items()) {
        auto *simple = dynamic_cast<QGraphicsSimpleTextItem *>(item);
        if (simple && simple->text() == text)
            return simple;
    }
    return nullptr;
}

// The text a tool tip shows: Qt renders it as rich text when it looks like markup.
QString shownToolTip(const QString &toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    QString shown = document.toPlainText();
    // Line breaks are brought to one form and then to \r\n, so a single expected string fits both
    // plain and rich tool tips.
    shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return shown.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Items come topmost first, so a marker hides the background beneath it. Simple text items count
// as shapes too, so a probe has to stay clear of the names. Where there is no shape, the result is
// an invalid colour.
QColor colourAt(QGraphicsView &view, QPointF scenePoint)
{
    const QList<QGraphicsItem *> items = view.QGraphicsView::scene()->items(scenePoint);
    for (QGraphicsItem *item : items) {
        if (auto *shape = dynamic_cast<QAbstractGraphicsShapeItem *>(item))
            return shape->brush().color();
    }
    return QColor();
}

} // namespace

class TestLabCross : public QObject
{
    Q_OBJECT

private slots:
    void planeMarkersSitAtSecondAndThirdDifference_data();
    void planeMarkersSitAtSecondAndThirdDifference();
    void stripMarkersSitOnTheAxis();
    void markerToolTipShowsNameAndDifferences_data();
    void markerToolTipShowsNameAndDifferences();
    void markersAreDiamondsThatTakeHover();
    void planeBackground();
    void stripBackground();
    void markersAreAddedNotReplaced();
};

void TestLabCross::planeMarkersSitAtSecondAndThirdDifference_data()
{
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<int>("storedUnder");
    QTest::addColumn<QPointF>("position");
    // The second difference, 3.5, becomes x, and the third, 1.25, becomes y = -1.25, so positive
    // values lie upwards.
    QTest::newRow("first illuminant") << 0 << 0 << QPointF(3.5, -1.25);
    QTest::newRow("second illuminant") << 1 << 1 << QPointF(3.5, -1.25);
    QTest::newRow("third illuminant") << 2 << 2 << QPointF(3.5, -1.25);
    QTest::newRow("index out of range reads the first") << 7 << 0 << QPointF(3.5, -1.25);
    // The differences are stored in the third block while the first is asked for, so the marker
    // stays at the origin.
    QTest::newRow("values under another illuminant") << 0 << 2 << QPointF(0, 0);
}

void TestLabCross::planeMarkersSitAtSecondAndThirdDifference()
{
    QFETCH(int, illuminant);
    QFETCH(int, storedUnder);
    QFETCH(QPointF, position);
    LabCrossView plane;
    // The first difference and the total are set to other numbers, so a view that mixed up the
    // slots would place the marker elsewhere.
    plane.setSamples({withDifferences(QStringLiteral("lot"), storedUnder, -2.0, 3.5, 1.25, 4.3)}, illuminant);
    const QList<LabCrossRectItem *> markers = markersOf(plane);
    QCOMPARE(markers.size(), 1);
    QCOMPARE(markers.first()->pos(), position);
}

void TestLabCross::stripMarkersSitOnTheAxis()
{
    LabCrossView_ strip;
    // Only the first value may count: 2.5 gives y = -2.5, and the 3, 4 and 5 must not move the
    // marker off x = 0.
    strip.setSamples({withDifferences(QStringLiteral("lighter"), 1, 2.5, 3, 4, 5),
                      withDifferences(QStringLiteral("darker"), 1, -1.5, 3, 4, 5),
                      withDifferences(QStringLiteral("far"), 1, -350, 0, 0, 350)},
                     1);
    const QList<LabCrossRectItem *> markers = markersOf(strip);
    QCOMPARE(markers.size(), 3);
    QCOMPARE(markers.at(0)->pos(), QPointF(0, -2.5));
    QCOMPARE(markers.at(1)->pos(), QPointF(0, 1.5));
    QCOMPARE(markers.at(2)->pos(), QPointF(0, 350));
    // The scene grows to include a marker beyond the strip.
    QVERIFY(strip.QGraphicsView::scene()->sceneRect().bottom() >= 350);
    // Lighter samples lie in the white half, darker ones in the grey half.
    QCOMPARE(colourAt(strip, QPointF(20, -2.5)), QColor(255, 255, 255));
    // Both probes use x = 20, clear of the markers, which reach about 1.4 to either side of the
    // axis.
    QCOMPARE(colourAt(strip, QPointF(20, 1.5)), QColor(192, 192, 192));
}

void TestLabCross::markerToolTipShowsNameAndDifferences_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint32>("colour");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("named") << "Lot 7" << 0 << "Lot 7";
    QTest::newRow("unnamed shows its colour") << "" << qint32(0x00563412) << "#123456";
    QTest::newRow("markup in the name") << "<b>Lot</b> & co" << 0 << "<b>Lot</b> & co";
    // Inserting the name first and the numbers afterwards would replace this %2 with a difference,
    // so the name must not be treated as part of the pattern.
    QTest::newRow("placeholder in the name") << "Lot %2" << 0 << "Lot %2";
}

void TestLabCross::markerToolTipShowsNameAndDifferences()
{
    QFETCH(QString, name);
    QFETCH(qint32, colour);
    QFETCH(QString, firstLine);
    kq::SampleEx sample = withDifferences(name, 2, -0.1234567, 1.5, 1234567.0, 2);
    sample.sample().rgb3 = colour;
    // A decoy: illuminant 2 goes with rgb3, and reading rgb1 would show #ffffff for the unnamed
    // sample.
    sample.sample().rgb1 = 0x00ffffff;
    // Numbers have six significant digits, so -0.1234567 becomes -0.123457 and 1234567 switches to
    // exponent form.
    const QString expected = firstLine + QStringLiteral("\r\n ΔL = -0.123457 Δa = 1.5 Δb = 1.23457e+06 ΔdE = 2");

    LabCrossView plane;
    LabCrossView_ strip;
    plane.setSamples({sample}, 2);
    strip.setSamples({sample}, 2);
    QCOMPARE(shownToolTip(markersOf(plane).first()->toolTip()), expected);
    QCOMPARE(shownToolTip(markersOf(strip).first()->toolTip()), expected);
}

void TestLabCross::markersAreDiamondsThatTakeHover()
{
    LabCrossView plane;
    plane.setSamples({withDifferences(QStringLiteral("a"), 0, 0, 10, 20, 1)}, 0);
    LabCrossRectItem *marker = markersOf(plane).first();
    // The rectangle starts at the item's own origin, and the rotation turns about that origin.
    // That is what puts a corner, and not the centre, on the sample's position.
    QCOMPARE(marker->rect(), QRectF(0, 0, 2, 2));
    QCOMPARE(marker->rotation(), 45.0);
    QCOMPARE(marker->brush(), QBrush(Qt::black));
    QVERIFY(marker->acceptHoverEvents());
    // The top corner is the sample's position, the opposite corner straight below it.
    const QPointF top = marker->mapToScene(QPointF(0, 0));
    // Rotating (2, 2) by 45 degrees gives x = 0 and y = 2 * sqrt(2), about 2.83, so this corner
    // ends up straight below the first.
    const QPointF bottom = marker->mapToScene(QPointF(2, 2));
    QVERIFY(std::fabs(top.x() - 10) < 1e-9 && std::fabs(top.y() - (-20)) < 1e-9);
    QVERIFY(std::fabs(bottom.x() - 10) < 1e-9 && std::fabs(bottom.y() - (-20 + 2 * std::sqrt(2.0))) < 1e-9);

    // Hover has to be switched on in each constructor, so the other two are checked as well.
    const LabCrossRectItem other(QRectF(1, 2, 3, 4), nullptr);
    QVERIFY(other.acceptHoverEvents());
    const LabCrossRectItem bare(nullptr);
    QVERIFY(bare.acceptHoverEvents());
}

void TestLabCross::planeBackground()
{
    LabCrossView plane;
    // Each probe lies on an axis, 150 from the centre, in the middle of one coloured area and
    // short of the name at its edge.
    QCOMPARE(colourAt(plane, QPointF(-150, 0)), QColor(192, 220, 192));
    QCOMPARE(colourAt(plane, QPointF(0, -150)), QColor(240, 240, 180));
    QCOMPARE(colourAt(plane, QPointF(150, 0)), QColor(240, 210, 210));
    QCOMPARE(colourAt(plane, QPointF(0, 150)), QColor(166, 202, 240));

    QGraphicsSimpleTextItem *yellow = textItem(plane, QStringLiteral("Yellow"));
    QGraphicsSimpleTextItem *red = textItem(plane, QStringLiteral("Red"));
    QGraphicsSimpleTextItem *blue = textItem(plane, QStringLiteral("Blue"));
    QGraphicsSimpleTextItem *green = textItem(plane, QStringLiteral("Green"));
    QVERIFY(yellow && red && blue && green);
    QCOMPARE(yellow->font().weight(), int(QFont::Bold));
    // Text size depends on the fonts installed, so the expected rectangles are worked out from
    // measured values.
    const double w = red->boundingRect().width();
    const double h = red->boundingRect().height();
    // Each name lies inside the square, centred on its own edge.
    QVERIFY(std::fabs(yellow->sceneBoundingRect().center().x()) < 1e-9);
    QCOMPARE(yellow->sceneBoundingRect().top(), -200.0);
    QCOMPARE(blue->sceneBoundingRect().bottom(), 200.0);
    QVERIFY(std::fabs(red->sceneBoundingRect().right() - 200) < 1e-9);
    // A quarter turn swaps the sides: the name takes up its height across and its width downwards.
    QVERIFY(std::fabs(red->sceneBoundingRect().left() - (200 - h)) < 1e-9);
    QVERIFY(std::fabs(red->sceneBoundingRect().height() - w) < 1e-9);
    QVERIFY(std::fabs(red->sceneBoundingRect().center().y()) < 1e-9);
    QCOMPARE(red->rotation(), 90.0);
    QVERIFY(std::fabs(green->sceneBoundingRect().left() - (-200)) < 1e-9);
    QVERIFY(std::fabs(green->sceneBoundingRect().center().y()) < 1e-9);
    // Turned the opposite way to the red name, so this one reads from bottom to top.
    QCOMPARE(green->rotation(), 270.0);
}

void TestLabCross::stripBackground()
{
    LabCrossView_ strip;
    QCOMPARE(colourAt(strip, QPointF(40, -190)), QColor(255, 255, 255));
    QCOMPARE(colourAt(strip, QPointF(-40, 190)), QColor(192, 192, 192));
    // The strip is narrower than this, so the probe finds no shape and gets the invalid colour.
    QCOMPARE(colourAt(strip, QPointF(60, 0)), QColor());
    QGraphicsSimpleTextItem *light = textItem(strip, QStringLiteral("Light"));
    QGraphicsSimpleTextItem *dark = textItem(strip, QStringLiteral("Dark"));
    QVERIFY(light && dark);
    QCOMPARE(light->sceneBoundingRect().top(), -200.0);
    QCOMPARE(dark->sceneBoundingRect().bottom(), 200.0);
}

void TestLabCross::markersAreAddedNotReplaced()
{
    LabCrossView plane;
    // An empty list is accepted and adds no markers.
    plane.setSamples({}, 0);
    QVERIFY(markersOf(plane).isEmpty());
    plane.setSamples({withDifferences(QStringLiteral("a"), 0, 0, 1, 1, 1)}, 0);
    plane.setSamples({withDifferences(QStringLiteral("b"), 0, 0, 1, 1, 1)}, 0);
    const QList<LabCrossRectItem *> markers = markersOf(plane);
    QCOMPARE(markers.size(), 2);
    // Equal positions make the two markers overlap completely, which the stacking check below
    // relies on.
    QCOMPARE(markers.at(0)->pos(), markers.at(1)->pos());
    // The later marker is drawn on top.
    QGraphicsScene *scene = plane.QGraphicsView::scene();
    // One unit below the top corner is inside the diamond, where the hit does not depend on how
    // its edge is treated.
    QCOMPARE(scene->itemAt(markers.at(0)->pos() + QPointF(0, 1), QTransform()), markers.at(1));
}

QTEST_MAIN(TestLabCross)
#include "TestLabCross.moc"
