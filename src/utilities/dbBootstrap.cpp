#include "utilities/dbBootstrap.h"

#include <QFile>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/ego.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

namespace {

const char* const kName = "TehmarDictionary";

// The rows of a tab-separated table that ships inside the app, without its header row.
QList<QStringList> embeddedTable(const QString& name) {
  QFile f(QStringLiteral(":/varnelle/") + name);
  if (!f.open(QIODevice::ReadOnly)) {
    print(QStringLiteral("the table %1 is missing from the app").arg(name));
    return {};
  }
  QList<QStringList> rows;
  const QList<QByteArray> lines = f.readAll().split('\n');
  for (int i = 1; i < lines.size(); ++i) {
    QString line = QString::fromUtf8(lines[i]);
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.isEmpty()) continue;
    rows << line.split(QLatin1Char('\t'));
  }
  return rows;
}

void createAppTables(SQLite::Database& db) {
  // Exactly these column lists; only ID carries a type.
  db.exec("CREATE TABLE IF NOT EXISTS Bookmark (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardID, UrduMeaning, ArabicMeaning, Part, Surah)");
  db.exec("CREATE TABLE IF NOT EXISTS CommonWords (ID INTEGER PRIMARY KEY AUTOINCREMENT, Category, UrduMeaning, EnglishMeaning)");
  db.exec("CREATE TABLE IF NOT EXISTS CommonCategoies (ID INTEGER PRIMARY KEY AUTOINCREMENT, English, Urdu)");
}

void fillCommonWords(SQLite::Database& db) {
  const QList<QStringList> words = embeddedTable(QStringLiteral("common_words.tsv"));
  const QList<QStringList> categories = embeddedTable(QStringLiteral("common_categories.tsv"));
  SQLite::Statement word(db, "INSERT INTO CommonWords (Category, UrduMeaning, EnglishMeaning) VALUES (?, ?, ?)");
  for (const QStringList& w : words) {
    word.bind(1, w.value(0).toInt());
    word.bind(2, w.value(1).toStdString());
    word.bind(3, w.value(2).toStdString());
    word.exec();
    word.reset();
  }
  SQLite::Statement category(db, "INSERT INTO CommonCategoies (English, Urdu) VALUES (?, ?)");
  for (const QStringList& c : categories) {
    category.bind(1, c.value(1).toStdString());
    category.bind(2, c.value(2).toStdString());
    category.exec();
    category.reset();
  }
}

// An older version kept every downloaded word in "words/<n>.png" and "sounds/<n>.mp3";
// lessons whose last word is complete there move into "lesson<L>/".
void moveOlderLayout() {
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

}  // namespace

void bootstrapDatabase() {
  AppState& a = app();
  const QString name = QString::fromLatin1(kName);
  // 1. The working copy, unless there is one: an existing copy keeps its bookmarks and results.
  ego::copyFile(name, Folder::Resource, name, Folder::Documents, false);
  const QString path = storage::pathForFile(name, Folder::Documents);

  // 2. Open it. A copy that is missing or not a database leaves `db` empty: the app
  // still starts, and its screens find no words.
  a.db.reset();
  if (storage::exists(path)) {
    try {
      auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE);
      db->execAndGet("SELECT count(*) FROM sqlite_master");
      a.db = std::move(db);
    } catch (const std::exception& e) {
      print(QStringLiteral("the word database cannot be opened: %1").arg(QString::fromUtf8(e.what())));
    }
  } else {
    print(QStringLiteral("the word database is missing; screens will find no words"));
  }

  if (a.db) {
    try {
      // 3. The app's own tables.
      createAppTables(*a.db);
      // 4. and 5. The first fill, with the move of the older layout, in one transaction:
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
        moveOlderLayout();
        fill.commit();
      }
    } catch (const std::exception& e) {
      print(QStringLiteral("the word database could not be set up: %1").arg(QString::fromUtf8(e.what())));
    }
  }
  // 7. The start-up's busy overlay ends here.
  if (a.activityIndicator) a.activityIndicator->stop();
}

void closeDatabase() {
  if (app().db) {
    app().db.reset();
    print(QStringLiteral("word database closed"));
  }
}

}  // namespace varnelle
