// The pictures of the sign-up form's picture control: the back of the round picture, the
// crop screen's frame, mask and buttons, and the four built-in avatars.
//
// The crop mask is read by its alpha, as the avatar mask is: the saved picture keeps the
// disc inside the frame, which is what the round picture later shows.
#include "artwork_ornaments.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace varnelle::artwork {

using namespace ornaments;

namespace {

QPointF middle(const QSizeF& size) { return {size.width() / 2, size.height() / 2}; }

// assets/images/avatarBack.png, 117 x 117: a light disc behind the round picture, so a
// picture with clear parts still reads as a medallion.
void drawAvatarBack(QPainter& painter, const QSizeF& size) {
  const QPointF c = middle(size);
  QRadialGradient g(c, size.width() / 2);
  g.setColorAt(0, palette::brightSkin);
  g.setColorAt(1, palette::skin);
  painter.setPen(Qt::NoPen);
  painter.setBrush(g);
  painter.drawEllipse(c, size.width() / 2 - 0.5, size.height() / 2 - 0.5);
}

// assets/images/CropScene/crop_areaa.png, 320 x 320: the frame of the crop, clear inside,
// with the round outline that the saved picture keeps and four corner marks.
void drawCropArea(QPainter& painter, const QSizeF& size) {
  const QRectF box(QPointF(0, 0), size);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(withAlpha(Qt::white, 0.9), 1.5));
  painter.drawRect(box.adjusted(0.75, 0.75, -0.75, -0.75));
  painter.setPen(QPen(withAlpha(Qt::white, 0.8), 1.2, Qt::DashLine));
  painter.drawEllipse(box.adjusted(2, 2, -2, -2));
  painter.setPen(QPen(palette::red, 4, Qt::SolidLine, Qt::SquareCap));
  const qreal l = 26, w = size.width(), h = size.height();
  for (const QPointF& corner : {QPointF(2, 2), QPointF(w - 2, 2), QPointF(2, h - 2), QPointF(w - 2, h - 2)}) {
    const qreal dx = corner.x() < w / 2 ? l : -l, dy = corner.y() < h / 2 ? l : -l;
    painter.drawLine(corner, corner + QPointF(dx, 0));
    painter.drawLine(corner, corner + QPointF(0, dy));
  }
}

// assets/masks/newMaska.png, 320 x 320: opaque white on the disc of the frame.
void drawCropMask(QPainter& painter, const QSizeF& size) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(QPointF(0, 0), size));
}

void roundButton(QPainter& painter, const QSizeF& size) {
  const QPointF c = middle(size);
  const qreal r = std::min(size.width(), size.height()) / 2 - 1;
  painter.setPen(QPen(withAlpha(Qt::white, 0.9), 1.2));
  painter.setBrush(withAlpha(palette::red, 0.9));
  painter.drawEllipse(c, r, r);
}

// assets/images/CropScene/crop.png, 34 x 34: a tick on a red disc.
void drawCropButton(QPainter& painter, const QSizeF& size) {
  roundButton(painter, size);
  QPainterPath tick;
  tick.moveTo(9.5, 17.5);
  tick.lineTo(14.5, 23);
  tick.lineTo(24.5, 11.5);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(tick);
}

// assets/images/CropScene/cross.png, 24 x 24: a white cross.
void drawCrossButton(QPainter& painter, const QSizeF& size) {
  painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  const qreal m = 4;
  painter.drawLine(QPointF(m, m), QPointF(size.width() - m, size.height() - m));
  painter.drawLine(QPointF(size.width() - m, m), QPointF(m, size.height() - m));
}

// assets/images/CropScene/rotate.png, 29 x 33: a turning arrow, clockwise.
void drawRotateButton(QPainter& painter, const QSizeF& size) {
  const QPointF c(size.width() / 2, size.height() / 2 + 2);
  const qreal r = 10.5;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  painter.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 120 * 16, -300 * 16);
  QPainterPath head;
  const QPointF tip = onCircle(c, r, -120);
  head.moveTo(tip + QPointF(-6, -2));
  head.lineTo(tip + QPointF(3, -6.5));
  head.lineTo(tip + QPointF(2, 3.5));
  head.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawPath(head);
}

// assets/images/LoginScene/defaultAvatars/defaultAvatar <n>.png, 107 x 107: a figure on
// a medallion, each avatar in a colour of its own and with its own emblem.
void drawAvatar(QPainter& painter, const QSizeF& size, const QColor& ground, const QColor& figure, int kind) {
  const qreal k = size.width() / 107;
  const QPointF c = middle(size);
  const qreal r = 53 * k;
  QPainterPath disc;
  disc.addEllipse(c, r, r);
  QRadialGradient g(c + QPointF(0, -r * 0.3), r * 1.3);
  g.setColorAt(0, ground.lighter(135));
  g.setColorAt(1, ground);
  painter.setPen(Qt::NoPen);
  painter.setBrush(g);
  painter.drawPath(disc);
  latticeWithin(painter, disc, 26 * k, withAlpha(Qt::white, 0.14));
  painter.save();
  painter.setClipPath(disc);
  painter.setBrush(figure);
  painter.setPen(QPen(withAlpha(Qt::white, 0.85), 2.2 * k));
  QPainterPath body;
  const QPointF neck = c + QPointF(0, 15 * k);
  body.moveTo(neck + QPointF(-8 * k, 0));
  body.cubicTo(neck + QPointF(-28 * k, 2 * k), neck + QPointF(-37 * k, 13 * k), neck + QPointF(-39 * k, 42 * k));
  body.lineTo(neck + QPointF(39 * k, 42 * k));
  body.cubicTo(neck + QPointF(37 * k, 13 * k), neck + QPointF(28 * k, 2 * k), neck + QPointF(8 * k, 0));
  body.closeSubpath();
  painter.drawPath(body);
  const QPointF head = c + QPointF(0, -8 * k);
  painter.drawEllipse(head, 16 * k, 17.5 * k);
  // The emblem on the chest tells the four apart at a glance.
  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(Qt::white, 0.9));
  const QPointF chest = neck + QPointF(0, 22 * k);
  switch (kind) {
    case 1:
      painter.drawEllipse(chest, 5 * k, 5 * k);
      break;
    case 2:
      painter.drawRect(QRectF(chest - QPointF(4.5 * k, 4.5 * k), QSizeF(9 * k, 9 * k)));
      break;
    case 3: {
      QPainterPath t;
      t.moveTo(chest + QPointF(0, -6 * k));
      t.lineTo(chest + QPointF(6 * k, 5 * k));
      t.lineTo(chest + QPointF(-6 * k, 5 * k));
      t.closeSubpath();
      painter.drawPath(t);
      break;
    }
    default:
      painter.drawPath(annulus(chest, 3 * k, 6 * k));
      break;
  }
  painter.restore();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(withAlpha(Qt::white, 0.6), 1 * k));
  painter.drawEllipse(c, r - 0.5 * k, r - 0.5 * k);
}

void drawAvatar1(QPainter& p, const QSizeF& s) { drawAvatar(p, s, QColor(163, 46, 38), QColor(96, 30, 26), 1); }
void drawAvatar2(QPainter& p, const QSizeF& s) { drawAvatar(p, s, QColor(37, 86, 138), QColor(22, 50, 84), 2); }
void drawAvatar3(QPainter& p, const QSizeF& s) { drawAvatar(p, s, QColor(58, 118, 52), QColor(32, 70, 28), 3); }
void drawAvatar4(QPainter& p, const QSizeF& s) { drawAvatar(p, s, QColor(176, 128, 40), QColor(104, 72, 20), 4); }

}  // namespace

const std::vector<Picture>& signupPictures() {
  static const std::vector<Picture> table = {
      {"assets/images/avatarBack", {117, 117}, drawAvatarBack},
      {"assets/images/CropScene/crop_areaa", {320, 320}, drawCropArea},
      {"assets/masks/newMaska", {320, 320}, drawCropMask},
      {"assets/images/CropScene/crop", {34, 34}, drawCropButton},
      {"assets/images/CropScene/cross", {24, 24}, drawCrossButton},
      {"assets/images/CropScene/rotate", {29, 33}, drawRotateButton},
      {"assets/images/LoginScene/defaultAvatars/defaultAvatar 1", {107, 107}, drawAvatar1},
      {"assets/images/LoginScene/defaultAvatars/defaultAvatar 2", {107, 107}, drawAvatar2},
      {"assets/images/LoginScene/defaultAvatars/defaultAvatar 3", {107, 107}, drawAvatar3},
      {"assets/images/LoginScene/defaultAvatars/defaultAvatar 4", {107, 107}, drawAvatar4},
  };
  return table;
}

// The avatars that the app copies into the documents folder have a byte copy under their
// name with ".txt" appended: the resources of a phone build are not all readable as plain
// files under their picture names.
const std::vector<const char*>& byteCopiedPictures() {
  static const std::vector<const char*> names = {
      "assets/images/LoginScene/defaultAvatar",
      "assets/images/LoginScene/defaultAvatars/defaultAvatar 1",
      "assets/images/LoginScene/defaultAvatars/defaultAvatar 2",
      "assets/images/LoginScene/defaultAvatars/defaultAvatar 3",
      "assets/images/LoginScene/defaultAvatars/defaultAvatar 4",
  };
  return names;
}

}  // namespace varnelle::artwork
