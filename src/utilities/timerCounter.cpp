/*
 * Builds a stopwatch text that a repeating timer drives: start zeroes the count, each tick
 * advances and redraws it, and from 05 on each tick also queues the caller's callback.
 */
#include "utilities/timerCounter.h"

#include <QPointer>

#include "app.h"
#include "utilities/colors.h"

namespace varnelle::timerCounter {
using namespace platform;

Stopwatch* create(Group* parent, const Options& options) {
  auto* s = new Stopwatch(parent);
  s->name = QStringLiteral("timerCounter");
  s->options_ = options;
  TextOptions to;
  to.font = app().FONT2;
  to.fontSize = 25;
  to.align = Align::Center;
  s->text = new Text(s, to);
  s->text->setTextColor(COLORS.red);
  s->text->setPosition(0, 0);
  return s;
}

Stopwatch::~Stopwatch() {
  timer::cancel(timer_);
  for (const auto& c : calls_) timer::cancel(c);
}

void Stopwatch::show() {
  text->setText(
      QStringLiteral("%1:%2").arg(seconds_, 2, 10, QLatin1Char('0')).arg(hundredths_, 2, 10, QLatin1Char('0')));
}

void Stopwatch::start() {
  timer::cancel(timer_);
  seconds_ = 0;
  hundredths_ = 0;
  // stop hides the text, so a restart has to bring it back.
  text->show();
  show();
  QPointer<Stopwatch> self(this);
  timer_ = timer::performWithDelay(
      1,
      [self](const TimerEvent&) {
        if (self) self->tick();
      },
      1000);
}

// Counts ticks, not clock time: hundredths go 0, 3, ... 99, and the 34th step reaches 102, which
// becomes 0 with the excess dropped, so one shown second is 34 ticks.
void Stopwatch::tick() {
  hundredths_ += 3;
  if (hundredths_ >= 100) {
    hundredths_ = 0;
    seconds_ += 1;
  }
  show();
  if (seconds_ >= 5 && options_.callBack) {
    QPointer<Stopwatch> self(this);
    // Handles of calls that have finished are erased first, so calls_ does not grow with every
    // tick while the destructor can still cancel the pending ones.
    std::erase_if(calls_, [](const TimerHandle& h) { return !timer::isActive(h); });
    calls_.push_back(timer::after(1, [self] {
      if (self && self->options_.callBack) self->options_.callBack();
    }));
  }
}

void Stopwatch::pause() { timer::pause(timer_); }
void Stopwatch::resume() { timer::resume(timer_); }

void Stopwatch::stop() {
  text->hide();
  timer::cancel(timer_);
}

}  // namespace varnelle::timerCounter
