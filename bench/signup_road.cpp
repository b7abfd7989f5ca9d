// The sign-up road as a user walks it: the form filled in on an Android simulator at
// 720 × 1280, "Sign Up" pressed, and the time until the login is saved (the account made,
// the default avatar uploaded and set, the device bound) and until the home screen stands
// (its 250 ms slide included). The clock runs at the wall's pace. RUNS sign-ups in one app;
// prints one JSON line per run: {"saved_ms", "home_ms"}.
//
//   build/bench/signup_road [--config FILE] [RUNS]
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

#include "app.h"
#include "entry.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "screens/Signup.h"
#include "support.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/skylet.h"
#include "utilities/updateData.h"

using namespace platform;

namespace {
// Runs the app's frames at the wall's pace until the condition holds; false after 30 s.
bool runUntil(const std::function<bool()>& done) {
  QElapsedTimer wall;
  wall.start();
  qint64 last = 0;
  while (!done()) {
    if (wall.elapsed() > 30000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const qint64 now = wall.elapsed();
    if (now > last) Runtime::instance().advance(double(now - last));
    last = now;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  const QString config = bench::configPath(argc, argv);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  QTemporaryDir dir;
  varnelle::LaunchOptions o;
  o.documents = dir.filePath(QStringLiteral("documents"));
  o.temporary = dir.filePath(QStringLiteral("temporary"));
  o.screen = QSize(720, 1280);
  o.config = config;
  o.manualClock = true;
  o.showWindow = false;
  varnelle::startApp(o);
  log::setEnabled(false);
  varnelle::app().updateData->setValue(QStringLiteral("firstTimeAppLaunch"), false);
  runUntil([] { return composer::getSceneName(QStringLiteral("current")) == QLatin1String("MainMenu"); });
  int failed = 0;
  for (int i = 0; i < runs; ++i) {
    varnelle::app().parse->deleteUserCredentials();
    composer::Options go;
    go.params.insert(QStringLiteral("from"), QStringLiteral("Signup"));
    composer::gotoScene(QStringLiteral("Signup"), go);
    runUntil([] {
      auto* s = qobject_cast<varnelle::Signup*>(composer::getScene(QStringLiteral("Signup")));
      return s && s->form && !composer::isChanging() && !varnelle::app().activityIndicator->isPlaying();
    });
    auto* s = qobject_cast<varnelle::Signup*>(composer::getScene(QStringLiteral("Signup")));
    const QString user = QStringLiteral("bench") + QString::number(QRandomGenerator::global()->generate64(), 36);
    s->form->username->setText(user);
    s->form->name->setText(QStringLiteral("Bench User"));
    s->form->email->setText(user + QStringLiteral("@example.com"));
    s->form->password->setText(QStringLiteral("bench-pass"));
    s->form->rePassword->setText(QStringLiteral("bench-pass"));
    QElapsedTimer t;
    t.start();
    s->form->submit();
    const bool saved = runUntil([] { return varnelle::app().parse->isUserLogin(); });
    const double savedMs = t.nsecsElapsed() / 1e6;
    const bool home = runUntil([] {
      return composer::getSceneName(QStringLiteral("current")) == QLatin1String("MainMenu") && !composer::isChanging();
    });
    const double homeMs = t.nsecsElapsed() / 1e6;
    if (!saved || !home) {
      ++failed;
      std::fprintf(stderr, "run %d: the road did not reach the home screen\n", i);
      continue;
    }
    std::printf("{\"saved_ms\": %.1f, \"home_ms\": %.1f}\n", savedMs, homeMs);
    std::fflush(stdout);
  }
  varnelle::stopApp();
  return failed ? 1 : 0;
}
