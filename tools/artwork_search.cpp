// The pictures of the random-opponent search: the backing of the searching
// avatar, the red ring round it and the magnifier that circles it. The
// magnifier is drawn in white; the app tints it red.
#include "artwork_ornaments.h"

#include <QPainter>
#include <QRadialGradient>

namespace varnelle::artwork {

using namespace ornaments;

namespace {

QPointF middle(const QSizeF& size) { return {size.width() / 2, size.height() / 2}; }

// assets/images/searching-circal.png, 140 x 140: a red ring with beads.
void drawSearchingRing(QPainter& painter, const QSizeF& size) {
  const QPointF c = middle(size);
  const qreal k = size.width() / 140;
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette::red);
  painter.drawPath(annulus(c, 60 * k, 66 * k));
  beadRing(painter, c, 63 * k, 36, 1.6 * k, palette::lightSkin);
}

// assets/images/search_icon.png, 30 x 30: a magnifier, white.
void drawMagnifier(QPainter& painter, const QSizeF& size) {
  const qreal k = size.width() / 30;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 3.2 * k, Qt::SolidLine, Qt::RoundCap));
  painter.drawEllipse(QPointF(12 * k, 12 * k), 8 * k, 8 * k);
  painter.setPen(QPen(Qt::white, 4.2 * k, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(18.5 * k, 18.5 * k), QPointF(26 * k, 26 * k));
}

}  // namespace

const std::vector<Picture>& searchPictures() {
  static const std::vector<Picture> table = {
      {"assets/images/searching-circal", {140, 140}, drawSearchingRing},
      {"assets/images/search_icon", {30, 30}, drawMagnifier},
  };
  return table;
}

}  // namespace varnelle::artwork
