// Tests of the content generator: numbering, the word database as the
// program writes it, word pictures and sounds, lesson archives, artwork, and
// the checks of the content tables.

#include "artwork.h"
#include "checks.h"
#include "dictionary.h"
#include "fonts.h"
#include "lessons.h"
#include "media.h"
#include "tables.h"
#include "utilities/wordNumbering.h"

#include <sqlite3.h>
#include <zip.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstring>
#include <ctime>
#include <memory>

using namespace varnelle;

namespace {

// An unreadable or missing file comes back as empty bytes, the same as an empty file. A test that
// compares two files therefore has to rule out the empty result as well, or two missing files
// would count as equal.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeText(const QString& path, const QByteArray& text) {
  QFile file(path);
  // QVERIFY returns from this helper only, not from the test that called it. The failure is
  // recorded, but the caller runs on unless it looks at QTest::currentTestFailed().
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// Runs the generator program; returns its exit code.
int generate(const QStringList& args) {
  // The result is -1 when the program does not start, crashes or is still running after two
  // minutes, so none of these can be taken for the exit codes 0 and 1 that the tests expect.
  QProcess process;
  // The program's error messages go straight to the error output of the test run, where they
  // explain a wrong exit code; its standard output is kept apart and not read.
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QStringLiteral(VARNELLE_GENERATOR), args);
  if (!process.waitForFinished(120000)) return -1;
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A connection for looking into a finished database. It is opened read only, so a query cannot
// change the file and a missing file is not created. The connection lasts as long as the object.
struct Sql {
  sqlite3* db = nullptr;
  explicit Sql(const QString& path) {
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  }
  ~Sql() { sqlite3_close(db); }
  // The rows of a query, each as its columns' texts.
  QList<QStringList> rows(const QString& sql) const {
    QList<QStringList> result;
    sqlite3_stmt* stmt = nullptr;
    // A query that does not compile yields one row with one text, the SQLite message. Callers that
    // take at(0) of the result then still find a row, and a failed comparison prints the reason.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
      return {{QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db))}};
    // The loop ends at the first result that is not a row, whether that is the normal end or an
    // error, and keeps the rows read until then.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      QStringList row;
      // Every value is fetched as text, numbers too, which is why the tests compare counts with
      // strings such as "300". A NULL becomes a null QString, which compares equal to an empty
      // one.
      for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
      result << row;
    }
    // sqlite3_close refuses to close a connection that still has open statements, so the statement
    // must be finalized before the destructor runs.
    sqlite3_finalize(stmt);
    return result;
  }
};

// Copies the shipped tables `names` into `dir` and changes one line of
// `table` there (none when it is empty): the first line that matches the
// regular expression `oldLine` becomes `newLine`, or goes when `newLine` is
// empty; an empty `oldLine` adds `newLine` at the end. `changedLine` is the
// number of the changed line, from 1.
void copyTablesChanging(const QTemporaryDir& dir, const QStringList& names, const QString& table,
                        const QString& oldLine, const QString& newLine, int* changedLine = nullptr) {
  const QDir source(QStringLiteral(VARNELLE_TEST_CONTENT_DIR));
  // QFile::copy does not overwrite, so `dir` must not hold these tables yet. As in writeText, a
  // failed check leaves only this helper, and callers must test for it before they go on.
  for (const QString& name : names) QVERIFY(QFile::copy(source.filePath(name), dir.filePath(name)));
  // Without a table the copies stay as shipped and `changedLine` is left untouched.
  if (table.isEmpty()) return;
  const QString path = dir.filePath(table);
  // A file that ends in a newline gives one last empty element here; the append below relies on
  // it, and the join at the end restores the newline.
  QStringList lines = QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'));
  int changed = 0;
  if (oldLine.isEmpty()) {
    // The new line goes in front of the empty last element. For "a\nb\n" the list is a, b and an
    // empty text, size 3; the insertion at index 2 makes the new line the third, and 3 is also the
    // number reported.
    changed = int(lines.size());
    lines.insert(lines.size() - 1, newLine);
  } else {
    // The expression is tried on one line at a time, so ^ and $ mean the ends of that line and a
    // match cannot run over into the next.
    const QRegularExpression pattern(oldLine);
    const auto it =
        std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return pattern.match(l).hasMatch(); });
    QVERIFY2(it != lines.end(), qPrintable(oldLine));
    // The number is taken before the list is changed, because erasing makes the iterator invalid.
    // For a removed line it is the number the line had.
    changed = int(it - lines.begin()) + 1;
    // A replacement may use \1 and \2 for the captured groups. Only the matched part of the line
    // is replaced, so an expression has to reach to the end of the line if nothing of the old text
    // is to stay.
    if (newLine.isEmpty())
      lines.erase(it);
    else
      *it = QString(*it).replace(pattern, newLine);
  }
  if (changedLine) *changedLine = changed;
  // The copy takes over the permissions of its source, so a read-only shipped table would give a
  // copy that cannot be opened for writing. Removing it first lets writeText create a new file.
  QFile::remove(path);
  writeText(path, lines.join(QLatin1Char('\n')).toUtf8());
}

// A small vocabulary in a file of its own.
QString fixtureVocabulary(const QTemporaryDir& dir) {
  // Two entries are the fewest with which neighbouring words differ while the cycling still shows:
  // words 1, 3 and 5 take the first entry, words 2, 4 and 6 the second. Both archive tests count
  // on this.
  const QString path = dir.filePath(QStringLiteral("fixture.tsv"));
  writeText(path,
            "word\tenglish\turdu\n"
            "\xd9\x82\xd9\x8e\xd9\x84\xd9\x8e\xd9\x85\tpen\t\xd9\x82\xd9\x84\xd9\x85\n"              // qalam
            "\xd9\x86\xd9\x8f\xd9\x88\xd8\xb1\tlight\t\xd8\xb1\xd9\x88\xd8\xb4\xd9\x86\xdb\x8c\n");  // nur
  return path;
}

// The bounding box of the pixels whose alpha is above 0.
QRect inkBox(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  // The box starts as a null rectangle, and uniting it with a pixel gives just that pixel. A
  // picture without ink therefore returns an invalid rectangle, which screenArtwork uses to find
  // empty pictures.
  QRect box;
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(argb.pixel(x, y)) > 0) box |= QRect(x, y, 1, 1);
  return box;
}

// Whether a picture holds nothing but white (at any alpha) and at least
// `solid` opaque pixels.
bool whiteOnly(const QImage& picture, int solid) {
  // A palette picture keeps its format so that its colours can be judged once, from the palette;
  // other formats are brought to one 32-bit layout and judged pixel by pixel.
  const QImage image =
      picture.format() == QImage::Format_Indexed8 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
  // For a palette picture this tells for each palette index whether that colour is fully opaque.
  // It stays empty for the other formats, and the loop below uses that to tell the two cases
  // apart.
  std::vector<bool> opaque;
  if (image.format() == QImage::Format_Indexed8) {
    // a palette picture holds only its palette's colours
    for (QRgb c : image.colorTable()) {
      // A visible colour other than white fails the picture even when no pixel uses it. Fully
      // clear entries may have any colour, since nothing of them shows.
      if (qAlpha(c) > 0 && (qRed(c) != 255 || qGreen(c) != 255 || qBlue(c) != 255)) return false;
      opaque.push_back(qAlpha(c) == 255);
    }
  }
  // With a palette the colours are already settled, so the rows are read only until enough opaque
  // pixels are found. Without one every row must be read, because a coloured pixel may come in the
  // last.
  for (int y = 0; y < image.height() && (opaque.empty() || solid > 0); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (!opaque.empty()) {
        // The byte in the scan line is the palette index, and the flag counts as 1 or 0. `solid`
        // thus counts down the pixels still needed.
        solid -= opaque[image.constScanLine(y)[x]];
        continue;
      }
      const QRgb p = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
      if (qAlpha(p) > 0 && (qRed(p) != 255 || qGreen(p) != 255 || qBlue(p) != 255)) return false;
      solid -= qAlpha(p) == 255;
    }
  // The count may have gone below zero, as it is tested only between rows, so anything not above
  // zero means there were enough opaque pixels.
  return solid <= 0;
}

}  // namespace

// Qt Test calls the private slots one after another. A slot whose name ends in _data does not run
// as a test; it fills the rows for the slot of the same name, which then runs once for each row.
// The class has no fields, so the tests hand nothing to each other through it.
class ContentTests : public QObject {
  Q_OBJECT

 private slots:
  void numbering_data();
  void numbering();

  void dictionary();

  void wordPicture_data();
  void wordPicture();
  void wordSound();

  void lessonArchive();
  void lessonFolder();

  void artworkPictures();
  void screenArtwork();
  void commonWordPictures();
  void commonWordInk_data();
  void commonWordInk();

  void contentChecks_data();
  void contentChecks();

  void appTables_data();
  void appTables();
};

// The expected numbers follow from 17 lessons of 250 words and 13 of 200: 17 x 250 = 4250, so
// lesson 18 starts at 4251, and 4250 + 13 x 200 = 6850 is the last word. The rows sit on both
// sides of the change of length, where a slip would show.
void ContentTests::numbering_data() {
  QTest::addColumn<int>("lesson");
  QTest::addColumn<int>("id");
  QTest::addColumn<int>("global");
  QTest::newRow("first word") << 1 << 1 << 1;
  QTest::newRow("end of lesson 1") << 1 << 250 << 250;
  QTest::newRow("start of lesson 2") << 2 << 1 << 251;
  QTest::newRow("end of lesson 17") << 17 << 250 << 4250;
  QTest::newRow("start of lesson 18") << 18 << 1 << 4251;
  // Id 25 is the 5th word after the 20 words of chapter 1, and 4250 + 25 = 4275.
  QTest::newRow("5th word of chapter 2 of lesson 18") << 18 << 25 << 4275;
  QTest::newRow("end of lesson 18") << 18 << 200 << 4450;
  QTest::newRow("start of lesson 19") << 19 << 1 << 4451;
  QTest::newRow("last word") << 30 << 200 << 6850;
}

void ContentTests::numbering() {
  QFETCH(int, lesson);
  QFETCH(int, id);
  QFETCH(int, global);
  QCOMPARE(words::globalNumber(lesson, id), global);
  // The list covers the whole lesson, whatever the row's id, so rows of one lesson repeat the same
  // checks on it.
  const std::vector<int> words = wordsOfLesson(lesson);
  QCOMPARE(int(words.size()), lesson <= 17 ? 250 : 200);
  QCOMPARE(words.front(), words::globalNumber(lesson, 1));
  // First and last number must span as many numbers as the list holds: for lesson 18, 4450 - 4251
  // + 1 = 200.
  QCOMPARE(words.back() - words.front() + 1, int(words.size()));
}

// The program's database, written twice into separate folders: the same bytes,
// the 30 lesson tables and Result and nothing else, and the meanings of the
// vocabulary in order, cycling.
void ContentTests::dictionary() {
  QTemporaryDir first, second;
  const QString a = first.filePath(QStringLiteral("TehmarDictionary"));
  const QString b = second.filePath(QStringLiteral("TehmarDictionary"));
  QCOMPARE(generate({QStringLiteral("dictionary"), a}), 0);
  QThread::msleep(1100);  // a time stamp in the file would now differ
  QCOMPARE(generate({QStringLiteral("dictionary"), b}), 0);
  // This has to stand beside the comparison, since readAll gives empty bytes for a missing file
  // and two missing files would be equal.
  QVERIFY(!readAll(a).isEmpty());
  QVERIFY2(readAll(a) == readAll(b), "two runs wrote different bytes");
  // No file with the .partial ending may be left next to the finished database after a successful
  // run.
  QVERIFY(!QFileInfo::exists(a + QStringLiteral(".partial")));

  const Sql sql(a);
  // The list is built in the order the query returns: the two-digit numbers make Lesson02 sort
  // before Lesson10, and Result comes after every Lesson name.
  QStringList expectedTables;
  for (int lesson = 1; lesson <= words::kLessons; ++lesson)
    expectedTables << QStringLiteral("Lesson%1").arg(lesson, 2, 10, QLatin1Char('0'));
  expectedTables << QStringLiteral("Result");
  QStringList tables;
  for (const QStringList& r :
       sql.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
    tables << r[0];
  // Comparing the full list also catches tables that SQLite adds by itself, such as
  // sqlite_sequence for an AUTOINCREMENT column.
  QCOMPARE(tables, expectedTables);
  // Indexes, views and triggers are listed in sqlite_master under other types, so a count of 0
  // rules them all out.
  QCOMPARE(sql.rows(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type != 'table'")).at(0).at(0),
           QStringLiteral("0"));

  // The program was given only an output path, so the meanings can match only if this is the same
  // vocabulary that the program reads.
  const std::vector<VocabularyEntry> vocabulary = readVocabulary(QStringLiteral(VARNELLE_TEST_VOCABULARY));
  // These live outside the loop over the lessons because the order must also hold from the last
  // word of one lesson to the first of the next.
  int lastPart = 0, lastSurah = 0;
  for (int lesson = 1; lesson <= words::kLessons; ++lesson) {
    const QString table = words::lessonTable(lesson);
    // With whole-number ids, a count, a maximum and a number of distinct ids that all equal the
    // lesson's size, together with a minimum of 1, leave only the ids 1 to that size without gap
    // or repeat. Lesson 1 must give 250, 1, 250, 250.
    const QStringList shape =
        sql.rows(QStringLiteral("SELECT count(*), min(ID), max(ID), count(DISTINCT ID) FROM %1").arg(table)).at(0);
    const QString size = QString::number(words::wordsInLesson(lesson));
    QCOMPARE(shape, QStringList({size, QStringLiteral("1"), size, size}));
    const QStringList columns =
        sql.rows(QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('%1')").arg(table)).at(0);
    QCOMPARE(columns.at(0), QStringLiteral("ID,UrduMeaning,ArabicMeaning,Part,Surah"));

    for (const QStringList& r : sql.rows(
             QStringLiteral("SELECT ID, UrduMeaning, ArabicMeaning, Part, Surah FROM %1 ORDER BY ID").arg(table))) {
      const int n = words::globalNumber(lesson, r[0].toInt());
      // Numbers start at 1 and entries at 0, hence n - 1. With a vocabulary of 500 entries word
      // 500 would take the last one and word 501 the first again.
      const VocabularyEntry& e = vocabulary[(n - 1) % vocabulary.size()];
      // The column called ArabicMeaning holds the English meaning, so r[2] is compared with the
      // English text.
      if (r[1] != e.urdu || r[2] != e.english)
        QFAIL(
            qPrintable(QStringLiteral("word %1: %2 / %3, expected %4 / %5").arg(n).arg(r[1], r[2], e.urdu, e.english)));
      const int part = r[3].toInt(), surah = r[4].toInt();
      // Part and surah may stay the same from one word to the next but may not go back. The
      // failure names the word and both pairs, which a plain comparison would not.
      if (part < lastPart || surah < lastSurah || part < 1 || part > 30 || surah < 1 || surah > 114)
        QFAIL(qPrintable(QStringLiteral("word %1: part %2, surah %3 after part %4, surah %5")
                             .arg(n)
                             .arg(part)
                             .arg(surah)
                             .arg(lastPart)
                             .arg(lastSurah)));
      // Together with the two checks after the loop this pins both ends: the words start in surah
      // 1 and reach part 30 and surah 114.
      if (n == 1) QCOMPARE(surah, 1);
      lastPart = part;
      lastSurah = surah;
    }
  }
  QCOMPARE(lastPart, 30);
  QCOMPARE(lastSurah, 114);

  // The sum of a comparison counts the rows for which it holds, so the two zeros mean that no row
  // has a result or an attempt other than 0.
  QCOMPARE(sql.rows(QStringLiteral(
                        "SELECT count(*), min(ID), max(ID), sum(ChapResult != 0), sum(Attempts != 0) FROM Result"))
               .at(0),
           QStringList({QStringLiteral("300"), QStringLiteral("1"), QStringLiteral("300"), QStringLiteral("0"),
                        QStringLiteral("0")}));
}

void ContentTests::wordPicture_data() {
  // All the rows face the same limits: the short words are the ones that could be drawn too small,
  // the phrase the one that could run over the margins.
  QTest::addColumn<QString>("word");
  QTest::newRow("short, vowelled") << QStringLiteral(u"نُور");
  QTest::newRow("one letter pair") << QStringLiteral(u"يَد");
  QTest::newRow("long phrase") << QStringLiteral(u"السَّمٰوَاتِ وَالْأَرْضِ وَمَا بَيْنَهُمَا");
}

// The word is drawn in the one dark red, large, centred, and inside the
// picture with a margin however long it is.
void ContentTests::wordPicture() {
  QFETCH(QString, word);
  // The conversion makes pixel() give colour and alpha in one known form, whatever format the
  // drawing uses.
  const QImage image = renderWordPicture(word).convertToFormat(QImage::Format_ARGB32);
  QCOMPARE(image.size(), QSize(880, 460));
  // Two opposite corners must be clear, so the word stands on a transparent ground.
  QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
  QCOMPARE(qAlpha(image.pixel(879, 459)), 0);

  const QRect ink = inkBox(image);
  // The margin is 20 pixels on each side. The last column is 879 and the last row 459, so ink may
  // reach 859 and 439, which leaves at most 840 x 420 pixels for the word.
  QVERIFY2(ink.left() >= 20 && ink.top() >= 20 && ink.right() <= 859 && ink.bottom() <= 439,
           qPrintable(QStringLiteral("ink %1,%2 %3x%4 reaches the edge")
                          .arg(ink.x())
                          .arg(ink.y())
                          .arg(ink.width())
                          .arg(ink.height())));
  QVERIFY(std::abs(ink.center().x() - 440) <= 3);
  QVERIFY(std::abs(ink.center().y() - 230) <= 3);
  // Either measure is enough, because a long phrase fills the width but stays low, while a short
  // word is tall and narrow.
  QVERIFY2(ink.width() >= 500 || ink.height() >= 200, "the word is not drawn large");

  int solid = 0, partial = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      // The exact colour is asked only of fully opaque pixels. Partly covered ones are counted,
      // and their number shows that the edges are smoothed.
      if (qAlpha(p) == 255) {
        ++solid;
        if (qRed(p) != 103 || qGreen(p) != 29 || qBlue(p) != 29) QFAIL("a solid pixel of another colour");
      } else if (qAlpha(p) > 0) {
        ++partial;
      }
    }
  QVERIFY(solid > 5000);
  QVERIFY2(partial > 500, "the edges are not antialiased");

  // The picture is drawn anew on each side, so both the drawing and the PNG encoding must be
  // repeatable.
  QCOMPARE(encodePng(renderWordPicture(word), 0), encodePng(renderWordPicture(word), 0));
}

// The spoken word is an MPEG audio stream without a tag frame, and speaking
// it again gives the same bytes.
void ContentTests::wordSound() {
  QTemporaryDir work;
  // The two runs use different base names in the same folder, so neither the name nor the time may
  // find its way into the sound.
  const QByteArray once = speakWord(QStringLiteral(u"رَحْمَة"), work.path(), QStringLiteral("a"));
  QThread::msleep(1100);
  const QByteArray again = speakWord(QStringLiteral(u"رَحْمَة"), work.path(), QStringLiteral("b"));
  // This comes first because the checks below index the bytes, and a short or empty result must
  // not reach them.
  QVERIFY(once.size() > 1000);
  // An MPEG audio frame starts with eleven set bits: a byte 0xFF and the top three bits of the
  // next. A second byte of 0xFB, for example, gives 0xFB & 0xE0 = 0xE0. The casts are needed
  // because a plain char may be signed.
  QCOMPARE(uchar(once[0]), uchar(0xFF));
  QCOMPARE(uchar(once[1]) & 0xE0, 0xE0);
  QVERIFY(!once.startsWith("ID3"));
  QVERIFY(!once.contains("Xing") && !once.contains("Info"));  // no tag frame (-t)
  QVERIFY2(once == again, "the sound's bytes change from run to run");
  // Whatever speakWord puts into the work folder on the way must be gone when it returns.
  QVERIFY(QDir(work.path()).isEmpty());
}

// An archive holds its folder and then every word's picture and sound in
// order, stored, with the fixed time; two runs a second apart are identical.
void ContentTests::lessonArchive() {
  QTemporaryDir dir;
  const std::vector<VocabularyEntry> vocabulary = readVocabulary(fixtureVocabulary(dir));
  WordMedia media(vocabulary);
  // The folders a and b do not exist yet, so the writer has to make them. The file name is the
  // same in both, which leaves the time as the difference between the runs.
  const QString a = dir.filePath(QStringLiteral("a/lesson18.zip"));
  const QString b = dir.filePath(QStringLiteral("b/lesson18.zip"));
  writeLessonArchive(a, 18, media);
  QThread::msleep(1100);
  // A new object makes the second archive from scratch, so it cannot repeat bytes that the first
  // object may have kept.
  WordMedia fresh(vocabulary);
  writeLessonArchive(b, 18, fresh);
  QVERIFY(!readAll(a).isEmpty());
  QVERIFY2(readAll(a) == readAll(b), "two runs wrote different archives");

  int error = 0;
  // The deleter closes the archive without writing, and it also runs when a failed check leaves
  // the test early.
  std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open(QFile::encodeName(a).constData(), ZIP_RDONLY, &error),
                                                     &zip_discard);
  QVERIFY(zip);
  // One entry for the folder and two for each of the 200 words, 401 in all.
  QCOMPARE(zip_get_num_entries(zip.get(), 0), zip_int64_t(1 + 2 * 200));
  // A zip entry stores local time without a zone, so the expected time is built with mktime, which
  // works in local time too. Month and time of day stay at zero, and -1 lets the library decide
  // about summer time.
  std::tm expected{};
  expected.tm_year = 120;
  expected.tm_mday = 1;
  expected.tm_isdst = -1;
  const time_t when = std::mktime(&expected);
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip.get(), 0); ++i) {
    zip_stat_t st;
    QCOMPARE(zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st), 0);
    QString expectedName = QStringLiteral("lesson18/");
    // Odd entries are pictures and even ones sounds. Entry 1 is 4251.png and entry 2 is 4251.mp3,
    // since (2 - 1) / 2 is 0; entry 3 is 4252.png, and entry 400 is 4251 + 199 = 4450.mp3.
    if (i > 0)
      expectedName +=
          QStringLiteral("%1.%2").arg(4251 + (i - 1) / 2).arg(i % 2 ? QStringLiteral("png") : QStringLiteral("mp3"));
    QCOMPARE(QString::fromUtf8(st.name), expectedName);
    QCOMPARE(st.comp_method, zip_uint16_t(ZIP_CM_STORE));
    QCOMPARE(st.mtime, when);
  }

  // word 4251 takes the first of the two entries, 4252 the second
  auto entry = [&](const char* name) {
    // Reads one entry whole. It is used only for names that the loop above has found in the
    // archive, and st.size is the size of the unpacked content.
    zip_stat_t st;
    zip_stat(zip.get(), name, 0, &st);
    QByteArray bytes(qsizetype(st.size), '\0');
    zip_file_t* file = zip_fopen(zip.get(), name, 0);
    zip_fread(file, bytes.data(), st.size);
    zip_fclose(file);
    return bytes;
  };
  QCOMPARE(entry("lesson18/4251.png"), encodePng(renderWordPicture(vocabulary[0].word), 0));
  QCOMPARE(entry("lesson18/4252.png"), encodePng(renderWordPicture(vocabulary[1].word), 0));
  // Word 4253 comes round to the first entry again: (4253 - 1) % 2 is 0, as for 4251.
  QCOMPARE(entry("lesson18/4253.png"), entry("lesson18/4251.png"));
  QCOMPARE(entry("lesson18/4252.mp3"), media.sound(4252));
  // The two words must sound different, or a mix-up between entries would pass unseen.
  QVERIFY(entry("lesson18/4251.mp3") != entry("lesson18/4252.mp3"));
}

// Lesson 1's folder: exactly 1..250, each word's picture and sound.
void ContentTests::lessonFolder() {
  QTemporaryDir dir;
  const std::vector<VocabularyEntry> vocabulary = readVocabulary(fixtureVocabulary(dir));
  WordMedia media(vocabulary);
  // Neither assets nor lesson1 exists yet, so the writer has to make the whole path.
  const QString folder = dir.filePath(QStringLiteral("assets/lesson1"));
  writeLessonFolder(folder, 1, media);
  QStringList expected;
  for (int n = 1; n <= 250; ++n) expected << QStringLiteral("%1.mp3").arg(n) << QStringLiteral("%1.png").arg(n);
  QStringList files = QDir(folder).entryList(QDir::Files);
  // Both lists are sorted by the same plain string order, in which 10.mp3 comes before 2.mp3; the
  // order in which the names were built or listed then does not matter.
  files.sort();
  expected.sort();
  QCOMPARE(files, expected);
  QCOMPARE(QImage(QDir(folder).filePath(QStringLiteral("250.png"))).size(), QSize(880, 460));
  // Word 3 takes the same entry as word 1, as (3 - 1) % 2 is 0, so its file must hold the sound of
  // word 1.
  QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("3.mp3"))), media.sound(1));
}

// Each picture at each scale has its exact pixel size; the background and
// the splash cover every pixel; drawing is repeatable.
void ContentTests::artworkPictures() {
  QTemporaryDir dir;
  artwork::writeArtwork(dir.path());
  for (const artwork::Picture& picture : artwork::pictures()) {
    for (const auto& [scale, suffix] : {std::pair{1, ""}, std::pair{2, "@2x"}, std::pair{4, "@4x"}}) {
      const QString path =
          dir.filePath(QString::fromUtf8(picture.name) + QString::fromUtf8(suffix) + QStringLiteral(".png"));
      const QImage image(path);
      QVERIFY2(!image.isNull(), qPrintable(path));
      // The size in the table is in units and may be fractional; it is scaled first and rounded to
      // whole pixels afterwards.
      QCOMPARE(image.size(), (picture.size * scale).toSize());
    }
  }
  for (const char* name : {"assets/images/bg", "assets/images/Default"}) {
    // Names are compared by their characters, as two equal C strings may have different addresses.
    // The search takes begin() and end() from separate calls, so pictures() must return the same
    // container each time.
    const auto it = std::find_if(artwork::pictures().begin(), artwork::pictures().end(),
                                 [&](const artwork::Picture& p) { return qstrcmp(p.name, name) == 0; });
    QVERIFY2(it != artwork::pictures().end(), name);
    const QImage image = artwork::renderPicture(*it, 1).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) != 255)
          QFAIL(qPrintable(QStringLiteral("%1: pixel %2,%3 is not opaque").arg(QString::fromUtf8(name)).arg(x).arg(y)));
    // The picture is drawn again here and must encode to the very bytes that writeArtwork has put
    // in the file.
    QCOMPARE(encodePng(artwork::renderPicture(*it, 2)),
             readAll(dir.filePath(QString::fromUtf8(name) + QStringLiteral("@2x.png"))));
  }
}

// The pictures of the screens, at the paths and sizes the screens ask for:
// each written in the three scales with its exact pixel size and named once in
// the table; the icons that the app tints hold nothing but greys (white where
// they are full), round pictures leave their corners clear, the avatar mask is
// opaque white in the middle, and no two part or surah plaques are alike.
void ContentTests::screenArtwork() {
  // The kind selects the extra checks: Tinted pictures must be grey with some full white, Round
  // ones must have clear corners, and a Mask needs clear corners and a white middle. Coloured ones
  // get only the checks that all pictures share.
  enum Kind { Coloured, Round, Tinted, Mask };
  struct Expected {
    QString name;
    QSize size;
    Kind kind;
  };
  // Sizes are those of the base picture; the @2x and @4x files must be exactly two and four times
  // as large.
  QList<Expected> expected = {
      {"assets/images/MainMenuScreen/menu-btn", {93, 93}, Round},
      {"assets/images/MainMenuScreen/menu-btn-outline", {103, 103}, Round},
      {"assets/images/MenuPanel/leftPanel_bookmark", {14, 15}, Tinted},
      {"assets/images/MenuPanel/leftPanel_setting", {17, 17}, Tinted},
      {"assets/images/brisvane", {22, 22}, Coloured},
      {"assets/images/lesson_btn", {66, 66}, Round},
      {"assets/images/chapter_btn", {66, 66}, Round},
      {"assets/images/lesson_btn_outline", {74, 74}, Round},
      {"assets/images/progressBar/back", {37, 74}, Coloured},
      {"assets/images/progressBar/left", {37, 74}, Coloured},
      {"assets/images/progressBar/right", {37, 74}, Coloured},
      {"assets/images/card", {294, 199}, Coloured},
      {"assets/images/question-circal", {69, 69}, Round},
      {"assets/images/share-icon", {32, 32}, Tinted},
      {"assets/images/sound-icon", {26, 23}, Tinted},
      {"assets/images/arrow", {10, 11}, Coloured},
      {"assets/images/avatarFront", {118, 118}, Round},
      {"assets/masks/avatarMask", {118, 118}, Mask},
      {"assets/images/LoginScene/defaultAvatar", {118, 118}, Round},
      {"assets/images/progressBar/timer/back", {25, 50}, Tinted},
      {"assets/images/progressBar/timer/left", {25, 50}, Tinted},
      {"assets/images/progressBar/timer/right", {25, 50}, Tinted},
      {"assets/images/lesson_btn_outlineR", {60, 60}, Round},
  };
  for (int n = 1; n <= 30; ++n) expected.append({QStringLiteral("assets/images/parahs/%1").arg(n), {96, 57}, Coloured});
  for (int n = 1; n <= 114; ++n)
    expected.append({QStringLiteral("assets/images/surahs/%1").arg(n), {96, 57}, Coloured});

  QTemporaryDir dir;
  artwork::writeArtwork(dir.path());
  QSet<QByteArray> distinct;  // the plaques
  for (const Expected& e : expected) {
    // A name that stood twice in the table would write two pictures to one path, and the later
    // would replace the earlier unnoticed; a missing name gives 0 here.
    const auto named = std::count_if(artwork::pictures().begin(), artwork::pictures().end(),
                                     [&](const artwork::Picture& p) { return e.name == QString::fromUtf8(p.name); });
    QVERIFY2(named == 1, qPrintable(QStringLiteral("%1 is in the table %2 times").arg(e.name).arg(named)));
    for (const auto& [scale, suffix] : {std::pair{1, ""}, std::pair{2, "@2x"}, std::pair{4, "@4x"}}) {
      const QString path = dir.filePath(e.name + QString::fromUtf8(suffix) + QStringLiteral(".png"));
      const QImage image(path);
      QVERIFY2(!image.isNull(), qPrintable(path));
      QCOMPARE(image.size(), e.size * scale);
    }
    const QString basePath = dir.filePath(e.name + QStringLiteral(".png"));
    const QImage image =
        QImage(dir.filePath(e.name + QStringLiteral("@2x.png"))).convertToFormat(QImage::Format_ARGB32);
    // The plaques are told apart by a hash of their base files. Two equal files give one hash, so
    // the set would end up smaller than the number of plaques.
    if (e.name.contains(QLatin1String("/parahs/")) || e.name.contains(QLatin1String("/surahs/")))
      distinct.insert(QCryptographicHash::hash(readAll(basePath), QCryptographicHash::Sha1));
    QVERIFY2(inkBox(image).isValid(), qPrintable(e.name + QStringLiteral(" is empty")));
    if (e.kind == Tinted) {
      int white = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QRgb p = image.pixel(x, y);
          // A difference of 1 between the channels still counts as grey, which leaves room for
          // rounding in partly clear pixels.
          if (qAlpha(p) > 0 && (std::abs(qRed(p) - qGreen(p)) > 1 || std::abs(qGreen(p) - qBlue(p)) > 1))
            QFAIL(qPrintable(QStringLiteral("%1: pixel %2,%3 is coloured").arg(e.name).arg(x).arg(y)));
          white += qAlpha(p) == 255 && qRed(p) >= 250;
        }
      QVERIFY2(white > 0, qPrintable(e.name + QStringLiteral(" has no white")));
    }
    if (e.kind == Round || e.kind == Mask) {
      // the corner squares outside the inscribed circle
      const int w = image.width(), h = image.height(), edge = w / 8;
      // The squares measure an eighth of the width and lie outside the circle. At 186 pixels the
      // edge is 23, so the square's inner corner is 70 pixels from the centre both ways, about 99
      // in a straight line, while the radius is 93.
      for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x)
          for (const QPoint& p :
               {QPoint(x, y), QPoint(w - 1 - x, y), QPoint(x, h - 1 - y), QPoint(w - 1 - x, h - 1 - y)})
            if (qAlpha(image.pixel(p)) != 0)
              QFAIL(
                  qPrintable(QStringLiteral("%1: corner pixel %2,%3 is not clear").arg(e.name).arg(p.x()).arg(p.y())));
    }
    if (e.kind == Mask) {
      // The second point lies in the middle column a tenth of the height from the top, row 23 of
      // 236. It shows that the white reaches close to the rim and is not just a spot in the
      // centre.
      QCOMPARE(image.pixel(image.width() / 2, image.height() / 2), qRgba(255, 255, 255, 255));
      QCOMPARE(image.pixel(image.width() / 2, image.height() / 10), qRgba(255, 255, 255, 255));
    }
  }
  QCOMPARE(distinct.size(), 30 + 114);
}

// The word cards' pictures of the common words, as the program writes them:
// CommonWords/<ID> for every row of the table, each in the three scales of
// 440 x 230 units; white on clear for the app's tint; the @2x picture has the
// very cover of the lesson word picture of the row's Arabic; as many
// different pictures as different words; a second run writes the same bytes.
void ContentTests::commonWordPictures() {
  const QString table = QDir(QStringLiteral(VARNELLE_TEST_CONTENT_DIR)).filePath(QStringLiteral("common_words.tsv"));
  // The ids of the pictures are row positions: picture n belongs to words[n - 1], so the order of
  // the rows in the table matters.
  const std::vector<CommonWord> words = readCommonWords(table);
  QCOMPARE(int(words.size()), 344);
  fonts::loadFonts();  // for the lesson pictures drawn here
  QTemporaryDir dir;
  // The program is a process of its own and gets only the table and the target folder, so nothing
  // set up in this test can help it.
  QCOMPARE(generate({QStringLiteral("common-words"), table, dir.path()}), 0);
  const QDir folder(dir.filePath(QStringLiteral("assets/images/CommonWords")));
  auto file = [&](int n, const char* suffix) {
    return folder.filePath(QStringLiteral("%1%2.png").arg(n).arg(QString::fromUtf8(suffix)));
  };
  QStringList expected;
  for (int n = 1; n <= 344; ++n)
    for (const char* suffix : {"", "@2x", "@4x"}) expected << QFileInfo(file(n, suffix)).fileName();
  QStringList names = folder.entryList(QDir::Files);
  names.sort();
  expected.sort();
  // Equal lists mean that no picture is missing and that the folder holds nothing else, so the
  // loops below can open every name.
  QCOMPARE(names, expected);

  QSet<QString> texts;
  QSet<QByteArray> pictures;
  for (int n = 1; n <= 344; ++n) {
    for (const auto& [scale, suffix] : {std::pair{1, ""}, std::pair{2, "@2x"}, std::pair{4, "@4x"}}) {
      const QImage image(file(n, suffix));
      QCOMPARE(image.size(), QSize(440, 230) * scale);
      // The least number of opaque pixels grows with the area: 200 at scale 1, 800 at 2 and 3200
      // at 4.
      QVERIFY2(whiteOnly(image, 200 * scale * scale),
               qPrintable(file(n, suffix) + QStringLiteral(" is not a white word")));
    }
    // The lesson picture is read as one byte of cover per pixel, the layout that Format_Alpha8
    // gives the @2x file. Both are 880 x 460, so the rows can be compared byte by byte; only the
    // width is compared, as a scan line may have padding after it.
    const QImage cover = renderWordPicture(words[n - 1].arabic);
    const QImage twice = QImage(file(n, "@2x")).convertToFormat(QImage::Format_Alpha8);
    for (int y = 0; y < cover.height(); ++y)
      if (std::memcmp(twice.constScanLine(y), cover.constScanLine(y), std::size_t(cover.width())) != 0)
        QFAIL(qPrintable(QStringLiteral("%1: line %2 is not the lesson picture's").arg(file(n, "@2x")).arg(y)));
    texts.insert(words[n - 1].arabic);
    pictures.insert(QCryptographicHash::hash(readAll(file(n, "")), QCryptographicHash::Sha1));
  }
  // Some Arabic words may stand in several rows, so fewer than 344 different texts are allowed,
  // but not so few that the next comparison means little.
  QVERIFY(texts.size() > 300);
  // Equal counts mean that a repeated word gives the same picture each time and that different
  // words do not share one.
  QCOMPARE(pictures.size(), texts.size());

  QTemporaryDir again;
  // The second set is drawn inside this process by the library function, not by the program, so
  // the bytes must not depend on which of the two does the work.
  artwork::writeCommonWordPictures(again.path(), table);
  for (int n = 1; n <= 344; ++n)
    for (const char* suffix : {"", "@2x", "@4x"}) {
      const QString other =
          QDir(again.path())
              .filePath(QStringLiteral("assets/images/CommonWords/%1%2.png").arg(n).arg(QString::fromUtf8(suffix)));
      if (readAll(other) != readAll(file(n, suffix)))
        QFAIL(qPrintable(QStringLiteral("picture %1%2 differs from run to run").arg(n).arg(QString::fromUtf8(suffix))));
    }
}

void ContentTests::commonWordInk_data() {
  QTest::addColumn<QString>("arabic");
  QTest::newRow("one word") << QStringLiteral(u"واحد");
  QTest::newRow("two letters") << QStringLiteral(u"يد");
  QTest::newRow("two words") << QStringLiteral(u"ضوء الشمس");
  QTest::newRow("three words") << QStringLiteral(u"السلام عليكم ورحمة الله");
}

// A common word's ink, large and centred within the margins of a lesson word
// picture at 2 pixels per unit, is half that size in the base picture and
// twice it in the @4x one, at the same place.
void ContentTests::commonWordInk() {
  QFETCH(QString, arabic);
  fonts::loadFonts();
  const QRect middle = inkBox(artwork::renderCommonWordPicture(arabic, 2));
  // The same limits as in wordPicture: a margin of 20 pixels in a picture of 880 x 460, and a
  // centre within 3 pixels of 440,230.
  QVERIFY(middle.left() >= 20 && middle.top() >= 20 && middle.right() <= 859 && middle.bottom() <= 439);
  QVERIFY(std::abs(middle.center().x() - 440) <= 3 && std::abs(middle.center().y() - 230) <= 3);
  // The height asked for is 160, less than the 200 of wordPicture, whose words carry vowel marks;
  // the words here have none.
  QVERIFY2(middle.width() >= 500 || middle.height() >= 160,
           qPrintable(QStringLiteral("the word's ink is only %1 x %2").arg(middle.width()).arg(middle.height())));
  // The factor is the scale divided by the 2 of the middle picture. Ink at x 100 and 600 wide
  // there should be at x 50 and 300 wide at scale 1, and at x 200 and 1200 wide at scale 4.
  for (const auto& [scale, factor] : {std::pair{1, 0.5}, std::pair{4, 2.0}}) {
    const QRect box = inkBox(artwork::renderCommonWordPicture(arabic, scale));
    const QRectF expected(middle.x() * factor, middle.y() * factor, middle.width() * factor, middle.height() * factor);
    // Smoothed edges fall on whole pixels differently at each scale. A position may be off by 2,
    // while width and height, which collect the error of both ends, may be off by 3.
    QVERIFY2(std::abs(box.x() - expected.x()) <= 2 && std::abs(box.y() - expected.y()) <= 2 &&
                 std::abs(box.width() - expected.width()) <= 3 && std::abs(box.height() - expected.height()) <= 3,
             qPrintable(QStringLiteral("ink %1,%2 %3x%4 at %5 pixels per unit; at 2: %6,%7 %8x%9")
                            .arg(box.x())
                            .arg(box.y())
                            .arg(box.width())
                            .arg(box.height())
                            .arg(scale)
                            .arg(middle.x())
                            .arg(middle.y())
                            .arg(middle.width())
                            .arg(middle.height())));
  }
}

// The checks find what is wrong in a table: each case changes one line of
// the shipped tables and names the problem that must be reported.
void ContentTests::contentChecks_data() {
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("oldLine");  // regular expression of the line to change; empty: append
  QTest::addColumn<QString>("newLine");  // empty: remove the line
  QTest::addColumn<QString>("problem");

  // With no table named nothing is changed, and an empty problem means that the checks must report
  // nothing.
  QTest::newRow("shipped tables pass") << QString() << QString() << QString() << QString();
  QTest::newRow("a word of category 13 missing") << "common_words.tsv"
                                                 << "^13\t.*"
                                                 << ""
                                                 << "category 13 has 23 words";
  // The first row of category 2 turns into one of category 26 and stays where it is, ahead of the
  // other rows of category 2.
  QTest::newRow("category order broken") << "common_words.tsv"
                                         << "^2\t.*"
                                         << "26\t\u0645\u0646\u0632\u0644\tdestination\t\u0648\u062c\u0647\u0629"
                                         << "not in category order";
  // The expression finds the first row whose Urdu field is empty. Once it is filled the count in
  // the message is 0, so the check expects a certain number of such rows and complains about too
  // few as well.
  QTest::newRow("the empty Urdu meaning filled") << "common_words.tsv"
                                                 << "^(\\d+)\t\t(.*)$"
                                                 << "\\1\t\u0645\u0648\u0628\u0627\u0626\u0644\t\\2"
                                                 << "0 words without an Urdu meaning";
  QTest::newRow("English in the Urdu column") << "common_words.tsv"
                                              << "^1\t[^\t]+\t(.*)$"
                                              << "1\tone\t\\1"
                                              << "is not in Urdu script";
  // The tab at the end is kept, so the row still has four fields and the report is about the empty
  // Arabic word, not about the number of fields.
  QTest::newRow("a word without its Arabic") << "common_words.tsv"
                                             << "^3\t([^\t]*\t[^\t]*)\t.*$"
                                             << "3\t\\1\t"
                                             << "no Arabic word for";
  QTest::newRow("the Urdu word in the Arabic column") << "common_words.tsv"
                                                      << "^21\t(\\S+)\tbook\t.*$"
                                                      << "21\t\\1\tbook\t\\1"
                                                      << "is not in Arabic script";
  QTest::newRow("English in the Arabic column") << "common_words.tsv"
                                                << "^5\t([^\t]+)\tred\t.*$"
                                                << "5\t\\1\tred\tred"
                                                << "is not in Arabic script";
  // Marks are judged over the whole column: a single marked word among 344 unmarked ones is
  // reported.
  QTest::newRow("vowel marks on one word only") << "common_words.tsv"
                                                << "^1\t([^\t]+)\tone\t.*$"
                                                << "1\t\\1\tone\t\u0648\u064e\u0627\u062d\u0650\u062f"
                                                << "1 of 344 Arabic words have vowel marks";
  QTest::newRow("the table without its Arabic column") << "common_words.tsv"
                                                       << "^category\t.*"
                                                       << "category\turdu\tenglish"
                                                       << "header must be";
  QTest::newRow("a category without its Urdu title") << "common_categories.tsv"
                                                     << "^3\t(.*)\t.*$"
                                                     << "3\t\\1\t"
                                                     << "is not in Urdu script";
  QTest::newRow("category ids out of step") << "common_categories.tsv"
                                            << "^5\t(.*)$"
                                            << "6\t\\1"
                                            << "id 6, expected 5";
  // The added word has no vowel marks, so it counts as a repeat only if the check leaves marks out
  // of the comparison.
  QTest::newRow("a word again without its vowel marks") << "vocabulary.tsv"
                                                        << ""
                                                        << "\u0643\u062a\u0627\u0628\tbook\t\u06a9\u062a\u0627\u0628"
                                                        << "comes twice";
  // The columns are word, English, Urdu; this row has the Urdu text in the English place and the
  // other way round.
  QTest::newRow("meanings swapped") << "vocabulary.tsv"
                                    << ""
                                    << "\u0633\u0650\u0631\u0651\t\u0631\u0627\u0632\tsecret"
                                    << "is not plain English";
  QTest::newRow("an empty meaning") << "vocabulary.tsv"
                                    << ""
                                    << "\u062d\u064e\u062c\u064e\u0631\tstone\t"
                                    << "must be filled";
  QTest::newRow("wrong header") << "vocabulary.tsv"
                                << "^word\t.*"
                                << "arabic\tenglish\turdu"
                                << "header must be";
}

void ContentTests::contentChecks() {
  QFETCH(QString, table);
  QFETCH(QString, oldLine);
  QFETCH(QString, newLine);
  QFETCH(QString, problem);

  QTemporaryDir dir;
  copyTablesChanging(
      dir,
      {QStringLiteral("common_categories.tsv"), QStringLiteral("common_words.tsv"), QStringLiteral("vocabulary.tsv")},
      table, oldLine, newLine);
  // A failed check inside the helper ends only the helper, so the test must stop here or it would
  // judge tables that were not changed.
  if (QTest::currentTestFailed()) return;
  const QStringList problems = checkContent(dir.path());
  if (problem.isEmpty()) {
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  } else {
    // One change can lead to several reports, so the expected text has to be somewhere among them;
    // other reports do not fail the test.
    QVERIFY2(problems.join(QLatin1Char('\n')).contains(problem), qPrintable(problems.join(QLatin1Char('\n'))));
  }
}

// The two tables the app carries are read by the app's parser, strictly, both
// by the build step and by the app: a malformed row is an error naming its
// file and line, and the generator's app-tables step fails on it.
void ContentTests::appTables_data() {
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("oldLine");  // regular expression of the line to change
  QTest::addColumn<QString>("newLine");
  QTest::addColumn<QString>("error");  // empty: the tables read

  QTest::newRow("shipped tables") << QString() << QString() << QString() << QString();
  QTest::newRow("a word with a field too few") << "common_words.tsv"
                                               << "^1\t([^\t]*)\tone\t.*$"
                                               << "1\t\\1\tone"
                                               << "3 fields, expected 4";
  // The end of the replacement reads as group 2, a tab and the word extra, which makes the fifth
  // field.
  QTest::newRow("a word with a field too many") << "common_words.tsv"
                                                << "^1\t([^\t]*)\tone\t(.*)$"
                                                << "1\t\\1\tone\t\\2\textra"
                                                << "5 fields, expected 4";
  QTest::newRow("a word without its category number") << "common_words.tsv"
                                                      << "^1\t([^\t]*)\tone\t(.*)$"
                                                      << "one\t\\1\tone\t\\2"
                                                      << "needs its category";
  // The header gives way to a row that would be valid further down, so the error can only come
  // from the missing header.
  QTest::newRow("a words table without its header") << "common_words.tsv"
                                                    << "^category\t.*$"
                                                    << "1\t\u0627\tone\t\u0627"
                                                    << "header must be";
  QTest::newRow("a category with a field too few") << "common_categories.tsv"
                                                   << "^2\t(\\w+)\t.*$"
                                                   << "2\t\\1"
                                                   << "2 fields, expected 3";
  QTest::newRow("a category without its id number") << "common_categories.tsv"
                                                    << "^2\t(.*)$"
                                                    << "two\t\\1"
                                                    << "needs its id";
  // Unlike the row two cases above, this one ends in a tab. It has three fields, the last of them
  // empty, and so passes the field count and must fail on the missing title.
  QTest::newRow("a category without its Urdu title") << "common_categories.tsv"
                                                     << "^2\t(\\w+)\t.*$"
                                                     << "2\t\\1\t"
                                                     << "needs its id and both its titles";
}

void ContentTests::appTables() {
  QFETCH(QString, table);
  QFETCH(QString, oldLine);
  QFETCH(QString, newLine);
  QFETCH(QString, error);

  QTemporaryDir dir;
  int changedLine = 0;
  copyTablesChanging(dir, {QStringLiteral("common_categories.tsv"), QStringLiteral("common_words.tsv")}, table, oldLine,
                     newLine, &changedLine);
  if (QTest::currentTestFailed()) return;

  QString thrown;
  try {
    // A failing table throws out of the block, and the tables after it are not read. That is
    // enough, since each case changes only one table.
    QCOMPARE(int(readCommonWords(dir.filePath(QStringLiteral("common_words.tsv"))).size()), 344);
    QCOMPARE(int(readCommonCategories(dir.filePath(QStringLiteral("common_categories.tsv"))).size()), 26);
  } catch (const ContentError& e) {
    thrown = QString::fromUtf8(e.what());
  }
  // The program runs on the same folder even when the parser has already thrown, because each case
  // must show what both of them do.
  const int exitCode = generate({QStringLiteral("app-tables"), dir.path()});
  if (error.isEmpty()) {
    QVERIFY2(thrown.isEmpty(), qPrintable(thrown));
    QCOMPARE(exitCode, 0);
  } else {
    QVERIFY2(thrown.contains(error), qPrintable(thrown));
    QVERIFY2(thrown.contains(QStringLiteral("%1:%2: ").arg(table).arg(changedLine)), qPrintable(thrown));
    // The code must be exactly 1. A crash or a timeout gives -1 from generate and does not pass
    // for an orderly refusal.
    QCOMPARE(exitCode, 1);
  }
}

// The macro supplies main, which makes the application object and runs the slots. The moc file is
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(ContentTests)
#include "content_tests.moc"
