/*
 * Plots one difference component of the samples as a line of markers. setSamples places the
 * markers through addPoint, which also records their positions in m_points, and then joins
 * neighbouring points with dotted lines. The baseline is created with zero length in the
 * constructor and gets its width from each resize. Scroll bars are switched off.
 */
#include "LabTrends.h"

#include "IlluminantSlots.h"
#include "PlainText.h"

#include <QFont>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QPen>
#include <QResizeEvent>

namespace {

// Maps a component to its slot in a result block: 0 gives 3, 1 gives 4 and 2 gives 5; other values
// fall back to 3.
int differenceIndex(int component)
{
    return (component == 1 || component == 2) ? 3 + component : 3;
}

// As QString::arg shows a double: 'g' with six significant digits.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

LabTrends::LabTrends(QWidget *parent) : QGraphicsView(parent), m_scene(new QGraphicsScene), m_spacing(50.0)
{
    setScene(m_scene);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPen pen;
    pen.setWidth(2);
    // The baseline must exist before the first resize event, which uses it without a check.
    m_baseline = m_scene->addLine(0, 0, 0, 0, pen);
}

// The scene has no parent, so the view that made it frees it.
LabTrends::~LabTrends()
{
    delete m_scene;
}

void LabTrends::addTitle(const QString &text)
{
    QFont font;
    font.setWeight(QFont::Bold);
    font.setPixelSize(14);
    QGraphicsSimpleTextItem *title = m_scene->addSimpleText(text, font);
    title->setPos(0, 0);
}

void LabTrends::setSamples(QVector<kq::SampleEx> samples, int illuminant, int component)
{
    // Positions count from 1, so the first marker stands one spacing away from the left end of the
    // baseline; the list index is one less.
    for (int i = 1; i <= samples.size(); ++i) {
        QGraphicsRectItem *marker = m_scene->addRect(0, 0, 3, 3);
        marker->setRotation(45);
        addPoint(marker, samples.at(i - 1), i, illuminant, component);
    }
    QPen dotted(Qt::DotLine);
    dotted.setWidth(1);
    // Each line needs two points, so a single sample gets a marker but no line.
    for (int k = 1; k < m_points.size(); ++k)
        m_scene->addLine(QLineF(m_points.at(k - 1), m_points.at(k)), dotted);
}

void LabTrends::addPoint(QGraphicsItem *marker, const kq::SampleEx &sample, int position, int illuminant,
                         int component)
{
    const double *block = resultsUnder(sample.sample(), illuminant);
    // The minus sign draws positive differences upwards. With a spacing of 50, the second sample
    // with a difference of 1.5 lies at (100, -1.5).
    m_points.append(QPointF(position * m_spacing, -block[differenceIndex(component)]));
    // One pass, so that a name holding "%2" stays as it is.
    const QString tip = QStringLiteral("%1\r\n \u0394L = %2 \u0394a = %3 \u0394b = %4 \u0394dE = %5")
                            .arg(sample.name(illuminant), number(block[3]), number(block[4]),
                                 number(block[5]), number(block[6]));
    marker->setToolTip(plainToolTip(tip));
    marker->setPos(m_points.last());
}

void LabTrends::resizeEvent(QResizeEvent *event)
{
    // The line runs in scene units from x = 0; without scaling, one unit is one pixel, so it is as
    // long as the view is wide.
    m_baseline->setLine(0, 0, event->size().width(), 0);
    QGraphicsView::resizeEvent(event);
}
