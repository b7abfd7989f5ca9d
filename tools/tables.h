// Reading the tab-separated source tables of content/.
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace varnelle {

struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A table: its header row and its data rows, each split at tabs. Blank lines
// are skipped; a trailing carriage return is dropped. Every row must have as
// many fields as the header, and the header must be exactly `columns`.
struct Table {
    QString path;
    QStringList header;
    std::vector<QStringList> rows;
    std::vector<int> lineNumbers; // of each row in the file, from 1
};

Table readTable(const QString &path, const QStringList &columns);

struct VocabularyEntry {
    QString word;    // Arabic script
    QString english;
    QString urdu;
};

// The vocabulary table: columns word, english, urdu; at least one row.
std::vector<VocabularyEntry> readVocabulary(const QString &path);

// The common words: columns category, urdu, english, arabic. The word of
// data row n (from 1) is the common word with ID n.
struct CommonWord {
    int category;
    QString urdu; // empty for one word
    QString english;
    QString arabic; // Arabic script, never empty
};

const QStringList &commonWordColumns();

// The rows of the common-word table; throws when a row has no Arabic word or
// no category number.
std::vector<CommonWord> readCommonWords(const QString &path);

// The entry the global word number n (1..6850) takes: rows in order, cycling.
inline int vocabularyIndex(int n, int vocabularySize) { return (n - 1) % vocabularySize; }

} // namespace varnelle
