// Reading the tab-separated source tables of content/: the parser and the
// common-word tables are the app's own (utilities/contentTables.h); the
// vocabulary is the generator's alone.
#pragma once

#include "utilities/contentTables.h"

namespace varnelle {

struct VocabularyEntry {
  QString word;  // Arabic script
  QString english;
  QString urdu;
};

const QStringList& vocabularyColumns();

// The vocabulary table: columns word, english, urdu; at least one row.
std::vector<VocabularyEntry> readVocabulary(const QString& path);

// The entry the global word number n (1..6850) takes: rows in order, cycling.
inline int vocabularyIndex(int n, int vocabularySize) { return (n - 1) % vocabularySize; }

}  // namespace varnelle
