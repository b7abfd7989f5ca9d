// The widget kit's pictures: the busy overlay's spinner and panel, the text field's
// background and search icon, the top bar's icons, the alert dialog's quote icon and
// the check box's tick, the settings screen's switch and the profile's edit button.
//
// Icons that the app tints (the top bar's, the bookmark, the quote icon) are drawn in
// white: the app multiplies them with its red and blue, so their shading stays.
#include "artwork.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QtMath>

namespace varnelle::artwork {

namespace {

const QColor white{255, 255, 255};
// A barely darker white for the lower half of tinted icons, so they read as raised.
const QColor whiteShade{226, 226, 226};

QLinearGradient iconFill(const QRectF& box) {
  QLinearGradient g(box.topLeft(), box.bottomLeft());
  g.setColorAt(0, white);
  g.setColorAt(1, whiteShade);
  return g;
}

QPen roundPen(const QBrush& brush, qreal width) {
  return QPen(brush, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A magnifying glass in the box: a ring and a handle to the lower right.
void magnifier(QPainter& p, const QRectF& box, const QBrush& brush, qreal stroke) {
  const qreal r = box.width() * 0.32;
  const QPointF c = box.topLeft() + QPointF(box.width() * 0.42, box.height() * 0.42);
  p.setBrush(Qt::NoBrush);
  p.setPen(roundPen(brush, stroke));
  p.drawEllipse(c, r, r);
  const qreal a = qDegreesToRadians(45.0);
  const QPointF from = c + QPointF(std::cos(a), std::sin(a)) * (r + stroke * 0.4);
  const QPointF to = box.bottomRight() - QPointF(stroke * 0.6, stroke * 0.6);
  p.setPen(roundPen(brush, stroke * 1.35));
  p.drawLine(from, to);
}

// --- The busy overlay ----------------------------------------------------------------

// assets/images/activityIndicator.png, 74 x 74: a ring whose colour runs out into a
// fading tail, with a round head; the app turns it 15 degrees a frame.
void drawSpinner(QPainter& p, const QSizeF& size) {
  const QPointF c(size.width() / 2, size.height() / 2);
  const qreal r = size.width() * 0.36, w = size.width() * 0.085;
  // the faint track under the ring
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(withAlpha(palette::graySkin, 0.22), w));
  p.drawEllipse(c, r, r);
  // the sweep: full red at the head (top), its tail fading away behind it, against
  // the way the app turns it (clockwise)
  QConicalGradient sweep(c, 90);
  sweep.setColorAt(0.0, palette::red);
  sweep.setColorAt(0.45, withAlpha(palette::red, 0.45));
  sweep.setColorAt(0.85, withAlpha(palette::red, 0.06));
  sweep.setColorAt(0.97, withAlpha(palette::red, 0.0));
  sweep.setColorAt(1.0, withAlpha(palette::red, 0.0));
  p.setPen(QPen(QBrush(sweep), w, Qt::SolidLine, Qt::FlatCap));
  p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90 * 16, 350 * 16);
  // the head
  p.setPen(Qt::NoPen);
  QRadialGradient head(c + QPointF(-w * 0.2, -r - w * 0.2), w);
  head.setColorAt(0, palette::red.lighter(135));
  head.setColorAt(1, palette::red);
  p.setBrush(head);
  p.drawEllipse(c + QPointF(0, -r), w * 0.62, w * 0.62);
  // a small star at the heart, so the picture reads as the app's own
  p.setBrush(withAlpha(palette::red, 0.85));
  p.drawPath(octagramShape(c, size.width() * 0.1));
}

// assets/images/loading-bg.png, 100 x 100 (shown 120 wide under a text): a raised
// light panel with round corners and a fine red rim.
void drawLoadingPanel(QPainter& p, const QSizeF& size) {
  const QRectF panel = QRectF(QPointF(0, 0), size).adjusted(4, 3, -4, -5);
  const QPainterPath shape = roundedShape(panel, 12);
  softShadow(p, shape, 3.5, withAlpha(QColor(40, 20, 10), 0.55), QPointF(0, 1.2));
  QLinearGradient face(panel.topLeft(), panel.bottomLeft());
  face.setColorAt(0, palette::brightSkin);
  face.setColorAt(1, palette::lightSkin);
  p.setPen(Qt::NoPen);
  p.setBrush(face);
  p.drawPath(shape);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(withAlpha(palette::red, 0.35), 1));
  p.drawPath(roundedShape(panel.adjusted(0.5, 0.5, -0.5, -0.5), 11.5));
  p.setPen(QPen(withAlpha(Qt::white, 0.8), 1));
  p.drawPath(roundedShape(panel.adjusted(2, 2, -2, -2), 10));
}

// --- Text fields -----------------------------------------------------------------

// assets/images/textBarBack.png, 293 x 35, stretched under every picture field: a
// light inset well with a soft inner shadow along its top.
void drawTextBar(QPainter& p, const QSizeF& size) {
  const QRectF well = QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1);
  const QPainterPath shape = roundedShape(well, 7);
  QLinearGradient face(well.topLeft(), well.bottomLeft());
  face.setColorAt(0, QColor(236, 229, 212));
  face.setColorAt(0.35, palette::brightSkin);
  face.setColorAt(1, QColor(255, 252, 244));
  p.setPen(Qt::NoPen);
  p.setBrush(face);
  p.drawPath(shape);
  p.save();
  p.setClipPath(shape);
  QLinearGradient inner(well.topLeft(), well.topLeft() + QPointF(0, 7));
  inner.setColorAt(0, withAlpha(QColor(70, 40, 20), 0.22));
  inner.setColorAt(1, withAlpha(QColor(70, 40, 20), 0.0));
  p.fillRect(well, inner);
  p.restore();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(withAlpha(palette::graySkin, 0.85), 1));
  p.drawPath(shape);
  p.setPen(QPen(withAlpha(Qt::white, 0.9), 1));
  p.drawLine(QPointF(well.left() + 7, well.bottom() + 0.5), QPointF(well.right() - 7, well.bottom() + 0.5));
}

// assets/images/search-icon.png, 14 x 14, on the search bars.
void drawSearchBarIcon(QPainter& p, const QSizeF& size) {
  magnifier(p, QRectF(QPointF(0.5, 0.5), size - QSizeF(1, 1)), withAlpha(palette::red, 0.75), 1.6);
}

// --- The top bar -----------------------------------------------------------------

// assets/images/NavBar/back-btn.png, 31 x 13: a long arrow to the left.
void drawBackIcon(QPainter& p, const QSizeF& size) {
  const QRectF box(QPointF(0, 0), size);
  const qreal cy = size.height() / 2, stroke = 2.2;
  p.setPen(roundPen(iconFill(box), stroke));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(2.5, cy), QPointF(size.width() - 2, cy));
  QPainterPath head;
  head.moveTo(8.5, 1.6);
  head.lineTo(2.3, cy);
  head.lineTo(8.5, size.height() - 1.6);
  p.drawPath(head);
}

// assets/images/NavBar/menu-icon.png, 18 x 4: three dots in a row.
void drawMenuIcon(QPainter& p, const QSizeF& size) {
  const qreal r = size.height() / 2 - 0.2;
  p.setPen(Qt::NoPen);
  p.setBrush(iconFill(QRectF(QPointF(0, 0), size)));
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(2 + i * 7, size.height() / 2), r, r);
}

// assets/images/NavBar/search-icon.png, 17 x 17.
void drawNavSearchIcon(QPainter& p, const QSizeF& size) {
  const QRectF box = QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1);
  magnifier(p, box, iconFill(box), 1.9);
}

// assets/images/bookmark-icon.png, 24 x 35: a ribbon with a notch, and a small star.
void drawBookmarkIcon(QPainter& p, const QSizeF& size) {
  const qreal w = size.width(), h = size.height();
  QPainterPath ribbon;
  ribbon.moveTo(3, 3.5);
  ribbon.quadTo(3, 1.5, 5, 1.5);
  ribbon.lineTo(w - 5, 1.5);
  ribbon.quadTo(w - 3, 1.5, w - 3, 3.5);
  ribbon.lineTo(w - 3, h - 2);
  ribbon.lineTo(w / 2, h - 9);
  ribbon.lineTo(3, h - 2);
  ribbon.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(iconFill(QRectF(QPointF(0, 0), size)));
  p.drawPath(ribbon.subtracted(starShape(QPointF(w / 2, 12.5), 5.2, 2.2, 5)));
}

// --- The alert dialog ------------------------------------------------------------

// assets/images/Chatting/message-icon.png, 9 x 7: a speech bubble.
void drawMessageIcon(QPainter& p, const QSizeF& size) {
  QPainterPath bubble = roundedShape(QRectF(0.4, 0.4, size.width() - 0.8, size.height() - 2.2), 1.6);
  QPainterPath tail;
  tail.moveTo(2, size.height() - 2.4);
  tail.lineTo(1.6, size.height() - 0.2);
  tail.lineTo(4.2, size.height() - 2.4);
  tail.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(white);
  p.drawPath(bubble.united(tail));
}

// assets/images/SettingScreen/tick.png, 52 x 40: a bold light tick that lies over the
// 25 x 25 red box centred under it, inside the box with a little room to its edges.
void drawTick(QPainter& p, const QSizeF& size) {
  const QPointF c(size.width() / 2, size.height() / 2);
  QPainterPath tick;
  tick.moveTo(c + QPointF(-6.5, 0));
  tick.lineTo(c + QPointF(-2.2, 4.6));
  tick.lineTo(c + QPointF(6.8, -6.2));
  // a dark edge under the stroke keeps it clear where it leaves the box
  p.setBrush(Qt::NoBrush);
  p.setPen(roundPen(withAlpha(palette::red.darker(170), 0.55), 5.6));
  p.drawPath(tick.translated(0, 0.6));
  QLinearGradient fill(c + QPointF(0, -12), c + QPointF(0, 7));
  fill.setColorAt(0, Qt::white);
  fill.setColorAt(1, palette::lightSkin);
  p.setPen(roundPen(fill, 3.8));
  p.drawPath(tick);
}

// assets/images/SettingScreen/on.png and off.png, 46 x 40: a switch, a rounded track
// with its knob; on is the red track with the knob at the right, off a pale track with the
// knob at the left.
void drawSwitch(QPainter& p, const QSizeF& size, bool on) {
  const QRectF track(3, size.height() / 2 - 11, size.width() - 6, 22);
  p.setPen(QPen(on ? palette::red.darker(130) : palette::graySkin, 1));
  p.setBrush(on ? palette::red : palette::lightSkin);
  p.drawRoundedRect(track, 11, 11);
  const qreal r = 9;
  const QPointF c(on ? track.right() - 11 : track.left() + 11, track.center().y());
  QRadialGradient knob(c + QPointF(-2, -3), r * 1.4);
  knob.setColorAt(0, Qt::white);
  knob.setColorAt(1, palette::lightSkin);
  p.setPen(QPen(withAlpha(Qt::black, 0.25), 1));
  p.setBrush(knob);
  p.drawEllipse(c, r, r);
}
void drawSwitchOn(QPainter& p, const QSizeF& size) { drawSwitch(p, size, true); }
void drawSwitchOff(QPainter& p, const QSizeF& size) { drawSwitch(p, size, false); }

// assets/images/editProfile_btn.png, 19 x 19: a pencil over a short line, in white, for
// the app to tint.
void drawEditProfile(QPainter& p, const QSizeF& size) {
  const qreal w = size.width(), h = size.height();
  QPainterPath pencil;
  pencil.moveTo(w * 0.70, h * 0.08);
  pencil.lineTo(w * 0.92, h * 0.30);
  pencil.lineTo(w * 0.36, h * 0.86);
  pencil.lineTo(w * 0.10, h * 0.92);
  pencil.lineTo(w * 0.16, h * 0.66);
  pencil.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(iconFill(QRectF(0, 0, w, h)));
  p.drawPath(pencil);
  p.setPen(roundPen(QBrush(white), 1.4));
  p.drawLine(QPointF(w * 0.50, h * 0.94), QPointF(w * 0.92, h * 0.94));
}

}  // namespace

const std::vector<Picture>& kitPictures() {
  static const std::vector<Picture> table = {
      {"assets/images/activityIndicator", {74, 74}, drawSpinner},
      {"assets/images/loading-bg", {100, 100}, drawLoadingPanel},
      {"assets/images/textBarBack", {293, 35}, drawTextBar},
      {"assets/images/search-icon", {14, 14}, drawSearchBarIcon},
      {"assets/images/NavBar/back-btn", {31, 13}, drawBackIcon},
      {"assets/images/NavBar/menu-icon", {18, 4}, drawMenuIcon},
      {"assets/images/NavBar/search-icon", {17, 17}, drawNavSearchIcon},
      {"assets/images/bookmark-icon", {24, 35}, drawBookmarkIcon},
      {"assets/images/Chatting/message-icon", {9, 7}, drawMessageIcon},
      {"assets/images/SettingScreen/tick", {52, 40}, drawTick},
      {"assets/images/SettingScreen/on", {46, 40}, drawSwitchOn},
      {"assets/images/SettingScreen/off", {46, 40}, drawSwitchOff},
      {"assets/images/editProfile_btn", {19, 19}, drawEditProfile},
  };
  return table;
}

}  // namespace varnelle::artwork
