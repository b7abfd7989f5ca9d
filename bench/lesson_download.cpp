// One lesson archive (lesson 2: 500 files, about 4 MB) from the local content server,
// fetched and unpacked, in the same run:
//
//   App     the app's own road: downloadLesson of the lesson downloads, with its progress
//           writes to the settings store, the extraction through the staging folder with
//           the entry filter, and the lesson put in place
//   Curl    curl -s -o lesson2.zip <url>, then unzip -q -o lesson2.zip -d <folder>
//
// Each figure is one whole lesson, the removal of the last copy not counted; the median
// of the repetitions.
//
//   build/bench/lesson_download [--config FILE] [--benchmark_…]     bench/lesson-download.sh prints the table
// The content server of the configuration (--config, else $VARNELLE_CONFIG) must be running
// (scripts/content-server-start). The app's download is waited for on the event loop,
// which sleeps until the next network or extraction event.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "config.h"
#include "entry.h"
#include "modules/lessonDownloads.h"
#include "platform/log.h"
#include "support.h"
#include "utilities/utils.h"

namespace {

constexpr int kLesson = 2;
QTemporaryDir* g_dir = nullptr;

void BM_Lesson_App(benchmark::State& state) {
  const QString folder = g_dir->filePath(QStringLiteral("documents/lesson%1").arg(kLesson));
  for (auto _ : state) {
    state.PauseTiming();
    QDir(folder).removeRecursively();
    state.ResumeTiming();
    if (!varnelle::lessonDownloads::downloadLesson(kLesson) ||
        !bench::waitFor([] { return !varnelle::lessonDownloads::isDownloading(kLesson); }) ||
        !varnelle::utils::isLessonPresent(kLesson)) {
      state.SkipWithError("the app did not bring the lesson");
      return;
    }
  }
}

void BM_Lesson_Curl(benchmark::State& state) {
  const std::string zip = g_dir->filePath(QStringLiteral("curl/lesson%1.zip").arg(kLesson)).toStdString();
  const std::string out = g_dir->filePath(QStringLiteral("curl/out")).toStdString();
  const std::string url = varnelle::lessonDownloads::archiveUrl(kLesson).toStdString();
  QDir().mkpath(g_dir->filePath(QStringLiteral("curl")));
  for (auto _ : state) {
    state.PauseTiming();
    QDir(QString::fromStdString(out)).removeRecursively();
    state.ResumeTiming();
    if (bench::runProcess({"curl", "-s", "-f", "-o", zip, url}) != 0 ||
        bench::runProcess({"unzip", "-q", "-o", zip, "-d", out}) != 0) {
      state.SkipWithError("curl or unzip failed");
      return;
    }
  }
}

BENCHMARK(BM_Lesson_App)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)->UseRealTime();
BENCHMARK(BM_Lesson_Curl)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  const QString config = bench::configPath(argc, argv);
  QTemporaryDir dir;
  g_dir = &dir;
  QDir().mkpath(dir.filePath(QStringLiteral("documents")));
  varnelle::LaunchOptions o;
  o.documents = dir.filePath(QStringLiteral("documents"));
  o.temporary = dir.filePath(QStringLiteral("temporary"));
  o.config = config;
  o.manualClock = true;
  o.showWindow = false;
  platform::log::setEnabled(false);
  if (!varnelle::startApp(o)) return 2;
  platform::log::setEnabled(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  varnelle::stopApp();
  return 0;
}
