// The word-study screens' pictures: the lesson and chapter buttons with their
// rings and progress dials, the word card, the part and surah plaques, the
// question counter's circle and the icons of the card screens.
//
// The share and sound icons are tinted by the app (red, blue while pressed),
// so they are drawn in white; everything else carries its own colours.
#include "artwork_ornaments.h"

#include <QPainter>
#include <QRadialGradient>

#include <deque>
#include <utility>

namespace varnelle::artwork {

using namespace ornaments;

namespace {

QPointF middle(const QSizeF& size) { return {size.width() / 2, size.height() / 2}; }

// --- Lesson and chapter buttons ---------------------------------------------

// assets/images/lesson_btn.png, 66 x 66 (also the 118 backing of the avatars):
// a light medallion with a red star, its label below it on the screen.
void drawLessonButton(QPainter& painter, const QSizeF& size) {
  const QPointF c = middle(size) - QPointF(0, 0.4);
  const qreal r = size.width() / 2 - 1.5;
  lightDisc(painter, c, r);

  const QPainterPath star = octagramShape(c, r * 0.52);
  softShadow(painter, star, r * 0.05, withAlpha(palette::red.darker(170), 0.45), QPointF(0, r * 0.02));
  QLinearGradient fill(c + QPointF(-r * 0.5, -r * 0.5), c + QPointF(r * 0.5, r * 0.5));
  fill.setColorAt(0, palette::red.lighter(150));
  fill.setColorAt(0.5, palette::red);
  fill.setColorAt(1, palette::red.darker(150));
  painter.setPen(QPen(palette::brightSkin, r * 0.03, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.setBrush(fill);
  painter.drawPath(star);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(withAlpha(palette::brightSkin, 0.5), r * 0.012));
  painter.drawPath(octagramShape(c, r * 0.44));

  QRadialGradient heart(c + QPointF(-r * 0.06, -r * 0.08), r * 0.3);
  heart.setColorAt(0, palette::brightSkin);
  heart.setColorAt(1, palette::skin);
  painter.setPen(QPen(palette::red.darker(115), r * 0.025));
  painter.setBrush(heart);
  painter.drawEllipse(c, r * 0.22, r * 0.22);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette::red);
  painter.drawPath(starShape(c, r * 0.12, r * 0.05, 8));
}

// assets/images/chapter_btn.png, 66 x 66: the deep red button that carries a
// light text (a result, a download's percent).
void drawChapterButton(QPainter& painter, const QSizeF& size) {
  redDisc(painter, middle(size) - QPointF(0, 0.4), size.width() / 2 - 1.5);
}

// assets/images/lesson_btn_outline.png, 74 x 74: the ring around a 66 button
// (clear inside 33 units), also the circle round a quiz counter and a score.
void drawLessonButtonRing(QPainter& painter, const QSizeF& size) {
  const qreal r = size.width() / 2;
  beadedBand(painter, middle(size), r - 3.9, r - 0.4, 24, 8);
}

// --- The percent dial (74) ---------------------------------------------------

// A half of the dial's ring (inner radius 33, outer 37 of the 74 dial): the
// ring round the middle of the picture's inner edge, which cuts it in half.
QPainterPath dialHalf(const QSizeF& size, bool left, qreal inner, qreal outer) {
  return annulus(QPointF(left ? size.width() : 0, size.height() / 2), inner, outer);
}

// The ring's shading only depends on the radius, so it stays right however
// the app turns the halves.
QRadialGradient tube(QPointF centre, qreal inner, qreal outer, const QColor& edge, const QColor& crest) {
  QRadialGradient g(centre, outer);
  g.setColorAt(inner / outer, edge);
  g.setColorAt((inner + (outer - inner) * 0.45) / outer, crest);
  g.setColorAt(1, edge);
  return g;
}

// assets/images/progressBar/back.png, 37 x 74: the empty left half of the
// dial, opaque so that it hides the filled half turning under it; the app
// turns a second copy into the right half.
void drawDialBack(QPainter& painter, const QSizeF& size) {
  const QPointF c(size.width(), size.height() / 2);
  const qreal outer = size.width() - 0.3, inner = outer - 4.1;
  painter.setPen(Qt::NoPen);
  painter.setBrush(tube(c, inner, outer, mix(palette::skin, palette::graySkin, 0.45), palette::skin));
  painter.drawPath(dialHalf(size, true, inner, outer));
  painter.setBrush(withAlpha(palette::graySkin, 0.7));
  painter.drawPath(dialHalf(size, true, outer - 0.45, outer));
  painter.drawPath(dialHalf(size, true, inner, inner + 0.35));
}

// assets/images/progressBar/left.png and right.png, 37 x 74: the filled
// halves of the dial in red.
void drawDialFill(QPainter& painter, const QSizeF& size, bool left) {
  const QPointF c(left ? size.width() : 0, size.height() / 2);
  const qreal outer = size.width() - 0.3, inner = outer - 4.1;
  painter.setPen(Qt::NoPen);
  painter.setBrush(tube(c, inner, outer, palette::red.darker(135), palette::red.lighter(135)));
  painter.drawPath(dialHalf(size, left, inner, outer));
  painter.setBrush(withAlpha(palette::brightSkin, 0.35));
  painter.drawPath(dialHalf(size, left, inner + 1.55, inner + 1.9));
}

void drawDialLeft(QPainter& painter, const QSizeF& size) { drawDialFill(painter, size, true); }

void drawDialRight(QPainter& painter, const QSizeF& size) { drawDialFill(painter, size, false); }

// --- The word card -------------------------------------------------------------

// assets/images/card.png, 294 x 199 (92 % of the width by 35 % of the
// height; also stretched to 32 %): light paper with a red double frame and
// small stars in the corners, its middle left calm for the word.
void drawCard(QPainter& painter, const QSizeF& size) {
  const QRectF card = QRectF(QPointF(0, 0), size).adjusted(4, 3, -4, -5);
  const QPainterPath shape = roundedShape(card, 10);
  softShadow(painter, shape, 3.5, withAlpha(QColor(60, 25, 15), 0.5), QPointF(0, 1.2));

  QLinearGradient paper(card.topLeft(), card.bottomLeft());
  paper.setColorAt(0, QColor(253, 248, 236));
  paper.setColorAt(0.6, palette::brightSkin);
  paper.setColorAt(1, palette::lightSkin);
  painter.setPen(Qt::NoPen);
  painter.setBrush(paper);
  painter.drawPath(shape);
  latticeWithin(painter, shape, 36, withAlpha(palette::graySkin, 0.06));
  painter.save();
  painter.setClipPath(shape);
  QRadialGradient glow(card.center(), card.width() * 0.5);
  glow.setColorAt(0, withAlpha(QColor(253, 248, 236), 0.85));
  glow.setColorAt(1, withAlpha(QColor(253, 248, 236), 0.0));
  painter.fillRect(card, glow);
  painter.restore();

  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(palette::red, 1.5));
  painter.drawPath(roundedShape(card.adjusted(0.75, 0.75, -0.75, -0.75), 9.25));
  const QRectF inner = card.adjusted(6, 6, -6, -6);
  painter.setPen(QPen(withAlpha(palette::red, 0.55), 0.6));
  painter.drawPath(roundedShape(inner, 5));
  painter.setPen(QPen(withAlpha(palette::red, 0.3), 0.4, Qt::DotLine));
  painter.drawPath(roundedShape(inner.adjusted(2.2, 2.2, -2.2, -2.2), 3.5));

  // the corners: a small star with two beads along each side
  painter.setPen(Qt::NoPen);
  for (const QPointF& corner : {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
    const QPointF toward((corner.x() < card.center().x() ? 1 : -1), (corner.y() < card.center().y() ? 1 : -1));
    const QPointF c = corner + toward * 7.5;
    painter.setBrush(withAlpha(palette::red, 0.8));
    painter.drawPath(starShape(c, 4.8, 2.1, 8));
    painter.setBrush(palette::brightSkin);
    painter.drawEllipse(c, 0.8, 0.8);
    painter.setBrush(withAlpha(palette::red, 0.6));
    for (int step = 1; step <= 2; ++step) {
      painter.drawEllipse(c + QPointF(toward.x() * (4.5 + 3.2 * step), 0), 0.75, 0.75);
      painter.drawEllipse(c + QPointF(0, toward.y() * (4.5 + 3.2 * step)), 0.75, 0.75);
    }
  }
  // small diamonds on the middle of the long sides
  painter.setBrush(withAlpha(palette::red, 0.7));
  for (qreal y : {inner.top(), inner.bottom()}) {
    const QPointF c(inner.center().x(), y);
    painter.drawPolygon(
        QPolygonF({c + QPointF(0, -2.6), c + QPointF(2.6, 0), c + QPointF(0, 2.6), c + QPointF(-2.6, 0)}));
  }
}

// --- Part and surah plaques ----------------------------------------------------

// A plaque of 96 x 57 (30 % of the width by 10 % of the height): a red star
// medallion holding the number, on the side `medallionLeft` says, and a
// framed cartouche with the word. The part plaque has its medallion on the
// left and the surah plaque on the right, so the two frame the space between
// them on the card screens.
void numberPlaque(QPainter& painter, const QSizeF& size, const QString& word, int number, bool medallionLeft) {
  const qreal w = size.width(), h = size.height();
  // the star stands on a flat side, so it reaches 0.924 of its radius up,
  // down and to the sides
  const qreal starR = (h / 2 - 3) / 0.924, reach = starR * 0.924;
  const QPointF c(medallionLeft ? reach + 2.2 : w - reach - 2.2, h / 2 - 0.4);

  // the cartouche
  const qreal ch = h * 0.52;
  const QRectF cart =
      medallionLeft ? QRectF(c.x(), c.y() - ch / 2, w - 1.8 - c.x(), ch) : QRectF(1.8, c.y() - ch / 2, c.x() - 1.8, ch);
  const QPainterPath cartShape = roundedShape(cart, ch * 0.3);
  softShadow(painter, cartShape, 1.6, withAlpha(QColor(60, 25, 15), 0.45), QPointF(0, 0.6));
  QLinearGradient paper(cart.topLeft(), cart.bottomLeft());
  paper.setColorAt(0, palette::brightSkin);
  paper.setColorAt(1, palette::lightSkin);
  painter.setPen(QPen(palette::red, 1.1));
  painter.setBrush(paper);
  painter.drawPath(cartShape);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(withAlpha(palette::red, 0.45), 0.45));
  painter.drawPath(roundedShape(cart.adjusted(2.2, 2.2, -2.2, -2.2), ch * 0.3 - 2.2));

  // the word, centred in the part of the cartouche that the star leaves free
  const qreal freeFrom = medallionLeft ? c.x() + reach : cart.left() + 1.5;
  const qreal freeTo = medallionLeft ? cart.right() - 1.5 : c.x() - reach;
  const qreal tx = (freeFrom + freeTo) / 2;
  painter.setPen(Qt::NoPen);
  painter.fillPath(centredText(word, titleFont(13), QPointF(tx, c.y() - 0.2)), palette::red);

  // the medallion: a red eight-pointed star with a light heart for the number
  const QPainterPath star = starShape(c, starR, starR * 0.70710678 / 0.92387953, 8, 22.5);
  softShadow(painter, star, 1.8, withAlpha(palette::red.darker(180), 0.55), QPointF(0, 0.7));
  QLinearGradient fill(c + QPointF(-starR, -starR), c + QPointF(starR, starR));
  fill.setColorAt(0, palette::red.lighter(150));
  fill.setColorAt(0.45, palette::red);
  fill.setColorAt(1, palette::red.darker(150));
  painter.setPen(QPen(palette::brightSkin, 0.9, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.setBrush(fill);
  painter.drawPath(star);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(withAlpha(palette::brightSkin, 0.5), 0.35));
  painter.drawPath(starShape(c, starR * 0.87, starR * 0.87 * 0.70710678 / 0.92387953, 8, 22.5));
  beadRing(painter, c, starR * 0.69, 16, 0.4, withAlpha(palette::brightSkin, 0.85), 0);

  const qreal heartR = starR * 0.56;
  QRadialGradient heart(c + QPointF(-heartR * 0.3, -heartR * 0.35), heartR * 1.4);
  heart.setColorAt(0, palette::brightSkin);
  heart.setColorAt(0.7, palette::lightSkin);
  heart.setColorAt(1, palette::skin);
  painter.setPen(QPen(palette::red.darker(115), 0.7));
  painter.setBrush(heart);
  painter.drawEllipse(c, heartR, heartR);

  const QString digits = QString::number(number);
  const int fontSize = digits.size() >= 3 ? 13 : 17;
  painter.setPen(Qt::NoPen);
  embossText(painter, digits, titleFont(fontSize), c, palette::red, 0.45);
}

template <int N>
void drawPartPlaque(QPainter& painter, const QSizeF& size) {
  numberPlaque(painter, size, QStringLiteral("Part"), N, true);
}

template <int N>
void drawSurahPlaque(QPainter& painter, const QSizeF& size) {
  numberPlaque(painter, size, QStringLiteral("Surah"), N, false);
}

// A name kept for the whole run (the table holds its characters).
const char* keptName(const QString& name) {
  static std::deque<QByteArray> names;
  names.push_back(name.toUtf8());
  return names.back().constData();
}

template <int... I>
void addPartPlaques(std::vector<Picture>& table, std::integer_sequence<int, I...>) {
  (table.push_back({keptName(QStringLiteral("assets/images/parahs/%1").arg(I + 1)), {96, 57}, drawPartPlaque<I + 1>}),
   ...);
}

template <int... I>
void addSurahPlaques(std::vector<Picture>& table, std::integer_sequence<int, I...>) {
  (table.push_back({keptName(QStringLiteral("assets/images/surahs/%1").arg(I + 1)), {96, 57}, drawSurahPlaque<I + 1>}),
   ...);
}

// --- The question counter and the icons ----------------------------------------

// assets/images/question-circal.png, 69 x 69: the medallion round the label
// "Question" and the counter; its light inside (radius 30) carries red text.
void drawQuestionCircle(QPainter& painter, const QSizeF& size) {
  const QPointF c = middle(size);
  const qreal r = size.width() / 2 - 1.2;
  QPainterPath disc;
  disc.addEllipse(c, r, r);
  softShadow(painter, disc, 1.2, withAlpha(QColor(60, 25, 15), 0.45), QPointF(0, 0.5));
  QRadialGradient inside(c + QPointF(0, -r * 0.3), r * 1.2);
  inside.setColorAt(0, QColor(253, 248, 236));
  inside.setColorAt(0.7, palette::brightSkin);
  inside.setColorAt(1, palette::lightSkin);
  painter.setPen(Qt::NoPen);
  painter.setBrush(inside);
  painter.drawPath(disc);
  beadedBand(painter, c, r - 3.4, r, 24, 4);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(withAlpha(palette::red, 0.3), 0.4));
  painter.drawEllipse(c, r - 5, r - 5);
}

// assets/images/share-icon.png, 32 x 32 (tinted): three linked nodes.
void drawShareIcon(QPainter& painter, const QSizeF& size) {
  const QBrush fill = tintableFill(QRectF(QPointF(0, 0), size));
  const QPointF a(23.5, 7.5), b(8, 16), d(23.5, 24.5);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(fill, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(QPolygonF({a, b, d}));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  for (const QPointF& p : {a, b, d}) painter.drawEllipse(p, 4.6, 4.6);
}

// assets/images/sound-icon.png, 26 x 23 (tinted): a loudspeaker and two
// waves.
void drawSoundIcon(QPainter& painter, const QSizeF& size) {
  const QBrush fill = tintableFill(QRectF(QPointF(0, 0), size));
  const qreal cy = size.height() / 2;
  const QPolygonF speaker({QPointF(2, cy - 3.8), QPointF(6.2, cy - 3.8), QPointF(11.6, cy - 9), QPointF(11.6, cy + 9),
                           QPointF(6.2, cy + 3.8), QPointF(2, cy + 3.8)});
  painter.setPen(QPen(fill, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(fill);
  painter.drawPolygon(speaker);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(fill, 2.2, Qt::SolidLine, Qt::RoundCap));
  for (const qreal r : {5.5, 10.0}) painter.drawArc(QRectF(13.5 - r, cy - r, 2 * r, 2 * r), -48 * 16, 96 * 16);
}

// assets/images/arrow.png, 10 x 11: the red chevron at the end of a row.
void drawRowArrow(QPainter& painter, const QSizeF& size) {
  const qreal cy = size.height() / 2;
  QPainterPath chevron;
  chevron.moveTo(3, cy - 4);
  chevron.lineTo(7.2, cy);
  chevron.lineTo(3, cy + 4);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(palette::red, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(chevron);
}

}  // namespace

const std::vector<Picture>& studyPictures() {
  static const std::vector<Picture> table = [] {
    std::vector<Picture> t = {
        {"assets/images/lesson_btn", {66, 66}, drawLessonButton},
        {"assets/images/chapter_btn", {66, 66}, drawChapterButton},
        {"assets/images/lesson_btn_outline", {74, 74}, drawLessonButtonRing},
        {"assets/images/progressBar/back", {37, 74}, drawDialBack},
        {"assets/images/progressBar/left", {37, 74}, drawDialLeft},
        {"assets/images/progressBar/right", {37, 74}, drawDialRight},
        {"assets/images/card", {294, 199}, drawCard},
        {"assets/images/question-circal", {69, 69}, drawQuestionCircle},
        {"assets/images/share-icon", {32, 32}, drawShareIcon},
        {"assets/images/sound-icon", {26, 23}, drawSoundIcon},
        {"assets/images/arrow", {10, 11}, drawRowArrow},
    };
    addPartPlaques(t, std::make_integer_sequence<int, 30>());
    addSurahPlaques(t, std::make_integer_sequence<int, 114>());
    return t;
  }();
  return table;
}

}  // namespace varnelle::artwork
