/*
 * Keeps a list of shared timer records and fires those that are due when runDue is called with the
 * runtime's time. Cancelling one only marks its record; runDue drops marked records after its
 * loop, so callbacks may make or cancel timers while it runs. Until the runtime exists the clock
 * reads 0.
 */
#include "platform/timer.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/runtime.h"

namespace platform {

struct TimerRecord {
  double delay = 0;
  double due = 0;
  double left = 0;  // while paused
  int iterations = 1;
  int count = 0;
  bool paused = false;
  bool done = false;
  std::function<void(const TimerEvent&)> fn;
};

namespace timer {
namespace {
std::vector<TimerHandle>& timers() {
  static std::vector<TimerHandle> list;
  return list;
}
double clockNow() { return Runtime::exists() ? Runtime::instance().now() : 0; }
}  // namespace

TimerHandle performWithDelay(double delayMs, std::function<void(const TimerEvent&)> fn, int iterations) {
  auto h = std::make_shared<TimerRecord>();
  h->delay = std::max(0.0, delayMs);
  h->due = clockNow() + h->delay;
  h->iterations = iterations;
  h->fn = std::move(fn);
  timers().push_back(h);
  return h;
}

void cancel(const TimerHandle& h) {
  if (!h) return;
  h->done = true;
  h->fn = nullptr;
}

double pause(const TimerHandle& h) {
  if (!h || h->done || h->paused) return h ? h->left : 0;
  h->paused = true;
  h->left = std::max(0.0, h->due - clockNow());
  return h->left;
}

void resume(const TimerHandle& h) {
  if (!h || h->done || !h->paused) return;
  h->paused = false;
  h->due = clockNow() + h->left;
}

bool isActive(const TimerHandle& h) { return h && !h->done; }
bool isPaused(const TimerHandle& h) { return h && !h->done && h->paused; }

double remaining(const TimerHandle& h) {
  if (!h || h->done) return 0;
  return h->paused ? h->left : std::max(0.0, h->due - clockNow());
}

void cancelAll() {
  for (auto& h : timers()) cancel(h);
  timers().clear();
}

void runDue(double now) {
  // Timers made while running wait for the next frame.
  const std::vector<TimerHandle> current = timers();
  for (const TimerHandle& h : current) {
    // The small tolerance lets a timer fire although rounding put its due time a hair past now.
    if (h->done || h->paused || now + 1e-9 < h->due) continue;
    ++h->count;
    // A repeating timer moves on from its due time, not from now, so it does not drift: delay 100,
    // due at 100, run at 130, next due at 200. It fires at most once per call, and a delay of 0
    // advances by 1.
    const bool last = h->iterations > 0 && h->count >= h->iterations;
    if (last)
      h->done = true;
    else
      h->due += h->delay > 0 ? h->delay : 1;
    // The copy keeps the closure alive if the callback cancels its own timer, which clears h->fn.
    auto fn = h->fn;
    if (last) h->fn = nullptr;
    if (fn) fn(TimerEvent{h->count, h});
  }
  auto& list = timers();
  list.erase(std::remove_if(list.begin(), list.end(), [](const TimerHandle& h) { return h->done; }), list.end());
}

double nextDue() {
  double due = std::numeric_limits<double>::infinity();
  for (const TimerHandle& h : timers())
    if (!h->done && !h->paused) due = std::min(due, h->due);
  return due;
}

}  // namespace timer
}  // namespace platform
