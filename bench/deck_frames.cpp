// The word-card deck on a 720 × 1280 screen, in the app itself (offscreen, raster):
//
//   DeckEntry        opening the deck of a 25-word chapter, from the screen change to the
//                    first complete frame drawn: firstOfRun:1 with no picture decoded yet,
//                    firstOfRun:0 with the app's own pictures (card, icons, parts, surahs)
//                    decoded and its texts fitted by an earlier visit; a deck's word pictures are always new
//   SlideFrame       one frame while a card slides in: the touch that ends the swipe (in the
//                    frame it falls in), the frame's timers and tweens, the whole screen drawn
//   FlipFrame        one frame while a card flips, the same way
//   StillFrame       one frame of the deck with nothing moving: the cost of drawing the
//                    screen alone, for reference
//   QuizEntry        opening the quiz of the same chapter, to its first complete frame,
//                    first of the run and later, the same way as the deck
//   QuizFrame        every frame of a question's change: the frame of the answering touch,
//                    the frame in which the advance falls (the next question filled and its
//                    texts fitted) and the frames of the 400 ms slide that follows
//
// Each frame figure is the median and the 99th percentile of single frames, beside the
// 16.7 ms that a frame has at 60 frames a second.
//
//   build/bench/deck_frames [--config FILE] [--benchmark_…]       bench/deck-frames.sh prints the table
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app.h"
#include "entry.h"
#include "frames.h"
#include "modules/learning.h"
#include "modules/quiz.h"
#include "platform/composer.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "screens/AppScene.h"
#include "screens/Learning.h"
#include "screens/Quiz.h"
#include "study_app.h"
#include "support.h"
#include "utilities/updateData.h"
#include "utilities/utilsScreen.h"

namespace {
QString g_config;  // --config, else $VARNELLE_CONFIG
using Clock = std::chrono::steady_clock;
using namespace platform;
constexpr double kFrameMs = 1000.0 / 60;
constexpr double kBudgetMs = 16.7;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

class Park : public varnelle::AppScene {};

// The app, started once for every benchmark, on the home screen.
struct App : bench::StudyApp {
  App() : StudyApp(g_config) {
    composer::registerScene("Park", [] { return new Park; });
  }
};

// One frame of the app: its timers and tweens, then the whole screen drawn.
void frame() {
  Runtime& rt = Runtime::instance();
  rt.advance(kFrameMs);
  QImage shot = rt.renderScreen(QSize(720, 1280));
  benchmark::DoNotOptimize(shot.constBits());
}

varnelle::learning::Deck* openDeck() {
  composer::gotoScene("Learning", {});
  frame();
  auto* s = qobject_cast<varnelle::Learning*>(composer::getScene("Learning"));
  return s ? s->deck() : nullptr;
}

varnelle::quiz::Quiz* openQuiz() {
  composer::gotoScene("Quiz", {});
  frame();
  auto* s = qobject_cast<varnelle::Quiz*>(composer::getScene("Quiz"));
  return s ? s->engine() : nullptr;
}

void leave() {
  composer::gotoScene("Park", {});
  Runtime::instance().advance(3 * kFrameMs);
}

void report(benchmark::State& state, std::vector<double> samples) {
  bench::reportFrames(state, std::move(samples), kBudgetMs);
}

template <class Open>
void entry(benchmark::State& state, Open open) {
  App app;
  const bool cold = state.range(0) == 1;
  std::vector<double> samples;
  if (!cold) {
    open();  // the first visit decodes what every later one finds ready
    leave();
  }
  for (auto _ : state) {
    if (cold) {
      Image::clearCache();
      varnelle::utils::forgetTextFits();
    }
    const auto t0 = Clock::now();
    open();
    const auto t1 = Clock::now();
    state.SetIterationTime(ms(t0, t1) / 1000);
    samples.push_back(ms(t0, t1));
    leave();
  }
  report(state, samples);
}

void BM_DeckEntry(benchmark::State& state) { entry(state, openDeck); }
void BM_QuizEntry(benchmark::State& state) { entry(state, openQuiz); }

// Frames of a motion that `start` begins and that lasts `frames` frames; `settle` is the
// untimed time before the next one may start.
template <class Start>
void motionFrames(benchmark::State& state, Start start, int frames, double settle) {
  App app;
  varnelle::learning::Deck* deck = openDeck();
  Runtime& rt = Runtime::instance();
  std::vector<double> samples;
  int left = 0, motion = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (left == 0) {
      start(rt, deck, motion++);
      left = frames;
    }
    frame();
    const auto t1 = Clock::now();
    state.SetIterationTime(ms(t0, t1) / 1000);
    samples.push_back(ms(t0, t1));
    if (--left == 0 && settle > 0) rt.advance(settle);
  }
  report(state, samples);
  leave();
}

void touch(Runtime& rt, varnelle::learning::Deck* deck, double dx) {
  const QPointF at = deck->touchArea->contentBounds().center();
  rt.touch(TouchPhase::Began, at.x(), at.y());
  if (dx != 0) rt.touch(TouchPhase::Moved, at.x() + dx / 2, at.y());
  rt.touch(TouchPhase::Ended, at.x() + dx, at.y());
}

void BM_SlideFrame(benchmark::State& state) {
  // Forth and back between cards 1 and 2: every slide brings a card in.
  motionFrames(
      state, [](Runtime& rt, varnelle::learning::Deck* deck, int n) { touch(rt, deck, n % 2 == 0 ? -80 : 80); }, 24,
      900);
}

void BM_FlipFrame(benchmark::State& state) {
  // A flip is two 400 ms halves; the card takes the next tap after its 1400 ms wait.
  motionFrames(
      state, [](Runtime& rt, varnelle::learning::Deck* deck, int) { touch(rt, deck, 0); }, 48, 1500);
}

void BM_StillFrame(benchmark::State& state) {
  motionFrames(
      state, [](Runtime&, varnelle::learning::Deck*, int) {}, 48, 0);
}

// The frames of a question's change: the answering touch (down and up in one frame), the
// untimed wait up to the frame the advance falls in, that frame and the slide's frames. A
// quiz that reaches its last question is opened again, untimed.
void BM_QuizFrame(benchmark::State& state) {
  App app;
  Runtime& rt = Runtime::instance();
  varnelle::quiz::Quiz* q = openQuiz();
  std::vector<double> samples;
  constexpr int kSlideFrames = 28;  // three before the advance, its own and the slide's
  int left = 0;
  for (auto _ : state) {
    if (left == 0) {
      if (!q || q->index() >= q->count()) {
        leave();
        q = openQuiz();
      }
      const QPointF at = q->answerSlots()[0].row->contentBounds().center();
      const auto t0 = Clock::now();
      rt.touch(TouchPhase::Began, at.x(), at.y());
      rt.touch(TouchPhase::Ended, at.x(), at.y());
      frame();
      const auto t1 = Clock::now();
      state.SetIterationTime(ms(t0, t1) / 1000);
      samples.push_back(ms(t0, t1));
      // The advance comes 1000 ms after the lift: the wait up to a few frames before it,
      // untimed (the clock steps whole frames).
      rt.advance(varnelle::quiz::kAdvanceMs - 4 * kFrameMs);
      left = kSlideFrames;
      continue;
    }
    const auto t0 = Clock::now();
    frame();
    const auto t1 = Clock::now();
    state.SetIterationTime(ms(t0, t1) / 1000);
    samples.push_back(ms(t0, t1));
    --left;
  }
  report(state, samples);
  leave();
}

}  // namespace

BENCHMARK(BM_DeckEntry)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("firstOfRun")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(BM_SlideFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(24 * 40);
BENCHMARK(BM_FlipFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(48 * 20);
BENCHMARK(BM_QuizEntry)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("firstOfRun")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(BM_QuizFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(29 * 40);
BENCHMARK(BM_StillFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(48 * 20);

int main(int argc, char** argv) {
  bench::offscreenUnlessSet();
  QApplication qapp(argc, argv);
  g_config = bench::configPath(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
