// Memory over a long use: the resident memory at the first home screen, then after each
// round, back on the home screen. A round opens the deck of a chapter of lesson 1 and walks
// every card (each brought in and flipped), then takes that chapter's quiz answering every
// question, then goes home; the chapters take turns over all ten of the lesson, so each deck
// brings pictures that the one before did not have. Offscreen at 720 x 1280, on the app's
// manual clock; every sixth frame of the walks is drawn as the window would draw it (every
// still and moving state of a card and a question is drawn, at a tenth of a second apart).
//
// It prints the home screen's memory after the first round and every tenth, the ratio of
// the last to the first home screen (goal at most 1.2) and the spread of the last 20 rounds
// (flat: no rise left at the end), in megabytes of 10^6 bytes.
//
//   build/bench/memory_rounds [--rounds N] [--config FILE]       bench/memory-rounds.sh
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <malloc.h>

#include "platform/composer.h"
#include "platform/display.h"
#include "study_app.h"
#include "study_walks.h"
#include "utilities/updateData.h"

namespace {
constexpr int kChapters = 10;  // the chapters of lesson 1, which the app carries
constexpr int kTail = 20;      // the rounds over which the memory must have stopped rising
constexpr int kDrawEvery = 6;

// What the allocator holds, in MB: the blocks in use (heap and mapped), and the free space
// it keeps in its heaps. A rise of the first is a leak; of the second, the allocator.
struct Heap {
  double used, kept;
};
Heap heap() {
  const struct mallinfo2 m = mallinfo2();
  return {double(m.uordblks + m.hblkhd) / 1e6, double(m.fordblks) / 1e6};
}

void printRow(const QString& label, double resident) {
  const Heap h = heap();
  std::printf("%-28s%10.1f%10.1f%10.1f%12.1f%12.1f%14.1f\n", qPrintable(label), resident, bench::statusMb("RssAnon"),
              bench::statusMb("RssFile"), h.used, h.kept, double(platform::Image::cacheBytes()) / 1e6);
}

bool on(const char* screen) {
  return platform::composer::getSceneName(QStringLiteral("current")) == QLatin1String(screen);
}
}  // namespace

int main(int argc, char** argv) {
  bench::offscreenUnlessSet();
  QApplication qapp(argc, argv);
  const QString config = bench::configPath(argc, argv);
  int rounds = 60;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  bench::StudyApp study(config);
  auto& store = varnelle::app().updateData;
  // The start's late steps first: the push relay is connected a second after the start
  // (on the wall clock), and its socket brings the TLS libraries in, some 5 MB.
  bench::waitFor([] { return false; }, 1500);
  bench::drawFrames(1000);
  if (!on("MainMenu")) {
    std::fprintf(stderr, "memory_rounds: the app did not come to the home screen\n");
    return 1;
  }
  const double home = bench::statusMb("VmRSS");
  std::printf("memory on the home screen (720 x 1280, offscreen), MB (10^6 bytes)\n");
  std::printf("%-28s%10s%10s%10s%12s%12s%14s\n", "", "resident", "anonymous", "files", "heap used", "heap free",
              "picture cache");
  printRow(QStringLiteral("first home screen"), home);
  std::vector<double> after;
  for (int round = 1; round <= rounds; ++round) {
    const int chapter = 1 + (round - 1) % kChapters;
    store->setValue(QStringLiteral("chp_id_learing"), chapter);
    store->setValue(QStringLiteral("chp_id_test"), chapter);
    if (!bench::walkDeck(kDrawEvery) || !on("Learning")) {
      std::fprintf(stderr, "memory_rounds: the deck did not open in round %d\n", round);
      return 1;
    }
    if (!bench::walkQuiz(kDrawEvery)) {
      std::fprintf(stderr, "memory_rounds: the quiz did not open in round %d\n", round);
      return 1;
    }
    platform::composer::gotoScene(QStringLiteral("MainMenu"), {});
    bench::drawFrames(800);
    if (!on("MainMenu")) {
      std::fprintf(stderr, "memory_rounds: the home screen did not come back in round %d\n", round);
      return 1;
    }
    after.push_back(bench::statusMb("VmRSS"));
    if (round == 1 || round % 10 == 0 || round == rounds)
      printRow(QStringLiteral("after %1 rounds").arg(round), after.back());
  }
  std::printf("%-28s%10.2f   (goal at most 1.2)\n", "ratio, last to first", after.back() / home);
  if (int(after.size()) >= kTail) {
    const auto tail = after.end() - kTail;
    const double low = *std::min_element(tail, after.end()), high = *std::max_element(tail, after.end());
    std::printf("%-28s%10.1f   (%.1f to %.1f; the last minus the first of them %+.1f)\n",
                qPrintable(QStringLiteral("spread, last %1 rounds").arg(kTail)), high - low, low, high,
                after.back() - *tail);
  }
  std::printf("%-28s%10.1f\n", "peak resident", bench::statusMb("VmHWM"));
  return 0;
}
