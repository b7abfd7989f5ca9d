#include "utilities/TransparentButton.h"

#include "app.h"

namespace varnelle {
using namespace platform;

TransparentButton* TransparentButton::create(Group* parent, const Options& o) {
  const double w = o.width.value_or(app().W), h = o.height, bw = o.borderWidth;
  const Color white80(1, 1, 1, 0.8);
  const Paint lines = o.gradient.value_or(Paint::gradient(white80, white80));
  auto* b = new TransparentButton(parent);
  b->name = QStringLiteral("transparentButton");
  b->rect = new Rect(b, 0, 0, w, h);
  b->rect->setFill(Color(1, 1, 1, 0.3));
  // The lines lie outside the box: the upper one ends at its top edge, the lower one
  // starts at its bottom edge.
  b->upperLine = new Rect(b, 0, -h / 2 - bw / 2, w, bw);
  b->bottomLine = new Rect(b, 0, h / 2 + bw / 2, w, bw);
  b->setBorderColor(lines);
  return b;
}

void TransparentButton::setBackgroundColor(const Color& color) { rect->setFill(color); }

void TransparentButton::setBorderColor(const Paint& paint) {
  upperLine->setFill(paint);
  bottomLine->setFill(paint);
}

}  // namespace varnelle
