// Draws the program's icons and writes the resource file that lists them:
//   IconPainter <output folder>
// Every picture is made of shapes and paths, never of text, so that the build needs no
// fonts. Each icon is drawn on a 64 x 64 grid and scaled to its size.

#include <QConicalGradient>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <QTextStream>
#include <QtMath>

#include <cstdio>
#include <initializer_list>

namespace {

using Paint = void (*)(QPainter &);

// One row of the icons table. The file name is relative to the output folder and its ending also
// picks the format in save(); size is the side of the square picture in pixels. The paint function
// works in grid units whatever the size, because draw() scales the painter before calling it.
struct Icon
{
    const char *fileName;
    int size;
    Paint paint;
};

// Colours shared by several pictures, so a change to one of them shows in each icon that uses it:
// blue, for instance, fills the information badge, the download arrow and the server cylinders.
const QColor ink(0x37, 0x47, 0x4f);
const QColor blue(0x1e, 0x88, 0xe5);
const QColor green(0x2e, 0x9d, 0x3e);
const QColor red(0xd3, 0x2f, 0x2f);
const QColor amber(0xf9, 0xa8, 0x25);

// Round caps reach half the width beyond both end points, which the coordinates below allow for.
// The stem in paintInformation() runs from y 29 to 47 with width 8 and so covers 25 to 51, clear
// of the dot above it, which ends at 22.6.
QPen stroke(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void line(QPainter &p, const QColor &color, qreal width, QPointF from, QPointF to)
{
    p.setPen(stroke(color, width));
    p.drawLine(from, to);
}

void dot(QPainter &p, const QColor &color, QPointF centre, qreal radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, radius, radius);
}

// The brush is cleared because drawing helpers leave their pen and brush set on the painter. Code
// that draws directly must likewise set both first, or it inherits those of the shape before.
void polyline(QPainter &p, const QColor &color, qreal width, const QPolygonF &points)
{
    p.setPen(stroke(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(points);
}

// A width of 0 means no edge, and the edge colour is then ignored. It has to become NoPen, since
// Qt draws a pen of width 0 as a line one pixel wide at any scale.
void shape(QPainter &p, const QBrush &fill, const QColor &edge, qreal width, const QPainterPath &path)
{
    p.setPen(width > 0 ? stroke(edge, width) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawPath(path);
}

// Closing the path adds the edge from the last point back to the first, so callers list each
// corner once and the outline gets a proper join there.
QPainterPath polygonPath(const QPolygonF &points)
{
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

QPainterPath polygonPath(std::initializer_list<QPointF> points)
{
    return polygonPath(QPolygonF(QVector<QPointF>(points)));
}

QPainterPath rectPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

QPainterPath circlePath(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath roundedRectPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The positions are grid coordinates, not fractions of the shape, so they should match the top and
// bottom of what is filled; beyond them the end colours simply continue. The diamond's two parts
// use 12 to 26 and 26 to 56, the exact heights of their polygons.
QLinearGradient vertical(qreal top, qreal bottom, const QColor &upper, const QColor &lower)
{
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, upper);
    gradient.setColorAt(1, lower);
    return gradient;
}

// Six colours from violet to red at equal steps. Dividing by 5.0 matters: whole-number division
// would put the first five stops at 0. For spectrum(14, 56) the stops lie 8.4 units apart, at 14,
// 22.4, 30.8 and so on up to 56.
QLinearGradient spectrum(qreal left, qreal right)
{
    QLinearGradient gradient(left, 0, right, 0);
    const QColor colors[] = {QColor(0x7b, 0x1f, 0xa2), QColor(0x1e, 0x40, 0xe5), QColor(0x00, 0xa8, 0x6b),
                             QColor(0xf2, 0xd0, 0x00), QColor(0xf5, 0x7c, 0x00), QColor(0xd3, 0x2f, 0x2f)};
    for (int i = 0; i < 6; ++i)
        gradient.setColorAt(i / 5.0, colors[i]);
    return gradient;
}

QPolygonF star(QPointF centre, qreal outer, qreal inner, qreal rotation = 0)
{
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const qreal angle = qDegreesToRadians(rotation - 90 + i * 36.0);
        const qreal radius = i % 2 ? inner : outer;
        points << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    return points;
}

// A round badge with a soft highlight, the ground of the message and state icons.
void badge(QPainter &p, const QColor &color)
{
    // The highlight sits up and left of the disc's centre at (32, 32). The far rim is about 39.7
    // units from it, past the radius of 34, and there the plain colour continues.
    QRadialGradient gradient(QPointF(26, 22), 34);
    gradient.setColorAt(0, color.lighter(140));
    gradient.setColorAt(1, color);
    shape(p, gradient, color.darker(140), 2, circlePath({32, 32}, 28));
}

// The arms span a square of side 2 * half around the grid's centre; with half 10 they run between
// 22 and 42, plus the round caps.
void cross(QPainter &p, const QColor &color, qreal width, qreal half)
{
    line(p, color, width, {32 - half, 32 - half}, {32 + half, 32 + half});
    line(p, color, width, {32 + half, 32 - half}, {32 - half, 32 + half});
}

void check(QPainter &p, const QColor &color, qreal width)
{
    polyline(p, color, width, QPolygonF({{19, 33}, {28, 42}, {45, 23}}));
}

void paintQuestion(QPainter &p)
{
    badge(p, QColor(0x2f, 0x6f, 0xd6));
    QPainterPath hook;
    hook.moveTo(23, 23);
    // Qt measures angles anticlockwise from three o'clock, so the negative sweep goes clockwise.
    // The arc's circle has centre (32, 23) and radius 9: it starts at 180 degrees, exactly the
    // point (23, 23) moved to above, passes over the top and ends near (35.1, 31.5), from where
    // the line leads to the stem.
    hook.arcTo(QRectF(23, 14, 18, 18), 180, -250);
    hook.lineTo(32, 38);
    p.setPen(stroke(Qt::white, 7));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    dot(p, Qt::white, {32, 48}, 4.2);
}

void paintInformation(QPainter &p)
{
    badge(p, blue);
    dot(p, Qt::white, {32, 18}, 4.6);
    line(p, Qt::white, 8, {32, 29}, {32, 47});
}

void paintWarning(QPainter &p)
{
    shape(p, vertical(7, 54, QColor(0xff, 0xe0, 0x66), amber), QColor(0xc7, 0x7c, 0x02), 4,
          polygonPath({{32, 7}, {59, 54}, {5, 54}}));
    line(p, QColor(0x3a, 0x2a, 0x00), 6.5, {32, 22}, {32, 38});
    dot(p, QColor(0x3a, 0x2a, 0x00), {32, 46.5}, 3.8);
}

void paintCritical(QPainter &p)
{
    badge(p, red);
    cross(p, Qt::white, 7, 10);
}

void paintSuccess(QPainter &p)
{
    badge(p, green);
    check(p, Qt::white, 7);
}

void paintPlus(QPainter &p)
{
    badge(p, green);
    line(p, Qt::white, 7, {32, 18}, {32, 46});
    line(p, Qt::white, 7, {18, 32}, {46, 32});
}

void paintCancel(QPainter &p)
{
    shape(p, Qt::white, red, 6, circlePath({32, 32}, 26));
    cross(p, red, 6, 10);
}

void paintMatch(QPainter &p)
{
    shape(p, QColor(0xc8, 0xec, 0xc9), green, 3, roundedRectPath({6, 6, 52, 52}, 10));
    check(p, green, 7);
}

void paintNoMatch(QPainter &p)
{
    shape(p, QColor(0xf9, 0xd0, 0xd0), red, 3, roundedRectPath({6, 6, 52, 52}, 10));
    cross(p, red, 7, 11);
}

void paintSettings(QPainter &p)
{
    QPainterPath gear = circlePath({32, 32}, 19);
    // The tooth is described around the origin, pointing up, then turned and only after that moved
    // to the centre, since the transform called last acts first. It reaches inwards to 15 units
    // from the centre, inside the body's radius of 19, so each union leaves no gap. Uniting the
    // parts also lets one edge follow the whole gear, without lines where teeth meet body.
    for (int i = 0; i < 8; ++i) {
        QTransform turn;
        turn.translate(32, 32);
        turn.rotate(i * 45);
        gear = gear.united(turn.map(roundedRectPath({-5, -29, 10, 14}, 2)));
    }
    gear = gear.subtracted(circlePath({32, 32}, 8));
    shape(p, vertical(4, 60, QColor(0x90, 0xa4, 0xae), QColor(0x45, 0x5a, 0x64)), QColor(0x26, 0x32, 0x38), 2,
          gear);
}

void paintQualityControl(QPainter &p)
{
    shape(p, QColor(0x8d, 0x6e, 0x63), QColor(0x5d, 0x40, 0x37), 2, roundedRectPath({11, 8, 42, 53}, 5));
    shape(p, Qt::white, Qt::white, 0, roundedRectPath({16, 14, 32, 42}, 2));
    shape(p, QColor(0x9e, 0x9e, 0x9e), QColor(0x61, 0x61, 0x61), 1.5, roundedRectPath({23, 4, 18, 9}, 3));
    for (int row = 0; row < 3; ++row) {
        // The rows fall at y 23, 34 and 45, inside the white page that spans 14 to 56.
        const qreal y = 23 + row * 11;
        polyline(p, green, 3, QPolygonF({{19, y}, {22, y + 3}, {27, y - 3}}));
        line(p, QColor(0x90, 0xa4, 0xae), 3, {31, y}, {44, y});
    }
}

void paintKeyboard(QPainter &p)
{
    shape(p, QColor(0x45, 0x5a, 0x64), QColor(0x26, 0x32, 0x38), 2, roundedRectPath({3, 16, 58, 34}, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xec, 0xef, 0xf1));
    // Steps of 5.2 with keys 4.4 wide leave gaps of 0.8, and the tenth key ends at 58.2, inside
    // the case that ends at 61. The rows start at 20, 27 and 34, so the long key at 41 keeps the
    // same spacing as a fourth row.
    for (int row = 0; row < 3; ++row)
        for (int key = 0; key < 10; ++key)
            p.drawRoundedRect(QRectF(7 + key * 5.2, 20 + row * 7, 4.4, 5), 1, 1);
    p.drawRoundedRect(QRectF(17, 41, 30, 5), 1, 1);
}

void paintIlluminant(QPainter &p)
{
    for (int i = 0; i < 8; ++i) {
        if (i >= 2 && i <= 4)
            continue; // no rays into the lamp's base
        const qreal angle = qDegreesToRadians(i * 45.0);
        const QPointF direction(qCos(angle), -qSin(angle));
        line(p, QColor(0xff, 0xa0, 0x00), 3, QPointF(32, 25) + 18 * direction,
             QPointF(32, 25) + 23 * direction);
    }
    QRadialGradient glow(QPointF(28, 20), 18);
    glow.setColorAt(0, QColor(0xff, 0xfd, 0xe7));
    glow.setColorAt(1, QColor(0xfb, 0xc0, 0x2d));
    // Bulb and neck are united so that the edge runs once round both. The neck ends at 43 and the
    // base, drawn next, begins at 42, which hides the seam.
    shape(p, glow, QColor(0xe6, 0x9a, 0x00), 2,
          circlePath({32, 25}, 14).united(polygonPath({{25, 34}, {39, 34}, {37, 43}, {27, 43}})));
    shape(p, QColor(0x78, 0x90, 0x9c), QColor(0x45, 0x5a, 0x64), 1.5, roundedRectPath({26, 42, 12, 12}, 2));
    line(p, QColor(0x45, 0x5a, 0x64), 1.5, {26, 46}, {38, 46});
    line(p, QColor(0x45, 0x5a, 0x64), 1.5, {26, 50}, {38, 50});
    dot(p, QColor(0x45, 0x5a, 0x64), {32, 56}, 2.5);
}

void paintColorSample(QPainter &p)
{
    const QColor colors[] = {QColor(0xe5, 0x39, 0x35), QColor(0x43, 0xa0, 0x47), blue};
    const qreal angles[] = {-24, 0, 24};
    for (int i = 0; i < 3; ++i) {
        // Each card is turned about the common pivot (32, 58). Without save() and restore() the
        // moves and turns would add up from card to card. Later cards lie over earlier ones, and
        // the unturned middle card covers x 22 to 42 and y 6 to 50.
        p.save();
        p.translate(32, 58);
        p.rotate(angles[i]);
        shape(p, colors[i], Qt::white, 2, roundedRectPath({-10, -52, 20, 44}, 3));
        shape(p, Qt::white, Qt::white, 0, rectPath(QRectF(-8, -18, 16, 8)));
        p.restore();
    }
}

void paintDiamond(QPainter &p)
{
    const QColor edge(0x01, 0x57, 0x9b);
    shape(p, vertical(12, 26, QColor(0xb3, 0xe5, 0xfc), QColor(0x4f, 0xc3, 0xf7)), edge, 2,
          polygonPath({{20, 12}, {44, 12}, {56, 26}, {8, 26}}));
    shape(p, vertical(26, 56, QColor(0x29, 0xb6, 0xf6), QColor(0x02, 0x77, 0xbd)), edge, 2,
          polygonPath({{8, 26}, {56, 26}, {32, 56}}));
    // The facet lines are partly transparent, so the gradients below show through. Both sets meet
    // at (26, 26) and (38, 26) on the edge shared by the upper and lower parts; moving that edge
    // means changing all four shapes.
    const QColor facet(255, 255, 255, 170);
    polyline(p, facet, 1.5, QPolygonF({{20, 12}, {26, 26}, {32, 12}, {38, 26}, {44, 12}}));
    polyline(p, facet, 1.5, QPolygonF({{26, 26}, {32, 56}, {38, 26}}));
}

void paintDownload(QPainter &p)
{
    line(p, blue, 8, {32, 8}, {32, 32});
    // The head comes after the shaft and hides its round end, which reaches down to y 36 while the
    // head starts at 29.
    shape(p, blue, blue, 2, polygonPath({{17, 29}, {47, 29}, {32, 45}}));
    polyline(p, QColor(0x54, 0x6e, 0x7a), 6, QPolygonF({{8, 40}, {8, 56}, {56, 56}, {56, 40}}));
}

void paintCollection(QPainter &p)
{
    shape(p, QColor(0x90, 0xca, 0xf9), QColor(0x42, 0x80, 0xc0), 2, roundedRectPath({20, 6, 38, 30}, 4));
    shape(p, QColor(0x42, 0xa5, 0xf5), QColor(0x15, 0x65, 0xc0), 2, roundedRectPath({13, 15, 38, 30}, 4));
    shape(p, QColor(0x15, 0x65, 0xc0), QColor(0x0d, 0x47, 0xa1), 2, roundedRectPath({6, 24, 38, 30}, 4));
    shape(p, Qt::white, Qt::white, 0, polygonPath({{11, 49}, {21, 36}, {28, 44}, {32, 40}, {39, 49}}));
    dot(p, QColor(0xff, 0xeb, 0x3b), {34, 32}, 3);
}

void paintSpectrometer(QPainter &p)
{
    shape(p, vertical(4, 60, QColor(0x60, 0x7d, 0x8b), QColor(0x37, 0x47, 0x4f)), QColor(0x26, 0x32, 0x38), 2,
          roundedRectPath({16, 3, 32, 58}, 8));
    shape(p, QColor(0x10, 0x20, 0x27), QColor(0x10, 0x20, 0x27), 0, roundedRectPath({21, 9, 22, 17}, 2));
    QPainterPath curve;
    curve.moveTo(23, 22);
    curve.cubicTo(28, 8, 33, 26, 41, 13);
    // The pen takes its colour from a gradient that spans x 23 to 41, the same range as the curve,
    // so that the line shows every colour from end to end.
    p.setPen(QPen(QBrush(spectrum(23, 41)), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    dot(p, QColor(0xb0, 0xbe, 0xc5), {32, 34}, 4);
    dot(p, Qt::white, {32, 50}, 6.5);
    dot(p, QColor(0x21, 0x21, 0x21), {32, 50}, 4);
}

void paintCombinations(QPainter &p)
{
    // Multiplying makes overlaps darker, like inks laid over each other, while on the transparent
    // ground each disc keeps its own colour. Where the first two discs meet, (0, 188, 212) times
    // (236, 64, 122), divided by 255, gives about (0, 47, 101).
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    dot(p, QColor(0x00, 0xbc, 0xd4), {23, 24}, 16);
    dot(p, QColor(0xec, 0x40, 0x7a), {41, 24}, 16);
    dot(p, QColor(0xff, 0xeb, 0x3b), {32, 40}, 16);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void paintBookWithPen(QPainter &p)
{
    shape(p, QColor(0x6d, 0x4c, 0x41), QColor(0x4e, 0x34, 0x2e), 2,
          polygonPath({{3, 16}, {61, 16}, {61, 54}, {32, 59}, {3, 54}}));
    shape(p, Qt::white, QColor(0xbd, 0xbd, 0xbd), 1.5, polygonPath({{6, 13}, {31, 18}, {31, 55}, {6, 50}}));
    shape(p, Qt::white, QColor(0xbd, 0xbd, 0xbd), 1.5, polygonPath({{33, 18}, {58, 13}, {58, 50}, {33, 55}}));
    for (int i = 0; i < 4; ++i)
        line(p, QColor(0x90, 0xa4, 0xae), 1.8, QPointF(10, 24 + i * 7), QPointF(27, 27 + i * 7));
    // The nib is painted after the pen's body, to cover the round cap at its lower end.
    line(p, QColor(0xfb, 0x8c, 0x00), 6, {41, 42}, {58, 10});
    shape(p, QColor(0x26, 0x32, 0x38), QColor(0x26, 0x32, 0x38), 1, polygonPath({{38, 41}, {44, 44}, {38, 50}}));
}

void paintCharacterization(QPainter &p)
{
    QPainterPath flask;
    flask.moveTo(26, 6);
    flask.lineTo(38, 6);
    flask.lineTo(38, 22);
    flask.lineTo(55, 52);
    flask.quadTo(57, 58, 51, 58);
    flask.lineTo(13, 58);
    flask.quadTo(7, 58, 9, 52);
    flask.lineTo(26, 22);
    flask.closeSubpath();
    // The flask is drawn in three layers: the pale glass without an edge, the liquid, and the
    // outline last. An outline drawn with the glass would lose its inner half under the liquid.
    shape(p, QColor(0xe3, 0xf2, 0xfd), ink, 0, flask);
    p.save();
    // The liquid is a plain rectangle across the whole grid, cut to the flask by this clip. The
    // clip must be gone before the outline is drawn, or the half of its width outside the path
    // would be cut away too.
    p.setClipPath(flask);
    p.fillRect(QRectF(0, 36, 64, 28), vertical(36, 58, QColor(0xab, 0x47, 0xbc), QColor(0x30, 0x3f, 0x9f)));
    p.restore();
    dot(p, QColor(255, 255, 255, 200), {27, 47}, 2.5);
    dot(p, QColor(255, 255, 255, 200), {36, 42}, 1.8);
    shape(p, Qt::NoBrush, ink, 3, flask);
    line(p, ink, 3, {23, 6}, {41, 6});
}

void paintFolder(QPainter &p)
{
    shape(p, QColor(0xf9, 0xa8, 0x25), QColor(0xc1, 0x7a, 0x00), 2,
          polygonPath({{4, 12}, {24, 12}, {29, 18}, {60, 18}, {60, 54}, {4, 54}}));
    shape(p, vertical(24, 54, QColor(0xff, 0xe0, 0x82), QColor(0xff, 0xb3, 0x00)), QColor(0xc1, 0x7a, 0x00), 2,
          polygonPath({{4, 25}, {60, 25}, {60, 54}, {4, 54}}));
}

void paintChina(QPainter &p)
{
    shape(p, QColor(0xde, 0x29, 0x10), QColor(0xa0, 0x1c, 0x0a), 1, rectPath(QRectF(2, 12, 60, 40)));
    const QColor gold(0xff, 0xde, 0x00);
    shape(p, gold, gold, 0, polygonPath(star({14, 25}, 7.5, 2.9)));
    const QPointF small[] = {{24, 16}, {28, 21}, {28, 28}, {24, 33}};
    for (const QPointF &centre : small)
        shape(p, gold, gold, 0, polygonPath(star(centre, 2.6, 1.0, 20)));
}

void paintUnitedStates(QPainter &p)
{
    // Thirteen stripes share a height of 40, about 3.08 each, and even indexes are red, so the
    // first and last both are. The extra 0.05 makes neighbours overlap, as antialiased edges that
    // only touch would leave a faint seam. The blue field is 7 stripes high and thus ends exactly
    // on a stripe border, near y 33.5.
    const qreal stripe = 40.0 / 13;
    for (int i = 0; i < 13; ++i)
        p.fillRect(QRectF(2, 12 + i * stripe, 60, stripe + 0.05), i % 2 ? Qt::white : QColor(0xb2, 0x22, 0x34));
    p.fillRect(QRectF(2, 12, 26, 7 * stripe), QColor(0x3c, 0x3b, 0x6e));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column)
            shape(p, Qt::white, Qt::white, 0,
                  polygonPath(star(QPointF(5 + column * 5, 15 + row * 5), 1.8, 0.75)));
    shape(p, Qt::NoBrush, QColor(0x80, 0x80, 0x80), 1, rectPath(QRectF(2, 12, 60, 40)));
}

// Draws axes and curve for both curve icons, which differ in the axis colour and the ground put
// below beforehand. The two curve pieces meet at (42, 30) without a kink because the control
// points on either side, (32, 52) and (47, 19), lie on one straight line through it. Moving one of
// them calls for moving the other.
void spectralCurve(QPainter &p, const QColor &axes)
{
    polyline(p, axes, 3, QPolygonF({{10, 8}, {10, 54}, {58, 54}}));
    QPainterPath curve;
    curve.moveTo(14, 46);
    curve.cubicTo(22, 6, 32, 52, 42, 30);
    curve.cubicTo(47, 19, 52, 14, 56, 12);
    p.setPen(QPen(QBrush(spectrum(14, 56)), 4.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
}

void paintSpectralCurve(QPainter &p)
{
    spectralCurve(p, ink);
}

void paintSpectreCurve(QPainter &p)
{
    // The panel and then the grid lines, at y 42.5, 31 and 19.5, go first so that the axes and the
    // curve lie on top.
    shape(p, QColor(0x26, 0x32, 0x38), QColor(0x26, 0x32, 0x38), 0, roundedRectPath({2, 2, 60, 60}, 8));
    for (int i = 1; i < 4; ++i)
        line(p, QColor(0x54, 0x6e, 0x7a), 1, QPointF(10, 54 - i * 11.5), QPointF(58, 54 - i * 11.5));
    spectralCurve(p, QColor(0xec, 0xef, 0xf1));
}

void paintPlane(QPainter &p)
{
    shape(p, QColor(0x90, 0xca, 0xf9), QColor(0x15, 0x65, 0xc0), 2, polygonPath({{4, 28}, {60, 6}, {24, 37}}));
    shape(p, QColor(0x42, 0xa5, 0xf5), QColor(0x15, 0x65, 0xc0), 2, polygonPath({{24, 37}, {60, 6}, {36, 57}}));
    shape(p, QColor(0x15, 0x65, 0xc0), QColor(0x15, 0x65, 0xc0), 2, polygonPath({{24, 37}, {28, 51}, {32, 43}}));
}

// The logo doubles as the splash picture: opaque, with room below the wheel for the
// splash's messages.
void paintLogo(QPainter &p)
{
    // The inset of 0.5 puts the outer side of the pen, 1 unit wide, exactly on the picture's
    // border at 0 and 64; without it half the line would be cut off.
    shape(p, Qt::white, QColor(0xcf, 0xd8, 0xdc), 1, rectPath({0.5, 0.5, 63, 63}));
    for (int i = 0; i < 12; ++i) {
        p.setPen(QPen(Qt::white, 0.6));
        p.setBrush(QColor::fromHsv(i * 30, 210, 235));
        // drawPie() takes sixteenths of a degree, hence the factor 16. Hue and position advance
        // together by 30 degrees: slice 3 has hue 90 and starts at 90 degrees, the top of the
        // wheel.
        p.drawPie(QRectF(11, 7, 42, 42), i * 30 * 16, 30 * 16);
    }
    shape(p, Qt::white, Qt::white, 0, circlePath({32, 28}, 10));
    QPainterPath drop;
    drop.moveTo(32, 20);
    drop.cubicTo(36, 26, 38, 29, 38, 31);
    // The half circle has centre (32, 31) and radius 6. It starts at (38, 31), where the curve
    // before it ends, and runs clockwise through the lowest point, y 37, to (26, 31), from where
    // the last curve climbs back to the tip.
    drop.arcTo(QRectF(26, 25, 12, 12), 0, -180);
    drop.cubicTo(26, 29, 28, 26, 32, 20);
    shape(p, vertical(20, 37, QColor(0x42, 0xa5, 0xf5), QColor(0x15, 0x65, 0xc0)), Qt::white, 0, drop);
    line(p, QColor(0xb0, 0xbe, 0xc5), 1, {14, 54}, {50, 54});
}

void paintHelp(QPainter &p)
{
    const QPainterPath ring = circlePath({32, 32}, 27).subtracted(circlePath({32, 32}, 12));
    p.save();
    // The slices are full pies from the centre; the clip cuts the hole out of them. It is lifted
    // before the edge is drawn, which would otherwise lose the half of its width outside the ring.
    // Starting at 22 degrees centres the white slices almost exactly on the top, bottom, left and
    // right.
    p.setClipPath(ring);
    for (int i = 0; i < 8; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i % 2 ? QColor(Qt::white) : QColor(0xe5, 0x39, 0x35));
        p.drawPie(QRectF(3, 3, 58, 58), (22 + i * 45) * 16, 45 * 16);
    }
    p.restore();
    shape(p, Qt::NoBrush, QColor(0x9e, 0x9e, 0x9e), 2, ring);
}

// The first cut lies within the ellipse and the second bites into its lower left rim. Their
// centres are about 13.6 apart and their radii add up to 14, so the two cuts just run into each
// other; a small shift of either would separate them.
QPainterPath palettePath()
{
    QPainterPath palette;
    palette.addEllipse(QRectF(4, 10, 56, 44));
    return palette.subtracted(circlePath({19, 42}, 5)).subtracted(circlePath({8, 50}, 9));
}

void paintPalette(QPainter &p)
{
    shape(p, QColor(0xd7, 0xa8, 0x6e), QColor(0x8d, 0x6e, 0x63), 2, palettePath());
    const QColor paints[] = {QColor(0xe5, 0x39, 0x35), QColor(0xfd, 0xd8, 0x35), QColor(0x43, 0xa0, 0x47), blue,
                             QColor(0x8e, 0x24, 0xaa)};
    const QPointF places[] = {{19, 23}, {32, 18}, {45, 21}, {51, 33}, {41, 43}};
    for (int i = 0; i < 5; ++i)
        dot(p, paints[i], places[i], 5);
}

void paintPaletteWithBrush(QPainter &p)
{
    // The brush is laid over the complete palette, so changes to paintPalette() appear in both
    // icons.
    paintPalette(p);
    line(p, QColor(0x6d, 0x4c, 0x41), 5, {60, 4}, {40, 30});
    line(p, QColor(0x9e, 0x9e, 0x9e), 6, {40, 30}, {37, 34});
    shape(p, QColor(0xe5, 0x39, 0x35), QColor(0xb7, 0x1c, 0x1c), 1,
          polygonPath({{34, 33}, {40, 37}, {33, 45}, {30, 42}}));
}

// The upper two squares have one colour and the lower two differ from each other. The dividing
// line is 2 wide and lies in the gap from y 30 to 34, so it touches none of them.
void paintMetamerism(QPainter &p)
{
    const QColor same(0x9e, 0x7b, 0x5a);
    shape(p, same, Qt::white, 0, roundedRectPath({6, 6, 24, 24}, 3));
    shape(p, same, Qt::white, 0, roundedRectPath({34, 6, 24, 24}, 3));
    shape(p, QColor(0xb0, 0x6a, 0x48), Qt::white, 0, roundedRectPath({6, 34, 24, 24}, 3));
    shape(p, QColor(0x7b, 0x8a, 0x5a), Qt::white, 0, roundedRectPath({34, 34, 24, 24}, 3));
    line(p, ink, 2, {4, 32}, {60, 32});
}

void paintLabCross(QPainter &p)
{
    // The angle grows anticlockwise from the right, which puts red at the right, yellow at the
    // top, green at the left and blue at the bottom. The first and last stops must be the same
    // colour, or a hard seam would show where the circle closes.
    QConicalGradient hue(QPointF(32, 32), 0);
    hue.setColorAt(0.00, QColor(0xe5, 0x39, 0x35));
    hue.setColorAt(0.25, QColor(0xfd, 0xd8, 0x35));
    hue.setColorAt(0.50, QColor(0x43, 0xa0, 0x47));
    hue.setColorAt(0.75, blue);
    hue.setColorAt(1.00, QColor(0xe5, 0x39, 0x35));
    shape(p, hue, ink, 2, circlePath({32, 32}, 27));
    // A grey that fades to fully transparent at the rim is laid over the hues, so the centre looks
    // neutral and the colours gain strength outwards.
    QRadialGradient grey(QPointF(32, 32), 27);
    grey.setColorAt(0, QColor(0xee, 0xee, 0xee));
    grey.setColorAt(1, QColor(0xee, 0xee, 0xee, 0));
    shape(p, grey, ink, 0, circlePath({32, 32}, 27));
    line(p, ink, 2.5, {32, 2}, {32, 62});
    line(p, ink, 2.5, {2, 32}, {62, 32});
    shape(p, Qt::white, ink, 2, circlePath({42, 24}, 4));
}

void paintLineGraph(QPainter &p)
{
    polyline(p, ink, 3, QPolygonF({{8, 8}, {8, 56}, {58, 56}}));
    const QPolygonF points({{14, 46}, {25, 33}, {35, 40}, {46, 19}, {56, 26}});
    polyline(p, blue, 4, points);
    // The markers follow the line, so that their white fill hides it inside each ring.
    for (const QPointF &point : points)
        shape(p, Qt::white, blue, 2.5, circlePath(point, 3));
}

void paintSearch(QPainter &p)
{
    // The handle goes below the lens. Its round end comes no nearer than about 13.9 units to the
    // lens centre, under the opaque ring that covers 13 to 19; any further in and it would show
    // through the translucent glass.
    line(p, ink, 9, {39, 39}, {56, 56});
    shape(p, QColor(0xbb, 0xde, 0xfb, 200), ink, 6, circlePath({26, 26}, 16));
}

void paintChip(QPainter &p)
{
    const QColor gold(0xc9, 0xa2, 0x27);
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    for (int i = 0; i < 4; ++i) {
        // One offset serves all four sides. The pins start at 19.5, 26.5, 33.5 and 40.5 and are 4
        // wide, so the row ends at 44.5 and is centred on 32. Their inner ends reach 4 units under
        // the body, which is drawn afterwards.
        const qreal at = 19.5 + i * 7;
        p.drawRect(QRectF(at, 6, 4, 12));
        p.drawRect(QRectF(at, 46, 4, 12));
        p.drawRect(QRectF(6, at, 12, 4));
        p.drawRect(QRectF(46, at, 12, 4));
    }
    shape(p, QColor(0x26, 0x32, 0x38), QColor(0x10, 0x10, 0x10), 1.5, roundedRectPath({14, 14, 36, 36}, 4));
    shape(p, QColor(0x45, 0x5a, 0x64), QColor(0x45, 0x5a, 0x64), 0, roundedRectPath({23, 23, 18, 18}, 2));
    dot(p, QColor(0x90, 0xa4, 0xae), {19, 19}, 2);
}

void paintPuzzle(QPainter &p)
{
    QPainterPath piece = roundedRectPath({12, 16, 34, 34}, 3);
    // Knobs are united on the top and right, sockets cut from the left and bottom, all as one path
    // so that a single edge and gradient cover the piece.
    piece = piece.united(circlePath({29, 12}, 6.5)).united(circlePath({50, 33}, 6.5));
    piece = piece.subtracted(circlePath({12, 33}, 6)).subtracted(circlePath({29, 50}, 6));
    shape(p, vertical(6, 56, QColor(0x9c, 0xcc, 0x65), QColor(0x55, 0x8b, 0x2f)), QColor(0x33, 0x69, 0x1e), 2,
          piece);
}

void paintBucket(QPainter &p)
{
    p.setPen(stroke(QColor(0x60, 0x7d, 0x8b), 3));
    p.setBrush(Qt::NoBrush);
    // The arc ends at (13, 24) and (51, 24), the upper corners of the body, which is drawn next
    // and covers the ends together with the rim.
    p.drawArc(QRectF(13, 4, 38, 40), 0, 180 * 16);
    shape(p, vertical(24, 58, QColor(0xb0, 0xbe, 0xc5), QColor(0x78, 0x90, 0x9c)), QColor(0x45, 0x5a, 0x64), 2,
          polygonPath({{13, 24}, {51, 24}, {46, 58}, {18, 58}}));
    shape(p, QColor(0x90, 0xa4, 0xae), QColor(0x45, 0x5a, 0x64), 2, [] {
        QPainterPath rim;
        rim.addEllipse(QRectF(13, 18, 38, 12));
        return rim;
    }());
    QPainterPath paint;
    paint.addEllipse(QRectF(16, 20, 32, 8));
    // The drip starts at y 25, inside the ellipse of paint, so the union has no gap and no edge
    // line across the joint. Its lower end is a half circle from (44, 38) to (38, 38).
    QPainterPath drip;
    drip.moveTo(38, 25);
    drip.lineTo(44, 25);
    drip.lineTo(44, 38);
    drip.arcTo(QRectF(38, 35, 6, 6), 0, -180);
    drip.closeSubpath();
    shape(p, QColor(0xe5, 0x39, 0x35), QColor(0xb7, 0x1c, 0x1c), 1, paint.united(drip));
}

// The argument top is the highest point of the lid, and the whole cylinder reaches down to top +
// 19. The lower arc sweeps anticlockwise from the left side through the bottom to the right. The
// lid comes after the body to cover its flat upper edge.
void cylinder(QPainter &p, qreal top, const QColor &color)
{
    QPainterPath body;
    body.moveTo(12, top + 5);
    body.lineTo(12, top + 14);
    body.arcTo(QRectF(12, top + 9, 40, 10), 180, 180);
    body.lineTo(52, top + 5);
    body.closeSubpath();
    shape(p, color, color.darker(150), 1.5, body);
    QPainterPath lid;
    lid.addEllipse(QRectF(12, top, 40, 10));
    shape(p, color.lighter(130), color.darker(150), 1.5, lid);
    dot(p, QColor(0x76, 0xff, 0x03), QPointF(45, top + 15), 1.8);
}

void paintDataServer(QPainter &p)
{
    // Painted from the bottom up, with tops at 38, 22 and 6. Each cylinder is 19 high but only 16
    // apart from the next, so it must come after the one below to stand on that one's lid.
    for (int i = 2; i >= 0; --i)
        cylinder(p, 6 + i * 16, blue);
}

void paintLabGraph(QPainter &p)
{
    p.setPen(Qt::NoPen);
    // Each gradient spans its own bar, so every bar shows its full colour range whatever its
    // height, and all end on the common base line at 54.
    p.setBrush(vertical(16, 54, QColor(0xf5, 0xf5, 0xf5), QColor(0x61, 0x61, 0x61)));
    p.drawRect(QRectF(13, 16, 11, 38));
    p.setBrush(vertical(28, 54, QColor(0xe5, 0x39, 0x35), QColor(0x43, 0xa0, 0x47)));
    p.drawRect(QRectF(28, 28, 11, 26));
    p.setBrush(vertical(10, 54, QColor(0xfd, 0xd8, 0x35), blue));
    p.drawRect(QRectF(43, 10, 11, 44));
    polyline(p, ink, 3, QPolygonF({{8, 6}, {8, 56}, {60, 56}}));
}

// Drives both the drawing and the resource list, so a new icon needs just a paint function and a
// row here. The names become resource paths exactly as written, spaces included, and must be
// unique, since a second file of the same name would replace the first.
const Icon icons[] = {
    {"003-Illuminant.png", 64, paintIlluminant},
    {"004-settings.png", 64, paintSettings},
    {"006-quality control.png", 64, paintQualityControl},
    {"007-keyboard.png", 64, paintKeyboard},
    {"008-question.png", 64, paintQuestion},
    {"009-warning.png", 64, paintWarning},
    {"010-information.png", 64, paintInformation},
    {"011-critical.png", 64, paintCritical},
    {"013-color-sample.png", 64, paintColorSample},
    {"014-diamond.png", 64, paintDiamond},
    {"015-download.png", 64, paintDownload},
    {"016-collection.png", 64, paintCollection},
    {"017-spectrometer.png", 64, paintSpectrometer},
    {"018-match.png", 64, paintMatch},
    {"019-no match.png", 64, paintNoMatch},
    {"020-formulation by combinations.png", 64, paintCombinations},
    {"021-writing-book-with-pen.png", 64, paintBookWithPen},
    {"023-characterization.png", 64, paintCharacterization},
    {"024-folder.png", 64, paintFolder},
    {"025-plus.png", 64, paintPlus},
    {"026-cancel.png", 64, paintCancel},
    {"027-success.png", 64, paintSuccess},
    {"028-china.png", 64, paintChina},
    {"029-united-states.png", 64, paintUnitedStates},
    {"030-spectral curve.png", 64, paintSpectralCurve},
    {"031-plane.png", 64, paintPlane},
    {"032-logo.png", 256, paintLogo},
    {"033-help.png", 64, paintHelp},
    {"035-color-palette.png", 64, paintPalette},
    {"036-color-palette .png", 64, paintPaletteWithBrush},
    {"037-metamerism.png", 64, paintMetamerism},
    {"038-labcross.png", 64, paintLabCross},
    {"040-line-graph.png", 64, paintLineGraph},
    {"041-search.png", 64, paintSearch},
    {"042-chip.png", 64, paintChip},
    {"043-puzzle.png", 64, paintPuzzle},
    {"Bucket.png", 64, paintBucket},
    {"SpectreCurve.ico", 48, paintSpectreCurve},
    {"data_server.ico", 48, paintDataServer},
    {"labgraph.ico", 48, paintLabGraph},
};

QImage draw(const Icon &icon)
{
    QImage image(icon.size, icon.size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before painting. The scale set
    // below maps the grid to the picture: 48 pixels give a factor of 0.75, and 256 give 4.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(icon.size / 64.0, icon.size / 64.0);
    icon.paint(painter);
    return image;
}

// QSaveFile writes to a temporary file and puts it in place only on commit(), so a failure leaves
// an existing picture as it was. The format must be given by name, because an image saved to a
// device has no file name to judge by; anything not ending in a lower-case .ico becomes PNG.
bool save(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    const QByteArray format = path.endsWith(QLatin1String(".ico")) ? "ICO" : "PNG";
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format.constData()))
        return false;
    return file.commit();
}

// The entries are bare file names, which the resource compiler looks up relative to the list, so
// the list must lie in the same folder as the pictures. An entry is then reached as :/Resource/
// followed by its name.
bool writeResourceList(const QDir &folder)
{
    QSaveFile file(folder.filePath(QStringLiteral("Resource.qrc")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/Resource\">\n";
    for (const Icon &icon : icons)
        out << "    <file>" << QString::fromUtf8(icon.fileName).toHtmlEscaped() << "</file>\n";
    out << "</qresource>\n</RCC>\n";
    // The stream keeps text in its own buffer. Without the flush, the status would be read and the
    // file committed before the last text had reached it.
    out.flush();
    return out.status() == QTextStream::Ok && file.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    // Comes before the argument check because it removes the options Qt itself understands from
    // argc and argv, so only the program's own arguments are counted.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: IconPainter <output folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the folder along with any missing parents, and also succeeds if it is there already.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "IconPainter: cannot create %s\n", argv[1]);
        return 1;
    }
    // The first failure ends the run with status 1 and leaves the pictures already written in
    // place. The resource list is written last, so a new one appears only once every picture it
    // names has been saved.
    for (const Icon &icon : icons) {
        if (!save(draw(icon), folder.filePath(QString::fromUtf8(icon.fileName)))) {
            std::fprintf(stderr, "IconPainter: cannot write %s\n", icon.fileName);
            return 1;
        }
    }
    return writeResourceList(folder) ? 0 : 1;
}
