#pragma once
// Property tweens of display objects on the runtime's clock.
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "platform/values.h"

namespace platform {

class DisplayObject;
struct TweenRecord;
using TweenHandle = std::shared_ptr<TweenRecord>;

struct Tween {
  std::optional<double> x, y, alpha, xScale, yScale, rotation, width, height;
  double time = 500;
  double delay = 0;
  Easing easing = Easing::Linear;
  bool delta = false;  // the values are added to the start values
  std::function<void(DisplayObject*)> onStart;
  std::function<void(DisplayObject*)> onComplete;
  std::function<void(DisplayObject*)> onCancel;
};

namespace transition {

TweenHandle to(DisplayObject* object, const Tween& tween);
// Starts the object at the given values and tweens it back to where it is.
TweenHandle from(DisplayObject* object, const Tween& tween);
void cancel(const TweenHandle& h);
void cancel(DisplayObject* object);
void pause(const TweenHandle& h);
void resume(const TweenHandle& h);
bool isActive(const TweenHandle& h);
void cancelAll();
// Eased progress 0..1.
double ease(Easing easing, double progress);

// The runtime calls this on every frame.
void step(double now);

}  // namespace transition
}  // namespace platform
