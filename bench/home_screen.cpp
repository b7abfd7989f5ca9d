// The home screen against the frame budget of a 60 fps screen (16.7 ms), at 720 × 1280:
//
//   FirstEntry  the first entry of a run: a fresh start holds on the splash (as on a
//               device, whose splash lasts 3 s; the benchmark gives the start's picture
//               decoding 300 ms), then the time from the change to the home screen (no
//               transition) to its first complete frame: the creation of all that is on
//               it, the change, the entry steps of a guest, and the drawing of that frame
//   LaterEntry  the same on a later entry, from a blank screen
//   DrawFrame   the drawing of one frame of the home screen as it stands
//
// A frame is the whole stage drawn into a 720 × 1280 picture kept from frame to frame, as the
// window draws into its own kept buffer.
// Medians of the repetitions; bench/home-screen.sh prints them beside the budget.
//
//   build/bench/home_screen [--config FILE] [--benchmark_…]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>

#include "app.h"
#include "entry.h"
#include "platform/composer.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "support.h"
#include "utilities/updateData.h"

namespace {
QString g_config;  // --config, else $VARNELLE_CONFIG
using Clock = std::chrono::steady_clock;
using namespace platform;

constexpr double kFrame = 1000.0 / 60;

class Blank : public Scene {};

composer::Options immediate() {
  composer::Options o;
  o.effect = Effect::Fade;
  o.time = 0;
  return o;
}

// The app, as a guest past the first-launch offer; on a device the splash holds.
struct App {
  QTemporaryDir dir;
  explicit App(bool device = false) {
    varnelle::LaunchOptions o;
    o.documents = dir.filePath(QStringLiteral("documents"));
    o.temporary = dir.filePath(QStringLiteral("temporary"));
    o.screen = QSize(720, 1280);
    o.environment = device ? QStringLiteral("device") : QStringLiteral("simulator");
    o.config = g_config;
    o.manualClock = true;
    o.showWindow = false;
    varnelle::startApp(o);
    varnelle::app().updateData->setValue(QStringLiteral("firstTimeAppLaunch"), false);
    composer::registerScene(QStringLiteral("Blank"), [] { return new Blank; });
    step();
  }
  ~App() { varnelle::stopApp(); }
  static void step() { Runtime::instance().advance(kFrame); }
};

// From the change to the home screen to its first frame.
double enterHome(benchmark::State& s) {
  const auto t0 = Clock::now();
  composer::gotoScene(QStringLiteral("MainMenu"), immediate());
  App::step();  // the change ends and the entry steps run
  const QImage frame = Runtime::instance().renderScreen();
  const auto t1 = Clock::now();
  benchmark::DoNotOptimize(frame.constBits());
  if (composer::getSceneName(QStringLiteral("current")) != QLatin1String("MainMenu") || composer::isChanging())
    s.SkipWithError("the home screen did not come");
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_FirstEntry(benchmark::State& s) {
  for (auto _ : s) {
    s.PauseTiming();
    Image::clearCache();
    App a(true);
    QThread::msleep(300);
    s.ResumeTiming();
    s.SetIterationTime(enterHome(s));
  }
}

void BM_LaterEntry(benchmark::State& s) {
  App a;
  Runtime::instance().advance(1000);
  for (auto _ : s) {
    composer::gotoScene(QStringLiteral("Blank"), immediate());
    App::step();
    App::step();
    s.SetIterationTime(enterHome(s));
  }
}

void BM_DrawFrame(benchmark::State& s) {
  App a;
  Runtime& rt = Runtime::instance();
  rt.advance(1000);  // past the pictures that show later
  for (auto _ : s) {
    const auto t0 = Clock::now();
    const QImage frame = rt.renderScreen();
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(frame.constBits());
    s.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}

#define RUNS(fn, n)                   \
  BENCHMARK(fn)                       \
      ->UseManualTime()               \
      ->Unit(benchmark::kMillisecond) \
      ->Iterations(n)                 \
      ->Repetitions(15)               \
      ->ReportAggregatesOnly(true)
RUNS(BM_FirstEntry, 1);
RUNS(BM_LaterEntry, 10);
RUNS(BM_DrawFrame, 20);

}  // namespace

int main(int argc, char** argv) {
  bench::offscreenUnlessSet();
  QApplication qapp(argc, argv);
  g_config = bench::configPath(argc, argv);
  benchmark::Initialize(&argc, argv);
  platform::log::setEnabled(false);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
