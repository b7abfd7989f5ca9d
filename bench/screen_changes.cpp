// Screen changes against the frame budget of a 60 fps screen (16.7 ms), at 720 x 1280: every
// road that the home screen, its side menu, its lists and its pickers open, walked as a user
// walks it; then, signed in as a user of the tests' backend (bench/screen-changes.sh starts
// it) with friends, challenges, results and a history, the roads of the signed-in user: the
// challenges, results and history lists, the friend list with "add friend" and the lesson
// picker a friend's challenge opens, the ranking and the profile. A step taps the real control where it is drawn at
// that moment (pressed in one frame, released in the next) or presses the back key, and every frame from then on is
// timed until the screen it leads to stands settled: the round button's ring turn, the slide or the fade, and half a
// second after it. Each road is walked twice in the run: first (nothing of its screens built or decoded yet) and again.
//
// A frame is the app's clock moved by 1/60 s (its timers, tweens and posted events) and the
// whole stage drawn into the 720 x 1280 picture kept from frame to frame, as the window draws.
// In the same run, as the reference, frames of the home screen standing still: what drawing
// the screen costs on this machine at this moment, with nothing moving.
//
// On the signed-in roads the replies of the backend are handled between frames (outside the
// timed frames), as the window's event loop does, and a screen stands settled once every
// request has been answered and half a second has passed after it.
//
// It prints one JSON line: for every road, first and later visit, the frames' count, median,
// 99th percentile and maximum in ms; the same over the home screen's roads and over the
// signed-in ones; and the reference's.
//
//   build/bench/screen_changes [--config FILE] [--worst N]   bench/screen-changes.sh runs and prints it
//
// --worst N prints the N slowest frames and where they fell (road, step, frame from its touch);
// --only TEXT walks only the roads whose name holds TEXT.
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "app.h"
#include "platform/composer.h"
#include "platform/display.h"
#include "platform/network.h"
#include "platform/network_desktop.h"
#include "platform/runtime.h"
#include "screens/MainMenu.h"
#include "study_app.h"
#include "utilities/skylet.h"

namespace {
using namespace platform;

constexpr double kFrame = 1000.0 / 60;
constexpr int kSettleFrames = 30;  // half a second after the change ends: late fades, rows, pictures

struct Step {
  // The object's name or its text; "cell:TEXT", the picker cell whose label reads TEXT (its
  // button above the label); empty: the back key.
  QString control;
  // The screen it leads to; empty: it stays (the side menu); "overlay:NAME", the screen
  // NAME over the current one; "overlay:", the overlay gone.
  QString screen;
};

struct Road {
  QString name;
  std::vector<Step> steps;
  bool online = false;  // its screens ask the backend
};

Step back(const QString& screen) { return {QString(), screen}; }

// Every road from the home screen, there and back, through the pickers and the lists.
std::vector<Road> roads() {
  const QString home = QStringLiteral("MainMenu");
  const QString lessons = QStringLiteral("Lessons"), chapters = QStringLiteral("Chapters");
  const QString menu = QStringLiteral("NavBar:menu");
  return {
      {QStringLiteral("Vocabulary > lesson > chapter > deck"),
       {{QStringLiteral("roundButton:vocabularyPractice"), lessons},
        {QStringLiteral("cell:Lesson 1"), chapters},
        {QStringLiteral("cell:Chapter 1"), QStringLiteral("Learning")},
        back(chapters),
        back(lessons),
        back(home)}},
      {QStringLiteral("Common Words"), {{QStringLiteral("roundButton:CWPractice"), QStringLiteral("CW")}, back(home)}},
      {QStringLiteral("Results > lesson > chapter > result"),
       {{QStringLiteral("roundButton:results"), lessons},
        {QStringLiteral("cell:Lesson 1"), chapters},
        {QStringLiteral("cell:Chapter 1"), QStringLiteral("Result")},
        back(chapters),
        back(lessons),
        back(home)}},
      {QStringLiteral("search"), {{QStringLiteral("NavBar:search"), QStringLiteral("Search")}, back(home)}},
      {QStringLiteral("side menu, open and shut"), {{menu, QString()}, {menu, QString()}}},
      {QStringLiteral("side menu > Bookmarks"),
       {{menu, QString()}, {QStringLiteral("menuPanel:bookmark"), QStringLiteral("BookMark")}, back(home)}},
      {QStringLiteral("side menu > Settings"),
       {{menu, QString()}, {QStringLiteral("menuPanel:setting"), QStringLiteral("Setting")}, back(home)}},
  };
}

// The signed-in user's roads, from the home screen and back. The home screen draws no control
// for these screens (its side menu shows only bookmarks, settings and other apps, and the
// multiplayer buttons stay hidden): a road enters by the home screen's own handler of the
// menu id or round button ("menu:ID", "round:ID"), as the app's other entries reach it, and
// from there taps the real controls where they are drawn and presses the back key.
std::vector<Road> signedInRoads(const QString& friendName) {
  const QString home = QStringLiteral("MainMenu"), friends = QStringLiteral("FriendList");
  auto fromHome = [&](const QString& name, const QString& entry, const QString& screen) {
    return Road{name, {{entry, screen}, back(home)}, true};
  };
  return {
      fromHome(QStringLiteral("Challenges"), QStringLiteral("menu:challenges"),
               QStringLiteral("ChallengeNotifications")),
      fromHome(QStringLiteral("Results"), QStringLiteral("menu:results"), QStringLiteral("ResultsNotifications")),
      fromHome(QStringLiteral("History"), QStringLiteral("menu:history"), QStringLiteral("History")),
      {QStringLiteral("Friends > add friend"),
       {{QStringLiteral("menu:friends"), friends},
        {QStringLiteral("NavBar:addFriend"), QStringLiteral("AddNewFriend")},
        back(friends),
        back(home)},
       true},
      {QStringLiteral("Friends > friend > lesson picker"),
       {{QStringLiteral("menu:friends"), friends},
        {friendName, QStringLiteral("overlay:Lessons")},
        back(QStringLiteral("overlay:")),
        back(home)},
       true},
      fromHome(QStringLiteral("Ranking"), QStringLiteral("round:ranking"), QStringLiteral("Ranking")),
      fromHome(QStringLiteral("Profile"), QStringLiteral("menu:profile"), QStringLiteral("Profile")),
  };
}

// One frame, timed.
double frame() {
  Runtime& rt = Runtime::instance();
  QElapsedTimer t;
  t.start();
  rt.advance(kFrame);
  const QImage shot = rt.renderScreen();
  (void)shot.constBits();
  return double(t.nsecsElapsed()) / 1e6;
}

// Where the control stands: the topmost shown object with that name, else with that text;
// a picker cell's button (the cell's middle, above its label). Null when there is none.
std::optional<QPointF> control(const QString& key) {
  const bool cell = key.startsWith(QLatin1String("cell:"));
  const QString wanted = cell ? key.mid(5) : key;
  DisplayObject* named = nullptr;
  DisplayObject* texted = nullptr;
  forEachObject(Runtime::instance().stage(), [&](DisplayObject* o) {
    if (o->removed() || !isShown(o)) return;
    if (!cell && o->name == wanted) named = o;
    if (o->textContent() == wanted) texted = o;
  });
  DisplayObject* found = named ? named : texted;
  if (found && cell) found = found->parentGroup();
  if (!found) return std::nullopt;
  return found->contentBounds().center();
}

QString current() { return composer::getSceneName(QStringLiteral("current")); }

// Whether the step's screen stands: the screen, the overlay, or the overlay gone.
bool arrived(const Step& step) {
  if (composer::isChanging()) return false;
  if (step.screen.startsWith(QLatin1String("overlay:")))
    return composer::getSceneName(QStringLiteral("overlay")) == step.screen.mid(8);
  return current() == step.screen;
}

// Every request of the app answered.
bool idle() { return network::pendingCount() == 0 && varnelle::app().parse->requestQueue().isEmpty(); }

// Between the frames of a signed-in road: the replies that came meanwhile are handled, as
// the window's event loop does between its frames (not part of the frames' times).
void betweenFrames(const Road& road) {
  if (road.online) bench::waitFor([] { return false; }, 4);
}

// Takes the step and times its frames until its screen stands settled; false (with a
// message) when the control is not there or the screen never comes.
// The slowest frames of the run and where they fell, for --worst N.
struct Where {
  double ms;
  QString road, step;
  int index;  // the frame's number from the step's touch
};
std::vector<Where> g_worst;

bool walk(const Road& road, const Step& step, std::vector<double>& frames) {
  Runtime& rt = Runtime::instance();
  const size_t from = frames.size();
  if (step.control.isEmpty()) {
    rt.dispatchKey({QStringLiteral("back"), QStringLiteral("down")});
    rt.dispatchKey({QStringLiteral("back"), QStringLiteral("up")});
  } else if (step.control.startsWith(QLatin1String("menu:")) || step.control.startsWith(QLatin1String("round:"))) {
    varnelle::MainMenu* home = varnelle::MainMenu::current();
    if (!home) {
      std::fprintf(stderr, "screen_changes: %s: not on the home screen\n", qPrintable(road.name));
      return false;
    }
    const QString id = step.control.section(QLatin1Char(':'), 1);
    if (step.control.startsWith(QLatin1String("menu:")))
      home->sideMenuAction(id);
    else
      home->roundButtonAction(id);
  } else {
    const std::optional<QPointF> at = control(step.control);
    if (!at) {
      std::fprintf(stderr, "screen_changes: %s: no \"%s\" on %s\n", qPrintable(road.name), qPrintable(step.control),
                   qPrintable(current()));
      return false;
    }
    rt.touch(TouchPhase::Began, at->x(), at->y());
    frames.push_back(frame());
    betweenFrames(road);
    rt.touch(TouchPhase::Ended, at->x(), at->y());
  }
  // The change: up to five seconds of the app's clock.
  int n = 0;
  while (!step.screen.isEmpty() && !arrived(step)) {
    frames.push_back(frame());
    betweenFrames(road);
    if (++n > 300) {
      std::fprintf(stderr, "screen_changes: %s: %s did not come (on %s)\n", qPrintable(road.name),
                   qPrintable(step.screen), qPrintable(current()));
      return false;
    }
  }
  // A signed-in screen stands once its replies have come: up to 20 s more.
  for (int i = 0; road.online && !idle() && i < 2000; ++i) {
    frames.push_back(frame());
    betweenFrames(road);
  }
  for (int i = 0; i < kSettleFrames; ++i) {
    frames.push_back(frame());
    betweenFrames(road);
  }
  for (size_t i = from; i < frames.size(); ++i)
    g_worst.push_back(
        {frames[i], road.name, step.control.isEmpty() ? QStringLiteral("back") : step.control, int(i - from)});
  return true;
}

QJsonObject figures(std::vector<double> f) {
  std::sort(f.begin(), f.end());
  if (f.empty()) return {};
  return {{QStringLiteral("frames"), int(f.size())},
          {QStringLiteral("median_ms"), bench::percentile(f, 50)},
          {QStringLiteral("p99_ms"), bench::percentile(f, 99)},
          {QStringLiteral("max_ms"), f.back()}};
}

// --- The signed-in user -----------------------------------------------------------------

struct User {
  QString id, token, name;
};

std::optional<User> signUp(const QString& name) {
  const QString username = QStringLiteral("screens-%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
  const auto [status, reply] =
      bench::backendCall(QStringLiteral("POST"), QStringLiteral("users"),
                         {{"username", username}, {"password", "bench-secret"}, {"name", name}});
  if (status != 201) return std::nullopt;
  return User{reply.value("objectId").toString(), reply.value("sessionToken").toString(), name};
}

// A cloud function called by the user, as their own device calls it; its result.
std::optional<QJsonValue> call(const User& u, const QString& function, const QJsonObject& params) {
  const auto [status, reply] =
      bench::backendCall(QStringLiteral("POST"), QStringLiteral("functions/") + function, params, u.token.toUtf8());
  if (status != 200) return std::nullopt;
  return reply.value(QStringLiteral("result"));
}

std::optional<QString> challenge(const User& from, const User& to, int chapter) {
  const auto r = call(from, QStringLiteral("createChallengeMatch"),
                      {{"categoryName", "Vocabulary"},
                       {"player2Id", to.id},
                       {"chapterNo", chapter},
                       {"data", QJsonArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                       {"challengeMsg", "Ready when you are"}});
  if (!r) return std::nullopt;
  return r->toObject().value(QStringLiteral("objectId")).toString();
}

// A user with three friends who have challenged them, and two matches played to the end
// with one of them (results and history); the app signed in as that user. The friend's
// name, whose row the friend road taps; empty when the backend did not answer.
QString signInWithGames() {
  const std::optional<User> me = signUp(QStringLiteral("Bench Me"));
  if (!me) return {};
  std::vector<User> others;
  for (const char* name : {"Amna Bench", "Bilal Bench", "Sana Bench"})
    if (const auto u = signUp(QString::fromLatin1(name))) others.push_back(*u);
  if (others.size() != 3) return {};
  QJsonArray ids;
  for (const User& u : others) ids.append(u.id);
  const QByteArray master = bench::runFile(QStringLiteral("master.key"));
  if (bench::backendCall(QStringLiteral("PUT"), QStringLiteral("users/") + me->id, {{"friends", ids}}, master, true)
          .first != 200)
    return {};
  for (const User& u : others)
    if (!challenge(u, *me, 2)) return {};
  for (int chapter : {1, 3}) {
    const auto id = challenge(*me, others[0], chapter);
    if (!id || !call(*me, QStringLiteral("setMyScore"), {{"matchId", *id}, {"matchScore", 70}}) ||
        !call(others[0], QStringLiteral("joinChallengeMatch"), {{"matchId", *id}}) ||
        !call(others[0], QStringLiteral("setMyScore"), {{"matchId", *id}, {"matchScore", 50}}))
      return {};
  }
  varnelle::app().parse->saveUserCredentials({{"sessionToken", me->token},
                                              {"userObjId", me->id},
                                              {"username", "bench"},
                                              {"name", me->name},
                                              {"userPhotoTag", 1}});
  return others[1].name;
}

// Walks the roads, first visit and again; false (with a message) when one did not end home.
QString g_only;  // --only

bool walkAll(const std::vector<Road>& roads, QJsonArray& out, std::vector<double> (&all)[2]) {
  for (int visit = 0; visit < 2; ++visit) {
    for (const Road& road : roads) {
      if (!road.name.contains(g_only)) continue;
      std::vector<double> frames;
      for (const Step& step : road.steps)
        if (!walk(road, step, frames)) return false;
      if (current() != QLatin1String("MainMenu")) {
        std::fprintf(stderr, "screen_changes: %s did not end on the home screen\n", qPrintable(road.name));
        return false;
      }
      all[visit].insert(all[visit].end(), frames.begin(), frames.end());
      QJsonObject row = figures(frames);
      row.insert(QStringLiteral("road"), road.name);
      row.insert(QStringLiteral("visit"), visit == 0 ? QStringLiteral("first") : QStringLiteral("later"));
      out.append(row);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bench::offscreenUnlessSet();
  QApplication qapp(argc, argv);
  const QString config = bench::configPath(argc, argv);
  int worst = 0;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--worst") == 0)
      worst = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--only") == 0)
      g_only = QString::fromLocal8Bit(argv[i + 1]);
  bench::StudyApp study(config);
  // The start's late steps (the push relay's connection a second after the start) before
  // the first road.
  bench::waitFor([] { return false; }, 1500);
  for (int i = 0; i < 60; ++i) frame();
  if (current() != QLatin1String("MainMenu")) {
    std::fprintf(stderr, "screen_changes: the app did not come to the home screen\n");
    return 1;
  }

  QJsonArray out;
  std::vector<double> all[2];
  if (!walkAll(roads(), out, all)) return 1;
  std::vector<double> still;
  for (int i = 0; i < 300; ++i) still.push_back(frame());

  // Online as the tests' backend answers, whatever the machine's own network.
  network::desktop::setConnectivityProbe(
      QStringLiteral("127.0.0.1:%1").arg(varnelle::config::value(QStringLiteral("backend.port")).toInt()));
  const QString friendName = signInWithGames();
  if (friendName.isEmpty()) {
    std::fprintf(stderr, "screen_changes: the tests' backend did not answer (bench/screen-changes.sh starts it)\n");
    return 1;
  }
  std::vector<double> signedIn[2];
  if (!walkAll(signedInRoads(friendName), out, signedIn)) return 1;

  QJsonObject result{{QStringLiteral("roads"), out},
                     {QStringLiteral("first"), figures(all[0])},
                     {QStringLiteral("later"), figures(all[1])},
                     {QStringLiteral("signedInFirst"), figures(signedIn[0])},
                     {QStringLiteral("signedInLater"), figures(signedIn[1])},
                     {QStringLiteral("still"), figures(still)}};
  std::sort(g_worst.begin(), g_worst.end(), [](const Where& a, const Where& b) { return a.ms > b.ms; });
  for (int i = 0; i < worst && i < int(g_worst.size()); ++i)
    std::fprintf(stderr, "%8.2f ms  %s, %s, frame %d\n", g_worst[size_t(i)].ms, qPrintable(g_worst[size_t(i)].road),
                 qPrintable(g_worst[size_t(i)].step), g_worst[size_t(i)].index);
  std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
  return 0;
}
