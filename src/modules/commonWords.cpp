/*
 * Reads the common-word categories and their words from the database and draws the quiz from them.
 * Words use the same record as the chapter words, with part and surah left at 0. The draw calls
 * words for one category after another and picks from the lists it gets, so a category that cannot
 * be read merely drops out of the quiz.
 */
#include "modules/commonWords.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "platform/log.h"
#include "utilities/utilsData.h"

namespace varnelle::commonWords {
using namespace platform;

namespace {
// Bounds the quiz only: a category with a higher `ID` is still listed by categories() but gives no
// quiz word until this is raised.
constexpr int kCategories = 26;
}

QList<Category> categories() {
  QList<Category> out;
  if (!app().db) return out;
  try {
    SQLite::Statement q(*app().db, "SELECT ID, English, Urdu FROM CommonCategoies WHERE ID > 0 ORDER BY ID");
    while (q.executeStep())
      out << Category{q.getColumn(0).getInt(), QString::fromStdString(q.getColumn(1).getString()),
                      QString::fromStdString(q.getColumn(2).getString())};
  } catch (const std::exception& e) {
    print(QStringLiteral("the common-word categories cannot be read: %1").arg(QString::fromUtf8(e.what())));
    out.clear();
  }
  return out;
}

QList<chapterWords::Word> words(int category) {
  QList<chapterWords::Word> out;
  if (!app().db) return out;
  try {
    SQLite::Statement q(*app().db,
                        "SELECT ID, EnglishMeaning, UrduMeaning FROM CommonWords WHERE Category = ? ORDER BY ID");
    q.bind(1, category);
    while (q.executeStep()) {
      chapterWords::Word w;
      w.Id = q.getColumn(0).getInt();
      w.Meaning = QString::fromStdString(q.getColumn(1).getString());
      w.UrduMeaning = QString::fromStdString(q.getColumn(2).getString());
      out << w;
    }
  } catch (const std::exception& e) {
    print(QStringLiteral("the common words of category %1 cannot be read: %2")
              .arg(category)
              .arg(QString::fromUtf8(e.what())));
    out.clear();
  }
  return out;
}

QString picture(int id) { return QStringLiteral("assets/images/CommonWords/%1.png").arg(id); }

QList<chapterWords::Word> drawQuizWords() {
  QList<QList<chapterWords::Word>> all;
  for (int k = 1; k <= kCategories; ++k) all << words(k);
  // Seeded once for the whole quiz: a seeding per category would put every category of
  // one size on the same position.
  utils::reseedRandom();
  QList<chapterWords::Word> out;
  // Empty lists are skipped before an index is drawn, so the result can be shorter than the number
  // of categories.
  for (const QList<chapterWords::Word>& rows : all)
    if (!rows.isEmpty()) out << rows[utils::randomIndex(int(rows.size()))];
  return out;
}

}  // namespace varnelle::commonWords
