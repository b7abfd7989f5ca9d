/*
 * Loads the vocabulary table into trimmed entries, one per row and in row order, which
 * vocabularyIndex relies on to map word numbers to entries.
 */
#include "tables.h"

namespace varnelle {

const QStringList& vocabularyColumns() {
  static const QStringList columns = {QStringLiteral("word"), QStringLiteral("english"), QStringLiteral("urdu")};
  return columns;
}

std::vector<VocabularyEntry> readVocabulary(const QString& path) {
  const Table table = readTable(path, vocabularyColumns());
  std::vector<VocabularyEntry> entries;
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const QStringList& r = table.rows[i];
    VocabularyEntry e{r[0].trimmed(), r[1].trimmed(), r[2].trimmed()};
    // Fields are trimmed first, so one holding only spaces counts as empty too.
    if (e.word.isEmpty() || e.english.isEmpty() || e.urdu.isEmpty())
      throw ContentError(QStringLiteral("%1:%2: every vocabulary field must be filled")
                             .arg(path)
                             .arg(table.lineNumbers[i])
                             .toStdString());
    entries.push_back(std::move(e));
  }
  // vocabularyIndex takes a remainder by the entry count, so a count of zero must not get through.
  if (entries.empty()) throw ContentError(QStringLiteral("%1: no vocabulary rows").arg(path).toStdString());
  return entries;
}

}  // namespace varnelle
