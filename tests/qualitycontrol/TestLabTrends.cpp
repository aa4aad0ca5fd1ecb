/*
 * Plots small sets of quality-control entries with a LabTrends view and checks what ends up in its
 * scene. The tests hand entries to setSamples() together with an illuminant and a component index,
 * then read the scene back through helpers that recognise items by their type and pen style:
 * rectangles are markers, dotted lines are connectors and a solid line is the baseline. A change
 * of item class or pen style in the view therefore breaks the lookups before any position is
 * compared. The view is a local of the test function, so no state passes from one test to the
 * next.
 */
#include "LabTrends.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPen>
#include <QtTest>

#include <algorithm>

namespace {

// A sample whose result blocks hold distinct values: res<k>[j] = 10 k + j - 3.
kq::SampleEx steppedSample(const QString &name, double offset)
{
    tx::sample record;
    for (int j = 0; j < 8; ++j) {
        // The offset shifts all values alike, so a test can add decimals while the blocks stay 10
        // apart. With offset 0, res2[4] is 20 + 4 - 3 = 21.
        record.res1[j] = 10 + j - 3 + offset;
        record.res2[j] = 20 + j - 3 + offset;
        record.res3[j] = 30 + j - 3 + offset;
    }
    // Three different colours, so that a name made from the colour tells which illuminant was
    // used.
    record.rgb1 = 0x00112233;
    record.rgb2 = 0x00445566;
    record.rgb3 = 0x00778899;
    return kq::SampleEx(name, record, kq::OriginNone);
}

// Sets the one value plotted for illuminant 0 and component 0, res1[3], so these entries suit
// views set up with those two indexes.
kq::SampleEx withDifference(double difference)
{
    tx::sample record;
    record.res1[3] = difference;
    return kq::SampleEx(QStringLiteral("x"), record, kq::OriginNone);
}

// Ascending order lists the lowest item first, and siblings of equal depth stack in the order they
// were added. Index i is thus the marker of sample i as long as the view adds markers in sample
// order.
QList<QGraphicsRectItem *> markers(const QGraphicsScene *scene)
{
    QList<QGraphicsRectItem *> found;
    for (QGraphicsItem *item : scene->items(Qt::AscendingOrder))
        if (auto *marker = qgraphicsitem_cast<QGraphicsRectItem *>(item))
            found << marker;
    return found;
}

QList<QGraphicsLineItem *> dottedLines(const QGraphicsScene *scene)
{
    QList<QGraphicsLineItem *> found;
    for (QGraphicsItem *item : scene->items(Qt::AscendingOrder))
        if (auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(item))
            if (line->pen().style() == Qt::DotLine)
                found << line;
    return found;
}

// Gives null when the scene has no solid line, so a missing baseline can be told from a wrong one.
QGraphicsLineItem *baseline(const QGraphicsScene *scene)
{
    for (QGraphicsItem *item : scene->items())
        if (auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(item))
            if (line->pen().style() == Qt::SolidLine)
                return line;
    return nullptr;
}

} // namespace

class TestLabTrends : public QObject
{
    Q_OBJECT

private slots:
    void samplesAreSpacedFromLeftToRight_data();
    void samplesAreSpacedFromLeftToRight();
    void illuminantAndComponentChooseTheValue_data();
    void illuminantAndComponentChooseTheValue();
    void toolTipShowsAllFourDifferences();
    void titleIsBoldAtTheOrigin();
    void resizingMovesOnlyTheBaseline();
};

void TestLabTrends::samplesAreSpacedFromLeftToRight_data()
{
    QTest::addColumn<QVector<double>>("differences");

    QTest::newRow("no samples") << QVector<double>{};
    QTest::newRow("one sample") << QVector<double>{1.5};
    QTest::newRow("above, on and below the baseline") << QVector<double>{0.8, 0.0, -1.25};
}

void TestLabTrends::samplesAreSpacedFromLeftToRight()
{
    QFETCH(QVector<double>, differences);
    LabTrends view;
    view.addTitle(QStringLiteral("dL"));
    QVector<kq::SampleEx> samples;
    for (double difference : differences)
        samples << withDifference(difference);
    view.setSamples(samples, 0, 0);

    const QList<QGraphicsRectItem *> placed = markers(view.scene());
    QCOMPARE(placed.size(), differences.size());
    for (int i = 0; i < placed.size(); ++i) {
        // Markers stand 50 apart starting at 50, and y is negated because scene y grows downwards:
        // a difference of -1.25 in third place lies at (150, 1.25).
        QCOMPARE(placed.at(i)->pos(), QPointF(50.0 * (i + 1), -differences.at(i)));
        QCOMPARE(placed.at(i)->rect(), QRectF(0, 0, 3, 3));
        QCOMPARE(placed.at(i)->rotation(), 45.0);
        QCOMPARE(placed.at(i)->brush().style(), Qt::NoBrush);
    }
    const QList<QGraphicsLineItem *> lines = dottedLines(view.scene());
    // Neighbours are joined, so three samples need two lines. The maximum keeps an empty list at 0
    // instead of -1.
    QCOMPARE(lines.size(), std::max(0, differences.size() - 1));
    for (int k = 0; k < lines.size(); ++k) {
        QCOMPARE(lines.at(k)->line().p1(), placed.at(k)->pos());
        QCOMPARE(lines.at(k)->line().p2(), placed.at(k + 1)->pos());
    }
    // The baseline is there for the empty list too.
    QVERIFY(baseline(view.scene()));
    QCOMPARE(baseline(view.scene())->pen().width(), 2);
}

void TestLabTrends::illuminantAndComponentChooseTheValue_data()
{
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<int>("component");
    QTest::addColumn<double>("plotted");

    // res<k>[3 + c] = 10 k + c.
    QTest::newRow("first illuminant, dL") << 0 << 0 << 10.0;
    QTest::newRow("second illuminant, da") << 1 << 1 << 21.0;
    QTest::newRow("third illuminant, db") << 2 << 2 << 32.0;
    // Index 7 falls back to the first block, while the valid component 2 still applies: res1[5] =
    // 12.
    QTest::newRow("unknown illuminant takes the first") << 7 << 2 << 12.0;
    // Index 3 would reach dE if it were used as it stands, but it falls back to dL: res3[3] = 30.
    QTest::newRow("unknown component takes the first") << 2 << 3 << 30.0;
    QTest::newRow("negative component takes the first") << 1 << -1 << 20.0;
}

void TestLabTrends::illuminantAndComponentChooseTheValue()
{
    QFETCH(int, illuminant);
    QFETCH(int, component);
    QFETCH(double, plotted);
    LabTrends view;
    view.setSamples({steppedSample(QStringLiteral("a"), 0.0)}, illuminant, component);
    QCOMPARE(markers(view.scene()).at(0)->pos().y(), -plotted);
}

void TestLabTrends::toolTipShowsAllFourDifferences()
{
    LabTrends view;
    // The %2 in the first name would be swallowed if the name went through a later arg() call. The
    // offset shows the rounding to six significant digits: 20.1234567 becomes 20.1235, while a
    // whole 20 gets no decimals.
    view.setSamples({steppedSample(QStringLiteral("Batch %2"), 0.1234567), steppedSample(QString(), 0.0),
                     steppedSample(QStringLiteral("<b>bold</b>"), 0.0)},
                    1, 2);
    const QList<QGraphicsRectItem *> placed = markers(view.scene());
    QCOMPARE(placed.at(0)->toolTip(),
             QString::fromUtf8(
                 "Batch %2\r\n \u0394L = 20.1235 \u0394a = 21.1235 \u0394b = 22.1235 \u0394dE = 23.1235"));
    // A nameless sample is named by its colour under the view's illuminant: rgb2 0x00445566.
    QCOMPARE(placed.at(1)->toolTip(),
             QString::fromUtf8("#665544\r\n \u0394L = 20 \u0394a = 21 \u0394b = 22 \u0394dE = 23"));
    // Markup in a name is shown as typed, never rendered.
    QVERIFY(placed.at(2)->toolTip().contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;")));
}

void TestLabTrends::titleIsBoldAtTheOrigin()
{
    LabTrends view;
    view.addTitle(QStringLiteral("da"));
    QGraphicsSimpleTextItem *title = nullptr;
    for (QGraphicsItem *item : view.scene()->items())
        if (auto *text = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item))
            title = text;
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("da"));
    QCOMPARE(title->pos(), QPointF(0, 0));
    QCOMPARE(title->font().weight(), int(QFont::Bold));
    // pixelSize() is -1 for a font sized in points, so this also requires a size set in pixels.
    QCOMPARE(title->font().pixelSize(), 14);
}

// The view hears of both its own and its viewport's new size; either spans the view.
void TestLabTrends::resizingMovesOnlyTheBaseline()
{
    LabTrends view;
    view.setSamples({withDifference(1.0), withDifference(-2.0)}, 0, 0);
    view.resize(320, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QLineF first = baseline(view.scene())->line();
    QCOMPARE(first.p1(), QPointF(0, 0));
    QCOMPARE(first.y2(), 0.0);
    // The line may end at the viewport's width or at the view's, whichever size was handled last,
    // so a range is checked and not one value.
    QVERIFY(first.x2() >= view.viewport()->width() && first.x2() <= 320);
    view.resize(500, 120);
    // The new size may reach a shown window later through the event loop, hence the retry.
    QTRY_VERIFY(baseline(view.scene())->line().x2() >= view.viewport()->width());
    QVERIFY(baseline(view.scene())->line().x2() <= 500);
    // The markers keep their scene positions: differences 1.0 and -2.0 stay at y -1 and 2.
    QCOMPARE(markers(view.scene()).at(0)->pos(), QPointF(50, -1));
    QCOMPARE(markers(view.scene()).at(1)->pos(), QPointF(100, 2));
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

QTEST_MAIN(TestLabTrends)
#include "TestLabTrends.moc"
