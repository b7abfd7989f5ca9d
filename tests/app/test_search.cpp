// The search over the lessons on the device and the single word card: the whole-word
// filter over lesson tables, the rows and their numbering, the return with the text,
// the bookmark toggle, the sound and texts that are nothing but text to the filter.
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "app.h"
#include "config.h"
#include "modules/lessonDownloads.h"
#include "modules/wordLookup.h"
#include "platform/composer.h"
#include "platform/media.h"
#include "platform/network.h"
#include "screens/Search.h"
#include "screens/SearchWord.h"
#include "study_fixtures.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "utilities/dbBootstrap.h"
#include "utilities/updateData.h"
#include "utilities/utilsData.h"
#include "utilities/wordNumbering.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
namespace fx = studyfixtures;
namespace words = varnelle::words;
namespace lookup = varnelle::wordLookup;

namespace {

// Gives a lesson's word an English meaning of its own, so that a search finds what the
// test put there and nothing of the demo vocabulary.
void setMeaning(int lesson, int id, const QString& meaning) {
  SQLite::Statement s(*app().db,
                      "UPDATE " + words::lessonTable(lesson).toStdString() + " SET ArabicMeaning = ? WHERE ID = ?");
  s.bind(1, meaning.toStdString());
  s.bind(2, id);
  QCOMPARE(s.exec(), 1);
}

varnelle::Search* openSearch(AppDriver& d, const QVariantMap& params = {}) {
  composer::gotoScene("Search", {.params = params});
  d.advance(400);
  return fx::scene<varnelle::Search>("Search");
}

void submit(AppDriver& d, varnelle::Search* s, const QString& text) {
  s->field()->setText(text);
  QTest::keyClick(s->field()->widget(), Qt::Key_Return);
  d.advance(300);
}

QStringList rowTexts(AppDriver& d) {
  QStringList out;
  for (DisplayObject* o : d.findAll([](DisplayObject* o) { return o->textContent().startsWith("Word "); }))
    out << o->textContent();
  return out;
}

int bookmarkRows(int number) {
  SQLite::Statement q(*app().db, "SELECT COUNT(*) FROM Bookmark WHERE CardID = ?");
  q.bind(1, number);
  q.executeStep();
  return q.getColumn(0).getInt();
}

// The whole-word rule as its description has it: q (ASCII letters without regard to case)
// starts the text or follows a blank, and ends it, precedes a blank or precedes ", ".
// The files of the word database that this process holds open.
int openHandlesOn(const QString& file) {
  const QString target = QFileInfo(file).canonicalFilePath();
  int n = 0;
  for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
    if (fd.symLinkTarget() == target) ++n;
  return n;
}

}  // namespace

class SearchTest : public QObject {
  Q_OBJECT

 private slots:
  void hitsOfLessonOneThenOfAPresentLesson() {
    AppDriver d;
    fx::startAtHome(d);
    fx::installLesson(d.documents(), 22, {3});
    // Lesson 5 holds the word too, but is not on the device.
    for (auto [lesson, id] : QList<QPair<int, int>>{{22, 45}, {1, 26}, {5, 1}, {1, 250}})
      setMeaning(lesson, id, "a quokka, seen");
    auto* s = openSearch(d);
    QVERIFY(s);
    submit(d, s, "quokka");
    QCOMPARE(rowTexts(d), (QStringList{"Word 1 Chapter 2", "Word 25 Chapter 10", "Word 5 Chapter 213"}));
    QCOMPARE(s->info()->alpha(), 0.0);

    // The card of lesson 22's id 45 is chapter 213's, and back brings the same hits.
    QVERIFY(d.tap(d.findText("Word 5 Chapter 213")));
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("SearchWord"));
    QVERIFY(d.findText("Chapter 213"));
    QVERIFY(d.findText("a quokka, seen"));
    d.advance(300);  // past the top bar's binding of the back key
    d.pressBack();
    d.advance(400);
    s = fx::scene<varnelle::Search>("Search");
    QVERIFY(s);
    QCOMPARE(s->field()->text(), QString("quokka"));
    QCOMPARE(rowTexts(d), (QStringList{"Word 1 Chapter 2", "Word 25 Chapter 10", "Word 5 Chapter 213"}));
  }

  void numberingAtTheLessonsEdges() {
    AppDriver d;
    fx::startAtHome(d);
    const QList<lookup::Hit> none;
    for (auto [lesson, id] : QList<QPair<int, int>>{{17, 250}, {18, 1}, {30, 200}}) setMeaning(lesson, id, "wombat");
    const QList<lookup::Hit> hits = lookup::searchLessons("wombat", {17, 18, 30});
    QCOMPARE(hits.size(), 3);
    QCOMPARE(QPair(hits[0].position, hits[0].chapter), QPair(25, 170));
    QCOMPARE(QPair(hits[1].position, hits[1].chapter), QPair(1, 171));
    QCOMPARE(QPair(hits[2].position, hits[2].chapter), QPair(20, 300));
  }

  void anEmptySubmitClearsTheList() {
    AppDriver d;
    fx::startAtHome(d);
    setMeaning(1, 3, "quokka");
    auto* s = openSearch(d);
    submit(d, s, "quokka");
    QCOMPARE(rowTexts(d).size(), 1);
    d.advance(300);
    submit(d, s, "");
    d.advance(300);
    QVERIFY(rowTexts(d).isEmpty());
    QCOMPARE(s->info()->alpha(), 1.0);
  }

  // Every typed character reaches the filter as bound text: nothing reaches the statement's
  // text, "%" and "_" are LIKE's wildcards, and nothing goes wrong with long or odd texts.
  void badInput_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hits");  // among the words the test set
    QTest::newRow("a percent sign alone: every meaning") << "%" << 5;
    QTest::newRow("an underscore alone: one-letter words") << "_" << 0;
    QTest::newRow("a word with a wildcard") << "quo%ka" << 0;
    QTest::newRow("a wildcard for the quote") << "o_clock" << 1;
    QTest::newRow("a wildcard for a word's end") << "und%" << 1;
    QTest::newRow("100% as written") << "100%" << 1;
    QTest::newRow("under_score as written") << "under_score" << 1;
    QTest::newRow("a quote") << "o'clock" << 1;
    QTest::newRow("a double quote") << "\"" << 0;
    QTest::newRow("SQL") << "x'); DROP TABLE Bookmark; --" << 0;
    QTest::newRow("a backslash") << "back\\slash" << 1;
    QTest::newRow("right-to-left text") << QString::fromUtf8("پانی") << 1;
    QTest::newRow("1,000 characters") << QString(1000, 'q') << 0;
    QTest::newRow("only spaces") << "   " << 0;
  }
  void badInput() {
    QFETCH(QString, text);
    QFETCH(int, hits);
    AppDriver d;
    fx::startAtHome(d);
    // The demo vocabulary holds none of these words.
    setMeaning(1, 11, "100% sure");
    setMeaning(1, 12, "under_score");
    setMeaning(1, 13, "o'clock");
    setMeaning(1, 14, "back\\slash");
    setMeaning(1, 15, QString::fromUtf8("پانی"));
    auto* s = openSearch(d);
    submit(d, s, text);
    int ours = 0;
    for (const lookup::Hit& h : s->hits())
      if (h.lesson == 1 && h.word.Id >= 11 && h.word.Id <= 15) ++ours;
    QCOMPARE(ours, hits);
    QCOMPARE(d.currentScene(), QString("Search"));
    QVERIFY(!varnelle::CustomPopUp::isOpen());
    // The tables are all still there.
    QVERIFY(app().db->tableExists("Bookmark"));
  }

  // The filter as the app runs it gives what the rule's six LIKE patterns give, run one by
  // one over texts at every edge of it: blanks and commas before and after, case, marks,
  // non-ASCII letters, wildcards, texts that are blanks or commas themselves.
  void theFilterKeepsToTheRule() {
    const QStringList texts{"word",
                            "Word",
                            "WORD word",
                            "a word",
                            "the word of",
                            "word, saying",
                            "the word, saying",
                            "words",
                            "sword",
                            "word.",
                            "word,",
                            "a word,",
                            "word,saying",
                            " word",
                            "word ",
                            "a  word",
                            "two  words",
                            "x, word",
                            "word , x",
                            "(word)",
                            QString::fromUtf8("Éclair"),
                            QString::fromUtf8("éclair au café"),
                            "100% sure",
                            "under_score",
                            "back\\slash",
                            "it's o'clock",
                            "",
                            "   ",
                            ", ",
                            "a, b",
                            "a,  b"};
    const QStringList queries{"word",
                              "WORD",
                              "a word",
                              "word,",
                              "word, saying",
                              "two  words",
                              " ",
                              "  ",
                              ",",
                              ", ",
                              "%",
                              "_",
                              "w_rd",
                              "wo%",
                              "%word",
                              "a%b",
                              "w%,",
                              "100%",
                              "under_score",
                              "back\\slash",
                              "o'clock",
                              QString::fromUtf8("éclair"),
                              QString::fromUtf8("ÉCLAIR"),
                              QString::fromUtf8("café")};
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, ArabicMeaning TEXT)");
    for (int i = 0; i < int(texts.size()); ++i) {
      SQLite::Statement ins(db, "INSERT INTO T VALUES (?, ?)");
      ins.bind(1, i);
      ins.bind(2, texts[i].toStdString());
      ins.exec();
    }
    db.exec("INSERT INTO T VALUES (1000, NULL)");
    SQLite::Statement q(db,
                        "SELECT ID FROM T WHERE " + lookup::wholeWordCondition("ArabicMeaning", 1) + " ORDER BY ID");
    SQLite::Statement rule(db,
                           "SELECT ID FROM T WHERE ArabicMeaning LIKE ?1 OR ArabicMeaning LIKE ?1 || ' %'"
                           " OR ArabicMeaning LIKE '% ' || ?1 || ' %' OR ArabicMeaning LIKE ?1 || ', %'"
                           " OR ArabicMeaning LIKE '% ' || ?1 || ', %' OR ArabicMeaning LIKE '% ' || ?1 ORDER BY ID");
    for (const QString& query : queries) {
      q.reset();
      lookup::bindWholeWord(q, 1, query);
      QStringList got, expected;
      while (q.executeStep()) got << texts.value(q.getColumn(0).getInt(), "NULL");
      rule.reset();
      rule.bind(1, query.toStdString());
      while (rule.executeStep()) expected << texts.value(rule.getColumn(0).getInt(), "NULL");
      QVERIFY2(got == expected,
               qPrintable(QString("[%1]: [%2] instead of [%3]").arg(query, got.join("|"), expected.join("|"))));
    }
  }

  // The search keeps its statement prepared; it goes with the database: closing it leaves
  // no file open, and the database opened again is searched as before.
  void theKeptStatementGoesWithTheDatabase() {
    AppDriver d;
    fx::startAtHome(d);
    setMeaning(1, 3, "quokka");
    QCOMPARE(lookup::search("quokka").size(), 1);
    const QString file = d.documents() + "/" + QFileInfo(QString::fromStdString(app().db->getFilename())).fileName();
    QVERIFY(openHandlesOn(file) > 0);
    varnelle::closeDatabase();
    QCOMPARE(openHandlesOn(file), 0);
    QVERIFY(lookup::search("quokka").isEmpty());
    varnelle::bootstrapDatabase();
    QVERIFY(app().db);
    setMeaning(1, 4, "quokka");
    // Searches for other texts reuse the statement as it was compiled.
    QVERIFY(lookup::search("wombat").isEmpty());
    QVERIFY(lookup::search("quokka, seen").isEmpty());
    const QList<lookup::Hit> hits = lookup::search("quokka");
    QCOMPARE(hits.size(), 2);
    QCOMPARE(hits[1].word.Id, 4);
    int compiledAgain = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(app().db->getHandle(), nullptr); st;
         st = sqlite3_next_stmt(app().db->getHandle(), st))
      compiledAgain += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
    QCOMPARE(compiledAgain, 0);
  }

  // The lessons on the device are looked at once a visit; a lesson put there while the
  // screen is away is searched at the next visit, one downloaded during a visit at once.
  void lessonsThatArriveAreSearched() {
    AppDriver d;
    fx::startAtHome(d);
    for (auto [lesson, id] : QList<QPair<int, int>>{{1, 26}, {22, 45}, {2, 7}}) setMeaning(lesson, id, "wombat");
    auto* s = openSearch(d);
    submit(d, s, "wombat");
    QCOMPARE(rowTexts(d), QStringList{"Word 1 Chapter 2"});

    fx::installLesson(d.documents(), 22, {3});
    composer::gotoScene("MainMenu");
    d.advance(400);
    s = openSearch(d);
    submit(d, s, "wombat");
    QCOMPARE(rowTexts(d), (QStringList{"Word 1 Chapter 2", "Word 5 Chapter 213"}));

    // Lesson 2 from the content server while the screen stays.
    loadConfig();
    const QUrl content(varnelle::config::contentHost());
    network::desktop::setConnectivityProbe(QStringLiteral("%1:%2").arg(content.host()).arg(content.port(80)));
    QVERIFY(varnelle::lessonDownloads::downloadLesson(2));
    const bool arrived = d.waitUntil(
        [] { return varnelle::utils::isLessonPresent(2) && !varnelle::lessonDownloads::isDownloading(2); }, 20000);
    network::desktop::setConnectivityProbe(QString());
    QVERIFY(arrived);
    QCOMPARE(d.currentScene(), QString("Search"));
    submit(d, s, "wombat");
    QCOMPARE(rowTexts(d), (QStringList{"Word 1 Chapter 2", "Word 7 Chapter 11", "Word 5 Chapter 213"}));
  }

  void twoPressesOfTheBookmarkLeaveNoRow() {
    AppDriver d;
    fx::startAtHome(d);
    composer::gotoScene("SearchWord", {.params = {{"wordsLetter", "x"}, {"chapter", 2}, {"id", 30}}});
    d.advance(400);
    auto* w = fx::scene<varnelle::SearchWord>("SearchWord");
    QVERIFY(w && w->hasWord());
    QVERIFY(d.findText("Chapter 2"));
    QVERIFY(d.tap(w->bookmarkButton()));
    d.advance(100);
    QCOMPARE(bookmarkRows(30), 1);
    const auto marks = lookup::bookmarks({});
    QCOMPARE(marks.size(), 1);
    QCOMPARE(QPair(marks[0].position, marks[0].chapter), QPair(5, 2));
    QVERIFY(d.tap(w->bookmarkButton()));
    d.advance(100);
    QCOMPARE(bookmarkRows(30), 0);
  }

  void sound_data() {
    QTest::addColumn<int>("arabic");
    QTest::addColumn<int>("automatic");
    QTest::addColumn<bool>("button");
    QTest::addColumn<int>("playsAtEntry");
    QTest::newRow("sound off") << 0 << 1 << false << 0;
    QTest::newRow("on the button only") << 1 << 0 << true << 0;
    QTest::newRow("at once") << 1 << 1 << true << 1;
  }
  void sound() {
    QFETCH(int, arabic);
    QFETCH(int, automatic);
    QFETCH(bool, button);
    QFETCH(int, playsAtEntry);
    AppDriver d;
    fx::startAtHome(d);
    app().updateData->setValue("arabicTranslation", arabic);
    app().updateData->setValue("autoTranslation", automatic);
    media::desktop::clearRequests();
    composer::gotoScene("SearchWord", {.params = {{"wordsLetter", "x"}, {"chapter", 1}, {"id", 7}}});
    d.advance(400);
    int plays = 0;
    for (const auto& r : media::desktop::requests())
      if (r.action == "play") {
        ++plays;
        QCOMPARE(r.path, QString("assets/lesson1/7.mp3"));
      }
    QCOMPARE(plays, playsAtEntry);
    auto* w = fx::scene<varnelle::SearchWord>("SearchWord");
    QCOMPARE(w->soundButton()->isVisible(), button);
  }

  // The card's sound ends with the card, whichever road leaves it.
  void theSoundEndsOnEveryRoadOut_data() {
    QTest::addColumn<bool>("byBack");
    QTest::newRow("back") << true;
    QTest::newRow("another screen opened over it") << false;
  }
  void theSoundEndsOnEveryRoadOut() {
    QFETCH(bool, byBack);
    AppDriver d;
    fx::startAtHome(d);
    composer::gotoScene("SearchWord", {.params = {{"wordsLetter", "x"}, {"chapter", 1}, {"id", 7}}});
    d.advance(400);
    d.advance(300);
    media::desktop::clearRequests();
    if (byBack)
      d.pressBack();
    else
      composer::gotoScene("MainMenu");
    d.advance(400);
    bool stopped = false;
    for (const auto& r : media::desktop::requests())
      stopped |= r.action == "stop" && (r.channel == 1 || r.channel == 0);
    QVERIFY(stopped);
  }

  void aWordOutsideItsLessonOpensAnEmptyCard() {
    AppDriver d;
    fx::startAtHome(d);
    composer::gotoScene("SearchWord", {.params = {{"chapter", 999}, {"id", 100000}}});
    d.advance(400);
    auto* w = fx::scene<varnelle::SearchWord>("SearchWord");
    QVERIFY(w && !w->hasWord());
    d.advance(300);
    d.pressBack();
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("Search"));
  }
};

QTEST_MAIN(SearchTest)
#include "test_search.moc"
