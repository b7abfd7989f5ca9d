#include "modules/wordLookup.h"

#include <SQLiteCpp/SQLiteCpp.h>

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

QString fromDb(const SQLite::Column& c) { return QString::fromStdString(c.getString()); }

// A typed "%", "_" or the escape character itself stands for itself.
QString escaped(const QString& q) {
  QString out;
  out.reserve(q.size());
  for (QChar c : q) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
    out += c;
  }
  return out;
}
}  // namespace

std::string wholeWordCondition(const char* column) {
  // A meaning that does not hold q at all, without regard to the case of ASCII letters as
  // LIKE has it, is passed over at the cost of one search instead of six patterns.
  const std::string c(column);
  std::string out = "(instr(lower(" + c + "), lower(?)) > 0 AND (";
  for (int i = 0; i < 6; ++i) out += (i ? " OR " : "") + c + " LIKE ? ESCAPE '\\'";
  return out + "))";
}

void bindWholeWord(SQLite::Statement& statement, int first, const QString& q) {
  statement.bind(first++, q.toStdString());
  const QString e = escaped(q);
  // Alone; first and a blank; between blanks; first and a comma; after a blank and before
  // a comma; last after a blank.
  const QString patterns[6] = {e,
                               e + QStringLiteral(" %"),
                               QStringLiteral("% ") + e + QStringLiteral(" %"),
                               e + QStringLiteral(", %"),
                               QStringLiteral("% ") + e + QStringLiteral(", %"),
                               QStringLiteral("% ") + e};
  for (int i = 0; i < 6; ++i) statement.bind(first + i, patterns[i].toStdString());
}

// --- Bookmarks ----------------------------------------------------------------------

QList<Bookmark> bookmarks(const QString& filter) {
  QList<Bookmark> out;
  if (!app().db) return out;
  std::string sql = "SELECT ID, CardID, UrduMeaning, ArabicMeaning, Part, Surah FROM Bookmark";
  if (!filter.isEmpty()) sql += " WHERE " + wholeWordCondition("ArabicMeaning");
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

QList<Hit> searchLessons(const QString& q, const QList<int>& lessons) {
  QList<Hit> out;
  if (q.isEmpty() || !app().db) return out;
  for (int lesson : lessons) {
    // The table name is made from a checked lesson number alone.
    if (lesson < 1 || lesson > words::kLessons) continue;
    try {
      SQLite::Statement s(*app().db, "SELECT ID, UrduMeaning, ArabicMeaning, Part, Surah FROM " +
                                         words::lessonTable(lesson).toStdString() + " WHERE " +
                                         wholeWordCondition("ArabicMeaning") + " ORDER BY ID");
      bindWholeWord(s, 1, q);
      const int k = words::wordsPerChapter(lesson);
      while (s.executeStep()) {
        Hit h;
        h.lesson = lesson;
        h.word.Id = s.getColumn(0).getInt();
        if (h.word.Id < 1 || h.word.Id > words::wordsInLesson(lesson)) continue;
        h.word.UrduMeaning = fromDb(s.getColumn(1));
        h.word.Meaning = fromDb(s.getColumn(2));
        h.word.Part = s.getColumn(3).getInt();
        h.word.Sura = s.getColumn(4).getInt();
        h.position = h.word.Id % k == 0 ? k : h.word.Id % k;
        h.chapter = 10 * (lesson - 1) + (h.word.Id + k - 1) / k;
        out << h;
      }
    } catch (const std::exception& e) {
      print(QStringLiteral("lesson %1 cannot be searched: %2").arg(lesson).arg(QString::fromUtf8(e.what())));
    }
  }
  return out;
}

QList<Hit> search(const QString& q) {
  if (q.isEmpty()) return {};
  QList<int> lessons;
  for (int l = 1; l <= words::kLessons; ++l)
    if (utils::isLessonPresent(l)) lessons << l;
  return searchLessons(q, lessons);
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
