#pragma once
// The question timer of a match: a dial that fills over ten seconds inside a ring, with
// the seconds left in its middle. One question timer exists at a time; the module keeps
// the one built last, and currentTimerCount answers for it.
#include <QPointer>
#include <functional>

#include "platform/display.h"
#include "platform/timer.h"
#include "utilities/percentageDial.h"

namespace varnelle::timerDial {

struct Options {
  std::function<void()> callBack;  // the tenth second has passed
};

class TimerDial : public platform::Group {
  Q_OBJECT
 public:
  explicit TimerDial(platform::Group* parent) : Group(parent) {}
  ~TimerDial() override;

  // Begins the question again at 10 seconds; a timer still running is cancelled first,
  // so a question can never be ended twice.
  void start();
  // Each does nothing before start.
  void pause();
  void resume();
  void stop();
  int secondsLeft() const { return secondsLeft_; }
  bool running() const { return platform::timer::isActive(timer_); }

  percentageDial::Dial* dial = nullptr;
  platform::Image* ring = nullptr;
  platform::Text* text = nullptr;

 private:
  void tick();
  Options options_;
  platform::TimerHandle timer_;
  int secondsLeft_ = 10;
  int elapsedPercent_ = 0;
  friend TimerDial* create(platform::Group*, const Options&);
};

// Builds the question timer (its text empty until started); the one built before it, if
// it is still there, stops.
TimerDial* create(platform::Group* parent, const Options& options = {});
// The seconds left of the question timer built last: 10 to 0; 0 when there is none.
int currentTimerCount();
TimerDial* current();

}  // namespace varnelle::timerDial
