#pragma once
// The app as the word-study benchmarks run it: started off screen at 720 × 1280 on a manual
// clock with a fresh documents folder, on the home screen without its first-launch offer
// (whose alert would take every touch), with the keys of lesson 1's chapter 3 for the deck
// and the quiz (no sound by itself, no donation prompt).
#include <QElapsedTimer>
#include <QPointF>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "app.h"
#include "entry.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "support.h"
#include "utilities/updateData.h"

namespace bench {

struct StudyApp {
  QTemporaryDir dir;
  explicit StudyApp(const QString& config) {
    platform::log::setEnabled(false);
    varnelle::LaunchOptions o;
    o.documents = dir.filePath("documents");
    o.temporary = dir.filePath("temporary");
    o.config = config;
    o.manualClock = true;
    o.showWindow = false;
    o.screen = QSize(720, 1280);
    varnelle::startApp(o);
    platform::log::setEnabled(false);
    // Not the first launch: no offer to download every lesson covers the screens.
    varnelle::app().updateData->setValue("firstTimeAppLaunch", false);
    // The home screen's frames, each drawn whole as the window draws it.
    platform::Runtime& rt = platform::Runtime::instance();
    for (double t = 0; t < 700; t += 1000.0 / 60) {
      rt.advance(1000.0 / 60);
      QImage shot = rt.renderScreen();
      (void)shot;
    }
    auto* store = varnelle::app().updateData.get();
    store->setValue("lesson_id", 1);
    store->setValue("chp_id_learing", 3);
    store->setValue("chp_id_test", 3);
    store->setValue("WrongQuestions", 0);
    store->setValue("Attempts", 1);
    store->setValue("autoTranslation", 0);
    store->setValue("neverDonate", true);
  }
  ~StudyApp() { varnelle::stopApp(); }
};

inline constexpr double kFrameMs = 1000.0 / 60;

// Runs frames on the wall clock until `done` holds after a frame (or 20 s pass): each frame
// steps the app's clock by the time that has passed and draws the screen, with the
// network's replies handled between frames, as the window does.
inline bool framesUntil(const std::function<bool()>& done) {
  platform::Runtime& rt = platform::Runtime::instance();
  QElapsedTimer wall;
  wall.start();
  double shown = 0;
  bool reached = false;
  QTimer frames;
  frames.setTimerType(Qt::PreciseTimer);
  frames.setInterval(int(kFrameMs));
  QObject::connect(&frames, &QTimer::timeout, [&] {
    const double now = double(wall.nsecsElapsed()) / 1e6;
    rt.advance(std::max(kFrameMs, now - shown));
    shown = now;
    QImage frame = rt.renderScreen();
    (void)frame;
    if (done()) reached = true;
  });
  frames.start();
  waitFor([&] { return reached; }, 20000);
  return reached;
}

// A tap at `at`, pressed a frame before its release: the milliseconds from the release to
// the end of the first frame after which `reached` holds; negative when it never does.
inline double timedTap(QPointF at, const std::function<bool()>& reached) {
  platform::Runtime& rt = platform::Runtime::instance();
  rt.touch(platform::TouchPhase::Began, at.x(), at.y());
  rt.advance(kFrameMs);
  QElapsedTimer clock;
  clock.start();
  rt.touch(platform::TouchPhase::Ended, at.x(), at.y());
  if (!framesUntil(reached)) return -1;
  return double(clock.nsecsElapsed()) / 1e6;
}

}  // namespace bench
