// The match lists with 500 loaded rows on a 720 × 1280 screen, in the app itself
// (offscreen, raster): single frames while the list is scrolled down its whole
// length, the rows drawn as they come near the view and let go behind it, the whole screen
// drawn each frame.
//
//   ChallengeListScroll  the challenge list (avatar, line, message, age, arrow per row)
//   ResultListScroll     the results list (two avatars with names and scores, three lines)
//
// Each figure is the median and the 99th percentile of single frames, beside the 16.7 ms
// that a frame has at 60 frames a second.
//
//   build/bench/list_frames [--config FILE] [--benchmark_…]       bench/list-frames.sh prints the table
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
#include "modules/matchLists.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "screens/AppScene.h"
#include "study_app.h"
#include "support.h"
#include "utilities/skylet.h"

namespace {
QString g_config;  // --config, else $VARNELLE_CONFIG
using Clock = std::chrono::steady_clock;
using namespace platform;
namespace lists = varnelle::matchLists;
constexpr double kFrameMs = 1000.0 / 60;
constexpr double kBudgetMs = 16.7;
constexpr int kRows = 500;
constexpr double kStep = 24;  // content units a frame, about 1.4 screens a second

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

class Park : public varnelle::AppScene {};

struct App : bench::StudyApp {
  App() : StudyApp(g_config) {
    composer::registerScene("Park", [] { return new Park; });
    varnelle::app().parse->saveUserCredentials(
        {{"sessionToken", "r:bench"}, {"userObjId", "bench0001"}, {"username", "bench"}, {"name", "Bench"}});
    composer::gotoScene("Park", {});
    Runtime::instance().advance(3 * kFrameMs);
  }
};

void frame() {
  Runtime& rt = Runtime::instance();
  rt.advance(kFrameMs);
  QImage shot = rt.renderScreen(QSize(720, 1280));
  benchmark::DoNotOptimize(shot.constBits());
}

QJsonObject record(int i, lists::Kind kind) {
  const QJsonObject me{{"objectId", "bench0001"}, {"name", "Bench"}};
  const QJsonObject other{{"objectId", QString("other%1").arg(i)}, {"name", QString("Player %1").arg(i)}};
  QJsonObject r{{"objectId", QString("m%1").arg(i)},
                {"matchChapterNo", i % 300 + 1},
                {"updatedAt", "2026-12-01T10:00:00.000Z"},
                {"player1", kind == lists::Kind::Results ? me : other},
                {"player2", kind == lists::Kind::Results ? other : me}};
  if (kind == lists::Kind::Results) {
    r.insert("isCurrent", "false");
    r.insert("player1Score", 60 + i % 40);
    r.insert("player2Score", 50 + i % 30);
    r.insert("gameStatus", i % 2 ? "player1" : "player2");
    r.insert("needToViewResult", i % 3 ? "Benchviewed" : "Bench");
  } else if (i % 4 == 0) {
    r.insert("matchMessage", QJsonObject{{"challenge", "Ready when you are"}});
  }
  return r;
}

// The list with its rows loaded; the first page's own request is left to fail (the
// session is made up) and answers nothing the list keeps.
lists::List* loaded(lists::Kind kind) {
  lists::ListOptions o;
  o.kind = kind;
  o.tableTop = 37;
  auto* list = lists::List::create(composer::getScene("Park")->view, o);
  lists::Page page;
  for (int i = 0; i < kRows; ++i) page.records.append(record(i, kind));
  list->onPage(page);
  frame();
  return list;
}

void report(benchmark::State& state, std::vector<double> samples) {
  bench::reportFrames(state, std::move(samples), kBudgetMs);
}

void scroll(benchmark::State& state, lists::Kind kind) {
  App app;
  lists::List* list = loaded(kind);
  widget::ScrollView* table = list->table;
  const double lowest = std::min(0.0, table->height() - table->scrollHeight());
  double y = 0, step = -kStep;
  std::vector<double> samples;
  for (auto _ : state) {
    y += step;
    if (y <= lowest || y >= 0) step = -step;
    const auto t0 = Clock::now();
    table->scrollToPosition(0, y);
    frame();
    const auto t1 = Clock::now();
    state.SetIterationTime(ms(t0, t1) / 1000);
    samples.push_back(ms(t0, t1));
  }
  report(state, samples);
  state.counters["rows"] = list->rowCount();
}

void BM_ChallengeListScroll(benchmark::State& state) { scroll(state, lists::Kind::Challenge); }
void BM_ResultListScroll(benchmark::State& state) { scroll(state, lists::Kind::Results); }

}  // namespace

// One pass down the 500 rows is about 1,200 frames.
BENCHMARK(BM_ChallengeListScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1200);
BENCHMARK(BM_ResultListScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1200);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication qapp(argc, argv);
  g_config = bench::configPath(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
