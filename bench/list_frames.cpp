// The lists of people and matches with 500 loaded rows on a 720 × 1280 screen, in the app
// itself (offscreen, raster): single frames while the list is scrolled, the rows drawn as
// they come near the view and let go behind it, the whole screen drawn each frame.
//
//   ChallengeListScroll  the challenge list (avatar, line, message, age, arrow per row)
//   ResultListScroll     the results list (two avatars with names and scores, three lines)
//   HistoryListScroll    the history list (as the results list)
//   FriendListScroll     the friends list (avatar and name per row)
//
// With --pictures DIR --pictures-url URL every other player has a picture of their own, a
// photo of the size users upload (320 to 720 pixels a side, JPEG and PNG) written to DIR,
// which a web server serves at URL: "/fetched" starts with an empty photo cache, so each
// picture is fetched, written to the cache and decoded as its row comes into view, as users
// meet it; "/cached" is the same scroll after every picture has been fetched and shown once.
// Without them every row shows the default avatar. The frames run at 60 a second of wall
// time, so that the pictures arrive while the list moves.
//
// Each figure is the median and the 99th percentile of single frames, beside the 16.7 ms
// that a frame has at 60 frames a second.
//
//   build/bench/list_frames [--config FILE] [--pictures DIR --pictures-url URL] [--benchmark_…]
//   bench/list-frames.sh prints the table#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "app.h"
#include "frames.h"
#include "modules/friendRows.h"
#include "modules/matchLists.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "screens/AppScene.h"
#include "study_app.h"
#include "support.h"
#include "utilities/downloadUserPhotos.h"
#include "utilities/skylet.h"

namespace {
QString g_config;      // --config, else $VARNELLE_CONFIG
QString g_pictures;    // --pictures: the folder the pictures are written to
QString g_picturesAt;  // --pictures-url: where the web server serves that folder
using Clock = std::chrono::steady_clock;
using namespace platform;
namespace lists = varnelle::matchLists;
namespace friendRows = varnelle::friendRows;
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

QString pictureName(int i) { return QString("player%1.%2").arg(i).arg(i % 2 ? "png" : "jpg"); }

// A photo of its own for every row: a side of 320 to 720 pixels, colours and shapes drawn
// from the row's number, so that no two files are alike and none compresses to nothing.
void writePictures() {
  QDir().mkpath(g_pictures);
  for (int i = 0; i < kRows; ++i) {
    const QString file = g_pictures + '/' + pictureName(i);
    if (QFileInfo::exists(file)) continue;
    const int side = 320 + (i * 97) % 401;
    QImage img(side, side, QImage::Format_RGB32);
    QRandomGenerator random(quint32(i + 1));
    QLinearGradient g(0, 0, side, side);
    g.setColorAt(0, QColor::fromHsv(int(random.bounded(360)), 160, 220));
    g.setColorAt(1, QColor::fromHsv(int(random.bounded(360)), 200, 120));
    QPainter p(&img);
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < 40; ++k) {
      p.setBrush(QColor::fromHsv(int(random.bounded(360)), 180, 200, 160));
      p.setPen(Qt::NoPen);
      const int r = 10 + int(random.bounded(side / 4));
      p.drawEllipse(QPoint(int(random.bounded(side)), int(random.bounded(side))), r, r);
    }
    p.end();
    img.save(file, i % 2 ? "PNG" : "JPG", 90);
  }
}

QJsonObject person(int i) {
  QJsonObject p{{"objectId", QString("other%1").arg(i)}, {"name", QString("Player %1").arg(i)}};
  if (!g_pictures.isEmpty()) {
    p.insert("photoTag", 1);
    p.insert("image",
             QJsonObject{{"__type", "File"}, {"name", pictureName(i)}, {"url", g_picturesAt + pictureName(i)}});
  }
  return p;
}

QJsonObject record(int i, lists::Kind kind) {
  const QJsonObject me{{"objectId", "bench0001"}, {"name", "Bench"}};
  const QJsonObject other = person(i);
  QJsonObject r{{"objectId", QString("m%1").arg(i)},
                {"matchChapterNo", i % 300 + 1},
                {"updatedAt", "2026-12-01T10:00:00.000Z"},
                {"player1", kind == lists::Kind::Results ? me : other},
                {"player2", kind == lists::Kind::Results ? other : me}};
  if (kind != lists::Kind::Challenge) {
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
widget::ScrollView* loaded(lists::Kind kind) {
  lists::ListOptions o;
  o.kind = kind;
  o.tableTop = 37;
  auto* list = lists::List::create(composer::getScene("Park")->view, o);
  lists::Page page;
  for (int i = 0; i < kRows; ++i) page.records.append(record(i, kind));
  list->onPage(page);
  frame();
  return list->table;
}

// The friends list as its screen builds it: every row made at once, each at its place.
widget::ScrollView* friends() {
  auto* list = friendRows::newList(composer::getScene("Park")->view, 75, varnelle::app().H, "friendList");
  for (int i = 0; i < kRows; ++i) {
    auto* row = friendRows::newRow(nullptr, QString("Player %1").arg(i), friendRows::userPicture(person(i)));
    list->insert(row);
    row->setPosition(friendRows::rowPosition(i).x(), friendRows::rowPosition(i).y());
  }
  frame();
  return list;
}

// Handles events (the pictures' replies) until the wall clock reaches `until`.
void waitUntil(Clock::time_point until) {
  QEventLoop loop;
  while (Clock::now() < until) {
    loop.processEvents(QEventLoop::AllEvents, 1);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

// Scrolls the list from its top to `lowest` and back, a step a frame.
struct Scroller {
  widget::ScrollView* table;
  double lowest, y = 0, step = -kStep;
  explicit Scroller(widget::ScrollView* t) : table(t), lowest(std::min(0.0, t->height() - t->scrollHeight())) {}
  void next() {
    y += step;
    if (y <= lowest || y >= 0) step = -step;
    table->scrollToPosition(0, y);
  }
};

void report(benchmark::State& state, std::vector<double> samples) {
  bench::reportFrames(state, std::move(samples), kBudgetMs);
}

// state.range(0): 1 when the pictures were fetched and shown before the frames measured.
void scroll(benchmark::State& state, const std::function<widget::ScrollView*()>& make) {
  App app;
  platform::Image::clearCache();
  widget::ScrollView* table = make();
  const std::chrono::microseconds frameTime(int(kFrameMs * 1000));
  if (state.range(0) == 1 && !g_pictures.isEmpty()) {
    // The same frames at the same pace, the pictures fetched and shown, then a second for
    // the replies of the last ones, and the list back at its top.
    Scroller warm(table);
    auto next = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i) {
      warm.next();
      frame();
      waitUntil(next += frameTime);
    }
    waitUntil(Clock::now() + std::chrono::seconds(1));
    table->scrollToPosition(0, 0);
    frame();
  }
  Scroller scroller(table);
  std::vector<double> samples;
  auto next = Clock::now();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    scroller.next();
    frame();
    const auto t1 = Clock::now();
    state.SetIterationTime(ms(t0, t1) / 1000);
    samples.push_back(ms(t0, t1));
    waitUntil(next += frameTime);
  }
  report(state, samples);
}

void BM_ChallengeListScroll(benchmark::State& state) {
  scroll(state, [] { return loaded(lists::Kind::Challenge); });
}
void BM_ResultListScroll(benchmark::State& state) {
  scroll(state, [] { return loaded(lists::Kind::Results); });
}
void BM_HistoryListScroll(benchmark::State& state) {
  scroll(state, [] { return loaded(lists::Kind::History); });
}
void BM_FriendListScroll(benchmark::State& state) { scroll(state, friends); }

}  // namespace

// One pass down the 500 match rows is about 1,200 frames; 600 (ten seconds) go down half of it.
#define LIST_BENCHMARK(fn) \
  BENCHMARK(fn)->ArgName("cached")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600)
LIST_BENCHMARK(BM_ChallengeListScroll);
LIST_BENCHMARK(BM_ResultListScroll);
LIST_BENCHMARK(BM_HistoryListScroll);
LIST_BENCHMARK(BM_FriendListScroll);

int main(int argc, char** argv) {
  bench::offscreenUnlessSet();
  QApplication qapp(argc, argv);
  g_config = bench::configPath(argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    QString* into = std::strcmp(argv[i], "--pictures") == 0       ? &g_pictures
                    : std::strcmp(argv[i], "--pictures-url") == 0 ? &g_picturesAt
                                                                  : nullptr;
    if (!into) continue;
    *into = QString::fromLocal8Bit(argv[i + 1]);
    for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    --i;
  }
  if (!g_pictures.isEmpty()) writePictures();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
