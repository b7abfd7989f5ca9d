#include "utilities/dbBootstrap.h"

#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/contentTables.h"
#include "utilities/ego.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

namespace {

const char* const kName = "TehmarDictionary";

// The rows of a table that ships inside the app, read as strictly as the build read it; a
// table that does not read gives no rows and says why in the log.
template <typename Row>
std::vector<Row> embeddedTable(const char* name, std::vector<Row> (*read)(const QString&)) {
  try {
    return read(QStringLiteral(":/varnelle/") + QLatin1String(name));
  } catch (const ContentError& e) {
    print(QStringLiteral("the table %1 of the app cannot be read: %2")
              .arg(QLatin1String(name), QString::fromUtf8(e.what())));
    return {};
  }
}

void createAppTables(SQLite::Database& db) {
  // Exactly these column lists; only ID carries a type.
  db.exec(
      "CREATE TABLE IF NOT EXISTS Bookmark (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardID, UrduMeaning, ArabicMeaning, "
      "Part, Surah)");
  db.exec(
      "CREATE TABLE IF NOT EXISTS CommonWords (ID INTEGER PRIMARY KEY AUTOINCREMENT, Category, UrduMeaning, "
      "EnglishMeaning)");
  db.exec("CREATE TABLE IF NOT EXISTS CommonCategoies (ID INTEGER PRIMARY KEY AUTOINCREMENT, English, Urdu)");
}

void fillCommonWords(SQLite::Database& db) {
  insertCommonWords(db);
  const std::vector<CommonCategory> categories = embeddedTable("common_categories.tsv", readCommonCategories);
  SQLite::Statement category(db, "INSERT INTO CommonCategoies (English, Urdu) VALUES (?, ?)");
  for (const CommonCategory& c : categories) {
    category.bind(1, c.english.toStdString());
    category.bind(2, c.urdu.toStdString());
    category.exec();
    category.reset();
  }
}

std::unique_ptr<SQLite::Database> openCopy(const QString& path) {
  try {
    auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE);
    db->execAndGet("SELECT count(*) FROM sqlite_master");
    return db;
  } catch (const std::exception& e) {
    print(QStringLiteral("the word database cannot be opened: %1").arg(QString::fromUtf8(e.what())));
    return nullptr;
  }
}

bool hasTable(SQLite::Database& db, const char* schema, const char* table) {
  SQLite::Statement q(db, std::string("SELECT 1 FROM ") + schema + ".sqlite_master WHERE type = 'table' AND name = ?");
  q.bind(1, table);
  return q.executeStep();
}

// A copy that a power loss or a full disk cut short opens as a database and still lacks
// its words: it must have its first lesson and the results, and every page must be sound.
bool isWhole(SQLite::Database& db) {
  try {
    if (!hasTable(db, "main", words::lessonTable(1).toUtf8().constData()) || !hasTable(db, "main", "Result"))
      return false;
    return db.execAndGet("PRAGMA quick_check").getString() == "ok";
  } catch (const std::exception& e) {
    print(QStringLiteral("the word database is damaged: %1").arg(QString::fromUtf8(e.what())));
    return false;
  }
}

// The user's own rows of a damaged copy, as far as they can still be read: the bookmarks
// whole, and the results over the fresh copy's rows of the same chapters.
void keepUserRows(SQLite::Database& db, const QString& damaged) {
  try {
    SQLite::Statement attach(db, "ATTACH DATABASE ? AS damaged");
    attach.bind(1, damaged.toStdString());
    attach.exec();
  } catch (const std::exception& e) {
    print(QStringLiteral("the damaged word database cannot be read: %1").arg(QString::fromUtf8(e.what())));
    return;
  }
  struct Step {
    const char* table;
    const char* sql;
    const char* what;
  };
  const Step steps[] = {
      {"Bookmark",
       "INSERT INTO Bookmark (ID, CardID, UrduMeaning, ArabicMeaning, Part, Surah) "
       "SELECT ID, CardID, UrduMeaning, ArabicMeaning, Part, Surah FROM damaged.Bookmark",
       "bookmarks"},
      {"Result",
       "UPDATE Result SET ChapResult = old.ChapResult, Attempts = old.Attempts FROM damaged.Result AS old "
       "WHERE Result.ID = old.ID",
       "results"},
  };
  for (const Step& step : steps) {
    try {
      if (!hasTable(db, "damaged", step.table)) continue;
      SQLite::Transaction keep(db);
      const int rows = db.exec(step.sql);
      keep.commit();
      print(QStringLiteral("kept %1 %2 of the damaged word database").arg(rows).arg(QLatin1String(step.what)));
    } catch (const std::exception& e) {
      print(QStringLiteral("the %1 of the damaged word database are lost: %2")
                .arg(QLatin1String(step.what), QString::fromUtf8(e.what())));
    }
  }
  try {
    db.exec("DETACH DATABASE damaged");
  } catch (const std::exception&) {
  }
}

// Sets the damaged copy aside, with its journal, which belongs to it and would otherwise
// be played back into the fresh copy, and puts a fresh copy of the shipped file in place.
std::unique_ptr<SQLite::Database> replaceDamagedCopy(std::unique_ptr<SQLite::Database> damaged, const QString& name,
                                                     const QString& path) {
  damaged.reset();
  const QString aside = storage::setAside(path);
  if (aside.isEmpty()) {
    print(QStringLiteral("the damaged word database cannot be set aside; it stays as it is"));
    return openCopy(path);
  }
  for (const char* suffix : {"-journal", "-wal", "-shm"})
    if (storage::exists(path + QLatin1String(suffix))) storage::setAside(path + QLatin1String(suffix));
  print(QStringLiteral("the word database was damaged; it is kept as %1 and a fresh copy replaces it")
            .arg(QFileInfo(aside).fileName()));
  if (ego::copyFile(name, Folder::Resource, name, Folder::Documents, false) != ego::CopyResult::Copied) return nullptr;
  std::unique_ptr<SQLite::Database> db = openCopy(path);
  if (!db) return nullptr;
  try {
    createAppTables(*db);
  } catch (const std::exception& e) {
    print(QStringLiteral("the word database could not be set up: %1").arg(QString::fromUtf8(e.what())));
    return db;
  }
  keepUserRows(*db, aside);
  return db;
}

}  // namespace

void insertCommonWords(SQLite::Database& db) {
  const std::vector<CommonWord> words = embeddedTable("common_words.tsv", readCommonWords);
  SQLite::Statement word(db, "INSERT INTO CommonWords (Category, UrduMeaning, EnglishMeaning) VALUES (?, ?, ?)");
  for (const CommonWord& w : words) {
    word.bind(1, w.category);
    word.bind(2, w.urdu.toStdString());
    word.bind(3, w.english.toStdString());
    word.exec();
    word.reset();
  }
}

// An older version kept every downloaded word in "words/<n>.png" and "sounds/<n>.mp3";
// lessons whose last word is complete there move into "lesson<L>/".
void moveOlderLessonFiles() {
  const QString docs = storage::folder(Folder::Documents) + QLatin1Char('/');
  auto picture = [&](int n) { return docs + QStringLiteral("words/%1.png").arg(n); };
  auto sound = [&](int n) { return docs + QStringLiteral("sounds/%1.mp3").arg(n); };
  for (int lesson = 2; lesson <= words::kLessons; ++lesson) {
    const int last = words::lastWord(lesson);
    if (!storage::exists(picture(last)) || !storage::exists(sound(last))) continue;
    print(QStringLiteral("lesson %1 is present").arg(lesson));
    const QString folder = docs + QStringLiteral("lesson%1/").arg(lesson);
    storage::makeDir(folder);
    // In ascending order, so the last word moves last: a start that stops half-way
    // still finds the lesson present the next time.
    for (int n = words::firstWord(lesson); n <= last; ++n) {
      if (!storage::exists(picture(n)) || !storage::exists(sound(n))) continue;
      storage::renameFile(picture(n), folder + QStringLiteral("%1.png").arg(n));
      storage::renameFile(sound(n), folder + QStringLiteral("%1.mp3").arg(n));
    }
  }
}

void bootstrapDatabase() {
  AppState& a = app();
  const QString name = QString::fromLatin1(kName);
  // The working copy, unless there is one: an existing copy keeps its bookmarks and results.
  ego::copyFile(name, Folder::Resource, name, Folder::Documents, false);
  const QString path = storage::pathForFile(name, Folder::Documents);

  // A copy that is damaged is replaced by a fresh one when the app has one to
  // give; otherwise `db` stays empty: the app still starts, and its screens find no words.
  a.statements.clear();
  a.db.reset();
  if (storage::exists(path)) {
    std::unique_ptr<SQLite::Database> db = openCopy(path);
    if ((!db || !isWhole(*db)) && storage::exists(storage::pathForFile(name, Folder::Resource)))
      db = replaceDamagedCopy(std::move(db), name, path);
    a.db = std::move(db);
  } else {
    print(QStringLiteral("the word database is missing; screens will find no words"));
  }

  if (a.db) {
    try {
      createAppTables(*a.db);
      // The first fill, with the move of the older layout, in one transaction:
      // a failure or a kill before the commit leaves CommonWords empty, and the next
      // start fills it again.
      bool empty;
      {
        SQLite::Statement any(*a.db, "SELECT 1 FROM CommonWords LIMIT 1");
        empty = !any.executeStep();
      }
      if (empty) {
        SQLite::Transaction fill(*a.db);
        fillCommonWords(*a.db);
        moveOlderLessonFiles();
        fill.commit();
      }
    } catch (const std::exception& e) {
      print(QStringLiteral("the word database could not be set up: %1").arg(QString::fromUtf8(e.what())));
    }
  }
  // The start-up's busy overlay shows while the database is set up; it ends here.
  if (a.activityIndicator) a.activityIndicator->stop();
}

void closeDatabase() {
  if (app().db) {
    app().statements.clear();
    app().db.reset();
    print(QStringLiteral("word database closed"));
  }
}

}  // namespace varnelle
