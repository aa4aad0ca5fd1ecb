/*
 * Exercises SpectralCurveView through Qt Test by feeding it spectra and then reading back the
 * items it keeps in its graphics scene. Entries reach the view either through the shared
 * kq::model(), whose signals lead to a later redraw, or directly through drawCurves. The helpers
 * at the top find the chart, curves, legend and tip in the scene, turn wavelength and percent into
 * scene points, and send synthetic mouse and wheel events to the viewport. Because the model
 * outlives a single test, it is emptied before and after each one. Geometry checks need the view
 * shown, the curves drawn and pending events processed, in that order.
 */
#include "AppFolderFixture.h"
#include "FileSizeLimit.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"
#include "SpectralCurveItems.h"
#include "SpectralCurveView.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsPixmapItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

using namespace QtCharts;

namespace {

// Where chartFitsTheView expects the legend. The test table carries the value as an int, since the
// enum is not registered as a metatype.
enum LegendPlace { LegendUnderPlot, LegendBesidePlot, LegendOverEmptyStrip };

// The expected curve colours are compared exactly against these fully saturated values.
const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor blue(0, 0, 255);
const QColor cyan(0, 255, 255);
const QColor magenta(255, 0, 255);
const QColor yellow(255, 255, 0);

// Gives every band the same level, so the expected curve height is known at any wavelength. The
// level is not clamped: callers also pass 150 and -20 to get curves outside the vertical axis.
kq::SampleEx flatEntry(const QString &name, double level, bool visible = true)
{
    tx::sample record;
    std::fill(std::begin(record.reflectance), std::end(record.reflectance), level);
    record.flag_spec = 1;
    record.visible = visible ? 1 : 0;
    return kq::SampleEx(name, record, kq::OriginMeasurement);
}

// A curve with its peak at the given wavelength, so that curves of a list differ.
kq::SampleEx peakedEntry(const char *name, double peak)
{
    tx::sample record;
    for (int i = 0; i < tx::bandCount; ++i) {
        // A bell curve between 15 and 85: at the peak the value is 15 + 70 = 85, and 50 nm away it
        // is 15 + 70/e, about 40.75.
        const double offset = (tx::wavelengthOf(i) - peak) / 50.0;
        record.reflectance[i] = 15.0 + 70.0 * std::exp(-offset * offset);
    }
    record.flag_spec = 1;
    record.visible = 1;
    return kq::SampleEx(QString::fromLatin1(name), record, kq::OriginMeasurement);
}

// Returns the first chart among the scene's items, or null if there is none. toGraphicsObject
// gives null for plain items and the cast passes that null on, so mixed item types are harmless
// here.
QChart *chartOf(QGraphicsView &view)
{
    for (QGraphicsItem *item : view.QGraphicsView::scene()->items()) {
        if (auto *chart = dynamic_cast<QChart *>(item->toGraphicsObject()))
            return chart;
    }
    return nullptr;
}

// Finds the first scene item of the given type. The other helpers use the result without a null
// test, so they may be called only on a view that already holds such an item.
template <typename Item>
Item *itemOf(QGraphicsView &view)
{
    for (QGraphicsItem *item : view.QGraphicsView::scene()->items()) {
        if (auto *found = dynamic_cast<Item *>(item))
            return found;
    }
    return nullptr;
}

// Works on a view that has drawn nothing yet, as the polling checks need: they call it while the
// first redraw is still pending, so the curves item must exist from construction on.
const QVector<SpectralCurve> &curvesOf(QGraphicsView &view)
{
    return itemOf<SpectralCurvesItem>(view)->curves();
}

// Where a value lies in the scene.
QPointF scenePoint(QGraphicsView &view, QPointF value)
{
    // The curves item itself converts the value, first to its own coordinates and then to the
    // scene, so the tests repeat none of the plot's scaling.
    auto *curves = itemOf<SpectralCurvesItem>(view);
    return curves->mapToScene(curves->geometry().position(value));
}

// The tip is a widget embedded in the scene, so it is reached through its proxy. The first proxy
// found decides: if its widget is not a QLabel, the result is null.
QLabel *tipOf(QGraphicsView &view)
{
    for (QGraphicsItem *item : view.QGraphicsView::scene()->items()) {
        if (auto *proxy = dynamic_cast<QGraphicsProxyWidget *>(item->toGraphicsObject()))
            return qobject_cast<QLabel *>(proxy->widget());
    }
    return nullptr;
}

// The chart's texts that do not show whole: Qt Charts cuts a tick label too wide for its
// share of the axis to "...".
QStringList cutTexts(QChart *chart)
{
    QStringList cut;
    QList<QGraphicsItem *> items = chart->childItems();
    // Walks the item tree breadth first by appending the children of each item taken from the
    // front. Hidden texts are passed over, because a label that is not shown cannot look cut.
    while (!items.isEmpty()) {
        QGraphicsItem *item = items.takeFirst();
        items << item->childItems();
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item)) {
            if (text->isVisible() && text->toPlainText().endsWith(QStringLiteral("...")))
                cut << text->toPlainText();
        }
    }
    return cut;
}

// Gives just the names the legend shows at the moment, which for a long list is a part of them;
// longLegendScrollsByDrag depends on that.
QStringList legendTexts(QGraphicsView &view)
{
    return itemOf<SpectralLegendItem>(view)->shownNames();
}

// A delta of 120 is one notch of an ordinary wheel, positive when turned away from the user.
// sendEvent delivers synchronously, so the caller can check the transform on the next line.
void sendWheel(QWidget *viewport, QPoint at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

// Goes to the viewport, where a graphics view receives its mouse input, with no button held, so it
// counts as hovering and not as a drag.
void sendMove(QWidget *viewport, QPoint to)
{
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

// A parent that sees the keys its child lets through.
class KeyWitness : public QWidget
{
public:
    QList<int> keys;

protected:
    // Records the key and does not call the base class, so a key appears in the list exactly when
    // the child has ignored it and Qt has passed it up.
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

} // namespace

// Qt Test runs the private slots as tests, except init, cleanup and the slots ending in _data. A
// _data slot fills the table for the test of the same name, which then runs once per row and reads
// its columns by name with QFETCH.
class TestSpectralCurveView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void curveColoursFollowDrawnCount_data();
    void curveColoursFollowDrawnCount();
    void modelChangesRedrawOncePerTurn();
    void incrementalChangesDrawAsAFreshView();
    void axesKeepFixedRanges_data();
    void axesKeepFixedRanges();
    void chartFitsTheView_data();
    void chartFitsTheView();
    void fullWidthKeepsDecimalsAndLegendPlace_data();
    void fullWidthKeepsDecimalsAndLegendPlace();
    void legendShowsNamesAsPlainText();
    void longLegendScrollsByDrag();
    void hoverTipShowsNameAndPoint();
    void mouseOnCurveShowsTip();
    void wheelZoomsAroundMouse();
    void wheelWithModifierDoesNothing();
    void anchorFollowsMovesBeyondFivePixels_data();
    void anchorFollowsMovesBeyondFivePixels();
    void escapeGoesToParent();
    void saveWritesChartWithCurves();
    void failedSaveKeepsThePreviousChart();
    void spectrumBarColours_data();
    void spectrumBarColours();
    void spectrumBarSitsUnderThePlotArea();

private:

    // Made anew by init for each test or table row. The saving tests take the path of chart.png
    // from it.
    std::unique_ptr<AppFolderFixture> m_folder;
};

// Qt Test calls this before each test function and again before each row of a table, so rows
// cannot see one another's entries.
void TestSpectralCurveView::init()
{
    m_folder = std::make_unique<AppFolderFixture>();
    kq::model().clear();
}

// Runs after a failed test too. Entries left in the shared model would otherwise be there when the
// next view is made.
void TestSpectralCurveView::cleanup()
{
    kq::model().clear();
    m_folder.reset();
}

// The rows expect colours to follow the position among the drawn curves, in the cycle blue, cyan,
// magenta, yellow, green. The last curve turns red when no entry of the list is hidden. The
// standard is drawn after the samples, although it lives in a list of its own.
void TestSpectralCurveView::curveColoursFollowDrawnCount_data()
{
    QTest::addColumn<bool>("withStandard");
    QTest::addColumn<QVector<bool>>("sampleVisible");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QColor>>("colours");

    QTest::newRow("two samples, no standard")
        << false << QVector<bool>{true, true} << QStringList{"s1", "s2"} << QList<QColor>{blue, red};
    QTest::newRow("standard and three samples")
        << true << QVector<bool>{true, true, true} << QStringList{"s1", "s2", "s3", "std"}
        << QList<QColor>{blue, cyan, magenta, red};
    // A hidden sample uses up no colour: s3 moves up to cyan. The standard is now the third curve
    // drawn out of four entries, so it gets the third palette colour and not red.
    QTest::newRow("second sample hidden")
        << true << QVector<bool>{true, false, true} << QStringList{"s1", "s3", "std"}
        << QList<QColor>{blue, cyan, magenta};
    // Six curves are drawn from seven entries. The sixth has index 5, and 5 modulo the five
    // palette colours is 0, which is blue again; with one entry hidden, the last curve does not
    // become red.
    QTest::newRow("palette wraps round")
        << false << QVector<bool>{false, true, true, true, true, true, true}
        << QStringList{"s2", "s3", "s4", "s5", "s6", "s7"}
        << QList<QColor>{blue, cyan, magenta, yellow, green, blue};
}

void TestSpectralCurveView::curveColoursFollowDrawnCount()
{
    QFETCH(bool, withStandard);
    QFETCH(QVector<bool>, sampleVisible);
    QFETCH(QStringList, names);
    QFETCH(QList<QColor>, colours);

    SpectralCurveView view;
    view.resize(1000, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The entries go straight into the model's lists, so the test has to emit the change signal
    // itself afterwards. One signal after all of them is enough for the view to pick up both
    // lists.
    for (int i = 0; i < sampleVisible.size(); ++i)
        kq::model().samples() << flatEntry(QStringLiteral("s%1").arg(i + 1), 10.0 * (i + 1), sampleVisible.at(i));
    if (withStandard)
        kq::model().standarSamples() << flatEntry(QStringLiteral("std"), 70.0);
    emit kq::model().visibleChanged();

    // The redraw happens on a later turn of the event loop, so the size is polled. Waiting for the
    // right size also keeps names.at(i) and colours.at(i) in range in the loop below.
    QTRY_COMPARE(curvesOf(view).size(), names.size());
    const QVector<SpectralCurve> &curves = curvesOf(view);
    for (int i = 0; i < curves.size(); ++i) {
        QCOMPARE(curves.at(i).name, names.at(i));
        QCOMPARE(curves.at(i).color, colours.at(i));
        QCOMPARE(curves.at(i).points.size(), tx::bandCount);
        // The line has one point per band, and the bands run from 400 to 710 nm, while the
        // horizontal axis is wider than that on both sides.
        QCOMPARE(curves.at(i).points.first().x(), 400.0);
        QCOMPARE(curves.at(i).points.last().x(), 710.0);
    }
    QCOMPARE(legendTexts(view), names);
}

void TestSpectralCurveView::modelChangesRedrawOncePerTurn()
{
    SpectralCurveView view;
    kq::model().samples() << flatEntry(QStringLiteral("a"), 20.0) << flatEntry(QStringLiteral("b"), 30.0);
    emit kq::model().sampleChanged();
    QTRY_COMPARE(curvesOf(view).size(), 2);

    // Emits 100 signals without returning to the event loop. The curve must still show the old 20
    // right after the loop and the final 50 once events run; a view that redrew inside the signal
    // would already show 50 at the first check.
    for (int level = 1; level <= 50; ++level) {
        kq::model().samples()[0] = flatEntry(QStringLiteral("a"), level);
        emit kq::model().sampleChanged();
        emit kq::model().visibleChanged();
    }
    QCOMPARE(curvesOf(view).first().points.first().y(), 20.0);
    QTRY_COMPARE(curvesOf(view).first().points.first().y(), 50.0);
}

// A view that follows the list through changes of every kind draws what a view made
// afresh for the resulting list draws: the same curves, legend and picture.
void TestSpectralCurveView::incrementalChangesDrawAsAFreshView()
{
    kq::QualityControlEx &model = kq::model();
    // Saving opens a message box, and each save below announces it through this fixture first.
    MessageBoxFixture boxes;
    const QSize size(1000, 700);
    SpectralCurveView followed;
    followed.resize(size);
    followed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&followed));
    struct Step
    {
        const char *what;
        std::function<void()> change;
    };
    // The steps build on one another, so their order and row numbers belong together. The numbers
    // fit the step names if row 0 is the standard and the samples follow: hiding row 2 hides b,
    // deleting row 1 removes a, b is then row 1 and is shown again, and row 3 is d, which becomes
    // the standard. Inserting or moving a step shifts the rows of the later ones.
    const Step steps[] = {
        {"samples added", [&] { model.addSamples({peakedEntry("a", 450), peakedEntry("b", 500), peakedEntry("c", 550)}); }},
        // The quality-control window announces a new standard through the rebuilt Visible
        // cells.
        {"a standard set", [&] {
             model.setStandarSample(peakedEntry("std", 600));
             emit model.visibleChanged();
         }},
        {"a sample added", [&] { model.addSample(peakedEntry("d", 650)); }},
        {"a sample hidden", [&] { model.setRowVisible(2, false); }},
        {"a sample deleted", [&] { model.deleteSample(1); }},
        {"the hidden sample shown", [&] { model.setRowVisible(1, true); }},
        {"a sample made the standard", [&] { model.setStandarSample(3); }},
        {"an entry changed in place", [&] {
             // Replacing an element of the list does not notify anyone by itself, so the signal is
             // sent by hand.
             model.samples()[0] = peakedEntry("a renamed", 480);
             model.emitSampleChanged();
         }},
        {"the standard deleted", [&] { model.deleteSample(0); }},
        {"a sample deleted after it", [&] { model.deleteSample(0); }},
        {"every sample deleted", [&] {
             while (!model.samples().isEmpty())
                 model.deleteSample(0);
         }},
    };
    for (const Step &step : steps) {
        step.change();
        // Copies the samples and puts the standard last, the order in which the view draws the
        // model. The test for a standard must come first, because first() on an empty list is not
        // allowed.
        QVector<kq::SampleEx> entries = model.samples();
        if (model.hasStandarSample())
            entries << model.standarSamples().first();
        SpectralCurveView fresh;
        fresh.resize(size);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        fresh.drawCurves(entries);
        QCoreApplication::processEvents();

        // Turns a view into text lines, so that a mismatch reports the line that differs. The
        // heights are written with 17 significant digits, enough to tell any two different doubles
        // apart; a rounded number would hide small deviations.
        auto described = [](QGraphicsView &view) {
            QStringList lines;
            for (const SpectralCurve &curve : curvesOf(view)) {
                QStringList points;
                for (const QPointF &point : curve.points)
                    points << QString::number(point.x()) + QLatin1Char(',') + QString::number(point.y(), 'g', 17);
                lines << curve.name + QLatin1Char(' ') + curve.color.name() + QLatin1Char(' ') + points.join(' ');
            }
            lines << QStringLiteral("legend: ") + legendTexts(view).join('|');
            return lines;
        };
        // The followed view may still have its redraw pending, so both descriptions are taken
        // again until they agree. Only then are the pictures compared.
        QTRY_COMPARE_WITH_TIMEOUT(described(followed), described(fresh), 5000);
        // The saved chart of each.
        auto picture = [this, &boxes](QGraphicsView &view) {
            boxes.expect();
            view.actions().first()->trigger();
            return QImage(m_folder->filePath(QStringLiteral("chart.png")));
        };
        QVERIFY2(picture(followed) == picture(fresh), step.what);
    }
}

// None of these lists may influence the axes: no entries at all, a single hidden one, and curves
// beyond both ends of the 0 to 120 range.
void TestSpectralCurveView::axesKeepFixedRanges_data()
{
    QTest::addColumn<QVector<kq::SampleEx>>("entries");
    QTest::newRow("empty list") << QVector<kq::SampleEx>{};
    QTest::newRow("nothing visible") << QVector<kq::SampleEx>{flatEntry("a", 50, false)};
    QTest::newRow("curves far above the range")
        << QVector<kq::SampleEx>{flatEntry("a", 150), flatEntry("b", -20)};
}

void TestSpectralCurveView::axesKeepFixedRanges()
{
    QFETCH(QVector<kq::SampleEx>, entries);
    SpectralCurveView view;
    QChart *chart = chartOf(view);
    // A new view has no axes yet. They have to exist once drawCurves has returned, even when the
    // list is empty.
    QVERIFY(chart->axes().isEmpty());
    // Wide enough for the full layout, which starts at a chart width of 960; a narrower chart
    // would label the wavelengths without decimals and fail the format check below.
    view.resize(1300, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.drawCurves(entries);

    const QList<QAbstractAxis *> horizontal = chart->axes(Qt::Horizontal);
    const QList<QAbstractAxis *> vertical = chart->axes(Qt::Vertical);
    QCOMPARE(horizontal.size(), 1);
    QCOMPARE(vertical.size(), 1);
    auto *x = qobject_cast<QValueAxis *>(horizontal.first());
    auto *y = qobject_cast<QValueAxis *>(vertical.first());
    QVERIFY(x && y);
    QCOMPARE(x->min(), 380.0);
    QCOMPARE(x->max(), 780.0);
    // Eleven ticks make ten steps: (780 - 380) / 10 = 40 nm across and, further down, 120 / 10 =
    // 12 % upwards.
    QCOMPARE(x->tickCount(), 11);
    QCOMPARE(x->labelFormat(), QStringLiteral("%.2fnm"));
    QCOMPARE(y->min(), 0.0);
    QCOMPARE(y->max(), 120.0);
    QCOMPARE(y->tickCount(), 11);
    QCOMPARE(y->labelFormat(), QStringLiteral("%.2f%"));
    QCOMPARE(chart->title(), QStringLiteral("SpectralCurve"));
}

void TestSpectralCurveView::chartFitsTheView_data()
{
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<int>("legendPlace");
    // About the dock's width at first start, a dock a little narrower than the chart's full
    // width, and the dock floating.
    QTest::newRow("docked") << QSize(250, 560) << int(LegendUnderPlot);
    QTest::newRow("narrower than the full chart") << QSize(900, 640) << int(LegendBesidePlot);
    QTest::newRow("floating") << QSize(1000, 700) << int(LegendOverEmptyStrip);
}

// At the dock's first-start width the curves from 400 to 700 nm lie inside the view, no two
// tick labels overlap and the names show whole beneath the plot; wider, the legend stands on
// the right, beside the plot or, from the chart's full width on, over the plot's strip
// beyond the last band.
void TestSpectralCurveView::chartFitsTheView()
{
    QFETCH(QSize, viewSize);
    QFETCH(int, legendPlace);
    SpectralCurveView view;
    view.resize(viewSize);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QChart *chart = chartOf(view);
    const QStringList names{QStringLiteral("Sunflower 1"), QStringLiteral("Sunflower 2"), QStringLiteral("Sunflower")};
    view.drawCurves({flatEntry(names[0], 20), flatEntry(names[1], 60), flatEntry(names[2], 95)});
    QCoreApplication::processEvents();

    // The chart fills the viewport exactly and starts at its top left corner, so the view is
    // neither scrolled nor showing a margin.
    QCOMPARE(chart->size(), QSizeF(view.viewport()->size()));
    QVERIFY(view.mapFromScene(chart->mapToScene(QPointF(0, 0))) == QPoint(0, 0));
    const QRect shown = view.viewport()->rect();
    for (double nm : {400.0, 700.0}) {
        for (double percent : {0.0, 100.0}) {
            const QPoint at = view.mapFromScene(scenePoint(view, QPointF(nm, percent)));
            QVERIFY2(shown.contains(at), qPrintable(QStringLiteral("%1 nm, %2 %").arg(nm).arg(percent)));
        }
    }
    const QRectF area = chart->plotArea();
    auto *x = qobject_cast<QValueAxis *>(chart->axes(Qt::Horizontal).first());
    auto *y = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).first());
    QCOMPARE(x->min(), 380.0);
    QCOMPARE(x->max(), 780.0);
    const QFontMetricsF xMetrics(x->labelsFont());
    // Formats the last wavelength with the axis's own format, so the measured width follows
    // whichever layout is active. Neighbouring labels stay apart if this is less than the distance
    // between ticks, which is the plot width divided by one less than the number of ticks.
    const double widest = xMetrics.horizontalAdvance(QString::asprintf(qPrintable(x->labelFormat()), 780.0));
    QVERIFY2(area.width() / (x->tickCount() - 1) > widest,
             qPrintable(QStringLiteral("%1 ticks over %2 px").arg(x->tickCount()).arg(area.width())));
    QVERIFY(area.height() / (y->tickCount() - 1) > QFontMetricsF(y->labelsFont()).height());

    // The legend covers no curve and shows each name whole.
    const QRectF legend = itemOf<SpectralLegendItem>(view)->rect();
    QVERIFY(QRectF(QPointF(0, 0), chart->size()).contains(legend));
    // The last band is at 710 nm but the axis goes on to 780, which leaves 70 / 400 = 17.5 % of
    // the plot width free of curves. The widest layout puts the legend into that strip.
    const QPointF lastBand = chart->mapFromScene(scenePoint(view, QPointF(710, 0)));
    switch (legendPlace) {
    case LegendUnderPlot:
        QVERIFY(legend.top() >= area.bottom());
        break;
    case LegendBesidePlot:
        QVERIFY(legend.left() >= area.right());
        break;
    case LegendOverEmptyStrip:
        QVERIFY2(legend.left() >= lastBand.x() && legend.left() < area.right(),
                 qPrintable(QStringLiteral("legend from %1, 710 nm at %2, plot to %3")
                                .arg(legend.left()).arg(lastBand.x()).arg(area.right())));
        QVERIFY(legend.bottom() <= area.bottom());
        break;
    }
    QCOMPARE(legendTexts(view), names);
    QVERIFY2(cutTexts(chart).isEmpty(), qPrintable(cutTexts(chart).join(QLatin1Char('|'))));
    // The spectrum bar leaves the tick labels readable, stays inside the chart and, narrow,
    // above the legend.
    QGraphicsPixmapItem *bar = nullptr;
    // Looks only at the chart's direct children. The bar is placed by the pixmap's offset and not
    // by the item's position, so the checks below read offset().
    for (QGraphicsItem *child : chart->childItems()) {
        if (auto *pixmap = qgraphicsitem_cast<QGraphicsPixmapItem *>(child))
            bar = pixmap;
    }
    QVERIFY(bar);
    QVERIFY(bar->offset().y() >= area.bottom() + QFontMetricsF(x->labelsFont()).height());
    QVERIFY(bar->offset().y() + bar->pixmap().height()
            <= (legendPlace == LegendUnderPlot ? legend.top() : chart->size().height()));
}

// The fixed legend keeps its distance from the right edge: 960 - 770 = 190 and 1366 - 1176 = 190.
// Its top and size are the same in both rows although the heights differ.
void TestSpectralCurveView::fullWidthKeepsDecimalsAndLegendPlace_data()
{
    QTest::addColumn<QSize>("chartSize");
    QTest::addColumn<QString>("wavelengthFormat");
    QTest::addColumn<QRectF>("legend");
    QTest::newRow("960 x 640") << QSize(960, 640) << "%.2fnm" << QRectF(770, 48, 135, 550);
    QTest::newRow("1366 x 700") << QSize(1366, 700) << "%.2fnm" << QRectF(1176, 48, 135, 550);
    // Narrower, the layout for the docks: the legend beside the plot, no decimals.
    QTest::newRow("959 x 640") << QSize(959, 640) << "%.0fnm" << QRectF();
}

// From the chart's full width on, eleven wavelengths with two decimals and the legend at
// its fixed place; below it, the layout of the docks.
void TestSpectralCurveView::fullWidthKeepsDecimalsAndLegendPlace()
{
    QFETCH(QSize, chartSize);
    QFETCH(QString, wavelengthFormat);
    QFETCH(QRectF, legend);
    SpectralCurveView view;
    // Adds the frame on both sides so that the viewport, and with it the chart, gets exactly the
    // wanted size. The layout changes between 959 and 960, so a single pixel matters.
    view.resize(chartSize + QSize(2 * view.frameWidth(), 2 * view.frameWidth()));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.drawCurves({flatEntry(QStringLiteral("Std"), 40), flatEntry(QStringLiteral("Lot 7"), 60)});
    QCoreApplication::processEvents();
    QChart *chart = chartOf(view);
    QCOMPARE(chart->size(), QSizeF(chartSize));

    auto *x = qobject_cast<QValueAxis *>(chart->axes(Qt::Horizontal).first());
    auto *y = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).first());
    QCOMPARE(x->labelFormat(), wavelengthFormat);
    QCOMPARE(x->tickCount(), 11);
    QCOMPARE(y->labelFormat(), QStringLiteral("%.2f%"));
    QCOMPARE(y->tickCount(), 11);
    const QRectF shownLegend = itemOf<SpectralLegendItem>(view)->rect();
    if (legend.isNull())
        QVERIFY(shownLegend.left() >= chart->plotArea().right());
    else
        QCOMPARE(shownLegend, legend);
    QCOMPARE(legendTexts(view), (QStringList{"Std", "Lot 7"}));
    QVERIFY2(cutTexts(chart).isEmpty(), qPrintable(cutTexts(chart).join(QLatin1Char('|'))));
}

void TestSpectralCurveView::legendShowsNamesAsPlainText()
{
    SpectralCurveView view;
    // An entry without a name is listed by its colour. rgb1 holds red in the lowest byte, so the
    // bytes come out in reverse order in the text: 0x00563412 becomes #123456.
    kq::SampleEx unnamed = flatEntry(QString(), 30);
    unnamed.sample().rgb1 = 0x00563412; // red 0x12, green 0x34, blue 0x56
    view.drawCurves({flatEntry(QStringLiteral("<u>"), 20), unnamed});
    QCoreApplication::processEvents();

    QCOMPARE(legendTexts(view), (QStringList{"<u>", "#123456"}));
    QCOMPARE(curvesOf(view).at(0).name, QStringLiteral("<u>"));
}

// A list longer than the legend shows its first names; dragging the legend up brings the
// later ones, never past the last.
void TestSpectralCurveView::longLegendScrollsByDrag()
{
    SpectralCurveView view;
    view.resize(1000, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVector<kq::SampleEx> entries;
    QStringList names;
    for (int i = 0; i < 200; ++i) {
        names << QStringLiteral("Lot %1").arg(i);
        // The modulo keeps the levels between 0 and 99, inside the axis range, however many
        // entries there are.
        entries << flatEntry(names.last(), i % 100);
    }
    view.drawCurves(entries);
    QCoreApplication::processEvents();
    auto *legend = itemOf<SpectralLegendItem>(view);
    const QStringList first = legendTexts(view);
    // The drag checks need a legend that overflows; if all names fitted, there would be nothing to
    // scroll.
    QVERIFY(first.size() > 5 && first.size() < names.size());
    QCOMPARE(first, names.mid(0, first.size()));

    // Plays one mouse event at a point given in the legend's coordinates, mapped through the scene
    // to viewport pixels. On release no button is held any more, so the event reports none as
    // pressed.
    auto mouse = [&](QEvent::Type type, QPointF chartPoint) {
        const QPoint at = view.mapFromScene(legend->mapToScene(chartPoint));
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    };
    const QPointF start = legend->rect().center();
    mouse(QEvent::MouseButtonPress, start);
    // Drags up by three rows and one pixel more. Viewport points are whole pixels, and the extra
    // pixel makes up for what rounding can take away, so that three full rows have been passed.
    mouse(QEvent::MouseMove, start - QPointF(0, 3 * legend->rowHeight() + 1));
    mouse(QEvent::MouseButtonRelease, start - QPointF(0, 3 * legend->rowHeight() + 1));
    QCOMPARE(legendTexts(view), names.mid(3, first.size()));

    mouse(QEvent::MouseButtonPress, start);
    // Far more rows than the 200 names, starting from the position the first drag left. The scroll
    // has to stop with the last name at the bottom, showing as many names as before.
    mouse(QEvent::MouseMove, start - QPointF(0, 1000 * legend->rowHeight()));
    mouse(QEvent::MouseButtonRelease, start - QPointF(0, 1000 * legend->rowHeight()));
    QCOMPARE(legendTexts(view), names.mid(names.size() - first.size()));
}

// The tip names the topmost curve under the mouse, the last drawn, and gives the point of
// its smoothed line there.
void TestSpectralCurveView::hoverTipShowsNameAndPoint()
{
    SpectralCurveView view;
    QChart *chart = chartOf(view);
    // Both curves lie on the same level, so only the drawing order decides which one the tip
    // names. The second name contains markup and a %2, which would come out changed if the tip
    // were rich text or if the name passed through a later arg() call.
    view.drawCurves({flatEntry(QStringLiteral("under"), 45.123456), flatEntry(QStringLiteral("<i>Lot %2</i>"), 45.123456)});
    QCoreApplication::processEvents();
    auto *curves = itemOf<SpectralCurvesItem>(view);
    QLabel *tip = tipOf(view);
    QVERIFY(tip);
    QVERIFY(!tip->graphicsProxyWidget()->isVisible());
    // Hands the hover event directly to the curves item and keeps the fractional position. A move
    // over the viewport would be rounded to whole pixels and could not give the exact text
    // expected below.
    auto hover = [&](const QPointF &value) {
        const QPointF at = scenePoint(view, value);
        QGraphicsSceneHoverEvent move(QEvent::GraphicsSceneHoverMove);
        move.setScenePos(at);
        move.setPos(curves->mapFromScene(at));
        view.QGraphicsView::scene()->sendEvent(curves, &move);
    };

    hover(QPointF(523.4567, 45.123456));
    QVERIFY(tip->graphicsProxyWidget()->isVisible());
    // Both numbers have six significant digits: 523.4567 becomes 523.457 and 45.123456 becomes
    // 45.1235.
    QCOMPARE(tip->text(), QStringLiteral("<i>Lot %2</i>\n523.457nm\n45.1235%"));
    QCOMPARE(tip->textFormat(), Qt::PlainText);
    QCOMPARE(chart->cursor().shape(), Qt::CrossCursor);
    // The embedded widget sits on whole pixels.
    const QPointF expected = scenePoint(view, QPointF(523.4567, 45.123456));
    QVERIFY((tip->graphicsProxyWidget()->pos() - expected).manhattanLength() < 1.0);
    QCOMPARE(tip->palette().color(QPalette::Window), QColor(255, 255, 192));

    // At 100 % the mouse is far from the curve at 45 %, so the tip has to go and the cursor has to
    // return to the arrow.
    hover(QPointF(523.4567, 100));
    QVERIFY(!tip->graphicsProxyWidget()->isVisible());
    QCOMPARE(chart->cursor().shape(), Qt::ArrowCursor);
}

void TestSpectralCurveView::mouseOnCurveShowsTip()
{
    SpectralCurveView view;
    view.resize(1000, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.drawCurves({flatEntry(QStringLiteral("flat"), 50)});
    QCoreApplication::processEvents();
    QLabel *tip = tipOf(view);

    const QPointF onCurve = scenePoint(view, QPointF(500, 50));
    // Unlike hoverTipShowsNameAndPoint, this goes through the viewport, so Qt's own hover delivery
    // takes part. It starts 40 pixels below the curve, so that the next move really enters it.
    sendMove(view.viewport(), view.mapFromScene(onCurve) + QPoint(0, 40));
    QVERIFY(!tip->graphicsProxyWidget()->isVisible());
    sendMove(view.viewport(), view.mapFromScene(onCurve));
    QTRY_VERIFY(tip->graphicsProxyWidget()->isVisible());
    const QStringList lines = tip->text().split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("flat"));
    // Drops the percent sign before parsing. The tolerance of one percent allows for the mouse
    // standing on a whole pixel.
    QVERIFY2(std::fabs(lines.at(2).chopped(1).toDouble() - 50.0) < 1.0, qPrintable(lines.at(2)));
    sendMove(view.viewport(), view.mapFromScene(onCurve) + QPoint(0, 40));
    QTRY_VERIFY(!tip->graphicsProxyWidget()->isVisible());
}

void TestSpectralCurveView::wheelZoomsAroundMouse()
{
    SpectralCurveView view;
    view.resize(600, 420);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint mouse(320, 200);
    // The wheel zooms around the last position taken from mouse moves, so a move has to come
    // first. The scene point under the mouse is noted before the zoom, to check that it stays
    // there.
    sendMove(view.viewport(), mouse);
    const QPointF underMouse = view.mapToScene(mouse);

    sendWheel(view.viewport(), mouse, 120);
    QVERIFY(std::fabs(view.transform().m11() - 1.1970559111) < 1e-6);
    QVERIFY(std::fabs(view.transform().m22() - 1.1970559111) < 1e-6);
    // Two pixels are allowed because the view scrolls in whole pixels and cannot always place the
    // point exactly.
    QVERIFY((view.mapFromScene(underMouse) - mouse).manhattanLength() <= 2);

    sendWheel(view.viewport(), mouse, 120);
    QVERIFY(std::fabs(view.transform().m11() - 1.1970559111 * 1.1970559111) < 1e-6);
    sendWheel(view.viewport(), mouse, -120);
    sendWheel(view.viewport(), mouse, -120);
    sendWheel(view.viewport(), mouse, -120);
    // Two notches up and three down leave one down, so the scale is 1 / 1.1970559111 =
    // 0.8353828679. This also shows that steps in opposite directions cancel out.
    QVERIFY(std::fabs(view.transform().m11() - 0.8353828679) < 1e-6);
}

void TestSpectralCurveView::wheelWithModifierDoesNothing()
{
    SpectralCurveView view;
    view.resize(600, 420);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int scrolled = view.verticalScrollBar()->value();
    // Presses Control as a key as well as setting it in the wheel event, so the global modifier
    // state and the event agree. The release afterwards restores the state for the tests that
    // follow.
    QTest::keyPress(&view, Qt::Key_Control, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::keyboardModifiers(), Qt::ControlModifier);
    sendWheel(view.viewport(), QPoint(300, 200), 120, Qt::ControlModifier);
    QTest::keyRelease(&view, Qt::Key_Control, Qt::NoModifier);
    QCOMPARE(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
    QCOMPARE(view.transform(), QTransform());
    QCOMPARE(view.verticalScrollBar()->value(), scrolled);
}

void TestSpectralCurveView::anchorFollowsMovesBeyondFivePixels_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("anchorMoves");
    QTest::newRow("5 px right") << QPoint(5, 0) << false;
    // Five pixels along both axes make about 7.07 pixels in a straight line, yet the anchor must
    // stay. The limit therefore applies to each axis separately and not to the distance.
    QTest::newRow("5 px up and left") << QPoint(-5, -5) << false;
    QTest::newRow("6 px right") << QPoint(6, 0) << true;
    QTest::newRow("6 px down") << QPoint(0, 6) << true;
}

void TestSpectralCurveView::anchorFollowsMovesBeyondFivePixels()
{
    QFETCH(QPoint, move);
    QFETCH(bool, anchorMoves);
    SpectralCurveView view;
    view.resize(600, 420);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint first(300, 200);
    const QPoint second = first + move;
    sendMove(view.viewport(), first);
    const QPointF firstScene = view.mapToScene(first);
    // Both scene points are taken before the wheel turns, since the zoom changes the mapping.
    const QPointF secondScene = view.mapToScene(second);
    sendMove(view.viewport(), second);

    // Two notches at once make a wrong anchor visible. If they scale by 1.197 squared, about
    // 1.433, an anchor 6 pixels off shifts the point by about 2.6 pixels, beyond the tolerance of
    // 2; one notch would shift it by only about 1.2.
    sendWheel(view.viewport(), second, 240);
    const QPoint anchor = anchorMoves ? second : first;
    const QPointF anchorScene = anchorMoves ? secondScene : firstScene;
    const QPoint shown = view.mapFromScene(anchorScene);
    QVERIFY2((shown - anchor).manhattanLength() <= 2, qPrintable(QStringLiteral("(%1, %2)").arg(shown.x()).arg(shown.y())));
}

void TestSpectralCurveView::escapeGoesToParent()
{
    KeyWitness parent;
    // The parent owns the view and deletes it when it goes out of scope.
    auto *view = new SpectralCurveView(&parent);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Escape);
    QTest::keyClick(view, Qt::Key_Right);
    // Escape has to be ignored by the view so that it reaches the parent, while the Right key must
    // be kept by the view.
    QCOMPARE(parent.keys, QList<int>{Qt::Key_Escape});
}

void TestSpectralCurveView::saveWritesChartWithCurves()
{
    MessageBoxFixture boxes;
    SpectralCurveView view;
    view.resize(1000, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.drawCurves({flatEntry(QStringLiteral("flat"), 50)});
    QCoreApplication::processEvents();
    // The only curve is also the last, with no entry hidden, so it is red. The pixel search below
    // relies on that.
    QCOMPARE(curvesOf(view).first().color, red);

    // Saving is the view's single action, which is why other tests may trigger actions().first().
    // The context menu policy checked below makes Qt offer it on a right click.
    QCOMPARE(view.actions().size(), 1);
    QAction *save = view.actions().first();
    QCOMPARE(save->text(), QStringLiteral("Save the chart"));
    QCOMPARE(view.contextMenuPolicy(), Qt::ActionsContextMenu);
    const QString path = m_folder->filePath(QStringLiteral("chart.png"));
    boxes.expect();
    save->trigger();
    QCOMPARE(boxes.seen().size(), 1);
    QCOMPARE(boxes.seen().first().text, QStringLiteral("save success!\r\npath:") + path);

    const QImage picture(path);
    QVERIFY(!picture.isNull());
    const QRectF sceneArea = view.QGraphicsView::scene()->sceneRect();
    // The picture has one pixel per scene unit, with the size cut to whole numbers plus one: a
    // scene 800 units wide gives 801 pixels.
    QCOMPARE(picture.size(), QSize(int(sceneArea.width()) + 1, int(sceneArea.height()) + 1));
    // Picture pixels count from the scene's top left corner, so that corner is subtracted; dy then
    // shifts the probe up or down by pixels.
    auto pixelAt = [&](double nm, double percent, int dy) {
        const QPointF at = scenePoint(view, QPointF(nm, percent)) - sceneArea.topLeft();
        return picture.pixelColor(int(at.x()), int(at.y()) + dy);
    };
    // Thresholds instead of an exact colour, because smoothing blends the line's edge with the
    // background.
    auto isRed = [](const QColor &c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    for (double nm = 420; nm <= 660; nm += 20) {
        bool found = false;
        // Looks two pixels up and down, since the line is thin and its position is cut to whole
        // pixels. The probes at 60 and 40 % then make sure that the red found belongs to a line
        // and not to an area.
        for (int dy = -2; dy <= 2 && !found; ++dy)
            found = isRed(pixelAt(nm, 50, dy));
        QVERIFY2(found, qPrintable(QStringLiteral("no curve at %1 nm, 50 %").arg(nm)));
        QVERIFY(!isRed(pixelAt(nm, 60, 0)));
        QVERIFY(!isRed(pixelAt(nm, 40, 0)));
    }

    // A second save overwrites the picture.
    view.drawCurves({flatEntry(QStringLiteral("flat"), 80)});
    QCoreApplication::processEvents();
    boxes.expect();
    save->trigger();
    QCOMPARE(boxes.seen().size(), 2);
    const QImage second(path);
    QVERIFY(second != picture);
}

// A full disk: the chart in place stays as it was, and the operator is told which file failed.
void TestSpectralCurveView::failedSaveKeepsThePreviousChart()
{
    MessageBoxFixture boxes;
    SpectralCurveView view;
    view.resize(1000, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view)); // its empty chart takes several kilobytes as a picture
    const QString path = m_folder->filePath(QStringLiteral("chart.png"));
    const QByteArray previous(3000, 'p');
    // The old content is written before the size limit applies. Its 3000 bytes are no picture, so
    // even a partly written chart would show up in the comparison at the end.
    QVERIFY(m_folder->writeFile(QStringLiteral("chart.png"), previous));
    boxes.expect();
    // Qt Test fails the test if this warning does not appear, so the line also checks that the
    // failure is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("chart\\.png: not written, ")));
    {
        // Files cannot grow beyond 1024 bytes while this object lives, less than the picture
        // needs. The inner block confines it to the save, so the checks afterwards run without it.
        FileSizeLimit full(1024);
        QVERIFY(full.isSet());
        view.actions().first()->trigger();
    }
    QCOMPARE(boxes.seen().size(), 1);
    QCOMPARE(boxes.seen().first().title, QStringLiteral("Warning"));
    // The message ends with the system's text for EFBIG, so the cause has to be passed on from the
    // failed write.
    QCOMPARE(boxes.seen().first().text, QStringLiteral("The chart could not be saved:\r\n") + path
                                            + QStringLiteral("\r\n") + QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(fileBytes(path), previous);
}

void TestSpectralCurveView::spectrumBarColours_data()
{
    QTest::addColumn<int>("nm");
    QTest::addColumn<QColor>("colour");
    // 255 (c f)^0.8 rounded; 380 nm: 255 x 0.3^0.8 = 97.33; 701 nm: 255 x 0.99125^0.8 = 253.21.
    QTest::newRow("380 nm") << 380 << QColor(97, 0, 97);
    QTest::newRow("420 nm") << 420 << QColor(106, 0, 255);
    // A colour channel at half strength gives 255 x 0.5^0.8 = 146.46, which is rounded to 146.
    QTest::newRow("500 nm") << 500 << QColor(0, 255, 146);
    QTest::newRow("560 nm") << 560 << QColor(195, 255, 0);
    QTest::newRow("645 nm") << 645 << QColor(255, 0, 0);
    QTest::newRow("700 nm") << 700 << QColor(255, 0, 0);
    QTest::newRow("701 nm") << 701 << QColor(253, 0, 0);
    // The last wavelength on the bar, since 400 columns starting at 380 nm end at 779. There 255 x
    // 0.30875^0.8 = 99.59 is rounded to 100.
    QTest::newRow("779 nm") << 779 << QColor(100, 0, 0);
}

void TestSpectralCurveView::spectrumBarColours()
{
    QFETCH(int, nm);
    QFETCH(QColor, colour);
    const QImage bar = SpectralCurveView::spectrumBarPixmap().toImage();
    QCOMPARE(bar.size(), QSize(400, 20));
    // One column per nanometre, so 420 nm is column 40. Checking the first and the last row shows
    // that the colour runs the full height.
    QCOMPARE(bar.pixelColor(nm - 380, 0), colour);
    QCOMPARE(bar.pixelColor(nm - 380, 19), colour);
}

void TestSpectralCurveView::spectrumBarSitsUnderThePlotArea()
{
    SpectralCurveView view;
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QChart *chart = chartOf(view);
    view.drawCurves({flatEntry(QStringLiteral("a"), 50)});
    QCoreApplication::processEvents();
    QGraphicsPixmapItem *bar = nullptr;
    for (QGraphicsItem *child : chart->childItems()) {
        if (auto *pixmap = qgraphicsitem_cast<QGraphicsPixmapItem *>(child))
            bar = pixmap;
    }
    QVERIFY(bar);
    const QRectF area = chart->plotArea();
    QTRY_COMPARE(bar->offset().x(), area.left());
    QVERIFY(bar->offset().y() > area.bottom());
    // In the chart the bar is as wide as the plot, cut to whole pixels, and no longer 400; the
    // height stays 20.
    QCOMPARE(bar->pixmap().size(), QSize(int(area.width()), 20));
}

// Creates the application object and runs the slots above. The class is declared in a source file,
// so its generated meta-object code has to be included after it.
QTEST_MAIN(TestSpectralCurveView)
#include "TestSpectralCurveView.moc"
