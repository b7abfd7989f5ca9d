#pragma once
// The bookmarks and the search over the lessons: the whole-word filter that both use, the
// bookmark rows of the word database, a word's bookmark and its toggle, and the search
// over lesson 1 and every lesson on the device.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

#include "modules/chapterWords.h"

namespace SQLite {
class Statement;
}

namespace varnelle::utils {
class TouchButton;
}

namespace varnelle::wordLookup {

// The whole-word filter: a text column holds q as a word or phrase that starts the text or
// follows a blank, and ends it, precedes a blank or precedes a comma and a blank. ASCII
// letters match without regard to case. As in any LIKE pattern, a "%" in q stands for any
// run of characters and a "_" for one; q only ever reaches the database as bound values.
// The condition on the column, with the three numbered parameters ?first … ?first + 2:
std::string wholeWordCondition(const char* column, int first);
// The values of those parameters for q, in their order.
QStringList wholeWordValues(const QString& q);
// Binds them to the parameters first … first + 2.
void bindWholeWord(SQLite::Statement& statement, int first, const QString& q);

struct Bookmark {
  int64_t Id = 0;  // `ID`
  int cardId = 0;  // `CardID`, the global word number
  QString UrduMeaning, Meaning;
  int Part = 0, Sura = 0;
  int position = 0, chapter = 0;  // of the word, by its number
};
// The bookmarks in ascending `CardID`: every one for an empty filter text, else those
// whose English meaning holds it as a whole word. A row whose `CardID` is no word number
// is left out. Nothing when the database cannot be read.
QList<Bookmark> bookmarks(const QString& filter);
// The filter the bookmark list and the bookmark deck share, from the `Letters` key: an
// absent or empty key is no filter; any other text, "nil" included, filters.
QString lettersFilter();

// A word's bookmark row: the last in `ID` order among those of its number.
std::optional<int64_t> bookmarkRow(int number);
// Adds the word's bookmark, or removes it when it has one; returns whether it now has one.
bool toggleBookmark(int number, const chapterWords::Word& word);
// A bookmark button red for a bookmarked word (grey while pressed), grey otherwise (red
// while pressed).
void paintBookmarkButton(utils::TouchButton* button, bool bookmarked);

struct Hit {
  int lesson = 0;
  chapterWords::Word word;  // `Id` is the lesson-local id
  int position = 0, chapter = 0;
};
// The words of lesson 1 and of every lesson on the device (as utils::presentLessons() has
// them) whose English meaning holds q as a whole word, lesson by lesson and by ascending
// id. Nothing for an empty q.
QList<Hit> search(const QString& q);
// The search over the given lessons alone (the presence test left to the caller), in
// ascending lesson order; numbers outside 1 … 30 are passed over.
QList<Hit> searchLessons(const QString& q, const QList<int>& lessons);
// The one statement that search runs over the given lessons, with the whole-word filter's
// parameters from ?1 (for a tool that runs the same query elsewhere).
std::string searchStatement(const QList<int>& lessons);

// One word of a lesson by its lesson-local id; nothing for a lesson or id out of range.
std::optional<chapterWords::Word> word(int lesson, int localId);

}  // namespace varnelle::wordLookup
