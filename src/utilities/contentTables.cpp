/*
 * Reads tab-separated content files into typed rows and refuses a file as a whole at its first
 * error. `readTable` checks the header and the field count of each row; `readRows` then has a
 * small function per table convert the fields and judge the values. Errors leave as a
 * `ContentError` through `fail`, so a caller gets either all rows or none.
 */
#include "utilities/contentTables.h"

#include <QFile>

#include <optional>

namespace varnelle {

namespace {

[[noreturn]] void fail(const QString& path, int line, const QString& what) {
  throw ContentError(
      (line > 0 ? QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(what) : QStringLiteral("%1: %2").arg(path, what))
          .toStdString());
}

}  // namespace

Table readTable(const QString& path, const QStringList& columns) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) fail(path, 0, QStringLiteral("cannot open"));
  Table table;
  table.path = path;
  const QList<QByteArray> lines = file.readAll().split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    QByteArray raw = lines[i];
    // The file is opened without text mode, so Windows line ends keep their "\r". Left in place,
    // it would stick to the last field and make the header comparison fail.
    if (raw.endsWith('\r')) raw.chop(1);
    // Skips blank lines, among them the empty piece after a final newline. A line of tabs alone
    // counts as blank too. The index still advances, so reported line numbers match the file.
    if (raw.trimmed().isEmpty()) continue;
    const QStringList fields = QString::fromUtf8(raw).split(QLatin1Char('\t'));
    if (table.header.isEmpty()) {
      // Names, order and number of columns must match exactly, because rows are later read by
      // position.
      if (fields != columns)
        fail(path, i + 1, QStringLiteral("header must be \"%1\"").arg(columns.join(QLatin1String("<TAB>"))));
      table.header = fields;
      continue;
    }
    if (fields.size() != columns.size())
      fail(path, i + 1, QStringLiteral("%1 fields, expected %2").arg(fields.size()).arg(columns.size()));
    table.rows.push_back(fields);
    // Kept in step with `rows`: the same index gives the row and its 1-based line in the file.
    table.lineNumbers.push_back(i + 1);
  }
  // Reached with no header when the file is empty or blank. A header without rows passes and
  // yields an empty table.
  if (table.header.isEmpty()) fail(path, 0, QStringLiteral("empty table"));
  return table;
}

namespace {

// The rows of a table, each made by `make`, which gives nothing for a row that lacks what
// `need` says.
template <class Row, class Make>
std::vector<Row> readRows(const QString& path, const QStringList& columns, const char* need, Make make) {
  const Table table = readTable(path, columns);
  std::vector<Row> rows;
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    // `make` may index the fields without a bounds check, since `readTable` has already matched
    // their number to `columns`.
    std::optional<Row> row = make(table.rows[i]);
    if (!row) fail(path, table.lineNumbers[i], QString::fromLatin1(need));
    rows.push_back(std::move(*row));
  }
  return rows;
}

}  // namespace

const QStringList& commonWordColumns() {
  // The order here fixes the indexes used in `readCommonWords`: 0 is the category, 3 the Arabic
  // word. Change both together.
  static const QStringList columns = {QStringLiteral("category"), QStringLiteral("urdu"), QStringLiteral("english"),
                                      QStringLiteral("arabic")};
  return columns;
}

std::vector<CommonWord> readCommonWords(const QString& path) {
  return readRows<CommonWord>(path, commonWordColumns(), "a common word needs its category and its Arabic word",
                              [](const QStringList& r) -> std::optional<CommonWord> {
                                bool ok = false;
                                CommonWord w{r[0].toInt(&ok), r[1].trimmed(), r[2].trimmed(), r[3].trimmed()};
                                // The Urdu and English texts may be empty. The category must be a
                                // whole number, so "x" is refused, but it is not looked up among
                                // the categories.
                                if (!ok || w.arabic.isEmpty()) return std::nullopt;
                                return w;
                              });
}

const QStringList& commonCategoryColumns() {
  static const QStringList columns = {QStringLiteral("id"), QStringLiteral("english"), QStringLiteral("urdu")};
  return columns;
}

std::vector<CommonCategory> readCommonCategories(const QString& path) {
  return readRows<CommonCategory>(path, commonCategoryColumns(), "a category needs its id and both its titles",
                                  [](const QStringList& r) -> std::optional<CommonCategory> {
                                    bool ok = false;
                                    CommonCategory c{r[0].toInt(&ok), r[1].trimmed(), r[2].trimmed()};
                                    // Titles are tested after trimming, so one made of spaces
                                    // counts as missing. Repeated ids are not detected.
                                    if (!ok || c.english.isEmpty() || c.urdu.isEmpty()) return std::nullopt;
                                    return c;
                                  });
}

}  // namespace varnelle
