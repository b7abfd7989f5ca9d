#pragma once
// One-shot and counted timers on the runtime's clock, with pause, resume and cancel.
#include <functional>
#include <memory>

namespace platform {

struct TimerRecord;
using TimerHandle = std::shared_ptr<TimerRecord>;

struct TimerEvent {
  int count = 0;  // how many times the timer has fired, this call included
  TimerHandle source;
};

namespace timer {

// Calls fn after delayMs; iterations 0 or below repeats until cancelled.
TimerHandle performWithDelay(double delayMs, std::function<void(const TimerEvent&)> fn, int iterations = 1);
inline TimerHandle after(double delayMs, std::function<void()> fn) {
  return performWithDelay(delayMs, [f = std::move(fn)](const TimerEvent&) { f(); });
}
void cancel(const TimerHandle& h);
// Pausing keeps the time left; resume goes on from there. Pause returns the time left.
double pause(const TimerHandle& h);
void resume(const TimerHandle& h);
bool isActive(const TimerHandle& h);  // scheduled and not yet done or cancelled
bool isPaused(const TimerHandle& h);
double remaining(const TimerHandle& h);
void cancelAll();

// The runtime calls this on every frame.
void runDue(double now);
// When the earliest timer that runs is due, on the runtime's clock; infinity when none is.
double nextDue();

}  // namespace timer
}  // namespace platform
