// The settings and profile screens against the frame budget of a 60 fps screen (16.7 ms),
// at 720 × 1280, for a signed-in user:
//
//   SettingsFirstFrame  from the change to the settings screen (no transition) to its first
//                       complete frame: its creation, the lessons-present check, the change
//                       and the drawing of that frame
//   SwitchFrame         one frame while a switch turns: the touch that turns "Reverse
//                       Translation" over, its write to the settings store, and the frame
//   ProfileFirstFrame   the profile's first complete frame after its two replies arrived:
//                       the handling of the ranking reply (the second one), which builds
//                       the figures, the avatar's name, the three dials and "Logout", and
//                       the drawing of the frame. Needs the development backend running
//                       (scripts/servers start), which keeps the user the run signs up.
//
// A frame is the whole stage drawn into a 720 × 1280 picture kept from frame to frame.
// Medians of the repetitions; bench/settings-profile.sh prints them beside the budget.
//
//   build/bench/settings_profile [--config FILE] [--benchmark_…]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>

#include "app.h"
#include "entry.h"
#include "platform/composer.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/network.h"
#include "platform/runtime.h"
#include "screens/Profile.h"
#include "screens/Setting.h"
#include "study_app.h"
#include "support.h"
#include "utilities/skylet.h"
#include "utilities/updateData.h"

namespace {
QString g_config;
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

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The app of the study benchmarks, with a blank screen to come from.
struct App : bench::StudyApp {
  App() : StudyApp(g_config) {
    composer::registerScene(QStringLiteral("Blank"), [] { return new Blank; });
  }
  static void step() { Runtime::instance().advance(kFrame); }
  static void blank() {
    composer::gotoScene(QStringLiteral("Blank"), immediate());
    step();
    step();
  }
};

void signInLocally() {
  varnelle::app().parse->saveUserCredentials({{"sessionToken", "r:bench"},
                                              {"userObjId", "bench1"},
                                              {"username", "bench"},
                                              {"name", "Bench"},
                                              {"userPhotoTag", 1}});
}

// A user of the backend with four games and a total, signed in on the app.
bool signUpAndSignIn() {
  varnelle::Skylet& parse = *varnelle::app().parse;
  const QString username = QStringLiteral("bench") + QString::number(QRandomGenerator::global()->generate64(), 36);
  QJsonObject reply;
  bool done = false;
  parse.createUser({{"username", username}, {"password", "secret1"}, {"name", "Bench Profile"}},
                   [&](const varnelle::ResponseEvent& e) {
                     if (!e.failed()) reply = e.response.toObject();
                     done = true;
                   });
  bench::waitFor([&] { return done; }, 20000);
  if (reply.isEmpty()) return false;
  parse.saveUserCredentials({{"sessionToken", reply.value("sessionToken")},
                             {"userObjId", reply.value("objectId")},
                             {"username", username},
                             {"name", "Bench Profile"},
                             {"userPhotoTag", 1}});
  // The counts and the total only the backend writes: with its master key, from the run
  // folder of the servers.
  const QByteArray masterKey = bench::runFile(QStringLiteral("master.key"));
  if (masterKey.isEmpty()) return false;
  auto asMaster = [&](const QString& method, const QString& path, const QJsonObject& body) {
    network::Request r;
    r.method = method;
    r.url = varnelle::config::backendURL() + path;
    r.headers = {{"X-Parse-Application-Id", varnelle::config::applicationId().toUtf8()},
                 {"X-Parse-REST-API-Key", varnelle::config::restApiKey().toUtf8()},
                 {"X-Parse-Master-Key", masterKey},
                 {"Content-Type", "application/json"}};
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    int status = 0;
    network::request(r, [&](const network::Event& e) {
      if (e.phase == QLatin1String("ended")) status = e.status ? e.status : -1;
    });
    bench::waitFor([&] { return status != 0; }, 20000);
    return status == 200 || status == 201;
  };
  const QString id = reply.value("objectId").toString();
  const QJsonObject pointer{{"__type", "Pointer"}, {"className", "_User"}, {"objectId", id}};
  return asMaster(QStringLiteral("PUT"), "users/" + id,
                  {{"gameStatus", QJsonObject{{"wins", 3}, {"draws", 1}, {"losses", 0}}}}) &&
         asMaster(QStringLiteral("POST"), QStringLiteral("classes/UserRank"), {{"user", pointer}, {"Vocabulary", 412}});
}

void BM_SettingsFirstFrame(benchmark::State& s) {
  App a;
  signInLocally();
  for (auto _ : s) {
    App::blank();
    const auto t0 = Clock::now();
    composer::gotoScene(QStringLiteral("Setting"), immediate());
    App::step();
    const QImage frame = Runtime::instance().renderScreen();
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(frame.constBits());
    if (composer::getSceneName(QStringLiteral("current")) != QLatin1String("Setting"))
      s.SkipWithError("no settings screen");
    s.SetIterationTime(seconds(t0, t1));
  }
}

void BM_SwitchFrame(benchmark::State& s) {
  App a;
  signInLocally();
  composer::gotoScene(QStringLiteral("Setting"), immediate());
  App::step();
  App::step();
  auto* screen = qobject_cast<varnelle::Setting*>(composer::getScene(QStringLiteral("Setting")));
  if (!screen) {
    s.SkipWithError("no settings screen");
    return;
  }
  const QPointF at = screen->reverseSwitch->contentBounds().center();
  Runtime& rt = Runtime::instance();
  for (auto _ : s) {
    rt.touch(TouchPhase::Began, at.x(), at.y());
    App::step();
    const auto t0 = Clock::now();
    rt.touch(TouchPhase::Ended, at.x(), at.y());
    rt.advance(kFrame);
    const QImage frame = rt.renderScreen();
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(frame.constBits());
    s.SetIterationTime(seconds(t0, t1));
  }
}

void BM_ProfileFirstFrame(benchmark::State& s) {
  App a;
  if (!signUpAndSignIn()) {
    s.SkipWithError("the backend did not sign the user up (scripts/servers start)");
    return;
  }
  QEventLoop loop;
  for (auto _ : s) {
    App::blank();
    composer::gotoScene(QStringLiteral("Profile"), immediate());
    App::step();
    auto* screen = qobject_cast<varnelle::Profile*>(composer::getScene(QStringLiteral("Profile")));
    // Events are handled one wait at a time; the wait in which the figures appear is the
    // handling of the last reply.
    double handling = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (screen && !screen->stats && Clock::now() < deadline) {
      const auto t0 = Clock::now();
      loop.processEvents(QEventLoop::AllEvents);
      handling = seconds(t0, Clock::now());
    }
    if (!screen || !screen->stats || !screen->winDial || screen->shown.totalScore != 412) {
      s.SkipWithError("the profile's figures did not come");
      return;
    }
    const auto t0 = Clock::now();
    const QImage frame = Runtime::instance().renderScreen();
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(frame.constBits());
    s.SetIterationTime(handling + seconds(t0, t1));
    App::step();
    Runtime::instance().advance(600);  // past the overlay's stop
  }
}

#define RUNS(fn, n)                   \
  BENCHMARK(fn)                       \
      ->UseManualTime()               \
      ->Unit(benchmark::kMillisecond) \
      ->Iterations(n)                 \
      ->Repetitions(15)               \
      ->ReportAggregatesOnly(true)
RUNS(BM_SettingsFirstFrame, 10);
RUNS(BM_SwitchFrame, 20);
RUNS(BM_ProfileFirstFrame, 5);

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
