// The lists of people and matches with 500 loaded rows on a 720 × 1280 screen, in the app
// itself (offscreen, raster): single frames while the list is scrolled, the rows drawn as
// they come near the view and let go behind it, the whole screen drawn each frame.
//
//   ChallengeListScroll  the challenge list (avatar, line, message, age, arrow per row)
//   ResultListScroll     the results list (two avatars with names and scores, three lines)
//   HistoryListScroll    the history list (as the results list)
//   FriendListScroll     the friend list screen (avatar, name and challenge arrow per row)
//   RankingListScroll    the ranking screen (rank, avatar, name and total per row)
//
// The friend list and the ranking are the screens themselves, filled from the tests' backend
// (bench/lib.sh starts it): 500 players are written into its database, the friends of a user
// signed up for the run and ranked above everyone else; the friend list reads them in one
// reply, the ranking in 50 pages of ten, as "Load More" asks for them. The players are taken
// out again at the end.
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
//   bench/list-frames.sh prints the table
#include <benchmark/benchmark.h>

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
#include "config.h"
#include "frames.h"
#include "modules/friendRows.h"
#include "modules/matchLists.h"
#include "platform/composer.h"
#include "platform/network_desktop.h"
#include "platform/runtime.h"
#include "screenNames.h"
#include "screens/AppScene.h"
#include "screens/FriendList.h"
#include "screens/Ranking.h"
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

// --- The players in the tests' backend ----------------------------------------------

// The players are rows of the backend's own database, written with psql (a sign-up each
// would take a minute): users "Player 0" to "Player 499" with the pictures of person(i),
// and their totals, above any other player's.
QString g_signedIn;  // the session of the user whose friends they are, once made
QString g_userId;

bool psql(const QString& statement) {
  const QJsonObject backend = QJsonDocument::fromJson(bench::runFile(QStringLiteral("backend.json"))).object();
  const QByteArray password = bench::runFile(QStringLiteral("postgres.password"));
  if (password.isEmpty() || !backend.contains("postgresPort")) return false;
  qputenv("PGPASSWORD", password);
  return bench::runProcess({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p",
                            std::to_string(backend.value("postgresPort").toInt()), "-U", "varnelle", "-d", "varnelle",
                            "-c", statement.toStdString()}) == 0;
}

QString sqlText(const QString& text) { return "'" + QString(text).replace("'", "''") + "'"; }

void removePlayers() {
  psql(R"(DELETE FROM "UserRank" WHERE "objectId" LIKE 'lfr%'; DELETE FROM "_User" WHERE "objectId" LIKE 'lfu%')");
}

bool writePlayers() {
  removePlayers();
  const QString image = g_pictures.isEmpty()
                            ? QStringLiteral("NULL")
                            : QString(
                                  "jsonb_build_object('name', 'player' || i || CASE WHEN i % 2 = 1 THEN '.png' "
                                  "ELSE '.jpg' END, 'url', %1 || 'player' || i || CASE WHEN i % 2 = 1 THEN "
                                  "'.png' ELSE '.jpg' END)")
                                  .arg(sqlText(g_picturesAt));
  return psql(QString(R"(INSERT INTO "_User" ("objectId", "createdAt", "updatedAt", "username", "name", "photoTag",
                           "image", "_rperm", "_wperm")
                         SELECT 'lfu' || lpad(i::text, 7, '0'), now(), now(), 'listframes' || i, 'Player ' || i, 1,
                           %1, '{*}', '{}' FROM generate_series(0, %2) i;
                         INSERT INTO "UserRank" ("objectId", "createdAt", "updatedAt", "user", "Vocabulary", "_rperm",
                           "_wperm")
                         SELECT 'lfr' || lpad(i::text, 7, '0'), now(), now(), 'lfu' || lpad(i::text, 7, '0'),
                           10000000 - i, '{*}', '{}' FROM generate_series(0, %2) i)")
                  .arg(image)
                  .arg(kRows - 1));
}

// A user of the backend whose friends the players are; false when the backend is not there.
bool signUpWithFriends() {
  if (!g_signedIn.isEmpty()) return true;
  const QByteArray master = bench::runFile(QStringLiteral("master.key"));
  if (master.isEmpty() || !writePlayers()) return false;
  const QString username = QString("listframes-user-%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
  const auto [status, user] =
      bench::backendCall("POST", "users", {{"username", username}, {"password", "bench-secret"}, {"name", "Bench"}});
  if (status != 201) return false;
  QJsonArray friends;
  for (int i = 0; i < kRows; ++i) friends.append(QString("lfu%1").arg(i, 7, 10, QChar('0')));
  g_userId = user.value("objectId").toString();
  if (bench::backendCall("PUT", "users/" + g_userId, {{"friends", friends}}, master, true).first != 200) return false;
  g_signedIn = user.value("sessionToken").toString();
  return true;
}

// The app signed in as that user (a new documents folder has no session of its own).
void signIn() {
  varnelle::app().parse->saveUserCredentials(
      {{"sessionToken", g_signedIn}, {"userObjId", g_userId}, {"username", "bench"}, {"name", "Bench"}});
}

// Goes to a screen of the app at once and handles frames and replies until `ready` holds.
bool openScreen(const QString& name, const std::function<bool()>& ready) {
  composer::Options o;
  o.effect = Effect::None;
  composer::gotoScene(name, o);
  for (int i = 0; i < 3000 && !ready(); ++i) {
    frame();
    bench::waitFor([] { return false; }, 5);
  }
  return ready();
}

// The friend list screen with the 500 friends of its reply.
widget::ScrollView* friends() {
  signIn();
  varnelle::FriendList* screen = nullptr;
  const bool ready = openScreen(varnelle::screens::friendList, [&] {
    screen = qobject_cast<varnelle::FriendList*>(composer::getScene(varnelle::screens::friendList));
    return screen && int(screen->rows.size()) == kRows;
  });
  if (!ready) return nullptr;
  frame();
  return screen->list;
}

// The ranking screen with its first 500 players, a page of ten after another as the
// "Load More" row asks for them.
widget::ScrollView* ranking() {
  signIn();
  varnelle::Ranking* screen = nullptr;
  auto loaded = [&](int count) {
    screen = qobject_cast<varnelle::Ranking*>(composer::getScene(varnelle::screens::ranking));
    return screen && screen->list && screen->list->records.size() >= count && platform::network::pendingCount() == 0;
  };
  if (!openScreen(varnelle::screens::ranking, [&] { return loaded(10); })) return nullptr;
  for (int count = 20; count <= kRows; count += 10) {
    screen->list->loadMore();
    if (!openScreen(varnelle::screens::ranking, [&] { return loaded(count); })) return nullptr;
  }
  frame();
  return screen->list->table;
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
  if (!table) {
    state.SkipWithError("the list did not fill: is the tests' backend up (bench/list-frames.sh starts it)?");
    return;
  }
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
void BM_FriendListScroll(benchmark::State& state) {
  if (!signUpWithFriends()) {
    state.SkipWithError("the players could not be written into the tests' backend");
    return;
  }
  scroll(state, friends);
}
void BM_RankingListScroll(benchmark::State& state) {
  if (!signUpWithFriends()) {
    state.SkipWithError("the players could not be written into the tests' backend");
    return;
  }
  scroll(state, ranking);
}

}  // namespace

// One pass down the 500 match rows is about 1,200 frames; 600 (ten seconds) go down half of it.
#define LIST_BENCHMARK(fn) \
  BENCHMARK(fn)->ArgName("cached")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600)
LIST_BENCHMARK(BM_ChallengeListScroll);
LIST_BENCHMARK(BM_ResultListScroll);
LIST_BENCHMARK(BM_HistoryListScroll);
LIST_BENCHMARK(BM_FriendListScroll);
LIST_BENCHMARK(BM_RankingListScroll);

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
  varnelle::config::load(g_config);
  // Online as the tests' backend answers, whatever the machine's own network.
  platform::network::desktop::setConnectivityProbe(
      QString("127.0.0.1:%1").arg(varnelle::config::value("backend.port").toInt()));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_signedIn.isEmpty()) removePlayers();
  return 0;
}
