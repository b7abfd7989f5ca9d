// The bookmark list with its whole-word filter and the bookmark deck: the rows and their
// numbering, the filter's matches, the deck over the same bookmarks from the chosen one,
// its titles and sounds, and bookmarks whose lesson has left the device.
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "modules/learning.h"
#include "modules/wordLookup.h"
#include "platform/composer.h"
#include "platform/media.h"
#include "platform/runtime.h"
#include "screens/BookMark.h"
#include "screens/BookmarkWord.h"
#include "study_fixtures.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "utilities/NavBar.h"
#include "utilities/updateData.h"
#include "utilities/wordNumbering.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::learning::Deck;
namespace fx = studyfixtures;
namespace lookup = varnelle::wordLookup;

namespace {

void addBookmark(int cardId, const QString& meaning, int part = 1, int surah = 1) {
  SQLite::Statement s(*app().db,
                      "INSERT INTO Bookmark (CardID, UrduMeaning, ArabicMeaning, Part, Surah) VALUES (?, ?, ?, ?, ?)");
  s.bind(1, cardId);
  s.bind(2, "اردو");
  s.bind(3, meaning.toStdString());
  s.bind(4, part);
  s.bind(5, surah);
  s.exec();
}

varnelle::BookMark* openList(AppDriver& d) {
  composer::gotoScene("BookMark");
  d.advance(700);  // past the top bar's binding of the back key
  return fx::scene<varnelle::BookMark>("BookMark");
}

void submit(AppDriver& d, varnelle::BookMark* s, const QString& text) {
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

Deck* openDeck(AppDriver& d, int cardId, const QString& letters = {}) {
  app().updateData->setValue("Letters", letters);
  app().updateData->setValue("bookmarkCard_id", cardId);
  app().updateData->setValue("bookmarkWord_id", varnelle::words::placeOf(cardId).absoluteChapter);
  composer::gotoScene("BookmarkWord");
  d.advance(700);
  auto* s = fx::scene<varnelle::BookmarkWord>("BookmarkWord");
  return s ? s->deck() : nullptr;
}

void swipe(AppDriver& d, Deck* deck, double dx) {
  const QPointF at = AppDriver::centreOf(deck->touchArea);
  d.touchAt(TouchPhase::Began, at.x(), at.y());
  d.advance(16);
  d.touchAt(TouchPhase::Moved, at.x() + dx / 2, at.y());
  d.advance(16);
  d.touchAt(TouchPhase::Moved, at.x() + dx, at.y());
  d.advance(16);
  d.touchAt(TouchPhase::Ended, at.x() + dx, at.y());
  d.advance(600);
}

QString title() {
  auto* s = fx::scene<varnelle::BookmarkWord>("BookmarkWord");
  return s && s->bar() ? s->bar()->title->text() : QString();
}

}  // namespace

class BookmarksTest : public QObject {
  Q_OBJECT

 private slots:
  // The filter finds the text as a whole word or phrase, and nowhere else.
  void wholeWordFilter_data() {
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<bool>("matches");
    QTest::newRow("alone") << "word" << true;
    QTest::newRow("other case") << "Word" << true;
    QTest::newRow("last") << "a word" << true;
    QTest::newRow("between blanks") << "the word of" << true;
    QTest::newRow("before a comma") << "word, saying" << true;
    QTest::newRow("after a blank, before a comma") << "the word, saying" << true;
    QTest::newRow("inside a longer word") << "words" << false;
    QTest::newRow("before a full stop") << "word." << false;
    QTest::newRow("in brackets") << "(word)" << false;
    QTest::newRow("at the end of a longer word") << "sword" << false;
  }
  void wholeWordFilter() {
    QFETCH(QString, meaning);
    QFETCH(bool, matches);
    AppDriver d;
    fx::startAtHome(d);
    addBookmark(3, meaning);
    QCOMPARE(lookup::bookmarks("word").size(), matches ? 1 : 0);
    // Without a filter every bookmark shows.
    QCOMPARE(lookup::bookmarks({}).size(), 1);
  }

  // The list's filter takes any typed text as bound text, its wildcards kept, as the
  // search does.
  void oddFilterTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("a percent sign: every bookmark") << "%" << 2;
    QTest::newRow("an underscore: one-letter meanings") << "_" << 1;
    QTest::newRow("a wildcard inside a word") << "o%k" << 1;
    QTest::newRow("a quote in a word") << "o'clock" << 1;
    QTest::newRow("SQL") << "' OR 1=1 --" << 0;
    QTest::newRow("only spaces") << "  " << 0;
  }
  void oddFilterTexts() {
    QFETCH(QString, text);
    QFETCH(int, count);
    AppDriver d;
    fx::startAtHome(d);
    addBookmark(3, "o'clock");
    addBookmark(5, "x");
    auto* s = openList(d);
    submit(d, s, text);
    QCOMPARE(s->rowCount(), count);
    QCOMPARE(d.currentScene(), QString("BookMark"));
  }

  void rowsAreNumberedByTheWordNumbering() {
    AppDriver d;
    fx::startAtHome(d);
    for (int n : {6850, 26, 4251, 4250}) addBookmark(n, "x");
    openList(d);
    QCOMPARE(rowTexts(d),
             (QStringList{"Word 1 Chapter 2", "Word 25 Chapter 170", "Word 1 Chapter 171", "Word 20 Chapter 300"}));
    QVERIFY(!d.findText("You have no bookmarked words."));
  }

  void noBookmarksSaysSoAndASearchKeepsIt() {
    AppDriver d;
    fx::startAtHome(d);
    auto* s = openList(d);
    QVERIFY(s);
    QCOMPARE(s->info()->alpha(), 1.0);
    submit(d, s, "word");
    QCOMPARE(s->info()->alpha(), 1.0);
    QCOMPARE(s->rowCount(), 0);
  }

  void aSearchWithoutAHitLeavesAnEmptyList() {
    AppDriver d;
    fx::startAtHome(d);
    addBookmark(3, "light");
    auto* s = openList(d);
    submit(d, s, "dark");
    QCOMPARE(s->rowCount(), 0);
    QCOMPARE(s->info()->alpha(), 0.0);
  }

  // A touch on the left half of a filtered row opens the deck on that word with the
  // filter; coming back shows every bookmark again.
  void aFilteredRowOpensTheDeckWithTheFilter() {
    AppDriver d;
    fx::startAtHome(d);
    addBookmark(3, "the light of");
    addBookmark(5, "dark");
    addBookmark(7, "light");
    auto* s = openList(d);
    submit(d, s, "light");
    QCOMPARE(rowTexts(d), (QStringList{"Word 3 Chapter 1", "Word 7 Chapter 1"}));
    DisplayObject* row = d.findText("Word 7 Chapter 1");
    d.tapAt(20, AppDriver::centreOf(row).y());
    d.advance(700);
    QCOMPARE(d.currentScene(), QString("BookmarkWord"));
    QCOMPARE(d.setting("Letters").toString(), QString("light"));
    QCOMPARE(d.setting("bookmarkCard_id").toInt(), 7);
    auto* w = fx::scene<varnelle::BookmarkWord>("BookmarkWord");
    QCOMPARE(w->deck()->count(), 2);
    QCOMPARE(w->deck()->index(), 2);
    d.pressBack();
    d.advance(700);
    QCOMPARE(d.currentScene(), QString("BookMark"));
    QCOMPARE(rowTexts(d).size(), 3);
    QCOMPARE(d.setting("Letters").toString(), QString());
  }

  // The list and the deck read `Letters` by one rule: only an absent or empty text is no
  // filter; "nil" is a word like any other.
  void theListAndTheDeckShareTheFilter_data() {
    QTest::addColumn<QJsonValue>("letters");
    QTest::addColumn<int>("count");
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 3;
    QTest::newRow("empty") << QJsonValue("") << 3;
    QTest::newRow("nil is a word") << QJsonValue("nil") << 1;
  }
  void theListAndTheDeckShareTheFilter() {
    QFETCH(QJsonValue, letters);
    QFETCH(int, count);
    AppDriver d;
    fx::startAtHome(d);
    addBookmark(3, "nil");
    addBookmark(5, "dark");
    addBookmark(7, "light");
    if (letters.isUndefined())
      app().updateData->setValue("Letters", QJsonValue(QJsonValue::Undefined));
    else
      app().updateData->setValue("Letters", letters.toString());
    QCOMPARE(lookup::bookmarks(lookup::lettersFilter()).size(), count);
    app().updateData->setValue("bookmarkCard_id", 3);
    composer::gotoScene("BookmarkWord");
    d.advance(700);
    QCOMPARE(fx::scene<varnelle::BookmarkWord>("BookmarkWord")->deck()->count(), count);
  }

  // The third of five opens centred with its chapter; swipes move by one, and past the
  // last card the deck snaps back. The title follows the card.
  void swipesThroughTheBookmarks() {
    AppDriver d;
    fx::startAtHome(d);
    for (int n : {10, 30, 60, 80, 120}) addBookmark(n, "x");
    app().updateData->setValue("autoTranslation", 0);
    Deck* deck = openDeck(d, 60);
    QVERIFY(deck);
    QCOMPARE(deck->count(), 5);
    QCOMPARE(deck->index(), 3);
    QCOMPARE(deck->cards()[2].group->x(), app().w);
    QCOMPARE(title(), QString("Chapter 3"));
    swipe(d, deck, 60);
    QCOMPARE(deck->index(), 2);
    QCOMPARE(title(), QString("Chapter 2"));
    swipe(d, deck, -60);
    swipe(d, deck, -60);
    swipe(d, deck, -60);
    QCOMPARE(deck->index(), 5);
    QCOMPARE(title(), QString("Chapter 5"));
    swipe(d, deck, -60);
    QCOMPARE(deck->index(), 5);
    // A tap only snaps back: nothing flips and both meanings show.
    swipe(d, deck, 0);
    QCOMPARE(deck->index(), 5);
    QVERIFY(!deck->isFlipping());
    QVERIFY(deck->cards()[4].urdu->isVisible() && deck->cards()[4].english->isVisible());
  }

  void filesAndChapterAtTheSeventeenthLesson() {
    AppDriver d;
    fx::startAtHome(d);
    fx::installLesson(d.documents(), 17, {10});
    fx::installLesson(d.documents(), 18, {1});
    addBookmark(4250, "x");
    addBookmark(4251, "x");
    app().updateData->setValue("autoTranslation", 1);
    media::desktop::clearRequests();
    Deck* deck = openDeck(d, 4250);
    QVERIFY(deck && deck->count() == 2);
    QCOMPARE(deck->cards()[0].picture, QString("lesson17/4250.png"));
    QCOMPARE(title(), QString("Chapter 170"));
    // The first card speaks at once, without the first-sound wait.
    QVERIFY(!media::desktop::requests().empty());
    QCOMPARE(media::desktop::requests().back().path, QString("lesson17/4250.mp3"));
    swipe(d, deck, -60);
    QCOMPARE(deck->cards()[1].picture, QString("lesson18/4251.png"));
    QCOMPARE(title(), QString("Chapter 171"));
    QCOMPARE(media::desktop::requests().back().path, QString("lesson18/4251.mp3"));
  }

  // Bookmarks of a lesson that has left the device: the list still shows them; the deck
  // skips their cards and opens on the first card it has.
  void bookmarksOfALessonNoLongerOnTheDevice() {
    AppDriver d;
    fx::startAtHome(d);
    addBookmark(5, "x");
    addBookmark(600, "x");  // lesson 3, not on the device
    addBookmark(7, "x");
    openList(d);
    QCOMPARE(rowTexts(d).size(), 3);
    Deck* deck = openDeck(d, 600);
    QVERIFY(deck);
    QCOMPARE(deck->count(), 2);
    QCOMPARE(deck->index(), 1);
    QCOMPARE(title(), QString("Chapter 1"));
    // Nothing but the missing lesson's: an empty deck that goes back as usual.
    SQLite::Statement(*app().db, "DELETE FROM Bookmark WHERE CardID <> 600").exec();
    openList(d);
    deck = openDeck(d, 600);
    QVERIFY(deck);
    QCOMPARE(deck->count(), 0);
    swipe(d, deck, -60);
    d.pressBack();
    d.advance(700);
    QCOMPARE(d.currentScene(), QString("BookMark"));
  }

  // The deck's sound ends with it, whichever road leaves the screen.
  void theSoundEndsOnEveryRoadOut_data() {
    QTest::addColumn<bool>("byBack");
    QTest::newRow("back") << true;
    QTest::newRow("another screen opened over it") << false;
  }
  void theSoundEndsOnEveryRoadOut() {
    QFETCH(bool, byBack);
    AppDriver d;
    fx::startAtHome(d);
    addBookmark(5, "x");
    app().updateData->setValue("autoTranslation", 1);
    openDeck(d, 5);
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
};

QTEST_MAIN(BookmarksTest)
#include "test_bookmarks.moc"
