#pragma once
// The common words of the word database: the categories with their titles, the words of
// a category, their pictures, and the draw of one word per category for the quiz.
#include <QList>
#include <QString>
#include <QStringList>

#include "modules/chapterWords.h"

namespace varnelle::commonWords {

struct Category {
  int Id = 0;
  QString English, Urdu;
};
// The rows of `CommonCategoies` with `ID` above 0, ascending.
QList<Category> categories();
// The words of category number `category` in ascending `ID`: `Id`, `Meaning` (the English
// meaning) and `UrduMeaning`; no part or surah.
QList<chapterWords::Word> words(int category);
// "assets/images/CommonWords/<ID>.png" among the resources.
QString picture(int id);
// One word of every category 1 to 26 that has words, drawn anew, in category order.
QList<chapterWords::Word> drawQuizWords();

}  // namespace varnelle::commonWords
