// The lesson word-card deck: gestures, the touch guard, the flip, card changes, the
// bookmark, the sounds asked of the sound channel, and leaving the screen.
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "modules/learning.h"
#include "platform/composer.h"
#include "platform/media.h"
#include "platform/runtime.h"
#include "screens/Learning.h"
#include "study_fixtures.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "utilities/colors.h"
#include "utilities/updateData.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::Learning;
using varnelle::learning::Deck;
namespace fx = studyfixtures;

namespace {

double now() { return Runtime::instance().now(); }

// Starts the app, waits for the home screen and opens the deck with the keys.
Deck* openDeck(AppDriver& d, QJsonObject keys, bool start = true) {
  if (start) {
    fx::startAtHome(d);
    media::desktop::clearRequests();
  }
  if (!keys.contains("lesson_id")) keys["lesson_id"] = 1;
  if (!keys.contains("chp_id_learing")) keys["chp_id_learing"] = 3;
  fx::open(d, "Learning", keys);
  auto* s = fx::scene<Learning>("Learning");
  return s ? s->deck() : nullptr;
}

QPointF areaCentre(Deck* deck) { return AppDriver::centreOf(deck->touchArea); }

// A touch on the card that moves by the given offsets from where it began, one frame
// apart, and ends (or is cancelled) where it last was.
void gesture(AppDriver& d, Deck* deck, const QList<double>& offsets, TouchPhase end = TouchPhase::Ended) {
  const QPointF at = areaCentre(deck);
  d.touchAt(TouchPhase::Began, at.x(), at.y());
  double x = at.x();
  for (double dx : offsets) {
    d.advance(16);
    x = at.x() + dx;
    d.touchAt(TouchPhase::Moved, x, at.y());
  }
  d.advance(16);
  d.touchAt(end, x, at.y());
  d.advance(16);
}

void swipeTo(AppDriver& d, Deck* deck, int index) {
  for (int tries = 0; deck->index() < index && tries < 30; ++tries) {
    gesture(d, deck, {-30, -60});
    d.advance(900);
  }
}

// The meanings show on the card; the picture stands raised above them or alone.
bool meaningsShown(const Deck::Card& c) { return c.english->isVisible() || c.urdu->isVisible(); }

QList<media::desktop::Request> plays() {
  QList<media::desktop::Request> out;
  for (const auto& r : media::desktop::requests())
    if (r.action == "play") out << r;
  return out;
}

QString soundOf(int n) { return n <= 250 ? QString("assets/lesson1/%1.mp3").arg(n) : QString(); }

}  // namespace

class LearningTest : public QObject {
  Q_OBJECT

 private slots:
  // --- Gestures ---------------------------------------------------------------------

  void gestures_data() {
    QTest::addColumn<int>("from");  // the card the gesture starts on; 0 is the last
    QTest::addColumn<QList<double>>("offsets");
    QTest::addColumn<TouchPhase>("end");
    QTest::addColumn<bool>("flips");
    QTest::addColumn<int>("to");  // 0 is the last
    QTest::newRow("a tap flips") << 1 << QList<double>{} << TouchPhase::Ended << true << 1;
    QTest::newRow("30 left snaps back") << 1 << QList<double>{-10, -20, -30} << TouchPhase::Ended << false << 1;
    QTest::newRow("30 right snaps back") << 2 << QList<double>{10, 20, 30} << TouchPhase::Ended << false << 2;
    QTest::newRow("41 left: the next card") << 1 << QList<double>{-20, -41} << TouchPhase::Ended << false << 2;
    QTest::newRow("41 left on the last card snaps back")
        << 0 << QList<double>{-20, -41} << TouchPhase::Ended << false << 0;
    QTest::newRow("41 right: the card before") << 2 << QList<double>{20, 41} << TouchPhase::Ended << false << 1;
    QTest::newRow("41 right on the first card snaps back")
        << 1 << QList<double>{20, 41} << TouchPhase::Ended << false << 1;
    QTest::newRow("out 30 and back within 25 is a tap")
        << 1 << QList<double>{-15, -30, -20} << TouchPhase::Ended << true << 1;
    QTest::newRow("a cancelled swipe snaps back")
        << 1 << QList<double>{-20, -60} << TouchPhase::Cancelled << false << 1;
  }
  void gestures() {
    QFETCH(int, from);
    QFETCH(QList<double>, offsets);
    QFETCH(TouchPhase, end);
    QFETCH(bool, flips);
    QFETCH(int, to);
    AppDriver d;
    Deck* deck = openDeck(d, {{"autoTranslation", 0}});
    QVERIFY(deck);
    QCOMPARE(deck->count(), 25);
    swipeTo(d, deck, from == 0 ? deck->count() : from);
    d.advance(900);
    const int expected = to == 0 ? deck->count() : to;
    gesture(d, deck, offsets, end);
    QCOMPARE(deck->isFlipping(), flips);
    QCOMPARE(deck->index(), expected);
    QCOMPARE(deck->counter->text(), QString("%1/25").arg(expected));
    d.advance(500);
    // Whatever the gesture, the current card ends up in the middle, its neighbours off the screen.
    const auto& cards = deck->cards();
    QCOMPARE(cards[size_t(expected - 1)].group->x(), app().w);
    if (expected > 1) QCOMPARE(cards[size_t(expected - 2)].group->x(), -app().w);
    if (expected < deck->count()) QCOMPARE(cards[size_t(expected)].group->x(), 1.5 * app().W);
  }

  // A second swipe that begins within a few frames of the first one's release stops the
  // cards of the first slide where they are; every card but the current one still ends
  // up off the screen.
  void quickSwipesLeaveNoCardOnTheScreen_data() {
    QTest::addColumn<double>("gap");
    QTest::newRow("at once") << 0.0;
    QTest::newRow("16 ms") << 16.0;
    QTest::newRow("32 ms") << 32.0;
    QTest::newRow("64 ms") << 64.0;
  }
  void quickSwipesLeaveNoCardOnTheScreen() {
    QFETCH(double, gap);
    AppDriver d;
    Deck* deck = openDeck(d, {{"autoTranslation", 0}});
    const QPointF at = areaCentre(deck);
    auto swipe = [&] {
      d.touchAt(TouchPhase::Began, at.x(), at.y());
      for (double dx : {-30.0, -60.0}) {
        d.advance(16);
        d.touchAt(TouchPhase::Moved, at.x() + dx, at.y());
      }
      d.advance(16);
      d.touchAt(TouchPhase::Ended, at.x() - 60, at.y());
    };
    swipe();
    d.advance(gap);
    swipe();
    swipe();
    d.advance(1000);
    QCOMPARE(deck->index(), 4);
    for (int i = 1; i <= deck->count(); ++i) {
      if (i == deck->index()) continue;
      const QRectF b = deck->cards()[size_t(i - 1)].group->contentBounds();
      QVERIFY2(b.right() <= 0 || b.left() >= app().W,
               qPrintable(QString("card %1 at %2..%3").arg(i).arg(b.left()).arg(b.right())));
    }
  }

  void cardsFollowTheFinger() {
    AppDriver d;
    Deck* deck = openDeck(d, {{"autoTranslation", 0}});
    const QPointF at = areaCentre(deck);
    d.touchAt(TouchPhase::Began, at.x(), at.y());
    d.advance(16);
    d.touchAt(TouchPhase::Moved, at.x() - 70, at.y());
    QCOMPARE(deck->cards()[0].group->x(), app().w - 70);
    QCOMPARE(deck->cards()[1].group->x(), 1.5 * app().W - 70);
    QCOMPARE(deck->cards()[2].group->x(), 1.5 * app().W);  // only the neighbours move along
    d.touchAt(TouchPhase::Ended, at.x() - 70, at.y());
  }

  // --- Building the cards as they come -------------------------------------------------

  // A deck builds the current card and its neighbours; a card farther away is built when
  // the user swipes toward it, and one left far behind gives its picture back.
  void cardsAreBuiltAsTheyComeNear() {
    AppDriver d;
    Deck* deck = openDeck(d, {{"autoTranslation", 0}});
    const auto& cards = deck->cards();
    auto built = [&](int i) { return cards[size_t(i - 1)].back != nullptr; };
    auto decoded = [&](int i) {
      return Image::isDecoded(QString("assets/lesson1/%1.png").arg(cards[size_t(i - 1)].number));
    };
    QVERIFY(built(1) && built(2));
    QVERIFY(!built(3));
    QVERIFY(!decoded(4));
    swipeTo(d, deck, 2);
    QVERIFY(built(3));
    QVERIFY(!built(5));
    swipeTo(d, deck, 6);
    for (int i = 5; i <= 7; ++i) QVERIFY2(built(i), qPrintable(QString("card %1").arg(i)));
    for (int i : {1, 2, 3, 9, 25}) QVERIFY2(!built(i) && !decoded(i), qPrintable(QString("card %1").arg(i)));
    // The card that came last is the one its number says, on its front side.
    const Deck::Card& c = cards[5];
    QCOMPARE(c.arabicWord->path(), QString("assets/lesson1/%1.png").arg(c.number));
    QCOMPARE(c.english->text(), c.word.Meaning);
    QCOMPARE(c.urdu->text(), c.word.UrduMeaning);
    QVERIFY(c.arabicWord->isVisible() && !meaningsShown(c));
    QVERIFY(c.arabicWord->loaded());
  }

  // Swipes a frame or two apart through the whole chapter and back: whenever the finger
  // lifts, the card on show and its neighbours stand ready with their own word, and at the
  // end every card but the current one is off the screen.
  void fastSwipesShowEveryCard_data() {
    QTest::addColumn<int>("reverse");
    QTest::newRow("word first") << 0;
    QTest::newRow("meanings first") << 1;
  }
  void fastSwipesShowEveryCard() {
    QFETCH(int, reverse);
    AppDriver d;
    Deck* deck = openDeck(d, {{"autoTranslation", 0}, {"reverseTranslation", reverse}});
    const QPointF at = areaCentre(deck);
    auto swipe = [&](double dx) {
      d.touchAt(TouchPhase::Began, at.x(), at.y());
      d.advance(16);
      d.touchAt(TouchPhase::Moved, at.x() + dx, at.y());
      d.touchAt(TouchPhase::Ended, at.x() + dx, at.y());
      d.advance(16);
    };
    auto check = [&] {
      for (int i = deck->index() - 1; i <= deck->index() + 1; ++i) {
        if (i < 1 || i > deck->count()) continue;
        const Deck::Card& c = deck->cards()[size_t(i - 1)];
        QVERIFY2(c.back && c.arabicWord && c.urdu && c.english && c.sound, qPrintable(QString("card %1").arg(i)));
        QCOMPARE(c.arabicWord->path(), QString("assets/lesson1/%1.png").arg(c.number));
        QCOMPARE(c.english->text(), c.word.Meaning);
        QCOMPARE(c.urdu->text(), c.word.UrduMeaning);
      }
      const Deck::Card& c = deck->cards()[size_t(deck->index() - 1)];
      QCOMPARE(c.arabicWord->isVisible(), reverse == 0);
      QCOMPARE(meaningsShown(c), reverse == 1);
      QCOMPARE(deck->counter->text(), QString("%1/25").arg(deck->index()));
    };
    for (int i = 2; i <= deck->count(); ++i) {
      swipe(-60);
      QCOMPARE(deck->index(), i);
      check();
    }
    for (int i = deck->count() - 1; i >= 1; --i) {
      swipe(60);
      QCOMPARE(deck->index(), i);
      check();
    }
    d.advance(1000);
    QCOMPARE(deck->cards()[0].group->x(), app().w);
    for (int i = 2; i <= deck->count(); ++i) {
      const QRectF b = deck->cards()[size_t(i - 1)].group->contentBounds();
      QVERIFY2(b.right() <= 0 || b.left() >= app().W,
               qPrintable(QString("card %1 at %2..%3").arg(i).arg(b.left()).arg(b.right())));
    }
  }

  // A card taken down and built again comes back exactly as it was first built: its
  // fitted meanings keep their sizes and rows.
  void aCardBuiltAgainLooksTheSame() {
    AppDriver d;
    fx::startAtHome(d);
    {
      // A meaning that must shrink, on the first card.
      auto db = d.openDatabase();
      db->exec(
          "UPDATE Lesson01 SET ArabicMeaning = 'the ones who are mindful of the signs of the heavens and the earth' "
          "WHERE ID = 51");
    }
    Deck* deck = openDeck(d, {{"autoTranslation", 0}}, false);
    auto look = [&] {
      const Deck::Card& c = deck->cards()[0];
      return QList<double>{c.english->fontSize(), c.english->y(), c.english->height(), c.urdu->fontSize(), c.urdu->y()};
    };
    const QList<double> first = look();
    QVERIFY(first[0] < 20);
    swipeTo(d, deck, 5);
    QVERIFY(!deck->cards()[0].back);
    for (int tries = 0; deck->index() > 1 && tries < 10; ++tries) {
      gesture(d, deck, {30, 60});
      d.advance(900);
    }
    QCOMPARE(deck->index(), 1);
    QCOMPARE(look(), first);
  }

  // --- The guard ----------------------------------------------------------------------

  void backAndTakeTestWaitForTheGuard() {
    AppDriver d;
    Deck* deck = openDeck(d, {{"autoTranslation", 0}});
    d.advance(600);  // the top bar has bound the back key
    const QPointF at = areaCentre(deck);
    const double began = now();
    d.touchAt(TouchPhase::Began, at.x(), at.y());
    d.advance(50);
    d.touchAt(TouchPhase::Ended, at.x(), at.y());
    d.pressBack();
    QVERIFY(d.tap(fx::scene<Learning>("Learning")->takeTest()));
    QCOMPARE(d.currentScene(), QString("Learning"));
    QVERIFY(d.setting("WrongQuestions").isUndefined());
    d.advance(began + 780 - now());
    QVERIFY(deck->guardOn());
    d.pressBack();
    QCOMPARE(d.currentScene(), QString("Learning"));
    d.advance(began + 810 - now());
    QVERIFY(!deck->guardOn());
    d.pressBack();
    QCOMPARE(d.currentScene(), QString("Chapters"));
  }

  void takeTestWritesTheQuizKeys() {
    AppDriver d;
    openDeck(d, {{"lesson_id", 1}, {"chp_id_learing", 4}, {"Attempts", 3}, {"WrongQuestions", 1}});
    d.advance(300);
    QVERIFY(d.tapText("Take Test"));
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("Quiz"));
    QCOMPARE(d.setting("Attempts").toInt(), 1);
    QCOMPARE(d.setting("WrongQuestions").toInt(), 0);
    QCOMPARE(d.setting("chp_id_test").toInt(), 4);
  }

  // --- The flip -----------------------------------------------------------------------

  void flipTiming_data() {
    QTest::addColumn<int>("reverse");
    QTest::addColumn<double>("wait");
    QTest::newRow("word side first: 1400 ms") << 0 << 1400.0;
    QTest::newRow("meaning side first: 400 ms") << 1 << 400.0;
  }
  void flipTiming() {
    QFETCH(int, reverse);
    QFETCH(double, wait);
    AppDriver d;
    Deck* deck = openDeck(d, {{"autoTranslation", 0}, {"reverseTranslation", reverse}});
    const Deck::Card& c = deck->cards()[0];
    const double h = deck->cardHeight();
    // The front: the word alone, or the meanings alone.
    QCOMPARE(meaningsShown(c), reverse == 1);
    QCOMPARE(c.arabicWord->isVisible(), reverse == 0);

    const QPointF at = areaCentre(deck);
    d.touchAt(TouchPhase::Began, at.x(), at.y());
    d.advance(50);
    d.touchAt(TouchPhase::Ended, at.x(), at.y());
    const double started = now();
    d.advance(380);
    QVERIFY(c.group->xScale() > 0 && c.group->xScale() < 0.1);
    QCOMPARE(meaningsShown(c), reverse == 1);  // still the front
    d.advance(started + 420 - now());
    // The back: the meanings under the raised word, or the word alone.
    QCOMPARE(meaningsShown(c), reverse == 0);
    QVERIFY(c.arabicWord->isVisible());
    QCOMPARE(c.arabicWord->y(), reverse == 0 ? -0.15 * h : 0.0);
    d.advance(started + 850 - now());
    QCOMPARE(c.group->xScale(), 1.0);

    // Until the end step the card takes no touch.
    d.advance(started + 800 + wait - 60 - now());
    QVERIFY(deck->isFlipping());
    QVERIFY(!deck->isFlipped());
    gesture(d, deck, {});
    d.advance(started + 800 + wait + 80 - now());
    QVERIFY(!deck->isFlipping());
    QVERIFY(deck->isFlipped());
    QCOMPARE(meaningsShown(c), reverse == 0);

    // A second tap turns the card back to its front.
    gesture(d, deck, {});
    d.advance(450);
    QCOMPARE(meaningsShown(c), reverse == 1);
    QCOMPARE(c.arabicWord->isVisible(), reverse == 0);
    QCOMPARE(c.arabicWord->y(), 0.0);
  }

  void aCardComesBackOnItsFront() {
    AppDriver d;
    Deck* deck = openDeck(d, {{"autoTranslation", 0}});
    gesture(d, deck, {});
    d.advance(2400);
    QVERIFY(deck->isFlipped());
    QVERIFY(meaningsShown(deck->cards()[0]));
    gesture(d, deck, {-30, -60});
    d.advance(600);
    QVERIFY(!deck->isFlipped());
    gesture(d, deck, {30, 60});
    d.advance(600);
    QCOMPARE(deck->index(), 1);
    QVERIFY(!meaningsShown(deck->cards()[0]));
    QCOMPARE(deck->cards()[0].arabicWord->y(), 0.0);

    // A new deck starts unflipped on card 1.
    gesture(d, deck, {});
    d.advance(2400);
    QVERIFY(deck->isFlipped());
    composer::gotoScene("Chapters", {});
    d.advance(50);
    deck = openDeck(d, {}, false);
    QCOMPARE(deck->index(), 1);
    QVERIFY(!deck->isFlipped());
    QVERIFY(!meaningsShown(deck->cards()[0]));
  }

  void swipingDuringAFlipLeavesTheNextCardStanding() {
    AppDriver d;
    Deck* deck = openDeck(d, {{"autoTranslation", 0}});
    // The finger comes back near its start and then jumps on as it lifts: a tap and a swipe at once.
    const QPointF at = areaCentre(deck);
    d.touchAt(TouchPhase::Began, at.x(), at.y());
    d.advance(16);
    d.touchAt(TouchPhase::Moved, at.x() - 10, at.y());
    d.advance(16);
    d.touchAt(TouchPhase::Ended, at.x() - 60, at.y());
    d.advance(2500);
    QCOMPARE(deck->index(), 2);
    QVERIFY(!deck->isFlipping());
    QCOMPARE(deck->cards()[0].group->xScale(), 1.0);
    gesture(d, deck, {});
    QVERIFY(deck->isFlipping());  // the new card takes touches again
  }

  // One language practised: the lower card, only that meaning shows, on its own row.
  void practiceKeysChooseTheMeanings_data() {
    QTest::addColumn<int>("english");
    QTest::addColumn<int>("urdu");
    QTest::newRow("Urdu only") << 0 << 1;
    QTest::newRow("English only") << 1 << 0;
  }
  void practiceKeysChooseTheMeanings() {
    QFETCH(int, english);
    QFETCH(int, urdu);
    AppDriver d;
    Deck* deck = openDeck(d, {{"autoTranslation", 0}, {"practiceEnglish", english}, {"practiceUrdu", urdu}});
    QCOMPARE(deck->cardHeight(), 0.32 * app().H);
    const Deck::Card& c = deck->cards()[0];
    QCOMPARE(c.back->height(), 0.32 * app().H);
    gesture(d, deck, {});
    d.advance(500);
    QCOMPARE(c.urdu->isVisible(), urdu == 1);
    QCOMPARE(c.english->isVisible(), english == 1);
    if (urdu) {
      const bool tall = Text::measure(c.word.UrduMeaning, app().FONT_Urdu, 20).height() > 40;
      QCOMPARE(c.urdu->y(), 0.20 * deck->cardHeight() - (tall ? 5 : 0));
    } else {
      const bool tall = Text::measure(c.word.Meaning, app().FONT1, 20).height() > 44;
      QCOMPARE(c.english->y(), 0.25 * deck->cardHeight() + (tall ? 5 : 0));
    }
  }

  void meaningsFitTheirRows() {
    AppDriver d;
    fx::startAtHome(d);
    {
      auto db = d.openDatabase();
      SQLite::Statement u(*db, "UPDATE Lesson01 SET ArabicMeaning = ? WHERE ID = 51");
      u.bind(1, "the one who is very patient and forgiving with those who wronged him long ago");
      u.exec();
    }
    Deck* deck = openDeck(d, {{"autoTranslation", 0}, {"reverseTranslation", 1}}, false);
    const Deck::Card& c = deck->cards()[0];
    QVERIFY(c.english->height() <= 45);
    QVERIFY(c.english->fontSize() < 20);
    QVERIFY(c.urdu->height() <= 40);
    QCOMPARE(c.english->y(), 0.15 * deck->cardHeight() + 5);  // it was taller than 44 at first
  }

  // A short Urdu meaning keeps the English's size, and its letters stand on its row.
  void urduMeaningOnItsRow_data() { fx::screens(); }
  void urduMeaningOnItsRow() {
    QFETCH(QString, screen);
    AppDriver d;
    fx::startAtHome(d, fx::personaOf(screen));
    Deck* deck = openDeck(d, {{"autoTranslation", 0}, {"reverseTranslation", 1}}, false);
    d.advance(400);
    QVERIFY(d.screenshot(AppDriver::shotPath("learning-meanings-" + screen)));
    const Deck::Card& c = deck->cards()[0];
    QCOMPARE(c.english->fontSize(), 20.0);
    QCOMPARE(c.urdu->fontSize(), c.english->fontSize());
    const QRectF ink = fx::inkOnStage(c.urdu);
    const double row = c.back->contentBounds().center().y() - 0.15 * deck->cardHeight();
    QVERIFY2(std::abs(ink.center().y() - row) <= 1.5,
             qPrintable(QString("ink %1..%2, row %3").arg(ink.top()).arg(ink.bottom()).arg(row)));
  }

  // --- Cards, counter and pictures ---------------------------------------------------------

  void aWordWithoutItsPictureGetsNoCard() {
    AppDriver d;
    fx::installLesson(d.documents(), 18, {2});
    QFile::remove(d.documents() + "/lesson18/4273.png");
    Deck* deck = openDeck(d, {{"lesson_id", 18}, {"chp_id_learing", 2}, {"autoTranslation", 0}});
    QCOMPARE(deck->count(), 19);
    QCOMPARE(deck->counter->text(), QString("1/19"));
    QCOMPARE(deck->cards()[2].number, 4274);
    QVERIFY(d.findText("Chapter 172"));
  }

  void aChapterWithoutFilesHasNoCards() {
    AppDriver d;
    Deck* deck = openDeck(d, {{"lesson_id", 20}, {"chp_id_learing", 1}});
    QCOMPARE(deck->count(), 0);
    QCOMPARE(deck->counter->text(), QString("0/0"));
    gesture(d, deck, {});
    gesture(d, deck, {-30, -60});
    QVERIFY(d.tap(deck->bookmarkButton));
    d.advance(3000);
    QCOMPARE(d.openDatabase()->execAndGet("SELECT COUNT(*) FROM Bookmark").getInt(), 0);
    QCOMPARE(int(media::desktop::requests().size()), 0);
  }

  void partAndSurahFollowTheWord() {
    AppDriver d;
    fx::installLesson(d.documents(), 18, {2});
    Deck* deck = openDeck(d, {{"lesson_id", 18}, {"chp_id_learing", 2}, {"autoTranslation", 0}});
    auto db = d.openDatabase();
    for (int i = 1; i <= 3; ++i) {
      SQLite::Statement q(*db, "SELECT Part, Surah FROM Lesson18 WHERE ID = ?");
      q.bind(1, 20 + i);
      QVERIFY(q.executeStep());
      QCOMPARE(deck->partPicture->path(), QString("assets/images/parahs/%1.png").arg(q.getColumn(0).getInt()));
      QCOMPARE(deck->surahPicture->path(), QString("assets/images/surahs/%1.png").arg(q.getColumn(1).getInt()));
      QVERIFY(deck->partPicture->loaded() && deck->surahPicture->loaded());
      gesture(d, deck, {-30, -60});
      d.advance(600);
    }
  }

  // --- Bookmarks ----------------------------------------------------------------------

  void bookmarkStoresTheGlobalNumber() {
    AppDriver d;
    fx::installLesson(d.documents(), 18, {2});
    fx::startAtHome(d);
    // A meaning that would break a statement made of text.
    const std::string tricky = "it's'); DELETE FROM Bookmark; --";
    {
      auto db = d.openDatabase();
      SQLite::Statement u(*db, "UPDATE Lesson18 SET ArabicMeaning = ? WHERE ID = 25");
      u.bind(1, tricky);
      u.exec();
      db->exec("INSERT INTO Bookmark (CardID, UrduMeaning, ArabicMeaning, Part, Surah) VALUES (1, 'x', 'y', 1, 1)");
    }
    Deck* deck = openDeck(d, {{"lesson_id", 18}, {"chp_id_learing", 2}, {"autoTranslation", 0}}, false);
    swipeTo(d, deck, 5);
    QVERIFY(!deck->isBookmarked());
    QVERIFY(d.tap(deck->bookmarkButton));
    auto db = d.openDatabase();
    {
      SQLite::Statement q(*db,
                          "SELECT CardID, UrduMeaning, ArabicMeaning, Part, Surah FROM Bookmark WHERE CardID <> 1");
      QVERIFY(q.executeStep());
      QCOMPARE(q.getColumn(0).getInt(), 4275);
      QCOMPARE(q.getColumn(2).getString(), tricky);
      SQLite::Statement w(*db, "SELECT UrduMeaning, Part, Surah FROM Lesson18 WHERE ID = 25");
      QVERIFY(w.executeStep());
      QCOMPARE(q.getColumn(1).getString(), w.getColumn(0).getString());
      QCOMPARE(q.getColumn(3).getInt(), w.getColumn(1).getInt());
      QCOMPARE(q.getColumn(4).getInt(), w.getColumn(2).getInt());
      QVERIFY(!q.executeStep());
    }
    QVERIFY(deck->isBookmarked());
    auto* face = static_cast<Image*>(deck->bookmarkButton->defaultFace.data());
    QCOMPARE(face->alpha(), 1.0);

    QVERIFY(d.tap(deck->bookmarkButton));
    QCOMPARE(db->execAndGet("SELECT COUNT(*) FROM Bookmark WHERE CardID = 4275").getInt(), 0);
    QCOMPARE(db->execAndGet("SELECT COUNT(*) FROM Bookmark").getInt(), 1);  // the other word's stays
    QVERIFY(!deck->isBookmarked());
    // Grey at 50 %, once: the grey, opaque.
    QVERIFY(face->tint() == varnelle::Palette::of(128, 128, 128));
    QCOMPARE(face->alpha(), 1.0);
  }

  void theLastOfSeveralBookmarksIsTheOneRemoved() {
    AppDriver d;
    fx::startAtHome(d);
    {
      auto db = d.openDatabase();
      db->exec(
          "INSERT INTO Bookmark (CardID, UrduMeaning, ArabicMeaning, Part, Surah) VALUES (51, 'a', 'first', 1, 1)");
      db->exec(
          "INSERT INTO Bookmark (CardID, UrduMeaning, ArabicMeaning, Part, Surah) VALUES (51, 'a', 'second', 1, 1)");
    }
    Deck* deck = openDeck(d, {{"autoTranslation", 0}}, false);
    QVERIFY(deck->isBookmarked());
    QVERIFY(d.tap(deck->bookmarkButton));
    auto db = d.openDatabase();
    QCOMPARE(db->execAndGet("SELECT ArabicMeaning FROM Bookmark WHERE CardID = 51").getString(), std::string("first"));
    QVERIFY(deck->isBookmarked());
  }

  // --- Sounds -------------------------------------------------------------------------

  void automaticSound_data() {
    QTest::addColumn<int>("arabic");
    QTest::addColumn<int>("automatic");
    QTest::newRow("both on") << 1 << 1;
    QTest::newRow("sound button only") << 1 << 0;
    QTest::newRow("no sound") << 0 << 1;
  }
  void automaticSound() {
    QFETCH(int, arabic);
    QFETCH(int, automatic);
    AppDriver d;
    Deck* deck = openDeck(d, {{"arabicTranslation", arabic}, {"autoTranslation", automatic}});
    const double built = now();
    QCOMPARE(deck->cards()[0].sound->isVisible(), arabic == 1);
    d.advance(3000);
    const bool autoPlays = arabic == 1 && automatic == 1;
    QCOMPARE(plays().size(), autoPlays ? 1 : 0);
    if (autoPlays) {
      // 1800 ms after the deck, and the first sound of the run waits 500 ms more.
      QCOMPARE(plays()[0].path, soundOf(51));
      QVERIFY(qAbs(plays()[0].time - (built + 1800 + 500)) < 20);
      // Swiping plays the next word at once.
      gesture(d, deck, {-30, -60});
      QCOMPARE(plays().size(), 2);
      QCOMPARE(plays()[1].path, soundOf(52));
    } else if (arabic == 1) {
      QVERIFY(d.tap(deck->cards()[0].sound));
      const double pressed = now();
      d.advance(600);
      QCOMPARE(plays().size(), 1);
      QVERIFY(qAbs(plays()[0].time - (pressed + 500)) < 20);
      gesture(d, deck, {-30, -60});
      QCOMPARE(plays().size(), 1);  // no sound by itself on the next card
    }
  }

  void theRunWaitsOnceForItsFirstSound() {
    AppDriver d;
    openDeck(d, {});
    d.advance(3000);
    QCOMPARE(plays().size(), 1);
    composer::gotoScene("Chapters", {});
    d.advance(50);
    openDeck(d, {}, false);
    const double built = now();
    d.advance(2000);
    QCOMPARE(plays().size(), 2);
    QVERIFY(qAbs(plays()[1].time - (built + 1800)) < 20);
  }

  // A swipe while the run's first sound still waits its 500 ms.
  void anEarlierWordNeverSoundsAfterTheCurrentOne_data() {
    QTest::addColumn<int>("automatic");
    QTest::newRow("sound button") << 0;
    QTest::newRow("automatic sound") << 1;
  }
  void anEarlierWordNeverSoundsAfterTheCurrentOne() {
    QFETCH(int, automatic);
    AppDriver d;
    Deck* deck = openDeck(d, {{"autoTranslation", automatic}});
    if (automatic)
      d.advance(1800 + 100);
    else
      QVERIFY(d.tap(deck->cards()[0].sound));
    d.advance(100);
    gesture(d, deck, {-30, -60});
    d.advance(1000);
    QCOMPARE(plays().size(), automatic);
    if (automatic) QCOMPARE(plays()[0].path, soundOf(52));
    QVERIFY(d.tap(deck->cards()[1].sound));
    d.advance(600);  // no sound has started yet by the button alone: the run's wait is still to come
    QCOMPARE(plays().size(), automatic + 1);
    QCOMPARE(plays().back().path, soundOf(52));
  }

  // A first sound that was dropped while it waited did not play: the next one waits.
  void theRunsWaitLastsUntilASoundStarts() {
    AppDriver d;
    Deck* deck = openDeck(d, {{"autoTranslation", 0}});
    QVERIFY(d.tap(deck->cards()[0].sound));
    d.advance(100);
    gesture(d, deck, {-30, -60});
    d.advance(1000);
    QCOMPARE(plays().size(), 0);
    QVERIFY(d.tap(deck->cards()[1].sound));
    const double pressed = now();
    d.advance(300);
    QCOMPARE(plays().size(), 0);
    d.advance(300);
    QCOMPARE(plays().size(), 1);
    QVERIFY(qAbs(plays()[0].time - (pressed + 500)) < 20);
    // Now one has started: the next plays at once.
    QVERIFY(d.tap(deck->cards()[1].sound));
    QCOMPARE(plays().size(), 2);
  }

  void leavingStopsTheSound_data() {
    QTest::addColumn<QString>("road");
    QTest::newRow("back") << "back";
    QTest::newRow("take test") << "take test";
    QTest::newRow("another screen") << "other";
    QTest::newRow("suspended") << "suspend";
  }
  void leavingStopsTheSound() {
    QFETCH(QString, road);
    AppDriver d;
    Deck* deck = openDeck(d, {});
    d.advance(2400);
    QCOMPARE(plays().size(), 1);
    gesture(d, deck, {-30, -60});  // the next word plays at once
    QCOMPARE(plays().size(), 2);
    d.advance(900);
    if (road == "back")
      d.pressBack();
    else if (road == "take test")
      d.tapText("Take Test");
    else if (road == "other")
      composer::gotoScene("MainMenu", {});
    else
      d.sendSystemEvent("applicationSuspend");
    d.advance(400);
    QCOMPARE(d.currentScene(), road == "back"        ? QString("Chapters")
                               : road == "take test" ? QString("Quiz")
                               : road == "other"     ? QString("MainMenu")
                                                     : QString("Learning"));
    const auto& r = media::desktop::requests();
    QCOMPARE(r.back().action, QString("stop"));
    QCOMPARE(r.back().channel, 1);
    QVERIFY(!media::isChannelPlaying(1));
  }

  // A suspend before the first card's sound stops the sound and nothing else: the first
  // sound still plays when its time comes.
  void suspendKeepsTheFirstSoundToCome() {
    AppDriver d;
    openDeck(d, {});
    d.advance(1000);
    d.sendSystemEvent("applicationSuspend");
    d.advance(100);
    QCOMPARE(media::desktop::requests().back().action, QString("stop"));
    QCOMPARE(plays().size(), 0);
    d.sendSystemEvent("applicationResume");
    d.advance(2000);
    QCOMPARE(plays().size(), 1);
    QCOMPARE(d.currentScene(), QString("Learning"));
  }

  void leavingBeforeTheFirstSoundPlaysNothing() {
    AppDriver d;
    openDeck(d, {});
    d.advance(1000);
    composer::gotoScene("MainMenu", {});
    d.advance(3000);
    QCOMPARE(plays().size(), 0);
  }

  void cleanUpLeavesOnlyTheCurrentCard() {
    AppDriver d;
    Deck* deck = openDeck(d, {{"autoTranslation", 0}});
    swipeTo(d, deck, 3);
    gesture(d, deck, {});  // a flip whose end step is still to come
    d.advance(900);
    QPointer<Deck> keep(deck);
    composer::gotoScene("MainMenu", {Effect::SlideRight, 250});
    d.advance(16);
    int shown = 0;
    for (const auto& c : deck->cards()) shown += c.group->isVisible() ? 1 : 0;
    QCOMPARE(shown, 1);
    QVERIFY(deck->cards()[2].group->isVisible());
    d.advance(2000);
    QVERIFY(!keep);  // the screen went, and nothing of its deck ran after it
  }

  // --- The donation count -------------------------------------------------------------

  void everyDeckCountsForTheDonationCheck() {
    AppDriver d;
    openDeck(d, {{"donateCounter", 8}});
    QCOMPARE(d.setting("donateCounter").toInt(), 9);
    composer::gotoScene("Chapters", {});
    d.advance(50);
    openDeck(d, {}, false);
    QCOMPARE(d.setting("donateCounter").toInt(), 10);
    composer::gotoScene("Chapters", {});
    d.advance(50);
    openDeck(d, {{"neverDonate", true}}, false);
    QCOMPARE(d.setting("donateCounter").toInt(), 10);
  }

  // --- Screenshots --------------------------------------------------------------------

  void screenshots() {
    AppDriver d;
    Deck* deck = openDeck(d, {{"autoTranslation", 0}});
    d.advance(300);
    QVERIFY(d.screenshot(AppDriver::shotPath("learning-card-front")));
    gesture(d, deck, {});
    d.advance(900);
    QVERIFY(d.findText("island"));
    QVERIFY(deck->cards()[0].urdu->isVisible());
    QCOMPARE(deck->cards()[0].urdu->fontName(), app().FONT_Urdu);
    QVERIFY(d.screenshot(AppDriver::shotPath("learning-card-back")));
  }
};

QTEST_MAIN(LearningTest)
#include "test_learning.moc"
