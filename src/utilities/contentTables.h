#pragma once
// The tab-separated tables of content/. The content generator reads them when the app is
// built and the app reads the two common-word tables it carries when it fills its database;
// both read them here, so a table the build accepts is one the app accepts and a malformed
// row fails in both.
//
// A table is UTF-8 text, one row a line, fields separated by single tabs. Blank lines are
// skipped and a trailing carriage return is dropped; the header row must be exactly the
// table's columns and every data row must have as many fields.
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace varnelle {

struct ContentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Table {
  QString path;
  QStringList header;
  std::vector<QStringList> rows;
  std::vector<int> lineNumbers;  // of each row in the file, from 1
};

// Throws ContentError, naming the file and line, for a table that cannot be read or breaks
// the rules above.
Table readTable(const QString& path, const QStringList& columns);

// The common words: columns category, urdu, english, arabic. The word of data row n (from
// 1) is the common word with ID n.
struct CommonWord {
  int category;
  QString urdu;  // empty for one word
  QString english;
  QString arabic;  // Arabic script, never empty
};
const QStringList& commonWordColumns();
// Throws as readTable does, and for a row without its category number or its Arabic word.
std::vector<CommonWord> readCommonWords(const QString& path);

// The categories of the common words: columns id, english, urdu.
struct CommonCategory {
  int id;
  QString english;
  QString urdu;
};
const QStringList& commonCategoryColumns();
// Throws as readTable does, and for a row without its id number or one of its titles.
std::vector<CommonCategory> readCommonCategories(const QString& path);

}  // namespace varnelle
