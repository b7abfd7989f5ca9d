// The match screen on a 720 × 1280 screen, in the app itself (offscreen, raster):
//
//   MatchFrame       one frame while the question timer runs and an answer row is marked:
//                    the frame's timers and tweens (the timer's second steps among them),
//                    the whole screen drawn
//   MatchTouchFrame  the frame of the touch that marks a row (the rows recoloured, the
//                    points counted), then drawn
//
// Each figure is the median and the 99th percentile of single frames, beside the 16.7 ms
// that a frame has at 60 frames a second (the deck's and the quiz's frames in
// bench/deck_frames.cpp are measured the same way).
//
//   build/bench/match_frames [--config FILE] [--benchmark_…]      bench/match-frames.sh prints the table
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app.h"
#include "frames.h"
#include "modules/match.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "screens/AppScene.h"
#include "screens/Match.h"
#include "study_app.h"
#include "support.h"
#include "utilities/skylet.h"
#include "utilities/timerDial.h"

namespace {
QString g_config;  // --config, else $VARNELLE_CONFIG
using Clock = std::chrono::steady_clock;
using namespace platform;
constexpr double kFrameMs = 1000.0 / 60;
constexpr double kBudgetMs = 16.7;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

class Park : public varnelle::AppScene {};

struct App : bench::StudyApp {
  App() : StudyApp(g_config) {
    composer::registerScene("Park", [] { return new Park; });
    varnelle::app().parse->saveUserCredentials({{"sessionToken", "r:bench"},
                                                {"userObjId", "bench0001"},
                                                {"username", "bench"},
                                                {"name", "Bench"},
                                                {"userPhotoTag", 2}});
  }
};

void frame() {
  Runtime& rt = Runtime::instance();
  rt.advance(kFrameMs);
  QImage shot = rt.renderScreen(QSize(720, 1280));
  benchmark::DoNotOptimize(shot.constBits());
}

// A match of chapter 3, past its 3-2-1-GO countdown.
varnelle::match::Match* openMatch() {
  const QJsonObject record{{"objectId", "benchMatch1"},
                           {"player1", QJsonObject{{"objectId", "other0001"}, {"name", "Opponent"}}},
                           {"player2", QJsonObject{{"objectId", "bench0001"}, {"name", "Bench"}}},
                           {"matchChapterNo", 3},
                           {"matchData", QJsonArray{3, 1, 4, 15, 9, 2, 6, 5, 13, 25}},
                           {"isWaiting", false}};
  composer::Options o;
  o.params = record.toVariantMap();
  composer::gotoScene("Match", o);
  Runtime::instance().advance(5000);
  frame();
  auto* s = qobject_cast<varnelle::Match*>(composer::getScene("Match"));
  return s ? s->engine() : nullptr;
}

void leave() {
  composer::gotoScene("Park", {});
  Runtime::instance().advance(3 * kFrameMs);
}

void report(benchmark::State& state, std::vector<double> samples) {
  bench::reportFrames(state, std::move(samples), kBudgetMs);
}

// Steps untimed frames until a question listens; the match is opened anew before its last
// question, whose end would submit the score.
varnelle::match::Match* ready(varnelle::match::Match* m) {
  for (int i = 0; i < 200 && m && !m->listening(); ++i) frame();
  if (!m || m->index() >= varnelle::match::kQuestions || !m->listening()) {
    leave();
    m = openMatch();
  }
  return m;
}

// A finger down on a wrong row: marked, and held, so that the question runs to its time-out.
void mark(varnelle::match::Match* m) {
  const QPointF at = m->rows()[1].rect->contentBounds().center();
  Runtime::instance().touch(TouchPhase::Began, at.x(), at.y());
}

void BM_MatchFrame(benchmark::State& state) {
  App app;
  varnelle::match::Match* m = ready(openMatch());
  std::vector<double> samples;
  for (auto _ : state) {
    if (!m || !m->answered() || !m->timer->running()) {
      if (m && m->answered()) Runtime::instance().touch(TouchPhase::Ended, 0, 0);
      m = ready(m);
      mark(m);
      frame();
    }
    const auto t0 = Clock::now();
    frame();
    const auto t1 = Clock::now();
    state.SetIterationTime(ms(t0, t1) / 1000);
    samples.push_back(ms(t0, t1));
  }
  report(state, samples);
  leave();
}

void BM_MatchTouchFrame(benchmark::State& state) {
  App app;
  varnelle::match::Match* m = ready(openMatch());
  std::vector<double> samples;
  for (auto _ : state) {
    m = ready(m);
    const QPointF at = m->rows()[0].rect->contentBounds().center();
    const auto t0 = Clock::now();
    Runtime::instance().touch(TouchPhase::Began, at.x(), at.y());
    frame();
    const auto t1 = Clock::now();
    state.SetIterationTime(ms(t0, t1) / 1000);
    samples.push_back(ms(t0, t1));
    Runtime::instance().touch(TouchPhase::Ended, at.x(), at.y());
    frame();
  }
  report(state, samples);
  leave();
}

}  // namespace

BENCHMARK(BM_MatchFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60 * 30);
BENCHMARK(BM_MatchTouchFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

int main(int argc, char** argv) {
  bench::offscreenUnlessSet();
  QApplication qapp(argc, argv);
  g_config = bench::configPath(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
