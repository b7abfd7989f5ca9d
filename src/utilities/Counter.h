#pragma once
// The "3", "2", "1", "GO" countdown before a match: a full-screen touch blocker and the
// count text, optionally over a blurred copy of the screen. It starts when it is built and
// ends 4.8 s later by hiding itself and calling onComplete.
#include <QPointer>
#include <functional>

#include "platform/display.h"
#include "platform/timer.h"
#include "platform/transition.h"

namespace varnelle {

struct CounterOptions {
  std::function<void()> onComplete;
  bool back = false;  // the blurred screen behind the count
};

class Counter : public platform::Group {
  Q_OBJECT
 public:
  using Options = CounterOptions;
  // Callers centre the group on the screen.
  static Counter* create(platform::Group* parent, const Options& options);
  ~Counter() override;

  // Ends the countdown early: its timers and tweens stop, it hides, and onComplete never
  // runs. A countdown that goes with its screen ends the same way.
  void cancel();
  bool finished() const { return finished_; }

  platform::Rect* blocker = nullptr;
  platform::Text* text = nullptr;
  platform::PixmapObject* blurred = nullptr;
  platform::Rect* shade = nullptr;

 private:
  explicit Counter(platform::Group* parent) : Group(parent) {}
  void showCount(int tick);
  void stopAll();
  Options options_;
  platform::TimerHandle backTimer_, tickTimer_;
  platform::TweenHandle tween_;
  bool finished_ = false;
};

}  // namespace varnelle
