// Memory over a long use: the resident memory at the first home screen, then after rounds
// of a word-card deck and a chapter quiz, each ended back on the home screen. A round
// opens the deck of a chapter of lesson 1 and draws its frames for a while, then the quiz
// of the same chapter, then the home screen; the chapters take turns, so each deck brings
// pictures that the one before did not have. Offscreen at 720 x 1280, on the app's manual
// clock, every frame drawn as the window would draw it.
//
//   build/bench/memory_rounds [--rounds N] [--config FILE]       bench/memory-rounds.sh
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "app.h"
#include "entry.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "study_app.h"
#include "support.h"
#include "utilities/updateData.h"

#include <unistd.h>

namespace {
using namespace platform;
constexpr double kFrameMs = 1000.0 / 60;

// Resident and peak resident memory of this process, in MiB.
double statusMiB(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
  return 0;
}

// Frames for ms of the app's clock, each drawn.
void frames(double ms) {
  Runtime& rt = Runtime::instance();
  for (double t = 0; t < ms; t += kFrameMs) {
    rt.advance(kFrameMs);
    const QImage shot = rt.renderScreen();
    (void)shot.constBits();
  }
}

void go(const char* screen) {
  composer::gotoScene(QString::fromLatin1(screen), {});
  frames(800);
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication qapp(argc, argv);
  const QString config = bench::configPath(argc, argv);
  int rounds = 60;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  bench::StudyApp study(config);
  auto& store = varnelle::app().updateData;
  frames(1000);
  if (composer::getSceneName(QStringLiteral("current")) != QLatin1String("MainMenu")) {
    std::fprintf(stderr, "memory_rounds: the app did not come to the home screen\n");
    return 1;
  }
  const double home = statusMiB("VmRSS:");
  std::printf("resident memory, MiB, on the home screen (720 x 1280, offscreen)\n");
  std::printf("%-28s%10.1f\n", "first home screen", home);
  double last = home;
  for (int round = 1; round <= rounds; ++round) {
    const int chapter = 1 + (round - 1) % 3;
    store->setValue(QStringLiteral("chp_id_learing"), chapter);
    store->setValue(QStringLiteral("chp_id_test"), chapter);
    go("Learning");
    if (composer::getSceneName(QStringLiteral("current")) != QLatin1String("Learning")) {
      std::fprintf(stderr, "memory_rounds: the deck did not open in round %d\n", round);
      return 1;
    }
    go("Quiz");
    if (composer::getSceneName(QStringLiteral("current")) != QLatin1String("Quiz")) {
      std::fprintf(stderr, "memory_rounds: the quiz did not open in round %d\n", round);
      return 1;
    }
    go("MainMenu");
    last = statusMiB("VmRSS:");
    if (round == 1 || round % 10 == 0 || round == rounds)
      std::printf("%-28s%10.1f\n", qPrintable(QStringLiteral("after %1 rounds").arg(round)), last);
  }
  std::printf("%-28s%10.2f   (goal at most 1.2)\n", "ratio to the first", last / home);
  std::printf("%-28s%10.1f\n", "peak resident", statusMiB("VmHWM:"));
  return 0;
}
