// Memory with a word-card deck or a chapter quiz open, in the app itself (offscreen, raster,
// 720 × 1280), one walk per process so that the process's peak belongs to it alone:
//
//   deck   the home screen, then the deck of a 25-word chapter: every card swiped to and
//          drawn through its slide, one flip on each, and back to the first card
//   quiz   the home screen, then the quiz of the same chapter: every question answered and
//          drawn through its slide, up to the result screen
//
// It prints one JSON line: the resident memory (MB) on the home screen, with the deck or
// quiz open after the walk, and the process's peak (VmHWM) at the end.
//
//   build/bench/deck_memory deck|quiz [--config FILE]       bench/deck-memory.sh prints the table
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "app.h"
#include "entry.h"
#include "modules/learning.h"
#include "modules/quiz.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "screens/Learning.h"
#include "screens/Quiz.h"
#include "study_app.h"
#include "support.h"
#include "utilities/updateData.h"

namespace {
using namespace platform;
constexpr double kFrameMs = 1000.0 / 60;

// A field of /proc/self/status, in MB.
double statusMb(const char* field) {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray key = QByteArray(field) + ':';
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024;
  return -1;
}

// Frames of the app, each drawn whole.
void frames(double ms) {
  Runtime& rt = Runtime::instance();
  for (double t = 0; t < ms; t += kFrameMs) {
    rt.advance(kFrameMs);
    QImage shot = rt.renderScreen(QSize(720, 1280));
    (void)shot;
  }
}

void touch(const QPointF& at, double dx) {
  Runtime& rt = Runtime::instance();
  rt.touch(TouchPhase::Began, at.x(), at.y());
  if (dx != 0) rt.touch(TouchPhase::Moved, at.x() + dx / 2, at.y());
  rt.touch(TouchPhase::Ended, at.x() + dx, at.y());
}

void walkDeck() {
  composer::gotoScene("Learning", {});
  frames(50);
  auto* s = qobject_cast<varnelle::Learning*>(composer::getScene("Learning"));
  varnelle::learning::Deck* deck = s ? s->deck() : nullptr;
  if (!deck) return;
  const QPointF at = deck->touchArea->contentBounds().center();
  for (int i = 1; i <= deck->count(); ++i) {
    touch(at, 0);  // a flip, to its end step
    frames(2400);
    if (i < deck->count()) {
      touch(at, -80);
      frames(900);
    }
  }
  while (deck->index() > 1) {
    touch(at, 80);
    frames(450);
  }
}

void walkQuiz() {
  composer::gotoScene("Quiz", {});
  frames(50);
  auto* s = qobject_cast<varnelle::Quiz*>(composer::getScene("Quiz"));
  varnelle::quiz::Quiz* q = s ? s->engine() : nullptr;
  if (!q) return;
  for (int i = 1, n = q->count(); i <= n; ++i) {
    const QPointF at = q->answerSlots()[size_t(i % 4)].row->contentBounds().center();
    touch(at, 0);
    frames(1500);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication qapp(argc, argv);
  const QString config = bench::configPath(argc, argv);
  const bool quiz = argc > 1 && std::strcmp(argv[1], "quiz") == 0;
  bench::StudyApp app(config);
  frames(700);
  const double home = statusMb("VmRSS");
  if (quiz)
    walkQuiz();
  else
    walkDeck();
  const double open = statusMb("VmRSS");
  const double peak = statusMb("VmHWM");
  std::printf("{\"walk\": \"%s\", \"home_mb\": %.1f, \"open_mb\": %.1f, \"peak_mb\": %.1f}\n", quiz ? "quiz" : "deck",
              home, open, peak);
  std::fflush(stdout);
  return 0;
}
