#pragma once
// A seconds-and-hundredths stopwatch text ("05:42") that calls back on every tick from
// the fifth second on, until its caller stops it.
#include <functional>

#include "platform/display.h"
#include "platform/timer.h"

namespace varnelle::timerCounter {

struct Options {
  std::function<void()> callBack;
};

class Stopwatch : public platform::Group {
  Q_OBJECT
 public:
  explicit Stopwatch(platform::Group* parent) : Group(parent) {}
  ~Stopwatch() override;
  // Shows 00:00 and counts.
  void start();
  void pause();
  void resume();
  // Hides the text and ends the count.
  void stop();
  int seconds() const { return seconds_; }
  int hundredths() const { return hundredths_; }

  platform::Text* text = nullptr;

 private:
  void tick();
  void show();
  Options options_;
  platform::TimerHandle timer_;
  std::vector<platform::TimerHandle> calls_;
  int seconds_ = 0, hundredths_ = 0;
  friend Stopwatch* create(platform::Group*, const Options&);
};

// The stopwatch, its text empty until started.
Stopwatch* create(platform::Group* parent, const Options& options = {});

}  // namespace varnelle::timerCounter
