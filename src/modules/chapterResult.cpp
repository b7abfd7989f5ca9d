/*
 * Reads and raises the stored score of a chapter in the `Result` table. The update goes through
 * the read first, so it only changes a row that already exists and never inserts one. Database
 * errors are logged and come back as nothing or false.
 */
#include "modules/chapterResult.h"

#include <QString>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "platform/log.h"

namespace varnelle::chapterResult {

std::optional<Row> read(int absoluteChapter) {
  if (!app().db) return std::nullopt;
  try {
    SQLite::Statement q(*app().db, "SELECT ChapResult, Attempts FROM Result WHERE ID = ?");
    q.bind(1, absoluteChapter);
    if (!q.executeStep()) return std::nullopt;
    return Row{q.getColumn(0).getInt(), q.getColumn(1).getInt()};
  } catch (const std::exception& e) {
    platform::print(QStringLiteral("the result of chapter %1 cannot be read: %2")
                        .arg(absoluteChapter)
                        .arg(QString::fromUtf8(e.what())));
  }
  return std::nullopt;
}

bool keepBest(int absoluteChapter, int score, int attempts) {
  const auto row = read(absoluteChapter);
  // An equal score stops here too and leaves the stored attempts alone: with 80 stored, 80 returns
  // false and 81 goes on. A missing database also ends here, which the dereference below relies
  // on.
  if (!row || row->ChapResult >= score) return false;
  try {
    SQLite::Statement u(*app().db, "UPDATE Result SET ChapResult = ?, Attempts = ? WHERE ID = ?");
    u.bind(1, score);
    u.bind(2, attempts);
    u.bind(3, absoluteChapter);
    return u.exec() == 1;
  } catch (const std::exception& e) {
    platform::print(QStringLiteral("the result of chapter %1 cannot be stored: %2")
                        .arg(absoluteChapter)
                        .arg(QString::fromUtf8(e.what())));
  }
  return false;
}

}  // namespace varnelle::chapterResult
