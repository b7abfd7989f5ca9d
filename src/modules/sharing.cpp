#include "modules/sharing.h"

#include <algorithm>

#include "app.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/storage.h"
#include "utilities/utilsScreen.h"

namespace varnelle::sharing {
using namespace platform;

namespace {
QString captureName() { return utils::shareFileName(QStringLiteral("Screen_Captured.png")); }
// The default fill and stroke colour of shapes.
const Color kDefault(1, 1, 1);
}  // namespace

Preview* create(Group* parent) {
  const QString capture = captureName();
  const QString capturePath = storage::pathForFile(capture, Folder::Temporary);
  if (!storage::isReadable(capturePath)) {
    print(QStringLiteral("share: there is no screen capture"));
    return nullptr;
  }
  // The file is new for every share: never show the picture of an earlier one.
  Image::forget(capture, Folder::Temporary);
  const QPixmap pixels = Image::load(capturePath);
  if (pixels.isNull() || pixels.width() <= 0 || pixels.height() <= 0) return nullptr;

  // Fitted into 280 × 280, proportions kept.
  const double s = std::min(280.0 / pixels.width(), 280.0 / pixels.height());
  const double w = pixels.width() * s, h = pixels.height() * s;
  auto* p = new Preview(parent);
  p->name = QStringLiteral("sharePreview");
  // The frame behind it, at 30 % opacity, and the picture's own edge.
  p->frame = new Rect(p, 0, h / 2, w + 10, h + 10);
  p->frame->setFill(kDefault);
  p->frame->setStroke(kDefault, 8);
  p->frame->setAlpha(0.3);
  p->picture = new Image(p, capture, Folder::Temporary, w, h);
  p->picture->setAnchor(0.5, 0);
  p->picture->setPosition(0, 0);
  p->stroke = new Rect(p, 0, h / 2, w, h);
  p->stroke->setFill(Paint::none());
  p->stroke->setStroke(kDefault, 7);

  // Saved at once, at the device's resolution: this file is what the share sends.
  const QString sharePath = utils::shareFilePath(QStringLiteral("share.png"));
  if (!saveObject(p, sharePath, Runtime::instance().pixelsPerUnit())) {
    print(QStringLiteral("share: the share picture could not be saved"));
    p->removeSelf();
    return nullptr;
  }
  return p;
}

void Preview::showWithTrans(std::optional<double> start, std::optional<double> end) {
  // Only a start that was given is remembered for the way back.
  start_ = start;
  setPosition(x(), start.value_or(-300));
  transition::cancel(move_);
  Tween t;
  t.y = end.value_or(0.25 * app().H);
  t.time = 500;
  t.easing = Easing::InOutBounce;
  move_ = transition::to(this, t);
}

void Preview::hide(bool remove) {
  transition::cancel(move_);
  Tween t;
  t.y = start_.value_or(-400);
  t.time = 250;
  if (remove) t.onComplete = [](DisplayObject* o) { o->removeSelf(); };
  move_ = transition::to(this, t);
}

}  // namespace varnelle::sharing
