/*
 * Loads a chapter's words from the table of its lesson and builds the texts and pictures that show
 * them. Ids stay lesson-local until wordFile turns one into the global number its file is named
 * by. newWordPicture measures the file, creates the image and hands it to fitWordPicture, while
 * newMeanings settles both font sizes before it creates a text.
 */
#include "modules/chapterWords.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFileInfo>
#include <QImageReader>

#include "app.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "utilities/utilsScreen.h"
#include "utilities/wordNumbering.h"

namespace varnelle::chapterWords {
using namespace platform;

QList<Word> read(int lesson, int chapter) {
  QList<Word> out;
  if (lesson < 1 || lesson > words::kLessons || chapter < 1 || chapter > 10 || !app().db) return out;
  const int k = words::wordsPerChapter(lesson);
  try {
    // The table name is made from the checked lesson number alone.
    SQLite::Statement q(*app().db, ("SELECT ID, UrduMeaning, ArabicMeaning, Part, Surah FROM " +
                                    words::lessonTable(lesson).toStdString() + " WHERE ID BETWEEN ? AND ? ORDER BY ID")
                                       .c_str());
    // Chapters are consecutive id ranges of k words, both ends included: were k 10, chapter 3
    // would take 21 to 30.
    q.bind(1, k * (chapter - 1) + 1);
    q.bind(2, k * chapter);
    while (q.executeStep()) {
      Word w;
      w.Id = q.getColumn(0).getInt();
      w.UrduMeaning = QString::fromStdString(q.getColumn(1).getString());
      w.Meaning = QString::fromStdString(q.getColumn(2).getString());
      w.Part = q.getColumn(3).getInt();
      w.Sura = q.getColumn(4).getInt();
      out << w;
    }
  } catch (const std::exception& e) {
    print(QStringLiteral("the words of lesson %1 chapter %2 cannot be read: %3")
              .arg(lesson)
              .arg(chapter)
              .arg(QString::fromUtf8(e.what())));
    // Rows read before the error are dropped, so callers get a whole result or an empty list, not
    // a partial one.
    out.clear();
  }
  return out;
}

Meanings newMeanings(Group* parent, const Word& word, double x, double urduY, double englishY) {
  const AppState& a = app();
  TextOptions uo;
  uo.text = word.UrduMeaning;
  uo.font = a.FONT_Urdu;
  uo.fontSize = 20;
  uo.width = 0.85 * a.W;
  uo.align = Align::Center;
  TextOptions eo = uo;
  eo.text = word.Meaning;
  eo.font = a.FONT1;
  const utils::TextFit urduFit = utils::fitText(uo, utils::FitLimit::Height, 40);
  const utils::TextFit englishFit = utils::fitText(eo, utils::FitLimit::Height, 45);
  if (urduFit.height > 40) urduY -= 5;
  if (englishFit.height > 44) englishY += 5;
  uo.fontSize = urduFit.fontSize;
  eo.fontSize = englishFit.fontSize;
  Meanings m;
  m.urdu = new Text(parent, uo);
  m.urdu->name = QStringLiteral("urdu");
  m.urdu->setPosition(x, urduY);
  m.english = new Text(parent, eo);
  m.english->name = QStringLiteral("english");
  m.english->setPosition(x, englishY);
  return m;
}

Folder folderOf(int lesson) { return lesson == 1 ? Folder::Resource : Folder::Documents; }

QString wordFile(int lesson, int localId, const QString& extension) {
  return words::wordFile(words::globalNumber(lesson, localId), extension);
}

void fitWordPicture(DisplayObject* picture) {
  if (!picture) return;
  const double vw = app().W, vh = app().H;
  const double w = picture->width(), h = picture->height();
  if (w <= 0 || h <= 0 || (w <= vw && h <= vh)) return;
  // The axis that overshoots more decides. On a 320 by 480 content area a 400 by 960 picture has
  // shares 1.25 and 2, so the scale is 480 / 960 = 0.5 and it is shown 200 by 480.
  const double s = w / vw > h / vh ? vw / 880 : vh / h;
  picture->setScales(s, s);
}

namespace {
bool hasVariant(const QString& fullPath) {
  if (!Runtime::exists() || Runtime::instance().imageSuffix().isEmpty()) return false;
  const QFileInfo fi(fullPath);
  for (const auto& variant : Runtime::instance().options().imageSuffixes)
    if (QFileInfo::exists(fi.path() + QLatin1Char('/') + fi.completeBaseName() + variant.first + QLatin1Char('.') +
                          fi.suffix()))
      return true;
  return false;
}
}  // namespace

Image* newWordPicture(Group* parent, const QString& path, Folder base) {
  const QString full = storage::pathForFile(path, base);
  // An invalid size, from a variant or an unreadable header, selects the constructor without
  // dimensions; the reader's size call does not decode the pixels.
  const QSize size = hasVariant(full) ? QSize() : QImageReader(full).size();
  auto* picture =
      size.isValid() ? new Image(parent, path, base, size.width(), size.height()) : new Image(parent, path, base);
  fitWordPicture(picture);
  return picture;
}

}  // namespace varnelle::chapterWords
