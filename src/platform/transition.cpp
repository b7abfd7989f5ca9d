/*
 * Moves properties of display objects over time along easing curves. A tween is a record in one
 * shared list; step captures its start values once the delay has run out, then sets the properties
 * on each call until the time is up. Finished and cancelled records are marked done and leave the
 * list at the end of step, which loops over a copy so that callbacks may add or cancel tweens.
 */
#include "platform/transition.h"

#include <QEasingCurve>

#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/runtime.h"

namespace platform {

struct TweenRecord {
  QPointer<DisplayObject> object;
  Tween tween;
  struct Track {
    int prop;
    double from, to;
  };
  std::vector<Track> tracks;
  double start = 0;
  double pausedAt = -1;
  bool started = false;
  bool done = false;
};

namespace transition {
namespace {
// The order is shared with the arrays in capture and from, which loop over these numbers from 0 to
// 7; a new property has to go into all of them.
enum Prop { X, Y, Alpha, XScale, YScale, Rotation, Width, Height };

std::vector<TweenHandle>& tweens() {
  static std::vector<TweenHandle> list;
  return list;
}
double clockNow() { return Runtime::exists() ? Runtime::instance().now() : 0; }

double get(DisplayObject* o, int p) {
  switch (p) {
    case X:
      return o->x();
    case Y:
      return o->y();
    case Alpha:
      return o->alpha();
    case XScale:
      return o->xScale();
    case YScale:
      return o->yScale();
    case Rotation:
      return o->rotation();
    case Width:
      return o->width();
    case Height:
      return o->height();
  }
  return 0;
}

void set(DisplayObject* o, int p, double v) {
  switch (p) {
    case X:
      o->setX(v);
      break;
    case Y:
      o->setY(v);
      break;
    case Alpha:
      // Curves such as OutBack and OutElastic overshoot, which would carry alpha out of its range.
      o->setAlpha(std::clamp(v, 0.0, 1.0));
      break;
    case XScale:
      o->setXScale(v);
      break;
    case YScale:
      o->setYScale(v);
      break;
    case Rotation:
      o->setRotation(v);
      break;
    case Width:
      o->setWidth(v);
      break;
    case Height:
      o->setHeight(v);
      break;
  }
}

// Runs at the first step after the delay, so a tween starts from where the object is then, not
// from where it was when to was called. With delta, an x of 50 and a value of 30 give a track from
// 50 to 80.
void capture(const TweenHandle& h) {
  DisplayObject* o = h->object;
  const Tween& t = h->tween;
  const std::optional<double>* values[] = {&t.x,      &t.y,        &t.alpha, &t.xScale,
                                           &t.yScale, &t.rotation, &t.width, &t.height};
  for (int p = 0; p < 8; ++p)
    if (values[p]->has_value()) {
      const double from = get(o, p);
      h->tracks.push_back({p, from, t.delta ? from + **values[p] : **values[p]});
    }
}

QEasingCurve::Type curveFor(Easing easing) {
  static const std::pair<Easing, QEasingCurve::Type> table[] = {
      {Easing::Linear, QEasingCurve::Linear},
      {Easing::InQuad, QEasingCurve::InQuad},
      {Easing::OutQuad, QEasingCurve::OutQuad},
      {Easing::InOutQuad, QEasingCurve::InOutQuad},
      {Easing::OutInQuad, QEasingCurve::OutInQuad},
      {Easing::InCubic, QEasingCurve::InCubic},
      {Easing::OutCubic, QEasingCurve::OutCubic},
      {Easing::InOutCubic, QEasingCurve::InOutCubic},
      {Easing::InQuart, QEasingCurve::InQuart},
      {Easing::OutQuart, QEasingCurve::OutQuart},
      {Easing::InOutQuart, QEasingCurve::InOutQuart},
      {Easing::InQuint, QEasingCurve::InQuint},
      {Easing::OutQuint, QEasingCurve::OutQuint},
      {Easing::InOutQuint, QEasingCurve::InOutQuint},
      {Easing::InSine, QEasingCurve::InSine},
      {Easing::OutSine, QEasingCurve::OutSine},
      {Easing::InOutSine, QEasingCurve::InOutSine},
      {Easing::InExpo, QEasingCurve::InExpo},
      {Easing::OutExpo, QEasingCurve::OutExpo},
      {Easing::InOutExpo, QEasingCurve::InOutExpo},
      {Easing::InCirc, QEasingCurve::InCirc},
      {Easing::OutCirc, QEasingCurve::OutCirc},
      {Easing::InOutCirc, QEasingCurve::InOutCirc},
      {Easing::InBack, QEasingCurve::InBack},
      {Easing::OutBack, QEasingCurve::OutBack},
      {Easing::InOutBack, QEasingCurve::InOutBack},
      {Easing::InElastic, QEasingCurve::InElastic},
      {Easing::OutElastic, QEasingCurve::OutElastic},
      {Easing::InOutElastic, QEasingCurve::InOutElastic},
      {Easing::InBounce, QEasingCurve::InBounce},
      {Easing::OutBounce, QEasingCurve::OutBounce},
      {Easing::InOutBounce, QEasingCurve::InOutBounce},
  };
  for (const auto& [e, type] : table)
    if (e == easing) return type;
  return QEasingCurve::Linear;
}
}  // namespace

double ease(Easing easing, double progress) {
  return QEasingCurve(curveFor(easing)).valueForProgress(std::clamp(progress, 0.0, 1.0));
}

TweenHandle to(DisplayObject* object, const Tween& tween) {
  auto h = std::make_shared<TweenRecord>();
  h->object = object;
  h->tween = tween;
  h->start = clockNow() + std::max(0.0, tween.delay);
  if (object)
    tweens().push_back(h);
  else
    h->done = true;
  return h;
}

TweenHandle from(DisplayObject* object, const Tween& tween) {
  if (!object) return to(nullptr, tween);
  // Swap: remember where the object is, put it at the given values, tween back.
  Tween back = tween;
  // The object jumps to the given values at once, even when the tween has a delay. With x at 100
  // and a given x of 20, x becomes 20 and the tween goes to 100.
  const std::optional<double> cur[] = {object->x(),      object->y(),        object->alpha(), object->xScale(),
                                       object->yScale(), object->rotation(), object->width(), object->height()};
  std::optional<double>* targets[] = {&back.x,      &back.y,        &back.alpha, &back.xScale,
                                      &back.yScale, &back.rotation, &back.width, &back.height};
  for (int p = 0; p < 8; ++p)
    if (targets[p]->has_value()) {
      set(object, p, **targets[p]);
      *targets[p] = cur[p];
    }
  // The saved targets are absolute; with delta left on they would be added to the start values.
  back.delta = false;
  return to(object, back);
}

void cancel(const TweenHandle& h) {
  if (!h || h->done) return;
  // Marked before the callback, so a cancel of the same tween from inside onCancel returns at
  // once. The properties stay where the last step left them.
  h->done = true;
  if (h->tween.onCancel && h->object) h->tween.onCancel(h->object);
}

void cancel(DisplayObject* object) {
  for (auto& h : tweens())
    if (h->object == object) cancel(h);
}

void pause(const TweenHandle& h) {
  if (h && !h->done && h->pausedAt < 0) h->pausedAt = clockNow();
}

void resume(const TweenHandle& h) {
  if (!h || h->done || h->pausedAt < 0) return;
  // Shifts the start by the length of the pause: start 1000, paused at 1200 and resumed at 1500
  // gives 1300, so 200 ms have still passed.
  h->start += clockNow() - h->pausedAt;
  h->pausedAt = -1;
}

bool isActive(const TweenHandle& h) { return h && !h->done; }

void cancelAll() {
  // Unlike cancel, this runs no onCancel.
  for (auto& h : tweens()) h->done = true;
  tweens().clear();
}

void step(double now) {
  const std::vector<TweenHandle> current = tweens();
  for (const TweenHandle& h : current) {
    if (h->done) continue;
    DisplayObject* o = h->object;
    if (!o || o->removed()) {
      h->done = true;
      continue;
    }
    if (h->pausedAt >= 0 || now + 1e-9 < h->start) continue;
    if (!h->started) {
      h->started = true;
      capture(h);
      if (h->tween.onStart) h->tween.onStart(o);
      // onStart may have cancelled the tween or deleted the object; o is a plain pointer and would
      // then dangle, while the QPointer reads null.
      if (h->done || !h->object) continue;
    }
    // Start 1000, time 400 and now 1100 give 0.25; InQuad turns that into 0.0625, so a track from
    // 0 to 200 stands at 12.5. A time of 0 goes straight to the end and avoids the division.
    const double t = h->tween.time <= 0 ? 1 : std::clamp((now - h->start) / h->tween.time, 0.0, 1.0);
    const double k = ease(h->tween.easing, t);
    for (const auto& tr : h->tracks) set(o, tr.prop, tr.from + (tr.to - tr.from) * k);
    if (t >= 1) {
      // Set first, so that a cancel inside onComplete does not also run onCancel.
      h->done = true;
      if (h->tween.onComplete) h->tween.onComplete(o);
    }
  }
  auto& list = tweens();
  list.erase(std::remove_if(list.begin(), list.end(), [](const TweenHandle& h) { return h->done; }), list.end());
}

}  // namespace transition
}  // namespace platform
