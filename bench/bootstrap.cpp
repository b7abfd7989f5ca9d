// The word database's bootstrap at start-up, in the app and by SQLite's own C API:
//
//   every start   the open, and the check that the copy is whole (its first lesson's table
//                 and the results' table are there, PRAGMA quick_check says ok), which the
//                 app runs at every start
//   first start   the copy of the shipped file, the three app tables, the look for a
//                 common word, the fill of 344 words and 26 categories in one
//                 transaction, and (in the app) the scan of lessons 2 to 30 for files of
//                 the older layout
//   later start   the same on a filled copy: the tables are there, the look finds a row
//
// The reference (Sqlite3) runs the same statements in this process through sqlite3_*
// calls, the fill with one prepared statement per table and bound values, on a copy made
// the same way: no process start to subtract, nothing added. Each figure is one start,
// copy, open and close included; the median of the repetitions. Sqlite3_NoStatements is
// the reference's open and close alone.
//
//   build/bench/bootstrap [--config FILE] [--benchmark_…]      bench/bootstrap.sh prints the table
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "app.h"
#include "config.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "support.h"
#include "utilities/dbBootstrap.h"
#include "utilities/wordNumbering.h"

namespace {
using Clock = std::chrono::steady_clock;

QString shipped() { return QStringLiteral(VARNELLE_DEFAULT_RESOURCES "/TehmarDictionary"); }

QList<QStringList> table(const QString& name) {
  QFile f(QStringLiteral(":/varnelle/") + name);
  f.open(QIODevice::ReadOnly);
  QList<QStringList> rows;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  for (int i = 1; i < lines.size(); ++i)
    if (!lines[i].isEmpty()) rows << lines[i].split(QLatin1Char('\t'));
  return rows;
}

// The tables' rows as the fill binds them, read once before any timing.
struct Fill {
  struct Word {
    int category;
    std::string urdu, english;
  };
  std::vector<Word> words;
  std::vector<std::pair<std::string, std::string>> categories;
};
const Fill& fillRows() {
  static const Fill f = [] {
    Fill out;
    for (const QStringList& w : table(QStringLiteral("common_words.tsv")))
      out.words.push_back({w.value(0).toInt(), w.value(1).toStdString(), w.value(2).toStdString()});
    for (const QStringList& c : table(QStringLiteral("common_categories.tsv")))
      out.categories.emplace_back(c.value(1).toStdString(), c.value(2).toStdString());
    return out;
  }();
  return f;
}

bool sqliteExec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The first column of the first row of `sql` (with `text` bound to ?1 when given) as text;
// empty when there is no row or the statement fails.
std::string sqliteText(sqlite3* db, const char* sql, const std::string& text = {}) {
  sqlite3_stmt* q = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK &&
      (text.empty() || sqlite3_bind_text(q, 1, text.c_str(), int(text.size()), SQLITE_STATIC) == SQLITE_OK) &&
      sqlite3_step(q) == SQLITE_ROW) {
    const unsigned char* v = sqlite3_column_text(q, 0);
    if (v) out = reinterpret_cast<const char*>(v);
  }
  sqlite3_finalize(q);
  return out;
}

// The app's check at every start that the copy is whole: the first read, its first lesson's
// table and the results' table, and every page sound.
bool sqliteWhole(sqlite3* db) {
  const char* table = "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?";
  return !sqliteText(db, "SELECT count(*) FROM sqlite_master").empty() &&
         sqliteText(db, table, varnelle::words::lessonTable(1).toStdString()) == "1" &&
         sqliteText(db, table, "Result") == "1" && sqliteText(db, "PRAGMA quick_check") == "ok";
}

// One start by the C API: open, the tables, the look for a row, the fill when asked.
bool sqlite3Run(const std::string& path, bool fill, bool empty) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  if (ok && !empty) {
    ok = sqliteWhole(db) &&
         sqliteExec(db,
                    "CREATE TABLE IF NOT EXISTS Bookmark (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardID, UrduMeaning, "
                    "ArabicMeaning, Part, Surah)") &&
         sqliteExec(db,
                    "CREATE TABLE IF NOT EXISTS CommonWords (ID INTEGER PRIMARY KEY AUTOINCREMENT, Category, "
                    "UrduMeaning, EnglishMeaning)") &&
         sqliteExec(db,
                    "CREATE TABLE IF NOT EXISTS CommonCategoies (ID INTEGER PRIMARY KEY AUTOINCREMENT, English, Urdu)");
    sqlite3_stmt* look = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "SELECT 1 FROM CommonWords LIMIT 1", -1, &look, nullptr) == SQLITE_OK;
    const bool found = ok && sqlite3_step(look) == SQLITE_ROW;
    sqlite3_finalize(look);
    if (ok && fill && !found) {
      const Fill& rows = fillRows();
      sqlite3_stmt *word = nullptr, *category = nullptr;
      ok = sqliteExec(db, "BEGIN") &&
           sqlite3_prepare_v2(db, "INSERT INTO CommonWords (Category, UrduMeaning, EnglishMeaning) VALUES (?, ?, ?)",
                              -1, &word, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "INSERT INTO CommonCategoies (English, Urdu) VALUES (?, ?)", -1, &category,
                              nullptr) == SQLITE_OK;
      for (size_t i = 0; ok && i < rows.words.size(); ++i) {
        const Fill::Word& w = rows.words[i];
        sqlite3_bind_int(word, 1, w.category);
        sqlite3_bind_text(word, 2, w.urdu.c_str(), int(w.urdu.size()), SQLITE_STATIC);
        sqlite3_bind_text(word, 3, w.english.c_str(), int(w.english.size()), SQLITE_STATIC);
        ok = sqlite3_step(word) == SQLITE_DONE && sqlite3_reset(word) == SQLITE_OK;
      }
      for (size_t i = 0; ok && i < rows.categories.size(); ++i) {
        const auto& [english, urdu] = rows.categories[i];
        sqlite3_bind_text(category, 1, english.c_str(), int(english.size()), SQLITE_STATIC);
        sqlite3_bind_text(category, 2, urdu.c_str(), int(urdu.size()), SQLITE_STATIC);
        ok = sqlite3_step(category) == SQLITE_DONE && sqlite3_reset(category) == SQLITE_OK;
      }
      sqlite3_finalize(word);
      sqlite3_finalize(category);
      ok = ok && sqliteExec(db, "COMMIT");
    }
  }
  sqlite3_close(db);
  return ok;
}

struct Run {
  QTemporaryDir dir;
  QString docs() const { return dir.path() + QStringLiteral("/documents"); }
  QString db() const { return docs() + QStringLiteral("/TehmarDictionary"); }
  Run() { QDir().mkpath(docs()); }
};

// A documents folder after a first start.
void firstStartInto(const Run& r) {
  platform::storage::setFolder(platform::Folder::Documents, r.docs());
  varnelle::bootstrapDatabase();
  varnelle::closeDatabase();
}

void appStart(benchmark::State& state, bool first) {
  platform::storage::setFolder(platform::Folder::Resource, QStringLiteral(VARNELLE_DEFAULT_RESOURCES));
  for (auto _ : state) {
    Run r;
    if (!first) firstStartInto(r);
    platform::storage::setFolder(platform::Folder::Documents, r.docs());
    const auto t0 = Clock::now();
    varnelle::bootstrapDatabase();
    varnelle::closeDatabase();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    SQLite::Database check(r.db().toStdString());
    if (check.execAndGet("SELECT count(*) FROM CommonWords").getInt() != 344)
      state.SkipWithError("the fill did not land");
  }
}

// `empty`: the reference's own cost, an open and a close of a filled copy.
void sqlite3Start(benchmark::State& state, bool first, bool empty = false) {
  fillRows();
  platform::storage::setFolder(platform::Folder::Resource, QStringLiteral(VARNELLE_DEFAULT_RESOURCES));
  for (auto _ : state) {
    Run r;
    if (!first) firstStartInto(r);
    const auto t0 = Clock::now();
    if (first) std::filesystem::copy_file(shipped().toStdString(), r.db().toStdString());
    if (!sqlite3Run(r.db().toStdString(), first, empty)) state.SkipWithError("sqlite3 failed");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    SQLite::Database check(r.db().toStdString());
    if (check.execAndGet("SELECT count(*) FROM CommonWords").getInt() != 344)
      state.SkipWithError("the fill did not land");
  }
}

void BM_FirstStart_App(benchmark::State& s) { appStart(s, true); }
void BM_FirstStart_Sqlite3(benchmark::State& s) { sqlite3Start(s, true); }
void BM_LaterStart_App(benchmark::State& s) { appStart(s, false); }
void BM_LaterStart_Sqlite3(benchmark::State& s) { sqlite3Start(s, false); }
void BM_Sqlite3_NoStatements(benchmark::State& s) { sqlite3Start(s, false, true); }

#define STARTS(fn)                    \
  BENCHMARK(fn)                       \
      ->UseManualTime()               \
      ->Unit(benchmark::kMillisecond) \
      ->Iterations(1)                 \
      ->Repetitions(15)               \
      ->ReportAggregatesOnly(true)
STARTS(BM_FirstStart_App);
STARTS(BM_FirstStart_Sqlite3);
STARTS(BM_LaterStart_App);
STARTS(BM_LaterStart_Sqlite3);
STARTS(BM_Sqlite3_NoStatements);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  platform::log::setEnabled(false);
  bench::loadConfig(argc, argv);  // also registers the app's embedded tables
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
