// varnelle-content: makes the app's shipped content from the tables in content/.
//
//   varnelle-content [--vocabulary FILE] dictionary OUT      the word database TehmarDictionary
//   varnelle-content [--vocabulary FILE] lesson1 OUTDIR      lesson 1's <n>.png and <n>.mp3
//   varnelle-content artwork OUTDIR                          the artwork under OUTDIR/assets/images
//   varnelle-content common-words TABLE OUTDIR               the common words' pictures
//                                                            OUTDIR/assets/images/CommonWords/<ID>.png
//   varnelle-content [--vocabulary FILE] archives OUTDIR [N...]
//                                                            lesson<N>.zip, N = 2..30 by default
//   varnelle-content check-content DIR                       checks the tables of a content folder
//   varnelle-content app-tables DIR                          reads the tables the app carries
//                                                            (common_words.tsv, common_categories.tsv)
//                                                            as the app reads them
//
// The vocabulary table (content/vocabulary.tsv unless --vocabulary, or the
// CMake cache variable VARNELLE_VOCABULARY, names another) is UTF-8 text with
// one row per line and its fields separated by single tabs:
//
//   word<TAB>english<TAB>urdu                 the header row, exactly this
//   كِتَاب<TAB>book<TAB>کتاب                      one word: Arabic script (vowel marks
//   ...                                         optional), English and Urdu meanings
//
// Blank lines are skipped; no field may be empty or hold a tab. The 6,850
// words of the book (global word number n = 1..6850) take their meanings,
// pictures and sounds from the table's rows in order, cycling: word n uses data
// row ((n - 1) mod R) + 1 of the R rows. A table of 6,850 rows therefore gives
// every word of the book its own row; a shorter one (like the demo table)
// repeats. The English meaning goes to the column ArabicMeaning of the lesson
// tables, the Urdu one to UrduMeaning; the Arabic word becomes the picture
// <n>.png (drawn in Noto Naskh Arabic) and the sound <n>.mp3 (spoken by
// espeak-ng, encoded by lame). Part and Surah are not in the table: they
// follow from the word's place in the book (placeOfWord, dictionary.cpp).
//
// The common-word table (content/common_words.tsv: category, urdu, english,
// arabic) gives the word cards of its rows their pictures: the word with ID n
// is data row n, and its Arabic is drawn white (the app tints it), laid out
// as a lesson word picture, in three scales of 440 x 230 units.
//
// All output is byte-for-byte the same for the same inputs and tools.

#include "artwork.h"
#include "checks.h"
#include "dictionary.h"
#include "lessons.h"
#include "tables.h"
#include "utilities/wordNumbering.h"

#include <QDir>
#include <QGuiApplication>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace varnelle;

namespace {

int usage() {
  std::fputs(
      "usage: varnelle-content [--vocabulary FILE] dictionary OUT\n"
      "       varnelle-content [--vocabulary FILE] lesson1 OUTDIR\n"
      "       varnelle-content artwork OUTDIR\n"
      "       varnelle-content common-words TABLE OUTDIR\n"
      "       varnelle-content [--vocabulary FILE] archives OUTDIR [N...]\n"
      "       varnelle-content check-content DIR\n"
      "       varnelle-content app-tables DIR\n",
      stderr);
  return 2;
}

int run(QStringList args) {
  QString vocabularyPath = QStringLiteral(VARNELLE_DEFAULT_VOCABULARY);
  if (args.size() >= 2 && args[0] == QLatin1String("--vocabulary")) {
    vocabularyPath = args[1];
    args = args.mid(2);
  }
  if (args.size() < 2) return usage();
  const QString command = args[0];
  const QString target = args[1];

  if (command == QLatin1String("check-content")) {
    const QStringList problems = checkContent(target);
    for (const QString& p : problems) std::fprintf(stderr, "%s\n", qPrintable(p));
    if (problems.isEmpty()) std::printf("content tables in %s are in order\n", qPrintable(target));
    return problems.isEmpty() ? 0 : 1;
  }
  if (command == QLatin1String("app-tables")) {
    if (args.size() != 2) return usage();
    const QDir dir(target);
    const std::size_t words = readCommonWords(dir.filePath(QStringLiteral("common_words.tsv"))).size();
    const std::size_t categories = readCommonCategories(dir.filePath(QStringLiteral("common_categories.tsv"))).size();
    std::printf("%zu common words in %zu categories\n", words, categories);
    return 0;
  }
  if (command == QLatin1String("artwork")) {
    if (args.size() != 2) return usage();
    artwork::writeArtwork(target);
    return 0;
  }
  if (command == QLatin1String("common-words")) {
    if (args.size() != 3) return usage();
    artwork::writeCommonWordPictures(args[2], target);
    return 0;
  }

  const std::vector<VocabularyEntry> vocabulary = readVocabulary(vocabularyPath);
  if (command == QLatin1String("dictionary") && args.size() == 2) {
    writeDictionary(target, vocabulary);
    return 0;
  }
  if (command == QLatin1String("lesson1") && args.size() == 2) {
    WordMedia media(vocabulary);
    writeLessonFolder(target, 1, media);
    return 0;
  }
  if (command == QLatin1String("archives")) {
    std::vector<int> lessons;
    for (int i = 2; i < args.size(); ++i) {
      bool ok = false;
      const int lesson = args[i].toInt(&ok);
      if (!ok || lesson < 2 || lesson > words::kLessons) {
        std::fprintf(stderr, "varnelle-content: no archive for lesson \"%s\" (2..30)\n", qPrintable(args[i]));
        return 2;
      }
      lessons.push_back(lesson);
    }
    if (lessons.empty())
      for (int lesson = 2; lesson <= words::kLessons; ++lesson) lessons.push_back(lesson);
    WordMedia media(vocabulary);
    std::vector<int> all;
    for (int lesson : lessons)
      for (int n : wordsOfLesson(lesson)) all.push_back(n);
    media.prepareWords(all);
    const QDir dir(target);
    for (int lesson : lessons)
      writeLessonArchive(dir.filePath(QStringLiteral("lesson%1.zip").arg(lesson)), lesson, media);
    return 0;
  }
  return usage();
}

}  // namespace

int main(int argc, char** argv) {
  // Drawing needs no display, nor a session's runtime folder.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    const std::string runtime = "/tmp/varnelle-content-" + std::to_string(getuid());
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  QGuiApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  try {
    return run(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "varnelle-content: %s\n", e.what());
    return 1;
  }
}
