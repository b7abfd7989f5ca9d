#pragma once
// The shared routines that work on data: lesson presence, time texts, random tables,
// texts and numbers, files, the offline handler and the player keys of a match. The word
// numbering itself is in wordNumbering.h.
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include "platform/storage.h"

namespace varnelle {
struct ResponseEvent;
}

namespace varnelle::utils {

// --- Lessons --------------------------------------------------------------------

// Lesson 1 always; another lesson when the picture and sound of its last word are there.
bool isLessonPresent(int lesson);
// The present lessons, ascending, lesson 1 first, as the last look at the files found them;
// the files are looked at again after forgetLessonPresence().
QList<int> presentLessons();
// To call whenever a lesson's files may have come or gone.
void forgetLessonPresence();
// Whether the lesson of an absolute chapter is present; when it is not, the alert
// "Chapter <C> is not downloaded, …" opens.
bool isChapterPresentAlert(int absoluteChapter);
// Stores under `allLessonsDownloaded` whether lessons 2 to 30 are all present.
bool isAllLessonsDownloaded();
// The lessons 2 to 30 that are not present, ascending.
QList<int> getLessonTableToDownload();

// --- Time -----------------------------------------------------------------------

// Seconds since the epoch of a backend time ("2024-03-01T10:00:00.000Z"), read as UTC
// with its offset applied when it has one; nothing for a text that is not such a time.
std::optional<qint64> makeTimeStamp(const QString& isoTime);
// "3 days ago", "1 hour ago", "2 minutes ago", "Just now"; empty for an unreadable time.
QString getDaysFormat(const QString& isoTime);

// --- Random tables --------------------------------------------------------------

// Ten distinct word positions of the chapter: from 1 to 25 up to chapter 170, else 1 to 20.
QList<int> generateRandomTableofTenValues(int absoluteChapter);
// A random order of the chapters 1 to 300, stored under `chapterTable`.
void generateRandomTableofChapterList();
// Reseeds from the clock, then shuffles the table in place by Fisher–Yates from the
// front: entry j swaps with an entry drawn from j to the end.
void shuffleTable(QList<int>& table);
// The generator seeded from the clock in whole seconds. Two seedings within one second
// restart the same stream of numbers, so two tables shuffled after one seeding each come
// out the same permutation: the steps of one draw (a quiz's orders, one word of every
// category) seed once with this and then continue with the two calls below.
void reseedRandom();
// The same Fisher–Yates shuffle as shuffleTable, continuing the generator where it stands.
void shuffleTableOn(QList<int>& table);
// An index from 0 to count - 1, uniformly, continuing the generator.
int randomIndex(int count);

// Where the time texts and the random draws take the time and their random numbers from.
// The generator is reseeded with the time in whole seconds before every random table and
// every shuffleTable, so two of them within one second give the same order. Tests put their own in place; an empty
// function brings the system's back.
void setClock(std::function<QDateTime()> now);
QDateTime currentTime();
struct RandomSource {
  std::function<void(quint32 seed)> seed;
  std::function<int(int count)> pick;  // an index from 0 to count - 1
};
void setRandomSource(RandomSource source);

// --- Texts and numbers ----------------------------------------------------------

// A text of more than maxBytes bytes (UTF-8) becomes its first maxBytes − 3 bytes and
// "..."; the cut never falls inside a character.
QString trimText(const QString& text, int maxBytes = 20);
// A user's name as it stands inside a sentence: set apart from the sentence's direction
// (first-strong isolate … pop directional isolate), so that a right-to-left name neither
// turns the sentence around nor takes the words next to it into its own direction.
QString isolate(const QString& name);
// The text without white space at either end.
QString trimString(const QString& text);
// Whether the trimmed text still holds a blank.
bool isSpaceInStr(const QString& text);
// Whether the text holds a blank anywhere.
bool isSpaceOnStartOrEnd(const QString& text);
// Up to three characters unchanged; more become thousands with "k": 1234 → "1.2k".
QString convertNumber(double number);

// --- Files ----------------------------------------------------------------------

// Whether the file can be opened for reading; logs "File does not exist: <name>" if not.
bool doesFileExist(const QString& name, platform::Folder folder);

struct CopyFileOptions {
  platform::Folder srcPath = platform::Folder::Documents;
  platform::Folder dstPath = platform::Folder::Documents;
  QString srcName, dstName;
  std::function<void()> onComplete;  // after a successful copy
  std::function<void()> onFailure;   // when nothing was copied
  bool overwrite = true;             // accepted; the destination is always replaced
};
// Copies a file byte for byte, replacing the destination.
void copyFile(const CopyFileOptions& options);

// --- The network and matches ----------------------------------------------------

// The common failure path of backend callers: the offline alert for code -1, else the
// error is logged. A missing code counts as 1.
void showOffLineAndReqTimeOut(const ResponseEvent& event);

// The player keys of a match, the opponent's and the user's, from its player2's objectId.
std::pair<QString, QString> getOpponentName(const QString& player2Id);

}  // namespace varnelle::utils
