#pragma once
// The walks of the memory benchmarks, on the app's manual clock with frames drawn whole
// at 720 x 1280: through a chapter's word-card deck (every card brought in and flipped) and
// through its quiz (every question answered), and the process's memory as the kernel gives it.
#include <QFile>
#include <QImage>
#include <QPointF>

#include "modules/learning.h"
#include "modules/quiz.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "screens/Learning.h"
#include "screens/Quiz.h"

namespace bench {

// A field of /proc/self/status ("VmRSS", "VmHWM"; the kernel counts kibibytes of 1024), in
// megabytes of 10^6 bytes; -1 when it cannot be read.
inline double statusMb(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray key = QByteArray(field) + ':';
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() * 1024 / 1e6;
  return -1;
}

// Frames for ms of the app's clock, every `every`-th of them drawn whole (and the last).
inline void drawFrames(double ms, int every = 1) {
  platform::Runtime& rt = platform::Runtime::instance();
  int n = 0;
  for (double t = 0; t < ms; t += 1000.0 / 60) {
    rt.advance(1000.0 / 60);
    if (++n % every != 0 && t + 1000.0 / 60 < ms) continue;
    const QImage shot = rt.renderScreen(QSize(720, 1280));
    (void)shot.constBits();
  }
}

// A touch at `at` that moves dx units sideways before it ends (0: a tap).
inline void swipe(const QPointF& at, double dx) {
  platform::Runtime& rt = platform::Runtime::instance();
  rt.touch(platform::TouchPhase::Began, at.x(), at.y());
  if (dx != 0) rt.touch(platform::TouchPhase::Moved, at.x() + dx / 2, at.y());
  rt.touch(platform::TouchPhase::Ended, at.x() + dx, at.y());
}

// The deck of the chapter the settings name: every card flipped to its end and swiped to
// the next, then back to the first card; every `every`-th frame drawn. False when the deck
// did not open.
inline bool walkDeck(int every = 1) {
  platform::composer::gotoScene(QStringLiteral("Learning"), {});
  drawFrames(50);
  auto* s = qobject_cast<varnelle::Learning*>(platform::composer::getScene(QStringLiteral("Learning")));
  varnelle::learning::Deck* deck = s ? s->deck() : nullptr;
  if (!deck) return false;
  const QPointF at = deck->touchArea->contentBounds().center();
  for (int i = 1; i <= deck->count(); ++i) {
    swipe(at, 0);  // a flip, to its end step
    drawFrames(2400, every);
    if (i < deck->count()) {
      swipe(at, -80);
      drawFrames(900, every);
    }
  }
  while (deck->index() > 1) {
    swipe(at, 80);
    drawFrames(450, every);
  }
  return true;
}

// The quiz of the chapter the settings name: every question answered and drawn through its
// slide; every `every`-th frame drawn. False when the quiz did not open.
inline bool walkQuiz(int every = 1) {
  platform::composer::gotoScene(QStringLiteral("Quiz"), {});
  drawFrames(50);
  auto* s = qobject_cast<varnelle::Quiz*>(platform::composer::getScene(QStringLiteral("Quiz")));
  varnelle::quiz::Quiz* q = s ? s->engine() : nullptr;
  if (!q) return false;
  for (int i = 1, n = q->count(); i <= n; ++i) {
    const QPointF at = q->answerSlots()[size_t(i % 4)].row->contentBounds().center();
    swipe(at, 0);
    drawFrames(1500, every);
  }
  return true;
}

}  // namespace bench
