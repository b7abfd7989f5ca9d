#pragma once
// Where an object's letters (or any pixels) are: the bounds of what it paints on its own,
// found in a rendering at a quarter of a unit per pixel.
#include <QImage>
#include <QRectF>

#include <algorithm>

#include "platform/display.h"

namespace testsupport {

struct PaintedInk {
  QRectF onStage;       // null when nothing is painted
  bool atEdge = false;  // paint reaches the edge of the object's bounds: it may be cut there
};

inline PaintedInk paintedInk(const platform::DisplayObject* o) {
  constexpr double k = 4;
  const QImage img = platform::renderObject(o, k);
  int top = img.height(), bottom = -1, left = img.width(), right = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) > 64) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  if (bottom < 0) return {};
  const QRectF b = o->mapRectToScene(o->boundingRect());
  PaintedInk ink;
  ink.onStage = QRectF(b.left() + left / k, b.top() + top / k, (right - left + 1) / k, (bottom - top + 1) / k);
  ink.atEdge = left == 0 || top == 0 || right == img.width() - 1 || bottom == img.height() - 1;
  return ink;
}

}  // namespace testsupport
