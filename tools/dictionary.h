// The word database TehmarDictionary that ships among the app's resources.
#pragma once

#include "tables.h"

#include <QString>
#include <vector>

namespace varnelle {

// The scripture part (1..30) and surah (1..114) of a lesson's word. Lesson L
// covers part L; its words are spread evenly over the surahs of that part, so
// both numbers never decrease through the book.
struct Place {
  int part;
  int surah;
};
Place placeOfWord(int lesson, int id);

// Writes the database: the 30 lesson tables (ID, UrduMeaning, ArabicMeaning
// holding the English meaning, Part, Surah) and Result (ID 1..300, ChapResult
// 0, Attempts 0). The same vocabulary always gives the same bytes. The file
// is written beside `path` and renamed over it at the end.
void writeDictionary(const QString& path, const std::vector<VocabularyEntry>& vocabulary);

}  // namespace varnelle
