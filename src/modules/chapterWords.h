#pragma once
// The words of one chapter as the word cards and the chapter quiz read them, and where
// their pictures and sounds are.
#include <QList>
#include <QString>

#include "platform/storage.h"

namespace platform {
class DisplayObject;
class Group;
class Image;
class Text;
}  // namespace platform

namespace varnelle::chapterWords {

struct Word {
  int Id = 0;           // lesson-local id, the table's `ID`
  QString UrduMeaning;  // `UrduMeaning`
  QString Meaning;      // `ArabicMeaning`, which holds the English meaning
  int Part = 0;         // `Part`
  int Sura = 0;         // `Surah`
};

// The rows of chapter 1..10 of lesson 1..30 in ascending `ID`; nothing for a lesson or
// chapter outside those ranges or a table that cannot be read.
QList<Word> read(int lesson, int chapter);

// Lesson 1's files are among the resources, every other lesson's in the documents folder.
platform::Folder folderOf(int lesson);
// The picture ("png") or sound ("mp3") of a lesson-local id.
QString wordFile(int lesson, int localId, const QString& extension);

// A word picture wider or taller than the content area is scaled on both axes: by
// content width / 880 when its width is the larger share, else by content height / its
// height. A picture that fits keeps its size.
void fitWordPicture(platform::DisplayObject* picture);

// A word picture at its own size, fitted as above, that takes its pixels only when it is
// first drawn: its size comes from the file's header. A picture with a variant for the
// screen is measured by the display itself.
platform::Image* newWordPicture(platform::Group* parent, const QString& path, platform::Folder base);

// The two meanings of a word card, centred 85 % of the content width wide, each built at
// the size it fits at from 20 points (the Urdu text at most 40 units high, the English 45);
// a text that was taller than 40 (Urdu) or 44 units (English) moves 5 units away from the other.
struct Meanings {
  platform::Text* urdu = nullptr;
  platform::Text* english = nullptr;
};
Meanings newMeanings(platform::Group* parent, const Word& word, double x, double urduY, double englishY);

}  // namespace varnelle::chapterWords
