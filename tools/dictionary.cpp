/*
 * Builds the word database with SQLite under a temporary name and moves it to its final path once
 * it is complete. For each lesson, writeDictionary creates a table and turns each word id into a
 * global number, which picks the vocabulary row, and into a part and surah through placeOfWord.
 * Failed SQL goes through Db::fail, which throws a ContentError and so leaves before the old file
 * is touched.
 */
#include "dictionary.h"

#include "utilities/wordNumbering.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <memory>

namespace varnelle {

namespace {

// First and last surah of each part 1..30 (a surah may run over into the next
// part, so one part's last surah is often the next part's first).
constexpr std::array<std::array<int, 2>, words::kLessons> kPartSurahs{{
    {1, 2},   {2, 2},   {2, 3},   {3, 4},   {4, 4},   {4, 5},   {5, 6},   {6, 7},   {7, 8},   {8, 9},
    {9, 11},  {11, 12}, {12, 14}, {15, 16}, {17, 18}, {18, 20}, {21, 22}, {23, 25}, {25, 27}, {27, 29},
    {29, 33}, {33, 36}, {36, 39}, {39, 41}, {41, 45}, {46, 51}, {51, 57}, {58, 66}, {67, 77}, {78, 114},
}};

// Owns the connection and closes it on destruction, so it must not be copied. Statements have to
// be declared after it: they are then finalized first, and sqlite3_close refuses to close while a
// statement is still alive.
struct Db {
  sqlite3* handle = nullptr;
  QString path;

  // Does not return. It must be called right after the failing call, because the next SQLite call
  // may replace the error message.
  void fail(const char* what) const {
    throw ContentError(
        QStringLiteral("%1: %2: %3")
            .arg(path, QString::fromUtf8(what), QString::fromUtf8(handle ? sqlite3_errmsg(handle) : "no handle"))
            .toStdString());
  }
  void exec(const char* sql) const {
    if (sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  ~Db() { sqlite3_close(handle); }
};

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement prepare(const Db& db, const QByteArray& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.handle, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) db.fail(sql.constData());
  return Statement(stmt, &sqlite3_finalize);
}

// Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed
// because utf8 is gone when this function returns.
void bindText(const Db& db, sqlite3_stmt* stmt, int index, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  if (sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    db.fail("bind");
}

// An insert yields no rows, so success is SQLITE_DONE. The reset lets the same statement run again
// with new values.
void step(const Db& db, sqlite3_stmt* stmt) {
  if (sqlite3_step(stmt) != SQLITE_DONE) db.fail("insert");
  sqlite3_reset(stmt);
}

}  // namespace

// The product is taken before the integer division, so the offset grows from 0 to at most span -
// 1. For lesson 3 (surahs 2 and 3, span 2), if it had 200 words, id 100 gives 198 / 200 = 0, surah
// 2, and id 101 gives 200 / 200 = 1, surah 3. A lesson outside the table makes at() throw.
Place placeOfWord(int lesson, int id) {
  const auto [first, last] = kPartSurahs.at(lesson - 1);
  const int span = last - first + 1;
  return {lesson, first + (id - 1) * span / words::wordsInLesson(lesson)};
}

void writeDictionary(const QString& path, const std::vector<VocabularyEntry>& vocabulary) {
  if (vocabulary.empty()) throw ContentError("the vocabulary is empty");
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QString work = path + QStringLiteral(".partial");
  // A file left by an interrupted run would already hold tables, and CREATE TABLE would fail on
  // them.
  QFile::remove(work);
  {
    Db db;
    db.path = work;
    if (sqlite3_open_v2(QFile::encodeName(work).constData(), &db.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
      db.fail("open");
    // The page size and the encoding can be chosen this way only while the database is still
    // empty, so they come before the first table.
    db.exec("PRAGMA page_size = 4096");
    db.exec("PRAGMA journal_mode = DELETE");
    db.exec("PRAGMA encoding = 'UTF-8'");
    // One transaction for all rows; otherwise each insert would be committed to disk by itself.
    db.exec("BEGIN");
    for (int lesson = 1; lesson <= words::kLessons; ++lesson) {
      // A table name cannot be a bound parameter, so it is joined into the SQL and each lesson
      // prepares its own insert.
      const QByteArray table = words::lessonTable(lesson).toUtf8();
      db.exec(QByteArray("CREATE TABLE " + table +
                         " (ID INTEGER PRIMARY KEY, UrduMeaning TEXT, ArabicMeaning TEXT,"
                         " Part INTEGER, Surah INTEGER)")
                  .constData());
      Statement insert = prepare(db, "INSERT INTO " + table +
                                         " (ID, UrduMeaning, ArabicMeaning, Part, Surah)"
                                         " VALUES (?, ?, ?, ?, ?)");
      for (int id = 1; id <= words::wordsInLesson(lesson); ++id) {
        const int n = words::globalNumber(lesson, id);
        const VocabularyEntry& e = vocabulary[vocabularyIndex(n, int(vocabulary.size()))];
        const Place place = placeOfWord(lesson, id);
        sqlite3_bind_int(insert.get(), 1, id);
        bindText(db, insert.get(), 2, e.urdu);
        bindText(db, insert.get(), 3, e.english);
        sqlite3_bind_int(insert.get(), 4, place.part);
        sqlite3_bind_int(insert.get(), 5, place.surah);
        step(db, insert.get());
      }
    }
    db.exec("CREATE TABLE Result (ID INTEGER PRIMARY KEY, ChapResult INTEGER, Attempts INTEGER)");
    Statement result = prepare(db, "INSERT INTO Result (ID, ChapResult, Attempts) VALUES (?, 0, 0)");
    for (int chapter = 1; chapter <= words::kChapters; ++chapter) {
      sqlite3_bind_int(result.get(), 1, chapter);
      step(db, result.get());
    }
    db.exec("COMMIT");
    // VACUUM cannot run inside a transaction, so it follows the COMMIT.
    db.exec("VACUUM");
  }
  // QFile::rename does not overwrite, so the old file goes first. The block above has ended by
  // now, which closed the database before the move.
  QFile::remove(path);
  if (!QFile::rename(work, path))
    throw ContentError(QStringLiteral("%1: cannot move into place").arg(path).toStdString());
}

}  // namespace varnelle
