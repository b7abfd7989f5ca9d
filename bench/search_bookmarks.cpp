// The search over every lesson and the bookmark deck, in the app itself (offscreen,
// raster, 720 × 1280):
//
//   SearchDrawn      a search over lesson 1 and the 29 other lessons, all present (6,850
//                    words): from the field's submit to the first complete frame of the list
//   SearchQuery      the query alone: the 30 lesson tables through the whole-word filter,
//                    the presence of the lessons as the search has it included; in wall
//                    time and in the thread's processor time; beside each, the reference:
//                    the same statement on SQLite's C API in this process, prepared once
//                    and bound at each search as the app does (c_…)
//   PresenceTest     the presence test of lessons 2 to 30, which the search screen runs
//                    at its first search of a visit
//   BookmarkDeck     opening the bookmark deck over 500 bookmarks, from the screen change to
//                    its first complete frame
//
// Each figure is the median and the 99th percentile of its samples. With --database FILE
// the run writes a copy of the word database, which the reference reads, and with --sql
// FILE the statement with its values written in, for the sqlite3 command as a shell runs
// it (bench/search-bookmarks.sh). A reference that cannot run fails the benchmark.
//
//   build/bench/search_bookmarks [--config FILE] [--sql FILE --database FILE] [--benchmark_…]
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app.h"
#include "modules/wordLookup.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "platform/storage.h"
#include "screens/AppScene.h"
#include "screens/BookmarkWord.h"
#include "screens/Search.h"
#include "study_app.h"
#include "support.h"
#include "utilities/updateData.h"
#include "utilities/utilsData.h"
#include "utilities/wordNumbering.h"

namespace {
QString g_config, g_sql, g_database;
using Clock = std::chrono::steady_clock;
using namespace platform;
namespace words = varnelle::words;
constexpr double kFrameMs = 1000.0 / 60;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

class Park : public varnelle::AppScene {};

// Every lesson present: its folder holds a picture and a sound for the words the runs
// show, and for its last word, which the presence test looks for.
struct App : bench::StudyApp {
  App() : StudyApp(g_config) {
    composer::registerScene("Park", [] { return new Park; });
    const QString png = storage::pathForFile(QStringLiteral("assets/lesson1/1.png"));
    const QString mp3 = storage::pathForFile(QStringLiteral("assets/lesson1/1.mp3"));
    for (int lesson = 2; lesson <= words::kLessons; ++lesson) {
      const QString dir = storage::pathForFile(QStringLiteral("lesson%1").arg(lesson), Folder::Documents);
      QDir().mkpath(dir);
      QList<int> numbers{words::lastWord(lesson)};
      if (lesson == 2)
        for (int n = words::firstWord(2); n <= words::lastWord(2); ++n) numbers << n;
      for (int n : numbers) {
        QFile::copy(png, dir + QStringLiteral("/%1.png").arg(n));
        QFile::copy(mp3, dir + QStringLiteral("/%1.mp3").arg(n));
      }
    }
  }
};

void frame() {
  Runtime& rt = Runtime::instance();
  rt.advance(kFrameMs);
  QImage shot = rt.renderScreen(QSize(720, 1280));
  benchmark::DoNotOptimize(shot.constBits());
}

void leave() {
  composer::gotoScene("Park", {});
  Runtime::instance().advance(3 * kFrameMs);
}

// The processor time of this thread, as the sqlite3 command's timer counts its own.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

void report(benchmark::State& state, std::vector<double> samples, const std::string& prefix = {}) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters[prefix + "median_ms"] = samples[samples.size() / 2];
  state.counters[prefix + "p99_ms"] = samples[std::min(samples.size() - 1, size_t(0.99 * double(samples.size())))];
  if (prefix.empty()) state.counters["samples"] = double(samples.size());
}

// A meaning the demo vocabulary gives many words: lesson 1's first.
QString searchedWord() {
  SQLite::Statement q(*varnelle::app().db, "SELECT ArabicMeaning FROM Lesson01 WHERE ID = 1");
  q.executeStep();
  return QString::fromStdString(q.getColumn(0).getString());
}

// The statement the search runs over all 30 lessons, its parameters written in as literals.
QString statementFor(const QString& text) {
  QList<int> lessons;
  for (int lesson = 1; lesson <= words::kLessons; ++lesson) lessons << lesson;
  QString sql = QString::fromStdString(varnelle::wordLookup::searchStatement(lessons));
  const QStringList values = varnelle::wordLookup::wholeWordValues(text);
  // From the last, so that ?1 is not taken for the start of ?10.
  for (int i = int(values.size()); i >= 1; --i) {
    QString literal = values[i - 1];
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    sql.replace(QStringLiteral("?%1").arg(i), QLatin1Char('\'') + literal + QLatin1Char('\''));
  }
  return sql + QStringLiteral(";\n");
}

void writeStatements(const QString& text) {
  if (g_sql.isEmpty()) return;
  QFile f(g_sql);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  f.write(statementFor(text).toUtf8());
  if (!g_database.isEmpty()) {
    QFile::remove(g_database);
    varnelle::app().db->backup(g_database.toStdString().c_str(), SQLite::Database::Save);
  }
}

// The reference: SQLite's C API on the copy of the database, as the app uses it, in this
// process (no process start, no parse per search): the same statement prepared once and
// kept, each search its values bound, every row stepped through and its columns read.
class Reference {
 public:
  explicit Reference(const QString& database) {
    if (sqlite3_open_v2(database.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return;
    QList<int> lessons;
    for (int lesson = 1; lesson <= words::kLessons; ++lesson) lessons << lesson;
    const std::string sql = varnelle::wordLookup::searchStatement(lessons);
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK)
      statement_ = nullptr;
  }
  ~Reference() {
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
  }
  bool ready() const { return statement_ != nullptr; }
  // The rows of one search; nothing when a step fails.
  std::optional<int> run(const QStringList& values) {
    if (!statement_) return std::nullopt;
    sqlite3_reset(statement_);
    for (int i = 0; i < int(values.size()); ++i) {
      const QByteArray v = values[i].toUtf8();
      if (sqlite3_bind_text(statement_, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        return std::nullopt;
    }
    int rows = 0, rc;
    while ((rc = sqlite3_step(statement_)) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int(statement_, 0) + sqlite3_column_int(statement_, 1));
      benchmark::DoNotOptimize(sqlite3_column_text(statement_, 2));
      benchmark::DoNotOptimize(sqlite3_column_text(statement_, 3));
      benchmark::DoNotOptimize(sqlite3_column_int(statement_, 4) + sqlite3_column_int(statement_, 5));
      ++rows;
    }
    sqlite3_reset(statement_);
    if (rc != SQLITE_DONE) return std::nullopt;
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

void BM_SearchDrawn(benchmark::State& state) {
  App app;
  const QString text = searchedWord();
  writeStatements(text);
  composer::gotoScene("Search", {});
  frame();
  auto* s = qobject_cast<varnelle::Search*>(composer::getScene("Search"));
  std::vector<double> samples;
  qsizetype hits = 0;
  for (auto _ : state) {
    s->field()->setText(text);
    const auto t0 = Clock::now();
    QTest::keyClick(s->field()->widget(), Qt::Key_Return);
    frame();
    const auto t1 = Clock::now();
    hits = s->hits().size();
    state.SetIterationTime(ms(t0, t1) / 1000);
    samples.push_back(ms(t0, t1));
    Runtime::instance().advance(300);
  }
  state.counters["hits"] = double(hits);
  report(state, samples);
}

void BM_SearchQuery(benchmark::State& state) {
  App app;
  const QString text = searchedWord();
  std::vector<double> samples, cpu, reference, referenceCpu;
  // The copy the reference reads is written by the run of SearchDrawn, which comes first.
  std::optional<Reference> c;
  if (!g_database.isEmpty() && QFile::exists(g_database)) c.emplace(g_database);
  if (c && !c->ready()) {
    state.SkipWithError("the reference cannot prepare the search statement");
    return;
  }
  const QStringList values = varnelle::wordLookup::wholeWordValues(text);
  for (auto _ : state) {
    const double c0 = cpuMs();
    const auto t0 = Clock::now();
    const auto hits = varnelle::wordLookup::search(text);
    const auto t1 = Clock::now();
    cpu.push_back(cpuMs() - c0);
    benchmark::DoNotOptimize(hits.size());
    state.SetIterationTime(ms(t0, t1) / 1000);
    samples.push_back(ms(t0, t1));
    if (c) {
      const double rc0 = cpuMs();
      const auto r0 = Clock::now();
      const std::optional<int> rows = c->run(values);
      const auto r1 = Clock::now();
      if (!rows || *rows != int(hits.size())) {
        state.SkipWithError("the reference's search failed or found other rows than the app's");
        return;
      }
      reference.push_back(ms(r0, r1));
      referenceCpu.push_back(cpuMs() - rc0);
    }
  }
  report(state, samples);
  report(state, cpu, "cpu_");
  report(state, reference, "c_");
  report(state, referenceCpu, "c_cpu_");
}

// The presence test of the 29 downloadable lessons, at the first search of a visit.
void BM_PresenceTest(benchmark::State& state) {
  App app;
  std::vector<double> samples;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    int present = 0;
    for (int l = 2; l <= words::kLessons; ++l) present += varnelle::utils::isLessonPresent(l) ? 1 : 0;
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(present);
    state.SetIterationTime(ms(t0, t1) / 1000);
    samples.push_back(ms(t0, t1));
  }
  report(state, samples);
}

void BM_BookmarkDeck(benchmark::State& state) {
  App app;
  {
    SQLite::Transaction t(*varnelle::app().db);
    SQLite::Statement ins(*varnelle::app().db,
                          "INSERT INTO Bookmark (CardID, UrduMeaning, ArabicMeaning, Part, Surah) "
                          "SELECT ?, UrduMeaning, ArabicMeaning, Part, Surah FROM Lesson01 WHERE ID = ?");
    for (int n = 1; n <= 500; ++n) {
      ins.bind(1, n);
      ins.bind(2, (n - 1) % 250 + 1);
      ins.exec();
      ins.reset();
    }
    t.commit();
  }
  auto* store = varnelle::app().updateData.get();
  store->setValue("Letters", QString());
  store->setValue("bookmarkCard_id", 250);
  store->setValue("bookmarkWord_id", 10);
  std::vector<double> samples;
  int cards = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    composer::gotoScene("BookmarkWord", {});
    frame();
    const auto t1 = Clock::now();
    auto* s = qobject_cast<varnelle::BookmarkWord*>(composer::getScene("BookmarkWord"));
    cards = s && s->deck() ? s->deck()->count() : 0;
    state.SetIterationTime(ms(t0, t1) / 1000);
    samples.push_back(ms(t0, t1));
    leave();
  }
  state.counters["cards"] = cards;
  report(state, samples);
}
}  // namespace

BENCHMARK(BM_SearchDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_SearchQuery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PresenceTest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_BookmarkDeck)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

int main(int argc, char** argv) {
  bench::offscreenUnlessSet();
  QApplication qapp(argc, argv);
  g_config = bench::configPath(argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--sql") == 0) g_sql = QString::fromLocal8Bit(argv[i + 1]);
    if (std::strcmp(argv[i], "--database") == 0) g_database = QString::fromLocal8Bit(argv[i + 1]);
  }
  // Our own options are not the benchmark library's.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if ((std::strcmp(argv[i], "--sql") == 0 || std::strcmp(argv[i], "--database") == 0) && i + 1 < argc) {
      ++i;
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
