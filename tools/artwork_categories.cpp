// The pictures of the 26 common-word categories (content/common_categories.tsv),
// assets/images/CommonWords/<category>.png, 60 x 60 each.
//
// The app tints them with its red (the tint multiplies), so they are drawn in white:
// solid glyphs with their inner detail cut out and secondary parts in translucent
// white. All of them share one grid: the glyph keeps within 4..57, strokes are `line`
// wide, cut-out detail `cut` wide, gaps between overlapping parts `gap` wide, corners
// rounded by `corner`.
#include "artwork_ornaments.h"

#include <QPainter>
#include <QImage>
#include <QTransform>
#include <QtMath>

#include <vector>

namespace varnelle::artwork {

using namespace ornaments;

namespace {

constexpr qreal grid = 60;    // the units every icon is drawn in
constexpr qreal line = 4.2;   // outlines and limbs drawn as strokes
constexpr qreal cut = 2.4;    // detail cut out of a glyph
constexpr qreal gap = 2.2;    // the clear space round a part lying over another
constexpr qreal corner = 1.6; // rounding of the convex corners of polygons
constexpr qreal secondary = 0.45; // opacity of secondary parts

// --- Building shapes --------------------------------------------------------------
//
// Shapes are painted one by one, never merged by path operations (which would flatten
// their curves): a shape is a path, filled or not, and a round-jointed pen along it
// that widens it (round corners) or draws it (strokes).

struct Shape {
    QPainterPath path;
    qreal pen = 0;     // width of the round pen along the path; 0: none
    bool fill = true;  // the inside of the path
};
using Shapes = std::vector<Shape>;

QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    for (const QPointF &p : points)
        path.elementCount() ? path.lineTo(p) : path.moveTo(p);
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path = polyline(points);
    path.closeSubpath();
    return path;
}

// A filled area, its convex corners rounded by `round`.
Shape area(const QPainterPath &path, qreal round = 0)
{
    return {path, 2 * round, true};
}

// A stroke of `width` along a path, with round ends.
Shape stroke(const QPainterPath &path, qreal width = line)
{
    return {path, width, false};
}

Shape bar(std::initializer_list<QPointF> points, qreal width = line)
{
    return stroke(polyline(points), width);
}

Shape circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return area(path);
}

Shape ellipse(QPointF centre, qreal rx, qreal ry, qreal degrees = 0)
{
    QPainterPath path;
    path.addEllipse(QPointF(0, 0), rx, ry);
    return area(QTransform().translate(centre.x(), centre.y()).rotate(degrees).map(path));
}

Shape box(qreal left, qreal top, qreal right, qreal bottom, qreal radius)
{
    return area(roundedShape(QRectF(QPointF(left, top), QPointF(right, bottom)), radius));
}

// The shape grown by `by` all round.
Shape grown(Shape shape, qreal by)
{
    shape.pen += 2 * by;
    return shape;
}

Shape mapped(const QTransform &transform, Shape shape)
{
    shape.path = transform.map(shape.path);
    return shape;
}

// A five-pointed star with round points.
Shape roundStar(QPointF centre, qreal outer)
{
    return area(starShape(centre, outer - corner, (outer - corner) * 0.45, 5), corner);
}

// --- Drawing an icon -------------------------------------------------------------

// An icon is a list of steps carried out in order: solid white (shaded from its top
// down like the app's other tinted icons), translucent white, or a cut that clears
// what lies under it.
class Icon {
public:
    void solid(const Shapes &shapes) { steps.push_back({shapes, Step::Solid}); }
    void soft(const Shapes &shapes) { steps.push_back({shapes, Step::Soft}); }
    void clear(const Shapes &shapes) { steps.push_back({shapes, Step::Clear}); }
    void solid(const Shape &shape) { solid(Shapes{shape}); }
    void soft(const Shape &shape) { soft(Shapes{shape}); }
    void clear(const Shape &shape) { clear(Shapes{shape}); }
    // Clears the shapes and `gap` round them, so that a part laid there next stands free.
    void clearRound(const Shapes &shapes)
    {
        Shapes wider;
        for (const Shape &shape : shapes)
            wider.push_back(grown(shape, gap));
        clear(wider);
    }
    void clearRound(const Shape &shape) { clearRound(Shapes{shape}); }
    // Lays the shapes over what is there, with a gap round them.
    void over(const Shapes &shapes)
    {
        clearRound(shapes);
        solid(shapes);
    }
    void over(const Shape &shape) { over(Shapes{shape}); }
    // Moves the whole icon, to centre it in the grid.
    void shift(QPointF by) { offset = by; }

    void paint(QPainter &painter, const QSizeF &size) const
    {
        painter.save();
        painter.scale(size.width() / grid, size.height() / grid);
        painter.translate(offset);
        // the shading runs from the top of the solid parts to their bottom
        QRectF ink;
        for (const Step &step : steps)
            if (step.kind == Step::Solid)
                for (const Shape &shape : step.shapes)
                    ink |= shape.path.boundingRect().adjusted(-shape.pen / 2, -shape.pen / 2, shape.pen / 2, shape.pen / 2);
        const QBrush shaded = tintableFill(ink);
        for (const Step &step : steps) {
            if (step.kind == Step::Soft) {
                // on a layer of its own, so that overlapping shapes do not add up
                QImage layer(painter.device()->width(), painter.device()->height(),
                             QImage::Format_ARGB32_Premultiplied);
                layer.fill(Qt::transparent);
                QPainter onLayer(&layer);
                onLayer.setRenderHints(painter.renderHints());
                onLayer.setTransform(painter.transform());
                paintShapes(onLayer, step.shapes, QColor(Qt::white));
                onLayer.end();
                painter.save();
                painter.resetTransform();
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                painter.setOpacity(secondary);
                painter.drawImage(0, 0, layer);
                painter.restore();
                continue;
            }
            painter.setCompositionMode(step.kind == Step::Clear ? QPainter::CompositionMode_DestinationOut
                                                                : QPainter::CompositionMode_SourceOver);
            paintShapes(painter, step.shapes, step.kind == Step::Clear ? QBrush(Qt::black) : shaded);
        }
        painter.restore();
    }

private:
    struct Step {
        Shapes shapes;
        enum Kind { Solid, Soft, Clear } kind;
    };
    std::vector<Step> steps;
    QPointF offset;

    static void paintShapes(QPainter &painter, const Shapes &shapes, const QBrush &brush)
    {
        for (const Shape &shape : shapes) {
            if (shape.fill)
                painter.fillPath(shape.path, brush);
            if (shape.pen > 0)
                painter.strokePath(shape.path, QPen(brush, shape.pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }
};

// --- The icons -------------------------------------------------------------------

// 1 Numbers: "123" cut out of a tile.
Icon numbers()
{
    Icon icon;
    icon.solid(box(5, 13, 55, 47, 6));
    icon.clear(area(centredText(QStringLiteral("123"), titleFont(27), QPointF(30, 30))));
    return icon;
}

// A figure: a head above round shoulders that stand on `bottom`.
Shapes figure(QPointF head, qreal radius, qreal shoulders, qreal bottom)
{
    const qreal top = head.y() + radius + 2.2, left = head.x() - shoulders, right = head.x() + shoulders;
    const qreal r = shoulders * 0.9;
    QPainterPath body(QPointF(left, bottom));
    body.lineTo(left, top + r);
    body.arcTo(QRectF(left, top, 2 * r, 2 * r), 180, -90);
    body.lineTo(right - r, top);
    body.arcTo(QRectF(right - 2 * r, top, 2 * r, 2 * r), 90, -90);
    body.lineTo(right, bottom);
    body.closeSubpath();
    return {circle(head, radius), area(body)};
}

// 2 Family: two parents and a child in front of them.
Icon family()
{
    Icon icon;
    icon.solid(figure({17, 13}, 6.2, 10, 52));
    icon.solid(figure({43, 13}, 6.2, 10, 52));
    icon.over(figure({30, 30.5}, 5, 7.4, 54));
    return icon;
}

// 3 Time: a clock face with its hands at ten past ten.
Icon timeOfDay()
{
    Icon icon;
    const QPointF c(30, 30);
    icon.solid(circle(c, 25));
    icon.clear(area(annulus(c, 20.6, 21.8)));
    for (int hour = 0; hour < 12; ++hour) {
        const qreal length = hour % 3 == 0 ? 4.2 : 2.2;
        icon.clear(bar({onCircle(c, 18.4, hour * 30.0), onCircle(c, 18.4 - length, hour * 30.0)},
                       hour % 3 ? 1.4 : 2.0));
    }
    icon.clear(bar({onCircle(c, 11, 300), c, onCircle(c, 14.5, 60)}, 3.2));
    icon.clear(circle(c, 2.6));
    return icon;
}

// A calendar page: the sheet with its two binding rings; the cells of the page are
// the caller's.
void calendar(Icon &icon)
{
    icon.solid(box(6, 11, 54, 54, 6));
    icon.clear(box(9, 22, 51, 51, 3));
    for (qreal x : {19.0, 41.0})
        icon.over(box(x - 2.6, 5, x + 2.6, 16.5, 2.6));
}

// 4 Days of the week: a calendar of seven days a row, one day marked.
Icon daysOfTheWeek()
{
    Icon icon;
    calendar(icon);
    for (int row = 0; row < 4; ++row)
        for (int day = 0; day < 7; ++day) {
            const QPointF c(12.9 + day * 5.7, 26.6 + row * 6.6);
            icon.solid(row == 2 && day == 4 ? circle(c, 3.3)
                                            : box(c.x() - 1.8, c.y() - 1.8, c.x() + 1.8, c.y() + 1.8, 0.8));
        }
    return icon;
}

// 5 Colours: a painter's palette with its thumb hole and four wells of paint.
Icon colours()
{
    Icon icon;
    QPainterPath palette;
    palette.moveTo(30, 7);
    palette.cubicTo(45, 7, 56, 16, 56, 29);
    palette.cubicTo(56, 39, 49, 44, 42, 42);
    palette.cubicTo(37, 40.5, 34, 43, 35, 47);
    palette.cubicTo(36.5, 52, 33, 54, 28, 54);
    palette.cubicTo(14, 54, 4, 44, 4, 30);
    palette.cubicTo(4, 16, 15, 7, 30, 7);
    icon.solid(area(palette));
    icon.clear(ellipse({43.5, 31.5}, 4.4, 3.6, -20));
    for (const QPointF &well : {QPointF(15.5, 36), QPointF(14.5, 23.5), QPointF(24.5, 15.5), QPointF(37.5, 15.5)})
        icon.clear(circle(well, 4.3));
    return icon;
}

// 6 Body parts: an open hand.
Icon bodyParts()
{
    Icon icon;
    const qreal finger = 6.4, pitch = 7.6, left = 15.5;
    const qreal tops[] = {15, 10.5, 11.5, 16.5};
    Shapes hand = {box(left, 27, left + 3 * pitch + finger, 55, 9.5), bar({{17.5, 44}, {7.5, 31.5}}, finger + 0.4)};
    for (int i = 0; i < 4; ++i) {
        const qreal x = left + finger / 2 + i * pitch;
        hand.push_back(bar({{x, tops[i]}, {x, 34}}, finger));
    }
    icon.solid(hand);
    // the clefts between the fingers reach into the palm, and the thumb's joint
    for (int i = 1; i < 4; ++i) {
        const qreal x = left + i * pitch - (pitch - finger) / 2;
        icon.clear(bar({{x, 20}, {x, i == 2 ? 30.0 : 29.0}}, pitch - finger));
    }
    icon.clear(bar({{16.5, 38.5}, {12, 32.5}}, 1.2));
    icon.shift({5.5, -0.5});
    return icon;
}

// 7 Food and drink: a plate between a fork and a knife.
Icon foodAndDrink()
{
    Icon icon;
    const QPointF c(30, 31);
    icon.solid(circle(c, 16.5));
    icon.clear(area(annulus(c, 10.4, 12)));
    // the fork: three tines on a neck, then the handle
    for (qreal x : {5.8, 8.5, 11.2})
        icon.solid(bar({{x, 8}, {x, 17}}, 1.7));
    icon.solid(area(polygon({{5.8, 16}, {11.2, 16}, {10, 22}, {7, 22}}), 0.8));
    icon.solid(bar({{8.5, 21}, {8.5, 52}}, 3.4));
    // the knife: a blade rounded at its back, then the handle
    QPainterPath blade;
    blade.moveTo(50.5, 31);
    blade.lineTo(50.5, 13);
    blade.cubicTo(50.5, 9, 53, 7.5, 55, 7.5);
    blade.lineTo(55, 31);
    blade.closeSubpath();
    icon.solid(area(blade, 0.6));
    icon.solid(bar({{52.6, 30}, {52.6, 52}}, 3.4));
    return icon;
}

// 8 Fruit: an apple with its stem and a leaf.
Icon fruit()
{
    Icon icon;
    QPainterPath apple;
    apple.moveTo(30, 21);
    apple.cubicTo(35, 16.5, 51, 15.5, 51.5, 32);
    apple.cubicTo(52, 44, 44.5, 54.5, 37.5, 54.5);
    apple.cubicTo(34, 54.5, 33, 52.8, 30, 52.8);
    apple.cubicTo(27, 52.8, 26, 54.5, 22.5, 54.5);
    apple.cubicTo(15.5, 54.5, 8, 44, 8.5, 32);
    apple.cubicTo(9, 15.5, 25, 16.5, 30, 21);
    icon.solid(area(apple));
    QPainterPath stem(QPointF(30, 22));
    stem.cubicTo(30, 16, 30.5, 11, 33, 6.5);
    icon.solid(stroke(stem, 3.4));
    QPainterPath leaf(QPointF(34, 15));
    leaf.cubicTo(36, 7, 43, 4.5, 50, 5.5);
    leaf.cubicTo(48, 13, 41, 16.5, 34, 15);
    icon.over(area(leaf));
    QPainterPath shine(QPointF(15, 39));
    shine.cubicTo(13.5, 33, 15, 27.5, 19.5, 25.5);
    icon.clear(stroke(shine, cut));
    return icon;
}

// 9 Vegetables: a carrot with its leaves.
Icon vegetables()
{
    // drawn along the x axis from its top (0) to its tip, then laid aslant
    Icon icon;
    const QTransform place = QTransform().translate(35, 24.7).rotate(135).scale(0.9, 0.9);
    QPainterPath root;
    root.moveTo(0, -8.5);
    root.cubicTo(14, -7.8, 34, -3.5, 42, -0.9);
    root.quadTo(44, 0, 42, 0.9);
    root.cubicTo(34, 3.5, 14, 7.8, 0, 8.5);
    root.cubicTo(-5, 8.5, -5, -8.5, 0, -8.5);
    icon.solid(mapped(place, area(root)));
    for (const auto &[x, y, length] : {std::tuple{9.0, -8.5, 5.5}, std::tuple{18.0, 7.2, 5.0},
                                       std::tuple{26.0, -5.0, 4.0}, std::tuple{33.0, 3.0, 2.8}}) {
        const qreal inward = y < 0 ? 1 : -1;
        icon.clear(mapped(place, bar({{x, y - inward * 2}, {x + 1.2, y + inward * length}}, 1.8)));
    }
    // three leaves fanning out of the top
    for (const qreal degrees : {-38.0, 0.0, 38.0}) {
        QPainterPath leaf(QPointF(0, 0));
        leaf.cubicTo(-4, -5, -10, -5.5, -16, -3.2);
        leaf.cubicTo(-10, 2.5, -4, 3, 0, 0);
        icon.solid(mapped(QTransform(place).translate(-4.5, 0).rotate(degrees), area(leaf)));
    }
    return icon;
}

// 10 Animals: a paw print.
Icon animals()
{
    Icon icon;
    QPainterPath pad;
    pad.moveTo(30, 30);
    pad.cubicTo(37, 30, 47, 40, 47, 47);
    pad.cubicTo(47, 53, 42, 55, 37, 54);
    pad.cubicTo(33, 53, 27, 53, 23, 54);
    pad.cubicTo(18, 55, 13, 53, 13, 47);
    pad.cubicTo(13, 40, 23, 30, 30, 30);
    icon.solid({area(pad), ellipse({10.5, 29}, 5.2, 6.8, -25), ellipse({22, 15.5}, 5.6, 7.6, -8),
                ellipse({38, 15.5}, 5.6, 7.6, 8), ellipse({49.5, 29}, 5.2, 6.8, 25)});
    return icon;
}

// 11 Birds: a small bird perched on a branch.
Icon birds()
{
    Icon icon;
    icon.soft(bar({{6, 51}, {54, 49}}, 3.4));
    QPainterPath bird;
    bird.moveTo(22, 9);                       // crown
    bird.cubicTo(28, 9, 31, 13, 31, 18.5);    // nape
    bird.cubicTo(36, 20, 43, 22, 49, 22);     // back
    bird.lineTo(55.5, 19.5);                  // tail, upper edge
    bird.lineTo(52, 28.5);
    bird.cubicTo(48, 38, 40, 44, 29, 44);     // rump and belly
    bird.cubicTo(19, 44, 13, 37, 13, 28);     // breast
    bird.cubicTo(13, 23, 14, 20.5, 14.5, 18); // throat
    bird.lineTo(6, 16.5);                     // beak, lower edge
    bird.lineTo(14, 12.5);
    bird.cubicTo(15.5, 10.5, 18.5, 9, 22, 9);
    icon.solid(area(bird, 0.8));
    icon.clear(circle({21.5, 16}, 1.9));
    QPainterPath wing(QPointF(25, 23));
    wing.cubicTo(19, 25, 20, 36, 30, 37.5);
    wing.cubicTo(37, 38.5, 43, 35, 48, 28.5);
    wing.cubicTo(40, 28, 32, 24, 25, 23);
    icon.clear(stroke(wing, 2));
    for (qreal x : {26.0, 33.0})
        icon.solid(bar({{x, 43}, {x - 1.5, 50}}, 2.2));
    return icon;
}

// 12 Nature: a snowy mountain and a fainter one behind it, a pine tree before them.
Icon nature()
{
    Icon icon;
    icon.soft(area(polygon({{42, 21}, {54.5, 51}, {31, 51}}), corner));
    icon.solid(area(polygon({{26, 12}, {48, 51}, {6, 51}}), corner));
    icon.clear(bar({{16, 23.5}, {19.6, 23.5}, {23, 26.5}, {26, 23.8}, {29.2, 26.5}, {32.4, 23.5}, {36, 23.5}}, 2));
    icon.over({area(polygon({{15, 26}, {22.5, 38}, {18.5, 38}, {24, 47}, {6, 47}, {11.5, 38}, {7.5, 38}}), 0.9),
               bar({{15, 46}, {15, 54}}, 3.4)});
    return icon;
}

// 13 House and home: a house with its roof, chimney and door.
Icon houseAndHome()
{
    Icon icon;
    icon.solid(area(polygon({{14, 30}, {30, 16.5}, {46, 30}, {46, 53}, {14, 53}})));
    icon.solid(box(40, 9, 46.5, 24, 1.5));
    icon.over(bar({{7, 30}, {30, 9.5}, {53, 30}}, 5.2));
    icon.clear(box(25, 37, 35, 60, 3.5));
    return icon;
}

// 14 Weather: the sun behind a cloud.
Icon weather()
{
    Icon icon;
    const QPointF sun(37, 21);
    icon.solid(circle(sun, 9));
    for (const qreal degrees : {-45.0, 0.0, 45.0, 90.0})
        icon.solid(bar({onCircle(sun, 12.6, degrees), onCircle(sun, 16.2, degrees)}, 3.2));
    icon.over({circle({20, 37}, 9.5), circle({32, 31.5}, 11.5), circle({44, 38.5}, 8.5), box(10.5, 34, 52.5, 47, 6.5)});
    icon.shift({-2.5, 5});
    return icon;
}

// 15 Clothes: a shirt with short sleeves.
Icon clothes()
{
    Icon icon;
    icon.solid(area(polygon({{22.5, 9}, {30, 15.5}, {37.5, 9}, {47.5, 12}, {53.5, 23}, {46.5, 28.5}, {45, 26.5},
                             {45, 53}, {15, 53}, {15, 26.5}, {13.5, 28.5}, {6.5, 23}, {12.5, 12}}),
                    corner));
    for (qreal side : {-1.0, 1.0})
        icon.clear(bar({{30 + side * 15, 27.5}, {30 + side * 12.5, 13.5}}, 1.8));
    icon.clear(bar({{23.5, 9.5}, {30, 15.2}, {36.5, 9.5}}, 1.8));
    return icon;
}

// 16 Professions: a briefcase.
Icon professions()
{
    Icon icon;
    icon.solid(stroke(roundedShape(QRectF(21.5, 9.5, 17, 9.5), 3.5), 3.6));
    icon.solid(box(5, 17, 55, 52, 6));
    icon.clear(bar({{5, 31.5}, {55, 31.5}}, cut));
    icon.over(box(26, 27, 34, 36, 2));
    return icon;
}

// 17 Places: a map pin over its shadow.
Icon places()
{
    Icon icon;
    icon.soft(ellipse({30, 53}, 13, 3.5));
    const QPointF c(30, 22.5);
    const qreal r = 16.5;
    QPainterPath pin;
    pin.moveTo(30, 53.5);
    pin.cubicTo(25, 46, c.x() - r, 35, c.x() - r, c.y());
    pin.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180, -180);
    pin.cubicTo(c.x() + r, 35, 35, 46, 30, 53.5);
    icon.solid(area(pin));
    icon.clear(circle(c, 6.5));
    return icon;
}

// 18 Common verbs: a runner.
Icon commonVerbs()
{
    Icon icon;
    icon.solid({circle({37.5, 10}, 5.8), bar({{33.5, 20.5}, {27, 34.5}}, 7),
                bar({{21, 27.5}, {28, 19.5}, {36.5, 21}, {41, 28.5}, {47, 29}}),
                bar({{27, 34.5}, {36, 40}, {34, 52.5}, {38, 53}}), bar({{27, 34.5}, {20.5, 44}, {10, 43}})});
    icon.soft({bar({{6, 21}, {15, 21}}, 3), bar({{4, 29}, {14, 29}}, 3), bar({{6, 37}, {13, 37}}, 3)});
    icon.shift({4, 0});
    return icon;
}

// 19 Adjectives: a big star and a small one, bright and faint.
Icon adjectives()
{
    Icon icon;
    icon.solid(roundStar({24, 31}, 19.5));
    icon.soft(roundStar({46, 41}, 9.5));
    icon.solid(area(starShape({46, 14}, 6, 1.6, 4), 0.5));
    icon.shift({0, 2});
    return icon;
}

// 20 Feelings: a smiling face.
Icon feelings()
{
    Icon icon;
    icon.solid(circle({30, 30}, 25));
    icon.clear({ellipse({21.5, 23.5}, 3, 4.2), ellipse({38.5, 23.5}, 3, 4.2)});
    QPainterPath smile(QPointF(16.5, 33.5));
    smile.cubicTo(20, 45, 40, 45, 43.5, 33.5);
    icon.clear(stroke(smile, 3.6));
    return icon;
}

// 21 School: a graduate's cap with its tassel.
Icon school()
{
    Icon icon;
    QPainterPath cap;
    cap.moveTo(15, 25);
    cap.lineTo(15, 37.5);
    cap.cubicTo(15, 42, 22, 45.5, 30, 45.5);
    cap.cubicTo(38, 45.5, 45, 42, 45, 37.5);
    cap.lineTo(45, 25);
    cap.closeSubpath();
    icon.solid(area(cap));
    icon.over(area(polygon({{30, 9.5}, {54.5, 20}, {30, 30.5}, {5.5, 20}}), 1.2));
    icon.solid(bar({{49.5, 22.5}, {49.5, 37}}, 1.8));
    icon.solid(area(polygon({{49.5, 35}, {52.5, 45}, {46.5, 45}}), 1));
    icon.shift({0, 3});
    return icon;
}

// 22 Travel: an aeroplane climbing to the upper right.
Icon travel()
{
    // drawn nose up about the origin, then turned
    Icon icon;
    QPainterPath plane;
    plane.moveTo(0, -26);
    plane.cubicTo(3.2, -26, 3.8, -21, 3.8, -16);
    plane.lineTo(3.8, -6);
    plane.lineTo(22, 5);
    plane.lineTo(22, 10);
    plane.lineTo(3.8, 4.5);
    plane.lineTo(3.5, 15);
    plane.lineTo(10, 20);
    plane.lineTo(10, 24.5);
    plane.lineTo(0, 21.5);
    plane.lineTo(-10, 24.5);
    plane.lineTo(-10, 20);
    plane.lineTo(-3.5, 15);
    plane.lineTo(-3.8, 4.5);
    plane.lineTo(-22, 10);
    plane.lineTo(-22, 5);
    plane.lineTo(-3.8, -6);
    plane.lineTo(-3.8, -16);
    plane.cubicTo(-3.8, -21, -3.2, -26, 0, -26);
    icon.solid(mapped(QTransform().translate(32.5, 27.5).rotate(45), area(plane, 1.1)));
    return icon;
}

// 23 Health: a heart with a pulse across it.
Icon health()
{
    Icon icon;
    QPainterPath heart;
    heart.moveTo(30, 17);
    heart.cubicTo(34, 9.5, 42, 7, 48, 9.5);
    heart.cubicTo(55, 12.5, 57.5, 21, 54.5, 28.5);
    heart.cubicTo(51, 37, 40, 45, 30, 53.5);
    heart.cubicTo(20, 45, 9, 37, 5.5, 28.5);
    heart.cubicTo(2.5, 21, 5, 12.5, 12, 9.5);
    heart.cubicTo(18, 7, 26, 9.5, 30, 17);
    icon.solid(area(heart));
    icon.clear(bar({{0, 29}, {18, 29}, {22, 22}, {28, 37}, {33, 18}, {38, 29}, {60, 29}}, cut));
    return icon;
}

// 24 Months: a calendar of the twelve months.
Icon months()
{
    Icon icon;
    calendar(icon);
    for (int row = 0; row < 3; ++row)
        for (int month = 0; month < 4; ++month) {
            const QPointF c(15.3 + month * 9.8, 28 + row * 8.6);
            icon.solid(box(c.x() - 3.6, c.y() - 2.9, c.x() + 3.6, c.y() + 2.9, 1.4));
        }
    return icon;
}

// 25 Technology: a laptop.
Icon technology()
{
    Icon icon;
    icon.solid(box(10, 10, 50, 40, 4));
    icon.clear(box(14, 14, 46, 36, 1.5));
    icon.soft(box(14, 14, 46, 36, 1.5));
    icon.solid(area(polygon({{6.5, 43}, {53.5, 43}, {51.5, 49}, {8.5, 49}}), 1.5));
    icon.clear(box(25, 41, 35, 44.5, 1.5));
    return icon;
}

// A speech bubble, its tail at the lower left or at the lower right.
Shapes bubble(const QRectF &body, bool tailLeft)
{
    const qreal x = tailLeft ? body.left() + 8 : body.right() - 8, d = tailLeft ? -1 : 1;
    return {area(roundedShape(body, 8)),
            area(polygon({{x - 4 * d, body.bottom() - 4}, {x + 3 * d, body.bottom() - 4}, {x + d * 2.5, body.bottom() + 7}}),
                 0.8)};
}

// 26 Everyday phrases: two speech bubbles, one answering the other.
Icon everydayPhrases()
{
    Icon icon;
    icon.soft(bubble(QRectF(QPointF(23, 6), QPointF(56, 29)), false));
    icon.over(bubble(QRectF(QPointF(4, 21), QPointF(41, 46)), true));
    icon.clear({circle({13.5, 33.5}, 2.5), circle({22.5, 33.5}, 2.5), circle({31.5, 33.5}, 2.5)});
    return icon;
}

template <Icon (*make)()>
void drawIcon(QPainter &painter, const QSizeF &size)
{
    make().paint(painter, size);
}

} // namespace

const std::vector<Picture> &categoryPictures()
{
    static const QSizeF size(grid, grid);
    static const std::vector<Picture> table = {
        {"assets/images/CommonWords/1", size, drawIcon<numbers>},
        {"assets/images/CommonWords/2", size, drawIcon<family>},
        {"assets/images/CommonWords/3", size, drawIcon<timeOfDay>},
        {"assets/images/CommonWords/4", size, drawIcon<daysOfTheWeek>},
        {"assets/images/CommonWords/5", size, drawIcon<colours>},
        {"assets/images/CommonWords/6", size, drawIcon<bodyParts>},
        {"assets/images/CommonWords/7", size, drawIcon<foodAndDrink>},
        {"assets/images/CommonWords/8", size, drawIcon<fruit>},
        {"assets/images/CommonWords/9", size, drawIcon<vegetables>},
        {"assets/images/CommonWords/10", size, drawIcon<animals>},
        {"assets/images/CommonWords/11", size, drawIcon<birds>},
        {"assets/images/CommonWords/12", size, drawIcon<nature>},
        {"assets/images/CommonWords/13", size, drawIcon<houseAndHome>},
        {"assets/images/CommonWords/14", size, drawIcon<weather>},
        {"assets/images/CommonWords/15", size, drawIcon<clothes>},
        {"assets/images/CommonWords/16", size, drawIcon<professions>},
        {"assets/images/CommonWords/17", size, drawIcon<places>},
        {"assets/images/CommonWords/18", size, drawIcon<commonVerbs>},
        {"assets/images/CommonWords/19", size, drawIcon<adjectives>},
        {"assets/images/CommonWords/20", size, drawIcon<feelings>},
        {"assets/images/CommonWords/21", size, drawIcon<school>},
        {"assets/images/CommonWords/22", size, drawIcon<travel>},
        {"assets/images/CommonWords/23", size, drawIcon<health>},
        {"assets/images/CommonWords/24", size, drawIcon<months>},
        {"assets/images/CommonWords/25", size, drawIcon<technology>},
        {"assets/images/CommonWords/26", size, drawIcon<everydayPhrases>},
    };
    return table;
}

} // namespace varnelle::artwork
