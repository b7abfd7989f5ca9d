// The word numbering: lessons, absolute chapters, positions, lesson-local ids and global
// word numbers, at every boundary and over all 6,850 words.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "utilities/wordNumbering.h"

using namespace varnelle::words;

// The expected numbers are written out by hand instead of computed, so the header is checked
// against something other than itself. Only everyWordRoundTrips() compares the conversions with
// one another alone.
class WordsTest : public QObject {
  Q_OBJECT

 private slots:
  void placeOfAWord_data() {
    // Lessons 1 to 17 have ten chapters of 25 words, 17 * 250 = 4250 in all; lessons 18 to 30 have
    // ten of 20, 13 * 200 = 2600, which makes 6850. Word 4270 is thus 4270 - 4250 = 20th in lesson
    // 18 and ends its first chapter, 171.
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("lesson");
    QTest::addColumn<int>("chapter");  // absolute
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("localId");
    QTest::newRow("first word") << 1 << 1 << 1 << 1 << 1;
    QTest::newRow("end of chapter 1") << 25 << 1 << 1 << 25 << 25;
    QTest::newRow("start of chapter 2") << 26 << 1 << 2 << 1 << 26;
    QTest::newRow("end of lesson 1") << 250 << 1 << 10 << 25 << 250;
    QTest::newRow("start of lesson 2") << 251 << 2 << 11 << 1 << 1;
    QTest::newRow("end of lesson 17") << 4250 << 17 << 170 << 25 << 250;
    QTest::newRow("start of lesson 18") << 4251 << 18 << 171 << 1 << 1;
    QTest::newRow("end of chapter 171") << 4270 << 18 << 171 << 20 << 20;
    QTest::newRow("start of chapter 172") << 4271 << 18 << 172 << 1 << 21;
    QTest::newRow("end of lesson 18") << 4450 << 18 << 180 << 20 << 200;
    QTest::newRow("start of lesson 19") << 4451 << 19 << 181 << 1 << 1;
    QTest::newRow("last word") << 6850 << 30 << 300 << 20 << 200;
  }
  void placeOfAWord() {
    QFETCH(int, n);
    QFETCH(int, lesson);
    QFETCH(int, chapter);
    QFETCH(int, position);
    QFETCH(int, localId);
    const Place p = placeOf(n);
    QCOMPARE(p.lesson, lesson);
    QCOMPARE(p.absoluteChapter, chapter);
    QCOMPARE(p.position, position);
    QCOMPARE(p.localId, localId);
    // From here on the way back: the parts must lead to the same word, chapter and lesson again.
    QCOMPARE(globalNumber(lesson, localId), n);
    QCOMPARE(lessonOfChapter(chapter), lesson);
    // The full name is needed because the fetched variable localId hides the function of that
    // name.
    QCOMPARE(varnelle::words::localId(lesson, chapterInLesson(chapter), position), localId);
  }

  void lessonsAndChapters_data() {
    // Lessons 17 and 18 stand on either side of the change from 25 to 20 words a chapter; 1 and 30
    // are the ends.
    QTest::addColumn<int>("lesson");
    QTest::addColumn<int>("perChapter");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("1") << 1 << 25 << 1 << 250;
    QTest::newRow("17") << 17 << 25 << 4001 << 4250;
    QTest::newRow("18") << 18 << 20 << 4251 << 4450;
    QTest::newRow("30") << 30 << 20 << 6651 << 6850;
  }
  void lessonsAndChapters() {
    QFETCH(int, lesson);
    QFETCH(int, perChapter);
    QFETCH(int, first);
    QFETCH(int, last);
    QCOMPARE(wordsPerChapter(lesson), perChapter);
    QCOMPARE(wordsInLesson(lesson), 10 * perChapter);
    QCOMPARE(firstWord(lesson), first);
    QCOMPARE(lastWord(lesson), last);
    // Checks the first and the last chapter of the lesson, 171 and 180 for lesson 18, so a size
    // that changes a chapter too early or too late shows.
    QCOMPARE(wordsInChapter(absoluteChapter(lesson, 1)), perChapter);
    QCOMPARE(wordsInChapter(absoluteChapter(lesson, 10)), perChapter);
    QCOMPARE(chapterInLesson(absoluteChapter(lesson, 10)), 10);
  }

  // Every word, forward and back: the conversions agree with one another.
  void everyWordRoundTrips() {
    // Starting from 0 sends word 1 into the else branch below, which then demands chapter 1 and
    // position 1.
    int previousChapter = 0, previousPosition = 0;
    for (int n = 1; n <= kWords; ++n) {
      const Place p = placeOf(n);
      QVERIFY(p.position >= 1 && p.position <= wordsInChapter(p.absoluteChapter));
      QCOMPARE(globalNumber(p.lesson, localId(p.lesson, chapterInLesson(p.absoluteChapter), p.position)), n);
      QCOMPARE(lessonOfChapter(p.absoluteChapter), p.lesson);
      // Positions run 1..K within a chapter, chapters one after another.
      if (p.absoluteChapter == previousChapter) {
        QCOMPARE(p.position, previousPosition + 1);
      } else {
        // A new chapter must be the very next one, so none is skipped and none comes back.
        QCOMPARE(p.absoluteChapter, previousChapter + 1);
        QCOMPARE(p.position, 1);
      }
      previousChapter = p.absoluteChapter;
      previousPosition = p.position;
    }
    // Without this a walk that ended in an earlier chapter would pass.
    QCOMPARE(previousChapter, kChapters);
    QCOMPARE(lastWord(kLessons), kWords);
  }

  void tablesAndFiles() {
    // Table names pad the lesson to two digits, while the folders below do not.
    QCOMPARE(lessonTable(1), QString("Lesson01"));
    QCOMPARE(lessonTable(9), QString("Lesson09"));
    QCOMPARE(lessonTable(10), QString("Lesson10"));
    QCOMPARE(lessonTable(30), QString("Lesson30"));
    // Files are named by the global number: word 251 is the first of lesson 2, yet its file is
    // 251. Lesson 1 alone has the assets/ prefix here, matching wordFileInResources(), which turns
    // false after word 250.
    QCOMPARE(wordFile(250, "png"), QString("assets/lesson1/250.png"));
    QCOMPARE(wordFile(251, "mp3"), QString("lesson2/251.mp3"));
    QCOMPARE(wordFile(4450, "png"), QString("lesson18/4450.png"));
    QCOMPARE(wordFile(6850, "mp3"), QString("lesson30/6850.mp3"));
    QVERIFY(wordFileInResources(250));
    QVERIFY(!wordFileInResources(251));
  }

  // The cloud code runs in Node and keeps its own copy of the chapters' sizes (it checks
  // the word positions a match is played on); it must agree with this header everywhere.
  void backendAgreesOnEveryChapter() {
    // The result is empty when node is not on the PATH, and the test then fails rather than being
    // skipped.
    const QString node = QStandardPaths::findExecutable("node");
    QVERIFY2(!node.isEmpty(), "node is needed to run the cloud code's numbering");
    const QString module = qEnvironmentVariable("VARNELLE_SOURCE_DIR") + "/backend/cloud/numbering.js";
    QVERIFY2(QFile::exists(module), qPrintable(module));
    QProcess p;
    // With -e, node puts the first extra argument at process.argv[1], so the module's path is 1
    // and the chapter count 2. Arguments arrive as strings, hence Number().
    p.start(node, {"-e",
                   "const n = require(process.argv[1]);"
                   "const words = [];"
                   "for (let c = 1; c <= Number(process.argv[2]); ++c) words.push(n.wordsInChapter(c));"
                   "console.log(JSON.stringify({ chapters: n.CHAPTERS, words }));",
                   module, QString::number(kChapters)});
    // False both when node does not start and when it takes longer than 30 seconds.
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QJsonObject reply = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    // toInt() gives 0 for a missing value, so output that is not the expected JSON fails here.
    QCOMPARE(reply.value("chapters").toInt(), kChapters);
    const QJsonArray backend = reply.value("words").toArray();
    // Must hold before the loop, which reads chapter c at index c - 1.
    QCOMPARE(backend.size(), kChapters);
    for (int c = 1; c <= kChapters; ++c) {
      QVERIFY2(backend.at(c - 1).toInt() == wordsInChapter(c),
               qPrintable(QString("chapter %1: the backend says %2 words, the app %3")
                              .arg(c)
                              .arg(backend.at(c - 1).toInt())
                              .arg(wordsInChapter(c))));
      // Ties the header's two ways to a chapter's size together, by chapter and by lesson.
      QCOMPARE(wordsInChapter(c), wordsPerChapter(lessonOfChapter(c)));
    }
  }
};

// No application object is needed: waitForFinished() blocks without an event loop.
QTEST_APPLESS_MAIN(WordsTest)
#include "test_words.moc"
