/*
 * Draws pictures with QPainter and writes them as PNG files, one for each scale variant.
 * writeArtwork() loads the fonts, pairs the entries of the pictures() table with the variants and
 * hands the jobs to writePictureFiles(), which renders and encodes on several threads and then
 * saves in order. renderPicture() scales the painter, so a drawing function works in the units of
 * its picture's size at any scale. The helpers build paths or paint with the painter they are
 * given, and drawing functions run on several threads at once, so they must not write to anything
 * shared.
 */
#include "artwork.h"

#include "fonts.h"
#include "media.h"
#include "tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QSaveFile>
#include <QtMath>

#include <atomic>
#include <thread>

namespace varnelle::artwork {

// Replaces the alpha, it does not multiply it. Callers that want to thin out a colour that is
// already translucent pass colour.alphaF() times a factor, as softShadow() does.
QColor withAlpha(QColor colour, qreal alpha) {
  colour.setAlphaF(float(alpha));
  return colour;
}

namespace {

// Colour between a and b, t = 0 giving a.
QColor mix(const QColor& a, const QColor& b, qreal t) {
  // Each channel moves on a straight line, alpha included. t is not clamped and has to stay within
  // 0 and 1, as fromRgbF() takes no channels outside that range for an ordinary colour.
  return QColor::fromRgbF(
      float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
      float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Angles run clockwise from straight up, because y grows downwards. With radius 10, 0 degrees
// gives cos(-90) = 0 and sin(-90) = -1, so the point lies 10 above the centre; 90 degrees lies 10
// to the right.
QPointF polar(QPointF centre, qreal radius, qreal degreesFromUp) {
  const qreal a = qDegreesToRadians(degreesFromUp - 90);
  return centre + QPointF(radius * std::cos(a), radius * std::sin(a));
}

}  // namespace

// --- Helpers ---------------------------------------------------------------

QPainterPath roundedShape(const QRectF& rect, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

// Walks 2 * points corners, outer and inner by turns, 180 / points degrees apart. For 8 points
// that is a corner every 22.5 degrees, the first an outer one at `rotation`.
QPainterPath starShape(QPointF centre, qreal outer, qreal inner, int points, qreal rotation) {
  QPainterPath path;
  for (int i = 0; i < 2 * points; ++i) {
    const QPointF p = polar(centre, i % 2 ? inner : outer, rotation + 180.0 * i / points);
    // The first corner has to be a moveTo, or the outline would begin with a line from the origin.
    i ? path.lineTo(p) : path.moveTo(p);
  }
  path.closeSubpath();
  return path;
}

// An inner corner lies on a side of a square, radius * cos(45) from the centre, and 22.5 degrees
// off the middle of that side, hence the division. The ratio is about 0.765: radius 82 gives inner
// corners at 62.8. One point faces straight up, so the points also face left, right and down,
// where neighbours in the lattice touch.
QPainterPath octagramShape(QPointF centre, qreal radius) {
  // Two squares, one turned by 45 degrees: the inner corners of the union
  // lie at radius * cos(45) / cos(22.5).
  return starShape(centre, radius, radius * 0.70710678 / 0.92387953, 8, 0);
}

QPainterPath rosetteShape(QPointF centre, qreal radius, int petals, qreal petalWidth) {
  QPainterPath rosette;
  for (int i = 0; i < petals; ++i) {
    const qreal angle = 360.0 * i / petals;
    const QPointF tip = polar(centre, radius, angle);
    // The distance of the curve's control point from the petal's axis. A quadratic curve gets only
    // halfway to it, so radius 100 and petalWidth 0.3 put the control points 30 out and make the
    // petal 15 wide on each side.
    const qreal bulge = radius * petalWidth;
    const QPointF mid = polar(centre, radius * 0.5, angle);
    // Taken around the origin, this is a plain offset at right angles to the petal.
    const QPointF side = polar({0, 0}, bulge, angle + 90);
    QPainterPath petal(centre);
    petal.quadTo(mid + side, tip);
    petal.quadTo(mid - side, centre);
    // Uniting the petals leaves one outline. Merely added to one path, they would show each
    // other's edges around the centre when stroked.
    rosette = rosette.united(petal);
  }
  return rosette;
}

// Builds a blur from twelve strokes along the outline, the widest and faintest first, which add up
// towards the shape. The caller paints the shape itself on top afterwards.
void softShadow(QPainter& painter, const QPainterPath& shape, qreal spread, QColor colour, QPointF offset) {
  painter.save();
  painter.setBrush(Qt::NoBrush);
  const QPainterPath moved = shape.translated(offset);
  const int rings = 12;
  for (int i = rings; i >= 1; --i) {
    const qreal t = qreal(i) / rings;
    // The alpha falls with the square of the distance: at i = 6 it is 0.25 * 0.35 = 0.0875 of the
    // colour's own, at i = 12 it is 0, so the shadow ends without an edge.
    QPen pen(withAlpha(colour, colour.alphaF() * (1 - t) * (1 - t) * 0.35));
    // Half of a stroke lies inside the outline, so a pen of 2 * spread * t reaches spread * t
    // outwards.
    pen.setWidthF(2 * spread * t);
    // Mitred joins would throw long spikes from the points of a star.
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPath(moved);
  }
  painter.fillPath(moved, withAlpha(colour, colour.alphaF() * 0.35));
  painter.restore();
}

void ornamentLattice(QPainter& painter, const QRectF& area, qreal cell, QColor colour) {
  // Eight-pointed stars whose side points touch, leaving crosses between
  // them; a ring in each star and a small diamond where four crosses meet.
  painter.save();
  // The first stars are centred on the area's corner and edges and hang over them, so they need
  // cutting.
  painter.setClipRect(area);
  QPen pen(colour);
  // Line width follows the cell, so the pattern looks the same at any size: a cell of 40 has lines
  // of 0.67 units.
  pen.setWidthF(cell / 60.0);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const qreal r = cell / 2;
  // One more than fits, so that stars also sit on the far edge. An area 320 wide with cells of 40
  // has 8 + 1 = 9 columns, centred at 0 to 320.
  const int columns = int(std::ceil(area.width() / cell)) + 1;
  const int rows = int(std::ceil(area.height() / cell)) + 1;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const QPointF c(area.left() + cell * column, area.top() + cell * row);
      painter.drawPath(octagramShape(c, r));
      painter.drawPath(octagramShape(c, r * 0.62));
      painter.drawEllipse(c, r * 0.22, r * 0.22);
      const QPointF corner = c + QPointF(cell / 2, cell / 2);
      const qreal d = cell * 0.08;
      painter.drawPolygon(QPolygonF(
          {corner + QPointF(0, -d), corner + QPointF(d, 0), corner + QPointF(0, d), corner + QPointF(-d, 0)}));
    }
  }
  painter.restore();
}

// Three layers, in this order: a wash from top to bottom, a light glow around glowCentre, and a
// darker tone towards the corners. fillRect() with a gradient leaves pen and brush alone, so
// nothing has to be saved.
void paperGround(QPainter& painter, const QRectF& area, QPointF glowCentre) {
  QLinearGradient wash(area.topLeft(), area.bottomLeft());
  wash.setColorAt(0.0, palette::brightSkin);
  wash.setColorAt(0.55, palette::lightSkin);
  wash.setColorAt(1.0, mix(palette::lightSkin, palette::skin, 0.35));
  painter.fillRect(area, wash);

  const qreal reach = std::max(area.width(), area.height()) * 0.7;
  QRadialGradient glow(glowCentre, reach);
  glow.setColorAt(0.0, withAlpha(palette::brightSkin, 0.9));
  glow.setColorAt(1.0, withAlpha(palette::brightSkin, 0.0));
  painter.fillRect(area, glow);

  // Half the diagonal, so the last stop falls right on the corners. An area of 360 by 570 gives
  // 337; the tone starts at 0.55 of that, 185 from the centre, and so leaves the middle of the
  // sides, at 180, untouched.
  const qreal corner = std::hypot(area.width(), area.height()) / 2;
  QRadialGradient edge(area.center(), corner);
  edge.setColorAt(0.55, withAlpha(palette::skin, 0.0));
  edge.setColorAt(1.0, withAlpha(palette::skin, 0.45));
  painter.fillRect(area, edge);
}

// The middle piece has a fixed size whatever halfWidth is. halfWidth has to be more than 2.2 * d =
// 8.8, as the bars on both sides get what is left of it: 71.2 units for a halfWidth of 80.
void dividerOrnament(QPainter& painter, QPointF centre, qreal halfWidth, QColor colour) {
  painter.save();
  const qreal d = 4.0;
  QLinearGradient left(centre - QPointF(halfWidth, 0), centre);
  left.setColorAt(0, withAlpha(colour, 0));
  left.setColorAt(1, colour);
  QLinearGradient right(centre, centre + QPointF(halfWidth, 0));
  right.setColorAt(0, colour);
  right.setColorAt(1, withAlpha(colour, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(left);
  painter.drawRect(QRectF(centre.x() - halfWidth, centre.y() - 0.4, halfWidth - 2.2 * d, 0.8));
  painter.setBrush(right);
  painter.drawRect(QRectF(centre.x() + 2.2 * d, centre.y() - 0.4, halfWidth - 2.2 * d, 0.8));
  painter.setBrush(colour);
  painter.drawPolygon(
      QPolygonF({centre + QPointF(0, -d), centre + QPointF(d, 0), centre + QPointF(0, d), centre + QPointF(-d, 0)}));
  // The beads sit 6.8 from the centre, in the gap between the diamond's tip at 4 and the start of
  // the bar at 8.8.
  for (qreal side : {-1.0, 1.0}) painter.drawEllipse(centre + QPointF(side * 1.7 * d, 0), 0.9, 0.9);
  painter.restore();
}

QPainterPath centredText(const QString& text, const QFont& font, QPointF centre) {
  QPainterPath path;
  path.addText(0, 0, font, text);
  // Centres the ink itself, not the font's line height. Two texts given the same y therefore need
  // not share a baseline: one with descenders sits higher.
  path.translate(centre - path.boundingRect().center());
  // With the default odd-even rule, places where outlines of letters overlap would become holes.
  path.setFillRule(Qt::WindingFill);
  return path;
}

// Paints the text three times: a light copy below, a dark one above, and the ink over both, so
// only thin rims of the copies remain. A depth of 1.2 moves the light copy 1.2 down and the dark
// one 0.6 up.
void embossText(QPainter& painter, const QString& text, const QFont& font, QPointF centre, QColor colour, qreal depth) {
  const QPainterPath ink = centredText(text, font, centre);
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.fillPath(ink.translated(0, depth), withAlpha(Qt::white, 0.75));
  painter.fillPath(ink.translated(0, -depth * 0.5), withAlpha(palette::red.darker(250), 0.25));
  const QRectF box = ink.boundingRect();
  // The shading runs over the height of the ink, so `colour` itself appears at mid-height.
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  fill.setColorAt(0, colour.lighter(128));
  fill.setColorAt(0.5, colour);
  fill.setColorAt(1, colour.darker(118));
  painter.fillPath(ink, fill);
  painter.restore();
}

QFont titleFont(int size, bool bold) {
  QFont font(fonts::robotoCondensed());
  // The size is in picture units, since the painter is scaled: 58 becomes 116 pixels at scale 2.
  // Without hinting, the letters keep their shape and spacing from one scale to the next.
  font.setPixelSize(size);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QFont bodyFont(int size, int weight) {
  QFont font(fonts::roboto());
  font.setPixelSize(size);
  // `weight` is a QFont::Weight value passed as an int, such as QFont::Light.
  font.setWeight(QFont::Weight(weight));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// --- Ornaments shared by pictures -------------------------------------------

namespace {

// An open book seen from above, its spine at `centre`, `width` wide.
void openBook(QPainter& painter, QPointF centre, qreal width, QColor page, QColor ink) {
  // Sets pen and brush without restoring them, so the caller has to save the painter or set its
  // own afterwards; emblem() does both.
  const qreal w = width / 2, h = width * 0.34;
  const QPointF top = centre + QPointF(0, -h * 0.55), bottom = centre + QPointF(0, h * 0.62);
  // `side` mirrors the x offsets, so one description gives the left and the right leaf.
  for (qreal side : {-1.0, 1.0}) {
    QPainterPath leaf(top);
    leaf.cubicTo(top + QPointF(side * w * 0.35, -h * 0.28), top + QPointF(side * w * 0.75, -h * 0.3),
                 centre + QPointF(side * w, -h * 0.62));
    leaf.lineTo(centre + QPointF(side * w, h * 0.45));
    leaf.cubicTo(centre + QPointF(side * w * 0.75, h * 0.32), bottom + QPointF(side * w * 0.35, -h * 0.3), bottom);
    leaf.closeSubpath();
    // Runs from the spine outwards, dark at the fold, on either leaf.
    QLinearGradient shade(centre, centre + QPointF(side * w, 0));
    shade.setColorAt(0, page.darker(112));
    shade.setColorAt(0.25, page);
    shade.setColorAt(1, page.lighter(104));
    painter.setPen(QPen(ink, width / 55.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(shade);
    painter.drawPath(leaf);
    // lines of writing
    painter.setPen(QPen(withAlpha(ink, 0.55), width / 70.0, Qt::SolidLine, Qt::RoundCap));
    // Four lines from -0.22 h to 0.38 h. The last one stops at 0.55 of the leaf's width, like the
    // end of a paragraph, and the curve flattens from line to line.
    for (int line = 0; line < 4; ++line) {
      const qreal y = -h * 0.22 + line * h * 0.2;
      const qreal inner = w * 0.18, outer = w * (line == 3 ? 0.55 : 0.8);
      const qreal sag = -h * 0.12 * (1 - line * 0.15);
      QPainterPath text(centre + QPointF(side * inner, y));
      text.quadTo(centre + QPointF(side * (inner + outer) / 2, y + sag), centre + QPointF(side * outer, y + sag * 0.4));
      painter.drawPath(text);
    }
  }
}

// The app's emblem: an eight-pointed star in red on a ring of beads, with an
// open book in a light medallion.
void emblem(QPainter& painter, QPointF centre, qreal radius) {
  // Painted from back to front, each part covering the middle of the one before, so the order of
  // the steps is the stacking order. All sizes are fractions of `radius`.
  painter.save();
  const QPainterPath star = octagramShape(centre, radius);
  softShadow(painter, star, radius * 0.16, withAlpha(palette::red.darker(160), 0.55), QPointF(0, radius * 0.04));

  // the rosette behind the star, its petals showing between the points
  const QPainterPath petals = rosetteShape(centre, radius * 1.12, 8, 0.3);
  // The calls on a QTransform apply to a point in reverse order: it is moved to the origin,
  // turned, and moved back. 22.5 degrees is half the step between eight petals, which brings them
  // between the points of the star.
  QPainterPath turned =
      QTransform().translate(centre.x(), centre.y()).rotate(22.5).translate(-centre.x(), -centre.y()).map(petals);
  QRadialGradient petalFill(centre, radius * 1.12);
  // Nothing is needed for the inner half, which the star hides.
  petalFill.setColorAt(0.5, palette::lightSkin);
  petalFill.setColorAt(0.8, palette::skin);
  petalFill.setColorAt(1.0, mix(palette::skin, palette::red, 0.25));
  painter.setPen(QPen(withAlpha(palette::red, 0.55), radius / 90.0));
  painter.setBrush(petalFill);
  painter.drawPath(turned);

  QLinearGradient starFill(centre + QPointF(-radius, -radius), centre + QPointF(radius, radius));
  starFill.setColorAt(0, palette::red.lighter(150));
  starFill.setColorAt(0.45, palette::red);
  starFill.setColorAt(1, palette::red.darker(150));
  painter.setPen(QPen(palette::brightSkin, radius / 40.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.setBrush(starFill);
  painter.drawPath(star);
  painter.setPen(QPen(withAlpha(palette::brightSkin, 0.55), radius / 110.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(octagramShape(centre, radius * 0.88));

  // beads between the star and the medallion
  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(palette::brightSkin, 0.85));
  // 24 beads, 15 degrees apart, close the circle. They lie between the medallion's edge at 0.58 of
  // the radius and the star's inner corners at 0.765.
  for (int i = 0; i < 24; ++i)
    painter.drawEllipse(polar(centre, radius * 0.68, 15.0 * i), radius * 0.018, radius * 0.018);

  const qreal inner = radius * 0.58;
  QRadialGradient medal(centre + QPointF(-inner * 0.3, -inner * 0.35), inner * 1.4);
  medal.setColorAt(0, palette::brightSkin);
  medal.setColorAt(0.7, palette::lightSkin);
  medal.setColorAt(1, palette::skin);
  painter.setPen(QPen(palette::red.darker(115), radius / 45.0));
  painter.setBrush(medal);
  painter.drawEllipse(centre, inner, inner);
  painter.setPen(QPen(withAlpha(palette::red, 0.45), radius / 120.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(centre, inner * 0.9, inner * 0.9);

  openBook(painter, centre + QPointF(0, inner * 0.12), inner * 1.2, palette::brightSkin, palette::red);
  // openBook() has left its own pen and brush behind.
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette::red);
  painter.drawPath(starShape(centre + QPointF(0, -inner * 0.52), inner * 0.13, inner * 0.055, 8));
  painter.restore();
}

// A band of small stars and beads across the width at `y`.
void starBand(QPainter& painter, qreal width, qreal y, qreal step, QColor colour) {
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  // Two more stars than whole steps, so that the band runs out of the picture on both sides. Width
  // 360 and step 18 give 22 stars, which span 378 and start at -9.
  const int count = int(width / step) + 2;
  const qreal start = (width - (count - 1) * step) / 2;
  for (int i = 0; i < count; ++i) {
    const QPointF c(start + i * step, y);
    painter.drawPath(octagramShape(c, step * 0.22));
    painter.drawEllipse(c + QPointF(step / 2, 0), step * 0.05, step * 0.05);
  }
  QPen pen(colour, step / 20.0);
  // The pen is set only now, as the stars and beads above are drawn without an outline.
  painter.setPen(pen);
  painter.drawLine(QPointF(0, y - step * 0.42), QPointF(width, y - step * 0.42));
  painter.drawLine(QPointF(0, y + step * 0.42), QPointF(width, y + step * 0.42));
  painter.restore();
}

// --- The pictures -----------------------------------------------------------

// assets/images/bg.png: the permanent background under every screen,
// stretched over the whole content area.
void drawBackground(QPainter& painter, const QSizeF& size) {
  const QRectF area(QPointF(0, 0), size);
  paperGround(painter, area, QPointF(size.width() / 2, size.height() * 0.38));
  // Cells of 40 fit 8 times into the 320 units and 16 times into the 640 of this picture, so the
  // pattern meets the edges at the centres of stars.
  ornamentLattice(painter, area, 40, withAlpha(palette::graySkin, 0.10));
}

// assets/images/Default.png: the launch picture, 360 x 570 units, shown
// centred, so a phone (320 wide) sees its middle 320 units and an iPad-shaped
// content area (360 x 480) its middle 480: everything that matters stays
// within x 20..340, y 45..525.
void drawSplash(QPainter& painter, const QSizeF& size) {
  const QRectF area(QPointF(0, 0), size);
  const qreal cx = size.width() / 2;
  paperGround(painter, area, QPointF(cx, size.height() * 0.38));
  ornamentLattice(painter, area, 45, withAlpha(palette::graySkin, 0.08));

  // a glow behind the emblem
  const QPointF centre(cx, 210);
  // The gradient reaches alpha 0 at 150, the radius of the ellipse below, so the halo shows no
  // rim.
  QRadialGradient halo(centre, 150);
  halo.setColorAt(0, withAlpha(palette::brightSkin, 1.0));
  halo.setColorAt(0.6, withAlpha(palette::brightSkin, 0.7));
  halo.setColorAt(1, withAlpha(palette::brightSkin, 0.0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(halo);
  painter.drawEllipse(centre, 150, 150);

  painter.setPen(QPen(withAlpha(palette::red, 0.22), 0.8));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(centre, 104, 104);
  painter.setPen(QPen(withAlpha(palette::red, 0.12), 0.6, Qt::DotLine));
  painter.drawEllipse(centre, 112, 112);

  // The petals reach 1.12 * 82 = 92 units, which keeps them inside the thin ring at 104.
  emblem(painter, centre, 82);

  embossText(painter, QStringLiteral("Varnelle"), titleFont(58), QPointF(cx, 372), palette::red, 1.2);
  dividerOrnament(painter, QPointF(cx, 408), 80, withAlpha(palette::red, 0.75));
  painter.setPen(Qt::NoPen);
  painter.fillPath(
      centredText(QStringLiteral("Learn the words of Tehmar"), bodyFont(16, QFont::Light), QPointF(cx, 432)),
      palette::blue);

  // The band's lines lie 7.56 above and below y = 500, still within the part that must stay
  // visible.
  starBand(painter, size.width(), 500, 18, withAlpha(palette::red, 0.28));
}

}  // namespace

const std::vector<Picture>& kitPictures();             // artwork_kit.cpp: the widget kit
const std::vector<Picture>& homePictures();            // artwork_home.cpp: home screen, side menu
const std::vector<Picture>& studyPictures();           // artwork_study.cpp: the word-study screens
const std::vector<Picture>& avatarPictures();          // artwork_avatars.cpp: avatars, question timer
const std::vector<Picture>& friendPictures();          // artwork_friends.cpp: the friend list and its search
const std::vector<Picture>& signupPictures();          // artwork_signup.cpp: picture control, crop, avatars
const std::vector<const char*>& byteCopiedPictures();  // artwork_signup.cpp
const std::vector<Picture>& searchPictures();          // artwork_search.cpp: the random-opponent search
const std::vector<Picture>& chatPictures();            // artwork_chat.cpp: the result screen's chat

const std::vector<Picture>& pictures() {
  // Built once, at the first call, and never changed after that. writeArtwork() keeps references
  // to its entries in jobs that run later, so the table must not become a temporary or grow.
  static const std::vector<Picture> table = [] {
    std::vector<Picture> t = {
        {"assets/images/Default", {360, 570}, drawSplash},
        {"assets/images/bg", {320, 640}, drawBackground},
    };
    // Begin and end come from two calls, so each of these functions has to return the same vector
    // every time.
    t.insert(t.end(), kitPictures().begin(), kitPictures().end());
    t.insert(t.end(), homePictures().begin(), homePictures().end());
    t.insert(t.end(), studyPictures().begin(), studyPictures().end());
    t.insert(t.end(), avatarPictures().begin(), avatarPictures().end());
    t.insert(t.end(), friendPictures().begin(), friendPictures().end());
    t.insert(t.end(), signupPictures().begin(), signupPictures().end());
    t.insert(t.end(), searchPictures().begin(), searchPictures().end());
    t.insert(t.end(), chatPictures().begin(), chatPictures().end());
    return t;
  }();
  return table;
}

QImage renderPicture(const Picture& picture, int scale) {
  // A picture of 360 by 570 units becomes 720 by 1140 pixels at scale 2; toSize() rounds sizes
  // that do not come out whole.
  QImage image((picture.size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it has to be cleared before anything translucent is
  // painted on it.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  painter.scale(scale, scale);
  picture.draw(painter, picture.size);
  // Ends the painting before the image is handed out.
  painter.end();
  return image;
}

void writePictureFiles(std::vector<PictureFile> files) {
  // The pictures are drawn and packed on all cores, then written in order.
  std::vector<QByteArray> pngs(files.size());
  // Each worker takes the next index in one atomic step, so no file is rendered twice, and writes
  // only to its own element of `pngs`. The vector has its full size beforehand and needs no lock.
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t k; (k = next++) < files.size();) {
      // An exception that leaves a std::thread ends the whole program. A ContentError therefore
      // becomes an empty array here, and the calling thread throws for it after the join.
      try {
        pngs[k] = encodePng(files[k].render(), files[k].quality);
      } catch (const ContentError&) {
        pngs[k].clear();  // reported below
      }
    }
  };
  // hardware_concurrency() may return 0 when the number is unknown.
  const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  // Never more threads than files, and none for an empty list.
  for (unsigned t = 0; t < std::min<std::size_t>(count, files.size()); ++t) threads.emplace_back(worker);
  // The results may be read only after all workers have finished.
  for (std::thread& t : threads) t.join();

  for (std::size_t k = 0; k < files.size(); ++k) {
    const QString& path = files[k].path;
    const QByteArray& png = pngs[k];
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
    // leaves the earlier picture as it was.
    QSaveFile file(path);
    // An empty array stops the chain before the file is opened. The first failure throws: files
    // earlier in the list are already written, later ones are not.
    if (png.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
      throw ContentError(QStringLiteral("%1: cannot write").arg(path).toStdString());
  }
}

void writeArtwork(const QString& resourcesDir) {
  // Has to come before the rendering, as the drawing functions ask for these fonts from the worker
  // threads.
  fonts::loadFonts();
  std::vector<PictureFile> files;
  const QDir root(resourcesDir);
  // `picture` must stay a reference into the static table: the lambda below keeps its address and
  // runs long after this loop.
  for (const Picture& picture : pictures())
    for (const Variant& variant : kVariants)
      files.push_back(
          {root.filePath(QString::fromUtf8(picture.name) + QString::fromUtf8(variant.suffix) + QStringLiteral(".png")),
           [&picture, scale = variant.scale] { return renderPicture(picture, scale); }});
  writePictureFiles(std::move(files));
  // Runs after the pictures are written, since the copies are made from the PNG files on disk:
  // name.png becomes name.png.txt.
  for (const char* name : byteCopiedPictures()) {
    const QString png = root.filePath(QString::fromUtf8(name) + QStringLiteral(".png"));
    const QString copy = png + QStringLiteral(".txt");
    // QFile::copy() does not overwrite, so a copy from an earlier run has to go first. Where there
    // is none, the failed removal does not matter.
    QFile::remove(copy);
    if (!QFile::copy(png, copy)) throw ContentError(QStringLiteral("%1: cannot write").arg(copy).toStdString());
  }
}

}  // namespace varnelle::artwork
