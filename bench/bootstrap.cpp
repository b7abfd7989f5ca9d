// The word database's bootstrap at start-up, in the app and by the sqlite3 command:
//
//   first start   the copy of the shipped file, the three app tables, the look for a
//                 common word, the fill of 344 words and 26 categories in one
//                 transaction, and (in the app) the scan of lessons 2 to 30 for files of
//                 the older layout
//   later start   the same on a filled copy: the tables are there, the look finds a row
//
// The sqlite3 command runs the same statements from a file (the fill with the values
// written out, since a file cannot bind them), on a copy made the same way, in the same
// run. Each figure is one start, copy and close included; the median of the repetitions.
//
//   build/bench/bootstrap [--benchmark_…]      bench/bootstrap.sh prints the table
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "app.h"
#include "config.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "utilities/dbBootstrap.h"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

QString shipped() { return QStringLiteral(VARNELLE_DEFAULT_RESOURCES "/TehmarDictionary"); }

QString sqlText(const QString& s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

QList<QStringList> table(const QString& name) {
  QFile f(QStringLiteral(":/varnelle/") + name);
  f.open(QIODevice::ReadOnly);
  QList<QStringList> rows;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  for (int i = 1; i < lines.size(); ++i)
    if (!lines[i].isEmpty()) rows << lines[i].split(QLatin1Char('\t'));
  return rows;
}

// The statements of a start, as the sqlite3 command reads them.
QByteArray startSql(bool fill) {
  QString sql = QStringLiteral(
      "CREATE TABLE IF NOT EXISTS Bookmark (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardID, UrduMeaning, ArabicMeaning, Part, Surah);\n"
      "CREATE TABLE IF NOT EXISTS CommonWords (ID INTEGER PRIMARY KEY AUTOINCREMENT, Category, UrduMeaning, EnglishMeaning);\n"
      "CREATE TABLE IF NOT EXISTS CommonCategoies (ID INTEGER PRIMARY KEY AUTOINCREMENT, English, Urdu);\n"
      "SELECT 1 FROM CommonWords LIMIT 1;\n");
  if (fill) {
    sql += QStringLiteral("BEGIN;\n");
    for (const QStringList& w : table(QStringLiteral("common_words.tsv")))
      sql += QStringLiteral("INSERT INTO CommonWords (Category, UrduMeaning, EnglishMeaning) VALUES (%1, %2, %3);\n")
                 .arg(w.value(0).toInt())
                 .arg(sqlText(w.value(1)), sqlText(w.value(2)));
    for (const QStringList& c : table(QStringLiteral("common_categories.tsv")))
      sql += QStringLiteral("INSERT INTO CommonCategoies (English, Urdu) VALUES (%1, %2);\n").arg(sqlText(c.value(1)), sqlText(c.value(2)));
    sql += QStringLiteral("COMMIT;\n");
  }
  return sql.toUtf8();
}

int runSqlite3(const std::string& db, const std::string& sqlFile) {
  const std::string read = ".read " + sqlFile;
  const char* argv[] = {"sqlite3", db.c_str(), read.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "sqlite3", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    if (check.execAndGet("SELECT count(*) FROM CommonWords").getInt() != 344) state.SkipWithError("the fill did not land");
  }
}

// `empty`: the command's own cost, a file without statements on a filled copy.
void sqlite3Start(benchmark::State& state, bool first, bool empty = false) {
  QTemporaryDir sqlDir;
  const std::string sqlFile = (sqlDir.path() + QStringLiteral("/start.sql")).toStdString();
  {
    QFile f(QString::fromStdString(sqlFile));
    f.open(QIODevice::WriteOnly);
    if (!empty) f.write(startSql(first));
  }
  platform::storage::setFolder(platform::Folder::Resource, QStringLiteral(VARNELLE_DEFAULT_RESOURCES));
  for (auto _ : state) {
    Run r;
    if (!first) firstStartInto(r);
    const auto t0 = Clock::now();
    if (first) std::filesystem::copy_file(shipped().toStdString(), r.db().toStdString());
    if (runSqlite3(r.db().toStdString(), sqlFile) != 0) state.SkipWithError("sqlite3 failed");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    SQLite::Database check(r.db().toStdString());
    if (check.execAndGet("SELECT count(*) FROM CommonWords").getInt() != 344) state.SkipWithError("the fill did not land");
  }
}

void BM_FirstStart_App(benchmark::State& s) { appStart(s, true); }
void BM_FirstStart_Sqlite3(benchmark::State& s) { sqlite3Start(s, true); }
void BM_LaterStart_App(benchmark::State& s) { appStart(s, false); }
void BM_LaterStart_Sqlite3(benchmark::State& s) { sqlite3Start(s, false); }
void BM_Sqlite3_NoStatements(benchmark::State& s) { sqlite3Start(s, false, true); }

#define STARTS(fn) BENCHMARK(fn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)
STARTS(BM_FirstStart_App);
STARTS(BM_FirstStart_Sqlite3);
STARTS(BM_LaterStart_App);
STARTS(BM_LaterStart_Sqlite3);
STARTS(BM_Sqlite3_NoStatements);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  platform::log::setEnabled(false);
  varnelle::config::load(QString());  // registers the app's embedded tables
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
