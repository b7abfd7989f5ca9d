// Memory with a word-card deck or a chapter quiz open, in the app itself (offscreen, raster,
// 720 × 1280), one walk per process so that the process's peak belongs to it alone:
//
//   deck   the home screen, then the deck of a 25-word chapter: every card swiped to and
//          drawn through its slide, one flip on each, and back to the first card
//   quiz   the home screen, then the quiz of the same chapter: every question answered and
//          drawn through its slide, up to the result screen
//
// It prints one JSON line: the resident memory on the home screen, with the deck or quiz
// open after the walk, and the process's peak (VmHWM) at the end, in megabytes of 10^6
// bytes (the kernel counts kibibytes of 1024).
//
//   build/bench/deck_memory deck|quiz [--config FILE]       bench/deck-memory.sh prints the table
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "study_app.h"
#include "study_walks.h"

int main(int argc, char** argv) {
  bench::offscreenUnlessSet();
  QApplication qapp(argc, argv);
  const QString config = bench::configPath(argc, argv);
  const bool quiz = argc > 1 && std::strcmp(argv[1], "quiz") == 0;
  bench::StudyApp app(config);
  bench::drawFrames(700);
  const double home = bench::statusMb("VmRSS");
  if (!(quiz ? bench::walkQuiz() : bench::walkDeck())) {
    std::fprintf(stderr, "deck_memory: the %s did not open\n", quiz ? "quiz" : "deck");
    return 1;
  }
  const double open = bench::statusMb("VmRSS");
  const double peak = bench::statusMb("VmHWM");
  std::printf("{\"walk\": \"%s\", \"home_mb\": %.1f, \"open_mb\": %.1f, \"peak_mb\": %.1f}\n", quiz ? "quiz" : "deck",
              home, open, peak);
  std::fflush(stdout);
  return 0;
}
