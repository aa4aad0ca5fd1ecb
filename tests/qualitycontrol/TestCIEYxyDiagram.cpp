/*
 * Checks the chromaticity diagram by reading the colours of pixels in the pictures it draws. A
 * test puts entries and illuminants into the process-wide model, lets a CIEYxyView render a
 * picture or shows it on screen, and looks at the places where the view's own toPixel puts given
 * chromaticities. Expected places come from published tables, expected colours from fixed marks or
 * from the model's illuminant tables. Because the model outlives each test, it is emptied before
 * and after every one, and the settings must be written before the illuminants are updated.
 */
#include "AppFolderFixture.h"
#include "CIEYxyDiagram.h"
#include "CIEYxyView.h"
#include "Colorimetry.h"
#include "QualityControlEx.h"

#include <QGraphicsPixmapItem>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Large enough to measure fine tolerances in whole pixels. With the margin of 20 that the axes
// test expects, one unit of x or y covers 1960 / 0.83, about 2361 pixels, so 0.002 is nearly 5
// pixels.
constexpr int pictureSize = 2000;

// Chromaticities x, y of the standard or a sample under illuminant index k.
kq::SampleEx atChromaticity(double x, double y, int k = 0, bool visible = true)
{
    tx::sample record;
    // Each illuminant has its own block of results: index 1 takes res2, index 2 takes res3, and
    // any other value falls to res1. Only the chosen block is filled, so the entry has to be drawn
    // under the same index.
    double *block = k == 1 ? record.res2 : k == 2 ? record.res3 : record.res1;
    block[0] = 50;
    block[1] = x;
    block[2] = y;
    record.visible = visible ? 1 : 0;
    return kq::SampleEx(QStringLiteral("entry"), record, kq::OriginMeasurement);
}

bool isWhite(const QColor &colour)
{
    return colour == QColor(Qt::white);
}

// Pixels within radius of a point; the picture's white background is left out.
QVector<QColor> marksNear(const QImage &picture, QPointF centre, double radius)
{
    QVector<QColor> marks;
    for (int y = int(centre.y() - radius); y <= int(centre.y() + radius) + 1; ++y) {
        for (int x = int(centre.x() - radius); x <= int(centre.x() + radius) + 1; ++x) {
            // The loops cover the square around the circle, and the distance cuts off its corners.
            // valid() must be tested before the colour is read, because a point near the edge
            // reaches outside the picture.
            if (std::hypot(x - centre.x(), y - centre.y()) <= radius && picture.valid(x, y)
                && !isWhite(picture.pixelColor(x, y)))
                marks << picture.pixelColor(x, y);
        }
    }
    return marks;
}

QGraphicsPixmapItem *pictureItem(QGraphicsView &view)
{
    const QList<QGraphicsItem *> items = view.QGraphicsView::scene()->items();
    // Gives null unless the scene holds exactly one item and that item is a pixmap. The tests
    // thereby also notice a redraw that leaves the old picture lying under the new one.
    return items.size() == 1 ? qgraphicsitem_cast<QGraphicsPixmapItem *>(items.first()) : nullptr;
}

} // namespace

class TestCIEYxyDiagram : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void diagramNamesTheQualityControlIlluminants();
    void radioButtonsChooseTheIlluminant();
    void locusPassesPublishedChromaticities_data();
    void locusPassesPublishedChromaticities();
    void whitePointOfShownIlluminant_data();
    void whitePointOfShownIlluminant();
    void pointsInsideThePlotAreaAreDrawn_data();
    void pointsInsideThePlotAreaAreDrawn();
    void axesAreSolidLinesAtTheMargin();
    void sampleChangesRedrawOncePerTurn();
    void standardChangeAloneDoesNotRedraw();

private:
    QPointF discCentre(CIEYxyView &view, const QImage &picture, QPointF near, QColor *colour, int *pixels);

    std::unique_ptr<AppFolderFixture> m_folder;
};

void TestCIEYxyDiagram::init()
{
    // The folder comes first, since the settings below are written into it. QtTest calls this
    // before every test function and every data row, so each starts with fresh settings.
    m_folder = std::make_unique<AppFolderFixture>();
    // D50, A and D65, so that the radio buttons differ from the form's own texts.
    QVERIFY(m_folder->writeFile(QStringLiteral("config.ini"),
                                "[Illuminant]\nilluminant1=4\nilluminant2=0\nilluminant3=5\n"
                                "[Observer]\nobserver=0\n[Cie]\nsystem=7\n"));
    kq::model().clear();
    // Has to follow the writing of config.ini: this loads the three illuminants the tests count
    // on, index 0 for D50, 1 for A and 2 for D65.
    kq::model().updateIlluminant();
}

void TestCIEYxyDiagram::cleanup()
{
    // Clearing the model also rebuilds the illuminant tables from the folder's settings, so it has
    // to happen while the folder still exists.
    kq::model().clear();
    m_folder.reset();
}

void TestCIEYxyDiagram::diagramNamesTheQualityControlIlluminants()
{
    CIEYxyDiagram diagram;
    QCOMPARE(diagram.windowTitle(), QStringLiteral("CIE Yxy"));
    QVERIFY(!diagram.windowIcon().isNull());
    auto *first = diagram.findChild<QRadioButton *>(QStringLiteral("radioButton_illum1"));
    auto *second = diagram.findChild<QRadioButton *>(QStringLiteral("radioButton_illum2"));
    auto *third = diagram.findChild<QRadioButton *>(QStringLiteral("radioButton_illum3"));
    QVERIFY(first && second && third);
    QCOMPARE(first->text(), QStringLiteral("D50"));
    QCOMPARE(second->text(), QStringLiteral("A"));
    QCOMPARE(third->text(), QStringLiteral("D65"));
    QVERIFY(first->isChecked());
    auto *view = diagram.findChild<CIEYxyView *>(QStringLiteral("graphicsView"));
    QVERIFY(view);
    QCOMPARE(view->minimumSize(), QSize(400, 400));
}

void TestCIEYxyDiagram::radioButtonsChooseTheIlluminant()
{
    // A standard at different places under the three illuminants: the picture shows it
    // where the checked illuminant's values put it.
    tx::sample record;
    record.res1[1] = 0.20, record.res1[2] = 0.20;
    record.res2[1] = 0.50, record.res2[2] = 0.20;
    record.res3[1] = 0.20, record.res3[2] = 0.60;
    record.visible = 1;
    kq::model().standarSamples() << kq::SampleEx(QStringLiteral("std"), record, kq::OriginMeasurement);

    CIEYxyDiagram diagram;
    diagram.show();
    QVERIFY(QTest::qWaitForWindowExposed(&diagram));
    auto *view = diagram.findChild<CIEYxyView *>(QStringLiteral("graphicsView"));
    const QPointF places[3] = {{0.20, 0.20}, {0.50, 0.20}, {0.20, 0.60}};
    const char *buttons[3] = {"radioButton_illum1", "radioButton_illum2", "radioButton_illum3"};
    // The first button is already checked when the window opens, so it is clicked last. In this
    // order every click changes the illuminant, and returning to the first is tested as well.
    for (int k : {1, 2, 0}) {
        QTest::mouseClick(diagram.findChild<QRadioButton *>(QLatin1String(buttons[k])), Qt::LeftButton);
        // The redraw waits for the event loop, so the picture is read only after the events have
        // run.
        QCoreApplication::processEvents();
        QGraphicsPixmapItem *item = pictureItem(*view);
        QVERIFY(item);
        const QImage picture = item->pixmap().toImage();
        for (int other = 0; other < 3; ++other) {
            // All three places are looked at for each button, so red must appear at the checked
            // illuminant's place and be absent from the other two.
            const QColor shown = picture.pixelColor(view->toPixel(places[other], picture.height()).toPoint());
            QCOMPARE(shown == QColor(255, 0, 0), other == k);
        }
    }
}

void TestCIEYxyDiagram::locusPassesPublishedChromaticities_data()
{
    QTest::addColumn<QPointF>("published");
    // CIE 1931 2° spectrum locus (CIE 15, table of chromaticity coordinates).
    QTest::newRow("450 nm") << QPointF(0.1566, 0.0177);
    QTest::newRow("500 nm") << QPointF(0.0082, 0.5384);
    QTest::newRow("550 nm") << QPointF(0.3016, 0.6923);
    QTest::newRow("600 nm") << QPointF(0.6270, 0.3725);
    QTest::newRow("650 nm") << QPointF(0.7260, 0.2740);
    QTest::newRow("700 nm") << QPointF(0.7347, 0.2653);
}

void TestCIEYxyDiagram::locusPassesPublishedChromaticities()
{
    QFETCH(QPointF, published);
    CIEYxyView view;
    for (int k = 0; k < 3; ++k) {
        // The locus belongs to the observer, not to the illuminant, so the same published point
        // must be met under all three.
        view.setIlluminant(k);
        const QImage picture = view.render(pictureSize, pictureSize).toImage();
        // The plot area between the margins spans 0.83 units of chromaticity, which turns
        // tolerances given in x and y into pixels.
        const double pixelsPerUnit = (pictureSize - 2 * view.getMargin()) / 0.83;
        // The locus (or the ray from its band's start) passes within 0.002 of the point.
        const QPointF pixel = view.toPixel(published, pictureSize);
        QVERIFY2(!marksNear(picture, pixel, 0.002 * pixelsPerUnit).isEmpty(), qPrintable(QString::number(k)));
    }
}

// The centroid of the disc's pixels, found from a point inside it.
QPointF TestCIEYxyDiagram::discCentre(CIEYxyView &view, const QImage &picture, QPointF near, QColor *colour,
                                      int *pixels)
{
    // The colour under this point is taken as the disc's colour, so the point passed in must lie
    // inside the disc, and the search window around it inside the picture.
    const QPointF seed = view.toPixel(near, picture.height());
    *colour = picture.pixelColor(seed.toPoint());
    // Half the window's width is 0.03 units, three times the disc's radius of 0.01. The whole disc
    // stays inside even if its centre is somewhat off the given point.
    const double window = 0.03 * (picture.width() - 2 * view.getMargin()) / 0.83;
    QPointF sum;
    *pixels = 0;
    for (int y = int(seed.y() - window); y <= int(seed.y() + window); ++y) {
        for (int x = int(seed.x() - window); x <= int(seed.x() + window); ++x) {
            if (picture.pixelColor(x, y) == *colour) {
                // The half moves from a pixel's corner to its middle. Without it the centroid
                // would lie half a pixel too far up and to the left.
                sum += QPointF(x + 0.5, y + 0.5);
                ++*pixels;
            }
        }
    }
    // With no matching pixel the count is 0, and the null point is returned instead of dividing by
    // it.
    return *pixels ? sum / *pixels : QPointF();
}

void TestCIEYxyDiagram::whitePointOfShownIlluminant_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("published");
    // CIE 1931 2° white points of the illuminants in config.ini.
    QTest::newRow("D50") << 0 << QPointF(0.3457, 0.3585);
    QTest::newRow("A") << 1 << QPointF(0.4476, 0.4074);
    QTest::newRow("D65") << 2 << QPointF(0.3127, 0.3290);
}

void TestCIEYxyDiagram::whitePointOfShownIlluminant()
{
    QFETCH(int, index);
    QFETCH(QPointF, published);
    CIEYxyView view;
    view.setIlluminant(index);
    const QImage picture = view.render(pictureSize, pictureSize).toImage();
    QColor colour;
    int pixels = 0;
    const QPointF centre = discCentre(view, picture, published, &colour, &pixels);

    const double pixelsPerUnit = (pictureSize - 2 * view.getMargin()) / 0.83;
    // At this picture size the radius is about 23.6 pixels and the area about 1750. The tenth
    // allowed below leaves room for rim pixels whose blended colour does not match exactly.
    const double radius = 0.01 * pixelsPerUnit;
    const double area = std::acos(-1.0) * radius * radius;
    QVERIFY2(std::fabs(pixels - area) < 0.1 * area, qPrintable(QString::number(pixels)));
    const QPointF expected = view.toPixel(published, pictureSize);
    QVERIFY2(std::hypot(centre.x() - expected.x(), centre.y() - expected.y()) < 0.002 * pixelsPerUnit,
             qPrintable(QStringLiteral("(%1, %2)").arg(centre.x()).arg(centre.y())));

    // The disc has the display colour of the perfect white under that illuminant.
    const illuminantEx &tables = kq::model().illuminants();
    const tx::illuminant *table = index == 0   ? tables.illuminant1()
                                  : index == 1 ? tables.illuminant2()
                                               : tables.illuminant3();
    // The expected colour is worked out from the tables the model holds now, not from a constant,
    // by converting the white's own X, Y and Z as if they were a measured colour.
    const qint32 packed = xyzToDisplayColor(table->Xn, table->Yn, table->Zn);
    const std::array<quint8, 4> bytes = kq::SampleEx::colorBytes(packed);
    QCOMPARE(colour, QColor(bytes[0], bytes[1], bytes[2]));
}

void TestCIEYxyDiagram::pointsInsideThePlotAreaAreDrawn_data()
{
    QTest::addColumn<bool>("isStandard");
    QTest::addColumn<QPointF>("chromaticity");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("standard") << true << QPointF(0.30, 0.45) << true << true;
    QTest::newRow("sample") << false << QPointF(0.30, 0.45) << true << true;
    QTest::newRow("hidden standard") << true << QPointF(0.30, 0.45) << false << false;
    QTest::newRow("hidden sample") << false << QPointF(0.30, 0.45) << false << false;
    // The limits in x are exclusive on both sides: 0.83 itself is not drawn, and neither is 0.
    QTest::newRow("x at the plot's edge") << false << QPointF(0.83, 0.30) << true << false;
    QTest::newRow("x of zero") << false << QPointF(0.0, 0.30) << true << false;
    QTest::newRow("y of zero") << false << QPointF(0.30, 0.0) << true << false;
    // The upper limit does not hold for y: 0.835 lies above the plot area's 0.83 and is still
    // drawn, in the margin.
    QTest::newRow("y above the plot") << false << QPointF(0.30, 0.835) << true << true;
}

void TestCIEYxyDiagram::pointsInsideThePlotAreaAreDrawn()
{
    QFETCH(bool, isStandard);
    QFETCH(QPointF, chromaticity);
    QFETCH(bool, visible);
    QFETCH(bool, drawn);
    // The entry must be in the model before the picture is rendered, since the view takes its
    // points from there and is handed none directly.
    const kq::SampleEx entry = atChromaticity(chromaticity.x(), chromaticity.y(), 0, visible);
    if (isStandard)
        kq::model().standarSamples() << entry;
    else
        kq::model().samples() << entry;
    CIEYxyView view;
    const int size = 800;
    const QImage picture = view.render(size, size).toImage();
    const QPoint pixel = view.toPixel(chromaticity, size).toPoint();
    const QColor fill = isStandard ? QColor(255, 0, 0) : QColor(0, 255, 0);
    // One comparison serves both kinds of row: the fill must be there when the point is drawn, and
    // must be missing when it is hidden or out of range.
    QCOMPARE(picture.pixelColor(pixel) == fill, drawn);
    if (drawn) {
        // A 4 x 4 square outlined in the white point's colour.
        QCOMPARE(picture.pixelColor(pixel + QPoint(-1, -1)), fill);
        QVERIFY(picture.pixelColor(pixel + QPoint(3, 3)) != fill);
    }
}

void TestCIEYxyDiagram::axesAreSolidLinesAtTheMargin()
{
    CIEYxyView view;
    const QImage picture = view.render(400, 400).toImage();
    // Steps of 7 pixels from 20 to 377 test 52 places on each axis, so a dashed or broken line
    // would show a gap at some of them.
    for (int i = 20; i <= 380; i += 7) {
        QCOMPARE(picture.pixelColor(i, 380), QColor(Qt::black));
        QCOMPARE(picture.pixelColor(20, i), QColor(Qt::black));
    }
    // Nothing is drawn above the plot area's top (y = 0.83).
    QVERIFY(marksNear(picture, QPointF(250, 10), 5).isEmpty());
}

void TestCIEYxyDiagram::sampleChangesRedrawOncePerTurn()
{
    CIEYxyView view;
    view.resize(500, 450);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(pictureItem(view));
    QGraphicsPixmapItem *before = pictureItem(view);
    const QImage first = before->pixmap().toImage();
    // A replaced item may reuse the old one's address: the pixmap's cache key tells
    // the pictures apart.
    const qint64 firstKey = before->pixmap().cacheKey();

    for (int i = 1; i <= 20; ++i) {
        kq::model().samples() << atChromaticity(0.01 * i + 0.2, 0.3);
        emit kq::model().sampleChanged();
    }
    // Twenty signals have gone out but no event has been handled yet, so the picture must still be
    // the old one. The redraw is put off to the event loop, which gathers the changes into one.
    QCOMPARE(pictureItem(view), before);
    QCOMPARE(before->pixmap().cacheKey(), firstKey);
    QCoreApplication::processEvents();
    QGraphicsPixmapItem *after = pictureItem(view);
    QVERIFY(after);
    QVERIFY(after->pixmap().cacheKey() != firstKey);
    const QImage picture = after->pixmap().toImage();
    QCOMPARE(picture.size(), view.viewport()->size());
    // The last sample lies at 0.01 * 20 + 0.2 = 0.40. Finding it shows that the picture was made
    // after all the changes and not at the first signal.
    QCOMPARE(picture.pixelColor(view.toPixel(QPointF(0.40, 0.3), picture.height()).toPoint()), QColor(0, 255, 0));
    QVERIFY(picture != first);
}

void TestCIEYxyDiagram::standardChangeAloneDoesNotRedraw()
{
    CIEYxyView view;
    view.resize(500, 450);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(pictureItem(view));
    // Redraws still pending from showing the window are finished before the key is noted. One left
    // over would change the key later and look like an answer to the standard's signal.
    QCoreApplication::processEvents();
    const qint64 key = pictureItem(view)->pixmap().cacheKey();
    // Only the standard and its own signal change here, with no sampleChanged. A caller that wants
    // the new standard drawn at once cannot rely on this signal alone.
    kq::model().standarSamples() << atChromaticity(0.3, 0.3);
    emit kq::model().standarSampleChanged();
    QCoreApplication::processEvents();
    QCOMPARE(pictureItem(view)->pixmap().cacheKey(), key);
}

// The view and the radio buttons are widgets, so this test needs the full application object and a
// display platform.
QTEST_MAIN(TestCIEYxyDiagram)
#include "TestCIEYxyDiagram.moc"
