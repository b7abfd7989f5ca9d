#include "utilities/percentageDial.h"

#include <algorithm>

namespace varnelle::percentageDial {
using namespace platform;

namespace {
// A half picture whose straight edge lies on the dial's centre line: a left half is
// anchored at its right edge, a right half at its left edge, so both turn about the centre.
Image* half(Dial* dial, const QString& file, double size, bool left, const std::optional<Color>& tint) {
  auto* picture = new Image(dial, file, Folder::Resource, size / 2, size);
  picture->setAnchor(left ? 1 : 0, 0.5);
  picture->setPosition(0, 0);
  if (tint) picture->setTint(*tint);
  return picture;
}
}  // namespace

Dial* create(Group* parent, const Options& o) {
  auto* dial = new Dial(parent);
  dial->name = QStringLiteral("percentageDial");
  dial->rightBack = half(dial, o.backFile, o.size, true, o.backColor);
  dial->rightBack->setRotation(180);
  dial->leftDial = half(dial, o.leftDialFile, o.size, true, o.frontColor);
  dial->leftDial->hide();
  dial->leftBack = half(dial, o.backFile, o.size, true, o.backColor);
  dial->rightDial = half(dial, o.rightDialFile, o.size, false, o.frontColor);
  dial->rightDial->hide();
  dial->setPosition(o.x, o.y);
  return dial;
}

void Dial::setPercent(double p) {
  p = std::clamp(p, 0.0, 100.0);
  percent_ = p;
  // Below the full dial both empty halves show, whatever was shown before: a dial that
  // went to 100 and back would otherwise show its turned halves uncovered.
  rightBack->setVisible(p < 100);
  leftBack->setVisible(p < 100);
  if (p <= 0) {
    leftDial->hide();
    rightDial->hide();
    leftDial->setRotation(0);
    rightDial->setRotation(0);
    return;
  }
  leftDial->show();
  if (p < 50) {
    // The part of the turned left half that has entered the right half shows over the
    // right back; the rest lies under the left back.
    leftDial->setRotation(3.6 * p);
    rightDial->hide();
    rightDial->setRotation(0);
  } else {
    // The left half covers the right half; the right half sweeps over the left back.
    leftDial->setRotation(180);
    rightDial->show();
    rightDial->setRotation(3.6 * (p - 50));
  }
}

}  // namespace varnelle::percentageDial
