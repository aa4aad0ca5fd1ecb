/*
 * Drives a FittingView through its tool bar and the mouse, and checks the chart series, the axes
 * and the letdowns in the shared model(). useLetdowns() fills the model, a Characterization window
 * is attached to the view, and a tool bar change then turns the letdowns into points of
 * concentration against K or S at the chosen band. Dragging a point runs the other way and writes
 * into the model. Because model() is shared by the tests, init() and cleanup() both clear it.
 */
#include "Characterization.h"
#include "DatabaseFixture.h"
#include "FittingDrag.h"
#include "FittingToolBar.h"
#include "FittingView.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"

#include <QGraphicsSimpleTextItem>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <memory>

using namespace QtCharts;

namespace {

using kq::model;

// Takes the first axis of that direction, so the chart must have one. The result is null if it is
// not a value axis, and callers use it unchecked.
QValueAxis *axis(FittingView &view, Qt::Orientation orientation)
{
    return qobject_cast<QValueAxis *>(view.fittingChart()->axes(orientation).first());
}

// Looks the widget up by object name and type anywhere below the tool bar. A renamed or retyped
// widget gives null, which the callers dereference.
template<class T> T *toolBarPart(FittingView &view, const char *name)
{
    return view.fittingToolBar()->findChild<T *>(QLatin1String(name));
}

// The value a read-out of the chart shows after its prefix ("X: " or "Y: "); NaN without one.
double readout(FittingView &view, const QString &prefix)
{
    for (QGraphicsItem *item : view.fittingChart()->childItems()) {
        // QGraphicsSimpleTextItem is not a QObject, so qobject_cast cannot be used. The NaN
        // returned when nothing matches fails any "smaller than" check, so a missing read-out
        // cannot pass as a close value.
        auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item);
        if (text && text->text().startsWith(prefix))
            return text->text().mid(prefix.size()).toDouble();
    }
    return qQNaN();
}

// setText() does not emit returnPressed(), so the signal is sent by hand. That also bypasses a
// validator, which would hold back the signal of a real Return key on unacceptable text.
void enter(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->returnPressed();
}

// Three letdowns; the last two at the same concentration. K[b] = 10 (b + 1) cc and
// S[b] = 5 + b.
void useLetdowns()
{
    QVector<tx::letdown> letdowns;
    for (double cc : {0.25, 0.5, 0.5}) {
        tx::letdown record;
        record.cc = cc;
        for (int band = 0; band < tx::bandCount; ++band) {
            // For example, band 2 at concentration 0.25 gives K = 30 * 0.25 = 7.5, while S is 7 at
            // every concentration.
            record.K[band] = 10 * (band + 1) * cc;
            record.S[band] = 5 + band;
        }
        letdowns << record;
    }
    model().setLetdowns(letdowns);
}

} // namespace

// The fitting view: its starting state, the tool bar's band, K/S and scale controls, and
// the dragging of points into the characterization window's letdowns.
class TestFittingView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensEmptyWithItsDefaults();
    void bandAndKindFillThePoints();
    void toolBarRefusesLimitsOutOfOrder();
    void dragStoresTheValueWithinItsLimits_data();
    void dragStoresTheValueWithinItsLimits();

private:
    std::unique_ptr<DatabaseFixture> m_database;
    std::unique_ptr<MessageBoxFixture> m_boxes;
};

void TestFittingView::init()
{
    model().clear();
    m_database = std::make_unique<DatabaseFixture>();
    m_boxes = std::make_unique<MessageBoxFixture>();
}

void TestFittingView::cleanup()
{
    // Fixtures go in the reverse order of their creation, before the model is emptied.
    m_boxes.reset();
    m_database.reset();
    model().clear();
}

void TestFittingView::opensEmptyWithItsDefaults()
{
    useLetdowns();
    FittingView view;
    // The model holds three letdowns by now, yet the view stays empty because no characterization
    // window is attached.
    QCOMPARE(view.fittingSeries()->count(), 0);
    QCOMPARE(view.fittingChart()->title(), QStringLiteral("Fitting K&S"));
    QCOMPARE(axis(view, Qt::Horizontal)->min(), 0.0);
    QCOMPARE(axis(view, Qt::Horizontal)->max(), 1.0);
    QCOMPARE(axis(view, Qt::Horizontal)->titleText(), QStringLiteral("Consistence"));
    QCOMPARE(axis(view, Qt::Vertical)->min(), 0.0);
    QCOMPARE(axis(view, Qt::Vertical)->max(), 120.0);
    QCOMPARE(axis(view, Qt::Vertical)->titleText(), QStringLiteral("K"));
    QCOMPARE(toolBarPart<QLineEdit>(view, "minEdit")->text(), QStringLiteral("0.0"));
    QCOMPARE(toolBarPart<QLineEdit>(view, "maxEdit")->text(), QStringLiteral("120.0"));
    QCOMPARE(toolBarPart<QSpinBox>(view, "spinBox")->value(), 400);
    QVERIFY(toolBarPart<QRadioButton>(view, "radioK")->isChecked());
    // The spin box shows a wavelength, lambda() the index of its band: 400 is band 0.
    QCOMPARE(view.fittingToolBar()->lambda(), 0);
    QCOMPARE(view.fittingToolBar()->radioButtonKS(), 0);

    // Without a characterization window the tool bar still titles and scales the axis.
    toolBarPart<QRadioButton>(view, "radioS")->click();
    QCOMPARE(axis(view, Qt::Vertical)->titleText(), QStringLiteral("S"));
    QCOMPARE(view.fittingSeries()->count(), 0);
}

void TestFittingView::bandAndKindFillThePoints()
{
    useLetdowns();
    Characterization window;
    FittingView view;
    view.setCharacterization(&window);
    // Attaching the window does not fill the points by itself; the next tool bar change does.
    QCOMPARE(view.fittingSeries()->count(), 0);

    auto *spin = toolBarPart<QSpinBox>(view, "spinBox");
    spin->setValue(420);
    // 420 is band 2, so K is 30 times the concentration. The two letdowns at 0.5 stay two points,
    // although they coincide.
    QCOMPARE(view.fittingSeries()->points(), (QList<QPointF>{{0.25, 7.5}, {0.5, 15}, {0.5, 15}}));
    toolBarPart<QRadioButton>(view, "radioS")->click();
    QCOMPARE(axis(view, Qt::Vertical)->titleText(), QStringLiteral("S"));
    QCOMPARE(view.fittingSeries()->points(), (QList<QPointF>{{0.25, 7}, {0.5, 7}, {0.5, 7}}));

    // 405 lies in band 0, as 400 does.
    spin->setValue(405);
    QCOMPARE(view.fittingToolBar()->lambda(), 0);
    // S is still chosen from before, so changing the band alone refreshes the points with S of
    // band 0.
    QCOMPARE(view.fittingSeries()->points(), (QList<QPointF>{{0.25, 5}, {0.5, 5}, {0.5, 5}}));
    toolBarPart<QRadioButton>(view, "radioK")->click();
    QCOMPARE(view.fittingSeries()->points(), (QList<QPointF>{{0.25, 2.5}, {0.5, 5}, {0.5, 5}}));
}

void TestFittingView::toolBarRefusesLimitsOutOfOrder()
{
    FittingView view;
    FittingToolBar *toolBar = view.fittingToolBar();
    QSignalSpy minChanged(toolBar, &FittingToolBar::minChanged);
    // The maximum is 120, so 130 is refused as a minimum: no signal, no change of value or axis.
    // The typed text is left in the field.
    enter(toolBarPart<QLineEdit>(view, "minEdit"), QStringLiteral("130"));
    QCOMPARE(minChanged.count(), 0);
    QCOMPARE(toolBar->min(), 0.0);
    QCOMPARE(axis(view, Qt::Vertical)->min(), 0.0);
    QCOMPARE(toolBarPart<QLineEdit>(view, "minEdit")->text(), QStringLiteral("130"));
    // In order with the maximum, but below zero, and refused as well.
    enter(toolBarPart<QLineEdit>(view, "minEdit"), QStringLiteral("-1"));
    QCOMPARE(minChanged.count(), 0);

    // The maximum has to be raised first; against the old 120 a minimum of 125 would be refused.
    enter(toolBarPart<QLineEdit>(view, "maxEdit"), QStringLiteral("130"));
    enter(toolBarPart<QLineEdit>(view, "minEdit"), QStringLiteral("125"));
    QCOMPARE(axis(view, Qt::Vertical)->max(), 130.0);
    QCOMPARE(axis(view, Qt::Vertical)->min(), 125.0);
    QCOMPARE(minChanged.count(), 1);

    // Now the minimum is 125, so a maximum of 100 is refused and 130 stays.
    enter(toolBarPart<QLineEdit>(view, "maxEdit"), QStringLiteral("100"));
    QCOMPARE(toolBar->max(), 130.0);
    QCOMPARE(axis(view, Qt::Vertical)->max(), 130.0);
}

void TestFittingView::dragStoresTheValueWithinItsLimits_data()
{
    // A point is given in chart values and moved straight up or down to another value. The
    // expected list is K at band 0 of the three letdowns, which starts as 2.5, 5, 5.
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<QVector<double>>("expected");
    QTest::addColumn<double>("tolerance");
    // A free drop lands on a whole pixel, so the value may be off by up to 0.5. Clamped values and
    // a click without movement must match exactly.
    QTest::newRow("to 60") << QPointF(0.25, 2.5) << 60.0 << QVector<double>{60, 5, 5} << 0.5;
    QTest::newRow("above 120") << QPointF(0.25, 2.5) << 130.0 << QVector<double>{120, 5, 5} << 0.0;
    QTest::newRow("below 0") << QPointF(0.25, 2.5) << -10.0 << QVector<double>{0, 5, 5} << 0.0;
    // Both letdowns at 0.5 lie under the same point and must move together.
    QTest::newRow("one concentration, two letdowns") << QPointF(0.5, 5) << 90.0 << QVector<double>{2.5, 90, 90} << 0.5;
    QTest::newRow("plain click") << QPointF(0.25, 2.5) << 2.5 << QVector<double>{2.5, 5, 5} << 0.0;
}

void TestFittingView::dragStoresTheValueWithinItsLimits()
{
    QFETCH(QPointF, from);
    QFETCH(double, to);
    QFETCH(QVector<double>, expected);
    QFETCH(double, tolerance);
    useLetdowns();
    Characterization window;
    FittingView view;
    view.setCharacterization(&window);
    // The size is set before showing, and the drag waits for exposure, because pixel positions
    // depend on the laid-out plot area.
    view.resize(760, 560);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // K is already selected, but click() still emits clicked(), which fills the series. Without it
    // there would be no point to drag.
    toolBarPart<QRadioButton>(view, "radioK")->click();
    QCOMPARE(view.fittingSeries()->count(), 3);

    dragFittingPoint(view, from, QPointF(from.x(), to));

    for (int i = 0; i < expected.size(); ++i) {
        QVERIFY2(qAbs(model().letdowns()[i].K[0] - expected[i]) <= tolerance,
                 qPrintable(QString::number(model().letdowns()[i].K[0])));
        // The drag may write K at band 0 alone: S there and K of the next band keep their start
        // values.
        QCOMPARE(model().letdowns()[i].S[0], 5.0);
        QCOMPARE(model().letdowns()[i].K[1], 20 * model().letdowns()[i].cc);
    }
    // The read-outs show where the mouse last was, in chart values.
    if (to != from.y()) {
        QVERIFY(qAbs(readout(view, QStringLiteral("X: ")) - from.x()) < 0.01);
        // The read-out follows the mouse, not the stored value: dragged to 130, it shows about 130
        // while the letdown gets 120.
        QVERIFY(qAbs(readout(view, QStringLiteral("Y: ")) - to) < 0.5);
    }
    // The series has to show the value the model now holds, clamping included. The letdown index
    // follows from the concentration: 0.25 is the first, 0.5 the second.
    QVERIFY(view.fittingSeries()->points().contains(QPointF(from.x(), model().letdowns()[from.x() == 0.25 ? 0 : 1].K[0])));
}

QTEST_MAIN(TestFittingView)
#include "TestFittingView.moc"
