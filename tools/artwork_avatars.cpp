// The pictures of avatars and of the question timer: the avatar's frame and
// mask, the default avatar, the timer dial's halves and its ring.
//
// The avatar mask is read by its alpha (a masked object keeps its drawing
// where the mask is opaque): an opaque white disc, transparent around it. The
// timer's halves are tinted by the app (backs light skin, front red), so they
// are drawn in white.
#include "artwork_ornaments.h"

#include <QPainter>
#include <QRadialGradient>

namespace varnelle::artwork {

using namespace ornaments;

namespace {

QPointF middle(const QSizeF& size) { return {size.width() / 2, size.height() / 2}; }

// In units of the 118 avatar: the frame's opening and the mask's disc, which
// reaches a little under the frame so no gap shows between them.
constexpr qreal kOpening = 50.5;
constexpr qreal kMaskRadius = 52;

// assets/images/avatarFront.png, 118 x 118: the frame over a photo, a red
// beaded ring with a soft shadow cast inward on the photo; clear inside.
void drawAvatarFrame(QPainter& painter, const QSizeF& size) {
  const qreal k = size.width() / 118;
  const QPointF c = middle(size);
  const qreal inner = kOpening * k, outer = 56.8 * k;

  // the shade the frame casts on the photo
  QRadialGradient shade(c, inner);
  shade.setColorAt(0.86, withAlpha(QColor(40, 15, 10), 0.0));
  shade.setColorAt(1.0, withAlpha(QColor(40, 15, 10), 0.35));
  painter.setPen(Qt::NoPen);
  painter.setBrush(shade);
  painter.drawPath(annulus(c, inner * 0.85, inner + 0.5 * k));

  const QPainterPath ring = annulus(c, inner, outer);
  painter.save();
  // the outer shadow only, never over the opening
  QPainterPath outside;
  outside.addRect(QRectF(QPointF(0, 0), size));
  outside.addEllipse(c, outer - 0.2 * k, outer - 0.2 * k);
  outside.setFillRule(Qt::OddEvenFill);
  painter.setClipPath(outside);
  for (int i = 6; i >= 1; --i) {
    const qreal t = i / 6.0;
    painter.setPen(QPen(withAlpha(QColor(50, 15, 10), 0.22 * (1 - t) * (1 - t) + 0.02), 2.4 * k * t));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(c + QPointF(0, 0.5 * k), outer, outer);
  }
  painter.restore();

  QRadialGradient tube(c, outer);
  tube.setColorAt(inner / outer, palette::red.darker(150));
  tube.setColorAt((inner + (outer - inner) * 0.4) / outer, palette::red.lighter(130));
  tube.setColorAt(1, palette::red.darker(140));
  painter.setPen(Qt::NoPen);
  painter.setBrush(tube);
  painter.drawPath(ring);
  // light from above
  QLinearGradient light(c - QPointF(0, outer), c + QPointF(0, outer));
  light.setColorAt(0, withAlpha(Qt::white, 0.18));
  light.setColorAt(0.5, withAlpha(Qt::white, 0.0));
  light.setColorAt(1, withAlpha(Qt::black, 0.12));
  painter.setBrush(light);
  painter.drawPath(ring);

  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(withAlpha(palette::brightSkin, 0.85), 0.7 * k));
  painter.drawEllipse(c, inner + 0.9 * k, inner + 0.9 * k);
  painter.setPen(QPen(withAlpha(palette::brightSkin, 0.6), 0.5 * k));
  painter.drawEllipse(c, outer - 0.9 * k, outer - 0.9 * k);
  const qreal mid = (inner + outer) / 2;
  beadRing(painter, c, mid, 32, 0.62 * k, withAlpha(palette::brightSkin, 0.85), 360.0 / 64);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette::brightSkin);
  for (int i = 0; i < 4; ++i) painter.drawPath(octagramShape(onCircle(c, mid, 90.0 * i), 2.1 * k));
}

// assets/masks/avatarMask.png, 118 x 118: opaque white where the photo shows
// (the disc under the frame's opening), transparent around it.
void drawAvatarMask(QPainter& painter, const QSizeF& size) {
  const qreal k = size.width() / 118;
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(middle(size), kMaskRadius * k, kMaskRadius * k);
}

// assets/images/LoginScene/defaultAvatar.png, 118 x 118: the default avatar,
// a calm figure of head and shoulders on a light medallion, round with clear
// corners; everything that matters lies inside the mask.
void drawDefaultAvatar(QPainter& painter, const QSizeF& size) {
  const qreal k = size.width() / 118;
  const QPointF c = middle(size);
  const qreal r = 58.5 * k;
  QPainterPath disc;
  disc.addEllipse(c, r, r);

  QRadialGradient ground(c + QPointF(0, -r * 0.35), r * 1.25);
  ground.setColorAt(0, palette::brightSkin);
  ground.setColorAt(0.6, palette::lightSkin);
  ground.setColorAt(1, palette::skin);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ground);
  painter.drawPath(disc);
  latticeWithin(painter, disc, 30 * k, withAlpha(palette::graySkin, 0.12));
  painter.save();
  painter.setClipPath(disc);

  const QColor figureTop = mix(palette::graySkin, palette::skin, 0.25);
  const QColor figureBottom = mix(palette::graySkin, palette::red, 0.22);
  QLinearGradient figure(c + QPointF(0, -32 * k), c + QPointF(0, 52 * k));
  figure.setColorAt(0, figureTop);
  figure.setColorAt(1, figureBottom);

  QPainterPath body;
  const QPointF neck = c + QPointF(0, 16 * k);
  body.moveTo(neck + QPointF(-9 * k, 0));
  body.cubicTo(neck + QPointF(-30 * k, 2 * k), neck + QPointF(-40 * k, 14 * k), neck + QPointF(-42 * k, 44 * k));
  body.lineTo(neck + QPointF(42 * k, 44 * k));
  body.cubicTo(neck + QPointF(40 * k, 14 * k), neck + QPointF(30 * k, 2 * k), neck + QPointF(9 * k, 0));
  body.closeSubpath();
  QPainterPath head;
  head.addEllipse(c + QPointF(0, -9 * k), 17.5 * k, 19 * k);

  // a light edge parts the head from the shoulders
  painter.setPen(QPen(withAlpha(palette::brightSkin, 0.9), 2.4 * k));
  painter.setBrush(figure);
  painter.drawPath(body);
  painter.drawPath(head);
  painter.restore();

  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(withAlpha(palette::graySkin, 0.5), 0.8 * k));
  painter.drawEllipse(c, r - 0.4 * k, r - 0.4 * k);
}

// --- The question timer ----------------------------------------------------------

// A half disc of the 50 timer dial: the disc round the middle of the
// picture's inner edge, which cuts it in half. `left`: the left half.
QPainterPath timerHalf(const QSizeF& size, bool left, qreal radius) {
  QPainterPath disc;
  disc.addEllipse(QPointF(left ? size.width() : 0, size.height() / 2), radius, radius);
  return disc;
}

// assets/images/progressBar/timer/back.png, 25 x 50 (tinted light skin): the
// empty left half, opaque, with the ticks of seconds 6 to 10 along its rim;
// turned into the right half it gives the ticks of seconds 1 to 5.
void drawTimerBack(QPainter& painter, const QSizeF& size) {
  const qreal r = size.width() - 0.25;
  const QPointF c(size.width(), size.height() / 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255));
  painter.drawPath(timerHalf(size, true, r));
  QRadialGradient hollow(c, r);
  hollow.setColorAt(0.0, withAlpha(QColor(200, 200, 200), 0.0));
  hollow.setColorAt(0.8, withAlpha(QColor(200, 200, 200), 0.0));
  hollow.setColorAt(1.0, withAlpha(QColor(200, 200, 200), 0.6));
  painter.setBrush(hollow);
  painter.drawPath(timerHalf(size, true, r));

  painter.save();
  painter.setClipRect(QRectF(QPointF(0, 0), size));
  painter.setPen(QPen(QColor(178, 178, 178), 1.5, Qt::SolidLine, Qt::FlatCap));
  for (int second = 5; second <= 10; ++second)
    painter.drawLine(onCircle(c, r - 6, 36.0 * second), onCircle(c, r - 2.2, 36.0 * second));
  painter.restore();
}

// assets/images/progressBar/timer/left.png and right.png, 25 x 50 (tinted
// red): the filled halves, a touch darker towards the rim.
void drawTimerFill(QPainter& painter, const QSizeF& size, bool left) {
  const qreal r = size.width() - 0.25;
  const QPointF c(left ? size.width() : 0, size.height() / 2);
  QRadialGradient fill(c, r);
  fill.setColorAt(0, QColor(255, 255, 255));
  fill.setColorAt(0.75, QColor(246, 246, 246));
  fill.setColorAt(1, QColor(212, 212, 212));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPath(timerHalf(size, left, r));
}

void drawTimerLeft(QPainter& painter, const QSizeF& size) { drawTimerFill(painter, size, true); }

void drawTimerRight(QPainter& painter, const QSizeF& size) { drawTimerFill(painter, size, false); }

// assets/images/lesson_btn_outlineR.png, 60 x 60: the red ring round the
// timer dial (clear inside 25 units), a light bead for each of the ten
// seconds.
void drawTimerRing(QPainter& painter, const QSizeF& size) {
  const QPointF c = middle(size);
  const qreal outer = size.width() / 2 - 1.2, inner = 24.6;
  const QPainterPath ring = annulus(c, inner, outer);
  softShadow(painter, ring, 1.0, withAlpha(QColor(50, 15, 10), 0.5), QPointF(0, 0.4));
  QRadialGradient tube(c, outer);
  tube.setColorAt(inner / outer, palette::red.darker(145));
  tube.setColorAt((inner + (outer - inner) * 0.4) / outer, palette::red.lighter(130));
  tube.setColorAt(1, palette::red.darker(140));
  painter.setPen(Qt::NoPen);
  painter.setBrush(tube);
  painter.drawPath(ring);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(withAlpha(palette::brightSkin, 0.7), 0.45));
  painter.drawEllipse(c, inner + 0.7, inner + 0.7);
  painter.drawEllipse(c, outer - 0.6, outer - 0.6);
  beadRing(painter, c, (inner + outer) / 2, 10, 0.75, withAlpha(palette::brightSkin, 0.9));
}

}  // namespace

const std::vector<Picture>& avatarPictures() {
  static const std::vector<Picture> table = {
      {"assets/images/avatarFront", {118, 118}, drawAvatarFrame},
      {"assets/masks/avatarMask", {118, 118}, drawAvatarMask},
      {"assets/images/LoginScene/defaultAvatar", {118, 118}, drawDefaultAvatar},
      {"assets/images/progressBar/timer/back", {25, 50}, drawTimerBack},
      {"assets/images/progressBar/timer/left", {25, 50}, drawTimerLeft},
      {"assets/images/progressBar/timer/right", {25, 50}, drawTimerRight},
      {"assets/images/lesson_btn_outlineR", {60, 60}, drawTimerRing},
  };
  return table;
}

}  // namespace varnelle::artwork
