// Screen changes against the frame budget of a 60 fps screen (16.7 ms), at 720 x 1280: every
// road that the home screen, its side menu, its lists and its pickers open, walked as a user
// walks it. A step taps the real control where it is drawn at that moment (pressed in one
// frame, released in the next) or presses the back key, and every frame from then on is timed
// until the screen it leads to stands settled: the round button's ring turn, the slide or the
// fade, and half a second after it. Each road is walked twice in the run: first (nothing of
// its screens built or decoded yet) and again.
//
// A frame is the app's clock moved by 1/60 s (its timers, tweens and posted events) and the
// whole stage drawn into the 720 x 1280 picture kept from frame to frame, as the window draws.
// In the same run, as the reference, frames of the home screen standing still: what drawing
// the screen costs on this machine at this moment, with nothing moving.
//
// It prints one JSON line: for every road, first and later visit, the frames' count, median,
// 99th percentile and maximum in ms; the same over all the roads; and the reference's.
//
//   build/bench/screen_changes [--config FILE] [--worst N]   bench/screen-changes.sh runs and prints it
//
// --worst N prints the N slowest frames and where they fell (road, step, frame from its touch).
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/composer.h"
#include "platform/display.h"
#include "platform/runtime.h"
#include "study_app.h"

namespace {
using namespace platform;

constexpr double kFrame = 1000.0 / 60;
constexpr int kSettleFrames = 30;  // half a second after the change ends: late fades, rows, pictures

struct Step {
  // The object's name or its text; "cell:TEXT", the picker cell whose label reads TEXT (its
  // button above the label); empty: the back key.
  QString control;
  QString screen;  // the screen it leads to; empty: it stays (the side menu)
};

struct Road {
  QString name;
  std::vector<Step> steps;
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
  } else {
    const std::optional<QPointF> at = control(step.control);
    if (!at) {
      std::fprintf(stderr, "screen_changes: %s: no \"%s\" on %s\n", qPrintable(road.name), qPrintable(step.control),
                   qPrintable(current()));
      return false;
    }
    rt.touch(TouchPhase::Began, at->x(), at->y());
    frames.push_back(frame());
    rt.touch(TouchPhase::Ended, at->x(), at->y());
  }
  // The change: up to five seconds of the app's clock.
  int n = 0;
  while (!step.screen.isEmpty() && (current() != step.screen || composer::isChanging())) {
    frames.push_back(frame());
    if (++n > 300) {
      std::fprintf(stderr, "screen_changes: %s: %s did not come (on %s)\n", qPrintable(road.name),
                   qPrintable(step.screen), qPrintable(current()));
      return false;
    }
  }
  for (int i = 0; i < kSettleFrames; ++i) frames.push_back(frame());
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

}  // namespace

int main(int argc, char** argv) {
  bench::offscreenUnlessSet();
  QApplication qapp(argc, argv);
  const QString config = bench::configPath(argc, argv);
  int worst = 0;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--worst") == 0) worst = std::atoi(argv[i + 1]);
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
  for (int visit = 0; visit < 2; ++visit) {
    for (const Road& road : roads()) {
      std::vector<double> frames;
      for (const Step& step : road.steps)
        if (!walk(road, step, frames)) return 1;
      if (current() != QLatin1String("MainMenu")) {
        std::fprintf(stderr, "screen_changes: %s did not end on the home screen\n", qPrintable(road.name));
        return 1;
      }
      all[visit].insert(all[visit].end(), frames.begin(), frames.end());
      QJsonObject row = figures(frames);
      row.insert(QStringLiteral("road"), road.name);
      row.insert(QStringLiteral("visit"), visit == 0 ? QStringLiteral("first") : QStringLiteral("later"));
      out.append(row);
    }
  }
  std::vector<double> still;
  for (int i = 0; i < 300; ++i) still.push_back(frame());

  QJsonObject result{{QStringLiteral("roads"), out},
                     {QStringLiteral("first"), figures(all[0])},
                     {QStringLiteral("later"), figures(all[1])},
                     {QStringLiteral("still"), figures(still)}};
  std::sort(g_worst.begin(), g_worst.end(), [](const Where& a, const Where& b) { return a.ms > b.ms; });
  for (int i = 0; i < worst && i < int(g_worst.size()); ++i)
    std::fprintf(stderr, "%8.2f ms  %s, %s, frame %d\n", g_worst[size_t(i)].ms, qPrintable(g_worst[size_t(i)].road),
                 qPrintable(g_worst[size_t(i)].step), g_worst[size_t(i)].index);
  std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
  return 0;
}
