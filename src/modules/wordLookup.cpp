#include "modules/wordLookup.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <memory>

#include "app.h"
#include "modules/iconButton.h"
#include "platform/display.h"
#include "platform/log.h"
#include "settingsKeys.h"
#include "utilities/colors.h"
#include "utilities/updateData.h"
#include "utilities/utilsData.h"
#include "utilities/utilsScreen.h"
#include "utilities/wordNumbering.h"

namespace varnelle::wordLookup {
using namespace platform;

namespace {
const Color kGrey = Palette::of(128, 128, 128);

// Straight from the column's bytes, with no std::string between.
QString fromDb(const SQLite::Column& c) {
  const char* text = c.getText();
  return QString::fromUtf8(text, c.getBytes());
}
}  // namespace

std::string wholeWordCondition(const char* column, int first) {
  // q as a word is q between blanks once the text has a blank added at either end; q before
  // a comma needs the blank at the start only. A text without q anywhere fails the first,
  // cheap test and is never copied.
  //
  // Each pattern is an expression rather than the bare parameter: SQLite compiles a kept
  // statement again whenever a bare parameter to the right of LIKE is bound anew (in case
  // an index could serve the pattern), which would undo keeping it prepared.
  // Built by appending: GCC 12 warns (-Wrestrict, wrongly) on `"literal" + std::string&&`.
  const std::string c(column);
  std::string out;
  const auto like = [&out](const std::string& text, int parameter) {
    out.append(text).append(" LIKE (?").append(std::to_string(parameter)).append(" || '')");
  };
  out.append("(");
  like(c, first);
  out.append(" AND (");
  like("(' ' || " + c + " || ' ')", first + 1);
  out.append(" OR ");
  like("(' ' || " + c + ")", first + 2);
  out.append("))");
  return out;
}

QStringList wholeWordValues(const QString& q) {
  // The typed text goes in as it is: a "%" or "_" in it keeps its LIKE meaning, and being
  // a bound value it never becomes part of the statement.
  return {QStringLiteral("%") + q + QStringLiteral("%"), QStringLiteral("% ") + q + QStringLiteral(" %"),
          QStringLiteral("% ") + q + QStringLiteral(", %")};
}

void bindWholeWord(SQLite::Statement& statement, int first, const QString& q) {
  const QStringList values = wholeWordValues(q);
  for (int i = 0; i < int(values.size()); ++i) statement.bind(first + i, values[i].toStdString());
}

// --- Bookmarks ----------------------------------------------------------------------

QList<Bookmark> bookmarks(const QString& filter) {
  QList<Bookmark> out;
  if (!app().db) return out;
  std::string sql = "SELECT ID, CardID, UrduMeaning, ArabicMeaning, Part, Surah FROM Bookmark";
  if (!filter.isEmpty()) sql += " WHERE " + wholeWordCondition("ArabicMeaning", 1);
  sql += " ORDER BY CardID, ID";
  try {
    SQLite::Statement q(*app().db, sql);
    if (!filter.isEmpty()) bindWholeWord(q, 1, filter);
    while (q.executeStep()) {
      Bookmark b;
      b.Id = q.getColumn(0).getInt64();
      b.cardId = q.getColumn(1).getInt();
      // A row that names no word has no card, no files and no chapter.
      if (b.cardId < 1 || b.cardId > words::kWords) {
        print(QStringLiteral("bookmark %1 names no word (%2): left out").arg(b.Id).arg(b.cardId));
        continue;
      }
      b.UrduMeaning = fromDb(q.getColumn(2));
      b.Meaning = fromDb(q.getColumn(3));
      b.Part = q.getColumn(4).getInt();
      b.Sura = q.getColumn(5).getInt();
      const words::Place p = words::placeOf(b.cardId);
      b.position = p.position;
      b.chapter = p.absoluteChapter;
      out << b;
    }
  } catch (const std::exception& e) {
    print(QStringLiteral("the bookmarks cannot be read: %1").arg(QString::fromUtf8(e.what())));
    out.clear();
  }
  return out;
}

QString lettersFilter() {
  const QJsonValue v = app().updateData->getValue(keys::letters);
  return v.isString() ? v.toString() : QString();
}

std::optional<int64_t> bookmarkRow(int number) {
  if (!app().db) return std::nullopt;
  try {
    SQLite::Statement q(*app().db, "SELECT ID FROM Bookmark WHERE CardID = ? ORDER BY ID DESC LIMIT 1");
    q.bind(1, number);
    if (q.executeStep()) return q.getColumn(0).getInt64();
  } catch (const std::exception& e) {
    print(QStringLiteral("the bookmark of word %1 cannot be read: %2").arg(number).arg(QString::fromUtf8(e.what())));
  }
  return std::nullopt;
}

bool toggleBookmark(int number, const chapterWords::Word& word) {
  if (!app().db) return false;
  try {
    if (const auto row = bookmarkRow(number)) {
      SQLite::Statement del(*app().db, "DELETE FROM Bookmark WHERE ID = ?");
      del.bind(1, *row);
      del.exec();
    } else {
      SQLite::Statement ins(
          *app().db, "INSERT INTO Bookmark (CardID, UrduMeaning, ArabicMeaning, Surah, Part) VALUES (?, ?, ?, ?, ?)");
      ins.bind(1, number);
      ins.bind(2, word.UrduMeaning.toStdString());
      ins.bind(3, word.Meaning.toStdString());
      ins.bind(4, word.Sura);
      ins.bind(5, word.Part);
      ins.exec();
    }
  } catch (const std::exception& e) {
    print(QStringLiteral("the bookmark of word %1 cannot be written: %2").arg(number).arg(QString::fromUtf8(e.what())));
  }
  return bookmarkRow(number).has_value();
}

void paintBookmarkButton(utils::TouchButton* button, bool bookmarked) {
  if (!button) return;
  auto* normal = static_cast<Image*>(button->defaultFace.data());
  auto* pressed = static_cast<Image*>(button->overFace.data());
  if (!normal || !pressed) return;
  // Grey at 50 % is the grey itself; the face stays opaque.
  normal->setTint(bookmarked ? COLORS.red : kGrey);
  normal->setAlpha(1);
  pressed->setTint(bookmarked ? kGrey : COLORS.red);
}

// --- Search -------------------------------------------------------------------------

namespace {
// The lessons from 1 to 30 among the given ones, ascending, each once: table names are made
// from these checked numbers alone.
QList<int> checkedLessons(const QList<int>& lessons) {
  QList<int> out;
  for (int lesson : lessons)
    if (lesson >= 1 && lesson <= words::kLessons && !out.contains(lesson)) out << lesson;
  std::sort(out.begin(), out.end());
  return out;
}

// The search's statement, prepared once for the open database and kept with it.
SQLite::Statement& kept(const std::string& sql) {
  std::shared_ptr<SQLite::Statement>& slot = app().statements[sql];
  if (!slot) slot = std::make_shared<SQLite::Statement>(*app().db, sql);
  return *slot;
}

// Runs the search statement over q and adds its rows to out; the statement is reset after,
// whatever happens, so that a kept one holds no read open between searches.
void collectHits(SQLite::Statement& s, const QString& q, QList<Hit>& out) {
  struct Reset {
    SQLite::Statement& s;
    ~Reset() { s.tryReset(); }
  } reset{s};
  s.tryReset();
  bindWholeWord(s, 1, q);
  while (s.executeStep()) {
    Hit h;
    h.lesson = s.getColumn(0).getInt();
    h.word.Id = s.getColumn(1).getInt();
    if (h.lesson < 1 || h.lesson > words::kLessons || h.word.Id < 1 || h.word.Id > words::wordsInLesson(h.lesson))
      continue;
    h.word.UrduMeaning = fromDb(s.getColumn(2));
    h.word.Meaning = fromDb(s.getColumn(3));
    h.word.Part = s.getColumn(4).getInt();
    h.word.Sura = s.getColumn(5).getInt();
    const int k = words::wordsPerChapter(h.lesson);
    h.position = h.word.Id % k == 0 ? k : h.word.Id % k;
    h.chapter = 10 * (h.lesson - 1) + (h.word.Id + k - 1) / k;
    out << h;
  }
}
}  // namespace

std::string searchStatement(const QList<int>& lessons) {
  std::string sql;
  for (int lesson : checkedLessons(lessons)) {
    if (!sql.empty()) sql += " UNION ALL ";
    sql += "SELECT " + std::to_string(lesson) + ", ID, UrduMeaning, ArabicMeaning, Part, Surah FROM " +
           words::lessonTable(lesson).toStdString() + " WHERE " + wholeWordCondition("ArabicMeaning", 1);
  }
  return sql;
}

QList<Hit> searchLessons(const QString& q, const QList<int>& lessons) {
  QList<Hit> out;
  const QList<int> checked = checkedLessons(lessons);
  if (q.isEmpty() || !app().db || checked.isEmpty()) return out;
  const auto inOrder = [&out] {
    // The statement gives each lesson's rows in turn and in the order of their ids; the
    // order is made sure of here rather than paid for by the statement.
    const auto before = [](const Hit& a, const Hit& b) {
      return a.lesson != b.lesson ? a.lesson < b.lesson : a.word.Id < b.word.Id;
    };
    if (!std::is_sorted(out.begin(), out.end(), before)) std::stable_sort(out.begin(), out.end(), before);
    return out;
  };
  // The text is the same from search to search while the same lessons are there.
  static QList<int> lastLessons;
  static std::string lastSql;
  if (checked != lastLessons || lastSql.empty()) {
    lastSql = searchStatement(checked);
    lastLessons = checked;
  }
  try {
    collectHits(kept(lastSql), q, out);
    return inOrder();
  } catch (const std::exception& e) {
    print(QStringLiteral("the lessons cannot be searched at once: %1").arg(QString::fromUtf8(e.what())));
    out.clear();
  }
  // A lesson table that cannot be read fails the statement over all of them; each of the
  // others is still searched on its own.
  for (int lesson : checked) {
    try {
      SQLite::Statement s(*app().db, searchStatement({lesson}));
      collectHits(s, q, out);
    } catch (const std::exception& e) {
      print(QStringLiteral("lesson %1 cannot be searched: %2").arg(lesson).arg(QString::fromUtf8(e.what())));
    }
  }
  return inOrder();
}

QList<Hit> search(const QString& q) {
  if (q.isEmpty()) return {};
  return searchLessons(q, utils::presentLessons());
}

std::optional<chapterWords::Word> word(int lesson, int localId) {
  if (lesson < 1 || lesson > words::kLessons || localId < 1 || localId > words::wordsInLesson(lesson) || !app().db)
    return std::nullopt;
  try {
    SQLite::Statement s(*app().db, "SELECT ID, UrduMeaning, ArabicMeaning, Part, Surah FROM " +
                                       words::lessonTable(lesson).toStdString() + " WHERE ID = ?");
    s.bind(1, localId);
    if (!s.executeStep()) return std::nullopt;
    chapterWords::Word w;
    w.Id = s.getColumn(0).getInt();
    w.UrduMeaning = fromDb(s.getColumn(1));
    w.Meaning = fromDb(s.getColumn(2));
    w.Part = s.getColumn(3).getInt();
    w.Sura = s.getColumn(4).getInt();
    return w;
  } catch (const std::exception& e) {
    print(QStringLiteral("word %1 of lesson %2 cannot be read: %3")
              .arg(localId)
              .arg(lesson)
              .arg(QString::fromUtf8(e.what())));
  }
  return std::nullopt;
}

}  // namespace varnelle::wordLookup
