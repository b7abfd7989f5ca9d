/*
 * Computes the photo's first size in content units, then redraws the placed photo at the wanted
 * pixel density and cuts it with the mask.
 */
#include "modules/pictureCrop.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace varnelle::pictureCrop {

// 640 × 480 gives k = 320 / 480, so about 427 × 320. An empty photo keeps size 0, which avoids
// dividing by zero.
Placement initialPlacement(int w, int h) {
  Placement p;
  if (w <= 0 || h <= 0) return p;
  const double k = frameSize / std::min(w, h);
  p.width = w * k;
  p.height = h * k;
  return p;
}

QImage crop(const QImage& photo, const Placement& p, const QImage& mask, double pixelsPerUnit) {
  const int side = std::max(1, int(std::lround(frameSize * pixelsPerUnit)));
  QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  painter.scale(pixelsPerUnit, pixelsPerUnit);
  // The photo is scaled and turned about its own centre before being moved, so the offset stays in
  // frame units at any zoom.
  painter.translate(frameSize / 2 + p.dx, frameSize / 2 + p.dy);
  painter.rotate(p.rotation);
  painter.scale(p.scale, p.scale);
  painter.drawImage(QRectF(-p.width / 2, -p.height / 2, p.width, p.height), photo);
  // The mask is stretched over the whole output in pixels, so the photo's transform must go first.
  painter.resetTransform();
  if (!mask.isNull()) {
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QRectF(0, 0, side, side), mask);
  }
  painter.end();
  return out;
}

QString temporaryPictureName(int n) {
  return n <= 1 ? QStringLiteral("temporaryPicture.png") : QStringLiteral("temporaryPicture%1.png").arg(n);
}

}  // namespace varnelle::pictureCrop
