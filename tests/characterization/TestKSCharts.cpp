/*
 * Paints the charts off screen and compares the result with positions worked out by Plot, or sends
 * them mouse events and compares the letdowns in the shared model(). Colours are looked up in a
 * grabbed image, while axis labels are caught as text by TextRecorder, a paint device of its own.
 * The charts are given the address of m_param, so a test can change a field and paint again.
 * init() therefore resets that object and the model before every test function and data row.
 */
#include "ChartBase.h"
#include "KSChart.h"
#include "KSCurveChart.h"
#include "KsLassageCurve.h"
#include "QualityControlEx.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QtTest>

#include <cstring>

namespace {

using kq::model;

// A paint device that keeps the texts drawn on it with their baseline origins.
class TextRecorder : public QPaintDevice
{
public:
    // The engine merely stores the owner's address here, so handing out "this" during construction
    // does not touch unfinished members.
    explicit TextRecorder(QSize size) : m_size(size), m_engine(this) {}

    QPaintEngine *paintEngine() const override { return &m_engine; }
    QVector<QPair<QString, QPointF>> texts;

protected:
    // The painter asks these questions before it draws. Fixed answers of 96 dpi and a pixel ratio
    // of 1 keep the recorded positions independent of the screen.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // This metric is the pixel ratio times Qt's scale factor, so a ratio of 1 is the factor
        // itself.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 1000;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming all features keeps QPainter from emulating them, so text arrives in
        // drawTextItem() as text.
        explicit Engine(TextRecorder *owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        // A false result would stop the painter from becoming active, and no text would be
        // recorded.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            // The point arrives in the painter's own coordinates. Mapping it through the current
            // transform gives device pixels, which the label test compares.
            m_owner->texts.append({item.text(), painter()->transform().map(p)});
        }
        Type type() const override { return User; }

    private:
        TextRecorder *m_owner;
    };

    QSize m_size;
    // paintEngine() is const but must return a pointer that can be written through, hence mutable.
    mutable Engine m_engine;
};

// One letdown at that concentration with K = k and S = s at band 0, used or not there.
tx::letdown letdownAt(double cc, double k, double s, bool used)
{
    tx::letdown record;
    // The concentration is a fraction, while the chart's X axis runs in percent: 0.25 is drawn at
    // 25.
    record.cc = cc;
    record.K[0] = k;
    record.S[0] = s;
    record.flag_use_K[0] = used ? 1 : 0;
    record.flag_use_S[0] = used ? 1 : 0;
    return record;
}

// One strong channel and two weak ones: white, black and grey fail all three tests, and colours
// softened by antialiasing can still pass.
bool isBlue(QRgb c) { return qBlue(c) > 120 && qRed(c) < 100 && qGreen(c) < 100; }
bool isRed(QRgb c) { return qRed(c) > 120 && qBlue(c) < 100 && qGreen(c) < 100; }
bool isGreen(QRgb c) { return qGreen(c) > 120 && qRed(c) < 100 && qBlue(c) < 100; }

// Whether a pixel within radius of (x, y) passes the test.
template<class Test> bool near(const QImage &image, int x, int y, int radius, Test test)
{
    // Searches a square of 2 * radius + 1 pixels a side, which absorbs the cutting of positions to
    // whole pixels. Points beyond the image border are skipped.
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (image.valid(x + dx, y + dy) && test(image.pixel(x + dx, y + dy)))
                return true;
        }
    }
    return false;
}

template<class Test> int count(const QImage &image, Test test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

// The plot geometry of a chart of that size with the default margins and ranges.
struct Plot
{
    int width;
    int height;
    // A margin of 20 pixels lies on both sides. For a width of 420, the value 50 of 0 to 100 gives
    // 380 * 0.5 + 20 = 210.
    double x(double value, double lo = 0, double hi = 100) const { return (width - 40) * (value - lo) / (hi - lo) + 20; }
    // Pixel rows count downwards, so the value is subtracted from the bottom edge. For a height of
    // 330, the value 5 of 0 to 10 gives 310 - 0.5 * 290 = 165.
    double y(double value, double lo = 0, double hi = 10) const { return (height - 20) - (value - lo) / (hi - lo) * (height - 40); }
};

// A concentration chart that counts its paintings.
class CountingChart : public KSChart
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Counted before the base class paints, one for each paint event delivered.
        ++paints;
        KSChart::paintEvent(event);
    }
};

// These sizes leave a plot of 380 by 290 pixels inside the margins.
constexpr int chartWidth = 420;
constexpr int chartHeight = 330;

} // namespace

// The two hand-drawn K/S charts: their axes, points and curves, the clipping of segments
// and the editing of letdowns with the mouse.
class TestKSCharts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void axisLabelsFollowTheLabelMode_data();
    void axisLabelsFollowTheLabelMode();
    void pointsAndFittedCurve();
    void withoutLetdownsOnlyAxesAndAFlatCurve();
    void wavelengthChartDrawsWithoutChangingTheLetdowns();
    void setParamMapsTheYRange();
    void clipLine_data();
    void clipLine();
    void dragEditsTheValueAtTheBand_data();
    void dragEditsTheValueAtTheBand();
    void doubleClickInvertsTheFlagOnce();
    void hostViewCreatesOneChartAndCopiesTheParameters();
    void everyNewKSRecordRepaintsAtOnce();

private:
    // Charts keep the address given to setParam() instead of a copy, so this object has to stay
    // alive while they paint.
    KSChartParam m_param;
};

void TestKSCharts::init()
{
    model().clear();
    // Assigns default values to the same object, so changes such as isK = false do not leak into
    // the next test.
    m_param = KSChartParam();
}

void TestKSCharts::axisLabelsFollowTheLabelMode_data()
{
    QTest::addColumn<bool>("wavelength");
    QTest::addColumn<int>("labelMode");
    QTest::addColumn<QStringList>("xLabels");
    const QStringList yLabels{"2.50", "5.00", "7.50", "10.00"};
    QTest::newRow("concentration") << false << 0 << QStringList{"25.00%", "50.00%", "75.00%", "100.00%"};
    // Labels stand at the quarters of the range: 400 + 310 / 4 = 477.5. The Y labels are the same
    // for every mode.
    QTest::newRow("wavelength") << true << 1 << QStringList{"477.50", "555.00", "632.50", "710.00"};
    QTest::newRow("no X labels") << false << -1 << QStringList{};
}

void TestKSCharts::axisLabelsFollowTheLabelMode()
{
    QFETCH(bool, wavelength);
    QFETCH(int, labelMode);
    QFETCH(QStringList, xLabels);
    std::unique_ptr<ChartBase> chart;
    if (wavelength)
        chart = std::make_unique<KSCurveChart>();
    else
        chart = std::make_unique<KSChart>();
    chart->setParam(&m_param);
    chart->setLabelMode(labelMode);
    // A plot height that is no multiple of 20: whole-pixel Y spacing of (330 - 40) / 20 = 14.
    chart->resize(chartWidth, chartHeight);
    // The recorder has the size of the chart, and render() paints into it without the widget being
    // shown.
    TextRecorder recorder(chart->size());
    chart->render(&recorder);

    QStringList xTexts;
    QStringList yTexts;
    for (const auto &text : recorder.texts) {
        // Y labels start at the left edge, X labels inside the plot, so a zero x is enough to
        // separate them. A Y label with an indent would be counted as an X label.
        if (text.second.x() == 0)
            yTexts << text.first;
        else
            xTexts << text.first;
    }
    QCOMPARE(xTexts, xLabels);
    QCOMPARE(yTexts, (QStringList{"2.50", "5.00", "7.50", "10.00"}));

    const double dx = (chartWidth - 40) / 20.0;
    // Integer division: 290 / 20 is 14, while the X step stays fractional. Label 5.00 is the
    // second, so it stands at 310 - 5 * 2 * 14 = 170, five pixels below the exact place of the
    // value, 165.
    const int dy = (chartHeight - 40) / 20;
    for (const auto &text : recorder.texts) {
        // The position in its own list, counted from 1, says how many groups of five steps the
        // label lies from the origin.
        const int index = (text.second.x() == 0 ? yTexts.indexOf(text.first) : xTexts.indexOf(text.first)) + 1;
        if (text.second.x() == 0)
            QCOMPARE(text.second, QPointF(0, chartHeight - 20 - 5 * index * dy));
        else
            QCOMPARE(text.second, QPointF(20 + 5 * index * dx, chartHeight - 10));
    }
}

// Letdowns used and not used at band 0, and a colorant whose K at band 0 is 10 c.
void TestKSCharts::pointsAndFittedCurve()
{
    // The first letdown is used and expected blue, the second is unused and expected red.
    model().letdowns() = {letdownAt(0.25, 2.5, 1, true), letdownAt(0.75, 4.0, 1, false)};
    model().colorant().coefK[0] = 10.0;
    KSChart chart;
    chart.setParam(&m_param);
    chart.resize(chartWidth, chartHeight);
    const QImage image = chart.grab().toImage();
    const Plot plot{chartWidth, chartHeight};

    // At 25 % and K = 2.5 the point's centre is x = 115, y = 237.5. The radius of 2 covers the
    // lost half pixel.
    QVERIFY(near(image, int(plot.x(25)), int(plot.y(2.5)), 2, isBlue));
    QVERIFY(near(image, int(plot.x(75)), int(plot.y(4.0)), 2, isRed));
    QVERIFY(!near(image, int(plot.x(75)), int(plot.y(4.0)), 2, isBlue));
    // The curve 10 c climbs off the scale at 100 %: drawn at 50 %, absent at 99 %.
    QVERIFY(near(image, int(plot.x(50)), int(plot.y(5.0)), 1, isGreen));
    // A second place low on the curve shows that it is drawn from near the origin, not just around
    // the middle.
    QVERIFY(near(image, int(plot.x(5)), int(plot.y(0.5)), 1, isGreen));
    QVERIFY(!near(image, int(plot.x(99)), int(plot.y(9.9)), 1, isGreen));

    // S shows the other value; the flag read is the S flag.
    m_param.isK = false;
    // No second setParam() is needed: the chart reads the changed isK through the pointer it
    // holds.
    const QImage s = chart.grab().toImage();
    QVERIFY(near(s, int(plot.x(25)), int(plot.y(1)), 2, isBlue));
    QVERIFY(!near(s, int(plot.x(25)), int(plot.y(2.5)), 2, isBlue));
}

void TestKSCharts::withoutLetdownsOnlyAxesAndAFlatCurve()
{
    KSChart chart;
    chart.setParam(&m_param);
    chart.resize(chartWidth, chartHeight);
    const QImage image = chart.grab().toImage();
    const Plot plot{chartWidth, chartHeight};
    // The zero counts cover the whole image, so a stray point anywhere would be noticed, not just
    // one at an expected place.
    QCOMPARE(count(image, isBlue), 0);
    QCOMPARE(count(image, isRed), 0);
    // The all-zero colorant lies on the X axis.
    QVERIFY(near(image, int(plot.x(50)), chartHeight - 20, 1, isGreen));
    QVERIFY(!near(image, int(plot.x(50)), int(plot.y(5)), 3, isGreen));
}

void TestKSCharts::wavelengthChartDrawsWithoutChangingTheLetdowns()
{
    tx::letdown record = letdownAt(0.5, 1, 1, true);
    for (int band = 0; band < tx::bandCount; ++band) {
        record.K[band] = 0.1 * band;
        record.S[band] = 0.2 * band;
    }
    model().letdowns() = {record, letdownAt(1.0, 3, 4, true)};
    // These are the first-block coefficients, giving K = 8c at every band: 4 at concentration 0.5
    // and 8 at 1.0.
    for (int band = 0; band < tx::bandCount; ++band)
        model().colorant().coefK[band] = 8.0;
    // QVector shares its data until someone writes. If painting changed the model's letdowns, they
    // would detach and this copy would keep the old values.
    const QVector<tx::letdown> before = model().letdowns();
    KSCurveChart chart;
    chart.setParam(&m_param);
    chart.setLabelMode(1);
    chart.resize(chartWidth, chartHeight);
    const QImage image = chart.grab().toImage();
    // Both curves lie at K = 4 and 8, flat across the bands.
    const Plot plot{chartWidth, chartHeight};
    const QRgb white = qRgb(255, 255, 255);
    // 555 is the middle of 400 to 710, so x is 210. The test asks for any colour but white, not
    // for a particular curve colour.
    QVERIFY(image.pixel(int(plot.x(555, 400, 710)), int(plot.y(4))) != white);
    QVERIFY(image.pixel(int(plot.x(555, 400, 710)), int(plot.y(8))) != white);
    for (int i = 0; i < before.size(); ++i) {
        // A byte comparison notices changes that QCOMPARE would forgive, since that allows for
        // tiny differences between doubles.
        QVERIFY(std::memcmp(before[i].K, model().letdowns()[i].K, sizeof before[i].K) == 0);
        QVERIFY(std::memcmp(before[i].S, model().letdowns()[i].S, sizeof before[i].S) == 0);
    }
}

void TestKSCharts::setParamMapsTheYRange()
{
    KSChart chart;
    chart.resize(chartWidth, chartHeight);
    m_param.min = 2;
    m_param.max = 6;
    chart.setParam(&m_param);
    const Plot plot{chartWidth, chartHeight};
    // The lower limit lies on the bottom edge of the plot and the upper one on the top edge, 20
    // pixels from the border.
    QCOMPARE(chart.toPixelY(2), double(chartHeight - 20));
    QCOMPARE(chart.toPixelY(6), 20.0);
    KSChartParam second;
    second.min = 1;
    second.max = 11;
    chart.setParam(&second);
    // The pixel of the middle of the plot is read in the new range: 1 + 0.5 * (11 - 1) = 6. The
    // second setParam() must therefore replace the mapping and not just the pointer.
    QCOMPARE(chart.toDataY(plot.y(5)), 6.0);
    QCOMPARE(chart.param(), &second);
}

void TestKSCharts::clipLine_data()
{
    // Plot rectangle of a 420 x 330 chart: L 20, R 400, T 20, B 310.
    QTest::addColumn<QLineF>("segment");
    QTest::addColumn<bool>("drawn");
    // Read when the segment is drawn; the rows that are not drawn leave it empty.
    QTest::addColumn<QLineF>("visible");
    QTest::newRow("both inside") << QLineF(50, 50, 300, 200) << true << QLineF(50, 50, 300, 200);
    // Ends up to 0.1 pixel outside count as inside and are returned unclipped.
    QTest::newRow("inside within a tenth of a pixel") << QLineF(19.95, 50, 400.05, 310.05) << true
                                                      << QLineF(19.95, 50, 400.05, 310.05);
    // The cut at x = 20 lies 80 % along the segment, so y is 100 + 0.8 * 100 = 180.
    QTest::newRow("second end left") << QLineF(100, 100, 0, 200) << true << QLineF(100, 100, 20, 180);
    QTest::newRow("second end above") << QLineF(100, 100, 200, 0) << true << QLineF(100, 100, 180, 20);
    // Half the way reaches x = 400, where y is 150.
    QTest::newRow("second end right") << QLineF(300, 100, 500, 200) << true << QLineF(300, 100, 400, 150);
    QTest::newRow("second end below") << QLineF(100, 210, 300, 410) << true << QLineF(100, 210, 200, 310);
    // With the first end outside, the result runs from the inner end to the cut, so the two ends
    // come back in the opposite order.
    QTest::newRow("first end right") << QLineF(500, 200, 300, 100) << true << QLineF(300, 100, 400, 150);
    // It crosses the plot, but a segment with both ends outside is not drawn.
    QTest::newRow("both outside across the plot") << QLineF(0, 100, 500, 200) << false << QLineF();
    QTest::newRow("first outside, second left of the plot") << QLineF(10, 400, 10, 100) << false << QLineF();
    QTest::newRow("first outside above, second inside") << QLineF(100, 0, 100, 200) << false << QLineF();
}

// A vertical segment crossing the top edge has no vertical-edge crossing and its top
// crossing is not strictly between equal x values: it is not drawn.
void TestKSCharts::clipLine()
{
    QFETCH(QLineF, segment);
    QFETCH(bool, drawn);
    QFETCH(QLineF, visible);
    KSChart chart;
    chart.resize(chartWidth, chartHeight);
    QPointF p;
    QPointF q;
    // p and q are outputs, and their content is checked for drawn segments alone.
    QCOMPARE(chart.clipLine(segment.x1(), segment.y1(), segment.x2(), segment.y2(), p, q), drawn);
    if (drawn) {
        QCOMPARE(p, visible.p1());
        QCOMPARE(q, visible.p2());
    }
}

void TestKSCharts::dragEditsTheValueAtTheBand_data()
{
    QTest::addColumn<bool>("isK");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    const Plot plot{chartWidth, chartHeight};
    // The pixels match the letdowns the test places: the first at 25 % with K = 5 is (115, 165),
    // the second at 75 % has K = 3 and S = 2.
    const QPoint onFirst(int(plot.x(25)), int(plot.y(5)));
    const QPoint onSecond(int(plot.x(75)), int(plot.y(3)));
    QTest::newRow("K dragged up") << true << onFirst << QPoint(onFirst.x(), int(plot.y(8)));
    QTest::newRow("S dragged down") << false << QPoint(onSecond.x(), int(plot.y(2))) << QPoint(onSecond.x(), int(plot.y(0.5)));
    // A release exactly on the top or bottom edge changes nothing: the accepted range excludes
    // both limits.
    QTest::newRow("release on yMax") << true << onFirst << QPoint(onFirst.x(), 20);
    QTest::newRow("release on yMin") << true << onFirst << QPoint(onFirst.x(), chartHeight - 20);
    QTest::newRow("release above the plot") << true << onFirst << QPoint(onFirst.x(), 5);
    QTest::newRow("plain click") << true << onFirst << onFirst;
    QTest::newRow("press hits nothing") << true << QPoint(onFirst.x(), int(plot.y(7))) << QPoint(onFirst.x(), int(plot.y(8)));
    // The press lies in the left margin, so the later release inside the plot does not count.
    QTest::newRow("press off the plot") << true << QPoint(5, onFirst.y()) << QPoint(onFirst.x(), int(plot.y(8)));
    // Overlapping points: the earlier letdown is taken.
    QTest::newRow("overlap") << true << QPoint(int(plot.x(50)), int(plot.y(6))) << QPoint(int(plot.x(50)), int(plot.y(1)));
}

// A drag gives the pressed letdown the value at the release pixel; every other case
// leaves the letdowns as they were.
void TestKSCharts::dragEditsTheValueAtTheBand()
{
    QFETCH(bool, isK);
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    const bool overlap = QTest::currentDataTag() == QByteArray("overlap");
    const int band = 3;
    // 430 is band 3. Working away from band 0 shows that the edit follows the parameter's
    // wavelength.
    m_param.lambda = 430;
    m_param.isK = isK;
    tx::letdown a = letdownAt(overlap ? 0.5 : 0.25, 0, 0, true);
    tx::letdown b = letdownAt(overlap ? 0.5 : 0.75, 0, 0, true);
    a.K[band] = overlap ? 6.05 : 5;
    b.K[band] = overlap ? 5.95 : 3;
    a.S[band] = 5;
    b.S[band] = 2;
    model().letdowns() = {a, b};
    const QVector<tx::letdown> before = model().letdowns();

    KSChart chart;
    chart.setParam(&m_param);
    chart.resize(chartWidth, chartHeight);
    chart.show();
    // No mouse move is sent in between: press and release alone must be enough for an edit.
    QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseRelease(&chart, Qt::LeftButton, Qt::NoModifier, release);

    const QByteArray tag = QTest::currentDataTag();
    // The release is a whole pixel, so the expected value is read back from it. For 0.5 the exact
    // place is 295.5, cut to 295, which is about 0.517.
    const double released = chart.toDataY(release.y());
    // Rows without a branch below expect the untouched letdowns.
    QVector<tx::letdown> expected = before;
    if (tag == "K dragged up" || tag == "overlap")
        expected[0].K[band] = released;
    else if (tag == "S dragged down")
        expected[1].S[band] = released;
    // Both letdowns are compared in K, S and concentration, so a change to the wrong letdown or
    // the wrong quantity also fails.
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(model().letdowns()[i].K[band], expected[i].K[band]);
        QCOMPARE(model().letdowns()[i].S[band], expected[i].S[band]);
        QCOMPARE(model().letdowns()[i].cc, expected[i].cc);
    }
}

void TestKSCharts::doubleClickInvertsTheFlagOnce()
{
    model().letdowns() = {letdownAt(0.25, 5, 5, true), letdownAt(0.75, 3, 3, false)};
    KSChart chart;
    chart.setParam(&m_param);
    chart.resize(chartWidth, chartHeight);
    chart.show();
    const Plot plot{chartWidth, chartHeight};
    // One pixel off the centre still has to hit the point.
    const QPoint onFirst(int(plot.x(25)) + 1, int(plot.y(5)) + 1);
    QTest::mouseDClick(&chart, Qt::LeftButton, Qt::NoModifier, onFirst);
    QCOMPARE(int(model().letdowns()[0].flag_use_K[0]), 0);
    // The value must not follow the mouse: the clicked pixel, 166, would read about 4.97.
    QCOMPARE(model().letdowns()[0].K[0], 5.0);
    // K is shown, so the S flag of the same letdown stays set.
    QCOMPARE(int(model().letdowns()[0].flag_use_S[0]), 1);
    QCOMPARE(int(model().letdowns()[1].flag_use_K[0]), 0);

    m_param.isK = false;
    // With S shown, the second letdown goes from unused to used in S, and its K flag stays
    // cleared.
    QTest::mouseDClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(int(plot.x(75)), int(plot.y(3))));
    QCOMPARE(int(model().letdowns()[1].flag_use_S[0]), 1);
    QCOMPARE(int(model().letdowns()[1].flag_use_K[0]), 0);
    QCOMPARE(model().letdowns()[1].S[0], 3.0);
}

void TestKSCharts::hostViewCreatesOneChartAndCopiesTheParameters()
{
    KsLassageCurve view;
    QVERIFY(!view.hostedChart());
    KSChartParam p;
    p.max = 5;
    view.setParam(p);
    // Without a hosted chart setParam() has no effect, and the default maximum of 10 remains.
    QCOMPARE(view.param().max, 10.0f);

    // Creates the wavelength chart, and its label mode comes from the same call.
    view.setChartType(1);
    QVERIFY(qobject_cast<KSCurveChart *>(view.hostedChart()));
    QCOMPARE(view.hostedChart()->labelMode(), 1);
    view.resize(500, 300);
    view.show();
    // The chart gets its final size while events are processed after show(), so the comparison is
    // retried.
    QTRY_COMPARE(view.hostedChart()->size(), view.viewport()->size());
    view.setParam(p);
    QCOMPARE(view.param().max, 5.0f);
    // The view hands the chart its own copy, so the caller's object may go out of scope.
    QVERIFY(view.hostedChart()->param() != &p);
    QCOMPARE(view.hostedChart()->param()->max, 5.0f);
}

void TestKSCharts::everyNewKSRecordRepaintsAtOnce()
{
    CountingChart chart;
    chart.setParam(&m_param);
    chart.resize(chartWidth, chartHeight);
    chart.show();
    // A widget that is not visible is not painted, and the first paintings must be over before the
    // count is taken.
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    const int before = chart.paints;
    emit model().updateKSCurve();
    // No events are processed between the signal and the check, so the painting has to happen
    // inside the emit. A merely scheduled update would leave the count unchanged here and merge
    // the two signals into one painting later.
    QCOMPARE(chart.paints, before + 1);
    emit model().updateKSCurve();
    QCOMPARE(chart.paints, before + 2);
}

QTEST_MAIN(TestKSCharts)
#include "TestKSCharts.moc"
