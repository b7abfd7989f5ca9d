// The home screen's pictures: the round buttons and their rings, and the side
// menu's icons.
//
// The side menu tints its own icons (red, white while pressed), so they are
// drawn in white; the icon of the other app keeps its colours.
#include "artwork_ornaments.h"

#include <QPainter>
#include <QRadialGradient>

namespace varnelle::artwork {

using namespace ornaments;

namespace {

QPointF middle(const QSizeF& size) { return {size.width() / 2, size.height() / 2}; }

// assets/images/MainMenuScreen/menu-btn.png, 93 x 93: the face of a round
// button, deep red; its label (FONT3) lies on it in a light colour.
void drawMenuButton(QPainter& painter, const QSizeF& size) {
  redDisc(painter, middle(size) - QPointF(0, 0.6), size.width() / 2 - 3.4);
}

// assets/images/MainMenuScreen/menu-btn-outline.png, 103 x 103: the ring
// around a round button, clear of the 93 face inside; eight small stars among
// its beads show its half turn when a button is pressed.
void drawMenuButtonRing(QPainter& painter, const QSizeF& size) {
  const qreal r = size.width() / 2;
  beadedBand(painter, middle(size), r - 5.3, r - 0.6, 32, 8);
}

// assets/images/MenuPanel/leftPanel_bookmark.png, 14 x 15 (tinted): a ribbon
// with a notch.
void drawPanelBookmark(QPainter& painter, const QSizeF& size) {
  const qreal w = size.width(), h = size.height();
  QPainterPath ribbon;
  ribbon.moveTo(2.5, 2);
  ribbon.quadTo(2.5, 0.6, 3.9, 0.6);
  ribbon.lineTo(w - 3.9, 0.6);
  ribbon.quadTo(w - 2.5, 0.6, w - 2.5, 2);
  ribbon.lineTo(w - 2.5, h - 0.6);
  ribbon.lineTo(w / 2, h - 4.4);
  ribbon.lineTo(2.5, h - 0.6);
  ribbon.closeSubpath();
  QPainterPath diamond;
  diamond.addPolygon(
      QPolygonF({QPointF(w / 2, 3.3), QPointF(w / 2 + 1.7, 5.3), QPointF(w / 2, 7.3), QPointF(w / 2 - 1.7, 5.3)}));
  diamond.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(tintableFill(QRectF(QPointF(0, 0), size)));
  painter.drawPath(ribbon);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  painter.setBrush(Qt::black);
  painter.drawPath(diamond);
}

// assets/images/MenuPanel/leftPanel_setting.png, 17 x 17 (tinted): a cog
// wheel of eight teeth around a hole.
void drawPanelSetting(QPainter& painter, const QSizeF& size) {
  const QPointF c = middle(size);
  const qreal outer = 8.2, root = 6.1;
  painter.setPen(Qt::NoPen);
  painter.setBrush(tintableFill(QRectF(QPointF(0, 0), size)));
  painter.drawEllipse(c, root, root);
  for (int i = 0; i < 8; ++i) {
    // a tooth: a short trapezoid standing on the wheel
    const qreal a = 45.0 * i;
    painter.drawPolygon(QPolygonF({onCircle(c, root - 0.5, a - 15), onCircle(c, outer, a - 10),
                                   onCircle(c, outer, a + 10), onCircle(c, root - 0.5, a + 15)}));
  }
  // the hole and a fine groove round it, cut out
  painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  painter.setBrush(Qt::black);
  painter.drawEllipse(c, 2.6, 2.6);
  painter.drawPath(annulus(c, 4.1, 4.7));
}

// assets/images/brisvane.png, 22 x 22: the icon of the sister app Brisvane,
// in its own colours: a slate-blue tile with a light star and its initial.
void drawBrisvane(QPainter& painter, const QSizeF& size) {
  const QRectF tile = QRectF(QPointF(0, 0), size).adjusted(0.7, 0.5, -0.7, -0.9);
  const QPainterPath shape = roundedShape(tile, 5);
  softShadow(painter, shape, 0.6, withAlpha(QColor(20, 24, 36), 0.6), QPointF(0, 0.35));
  QRadialGradient face(tile.topLeft() + QPointF(tile.width() * 0.3, tile.height() * 0.2), tile.width() * 1.2);
  face.setColorAt(0, palette::blue.lighter(165));
  face.setColorAt(0.5, palette::blue);
  face.setColorAt(1, palette::blue.darker(150));
  painter.setPen(Qt::NoPen);
  painter.setBrush(face);
  painter.drawPath(shape);

  const QPointF c = tile.center();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(withAlpha(palette::brightSkin, 0.75), 0.5));
  painter.drawPath(octagramShape(c, 8.4));
  painter.setPen(QPen(withAlpha(palette::brightSkin, 0.35), 0.35));
  painter.drawPath(roundedShape(tile.adjusted(1.2, 1.2, -1.2, -1.2), 4));
  painter.setPen(Qt::NoPen);
  painter.fillPath(centredText(QStringLiteral("B"), titleFont(11), c + QPointF(0.2, 0)), palette::brightSkin);
}

}  // namespace

const std::vector<Picture>& homePictures() {
  static const std::vector<Picture> table = {
      {"assets/images/MainMenuScreen/menu-btn", {93, 93}, drawMenuButton},
      {"assets/images/MainMenuScreen/menu-btn-outline", {103, 103}, drawMenuButtonRing},
      {"assets/images/MenuPanel/leftPanel_bookmark", {14, 15}, drawPanelBookmark},
      {"assets/images/MenuPanel/leftPanel_setting", {17, 17}, drawPanelSetting},
      {"assets/images/brisvane", {22, 22}, drawBrisvane},
  };
  return table;
}

}  // namespace varnelle::artwork
