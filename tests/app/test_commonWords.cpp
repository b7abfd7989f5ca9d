// The common words: the category list by the practice keys, the category's card deck with
// its guard and "Take Test", the quiz of one word per category with its back road, and the
// result's score.
#include <QtTest>

#include <QTimeZone>

#include "app.h"
#include "modules/commonWords.h"
#include "modules/learning.h"
#include "modules/quiz.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "screens/CWLearning.h"
#include "screens/CWQuiz.h"
#include "screens/CWQuizResult.h"
#include "screens/MainMenu.h"
#include "study_fixtures.h"
#include "support/driver.h"
#include "support/ink.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/updateData.h"
#include "utilities/utilsData.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::COLORS;
namespace fx = studyfixtures;
using Engine = varnelle::quiz::Quiz;
using varnelle::learning::Deck;

namespace {

// Jumps straight to a screen without tapping a way there, so a test can open it with the
// parameters it needs. A test that presses back must let the 700 ms pass first, so the wait is
// built in here.
void go(AppDriver& d, const QString& screen, const QVariantMap& params = {}) {
  composer::gotoScene(screen, {.params = params});
  d.advance(700);  // past the top bar's binding of the back key
}

// Returns null when the scene does not come up, so a caller can stop on QVERIFY before using the
// engine. The pointer is borrowed from the scene: a test that leaves the quiz has to guard it, as
// backWithinTheAdvance does with a QPointer.
Engine* openQuiz(AppDriver& d, const QVariantMap& params = {}) {
  go(d, "CWQuiz", params);
  auto* s = fx::scene<varnelle::CWQuiz>("CWQuiz");
  return s ? s->engine() : nullptr;
}

// Slots count from 1 here but from 0 in answerSlots(), so slot 1 reads entry 0; a slot of 0 would
// wrap round to a huge index. No time passes after the finger lifts, so the caller decides how
// much of the wait before the next question goes by.
void touchRow(AppDriver& d, Engine* q, int slot) {
  const QPointF c = AppDriver::centreOf(q->answerSlots()[size_t(slot - 1)].row);
  d.touchAt(TouchPhase::Began, c.x(), c.y());
  d.advance(16);
  d.touchAt(TouchPhase::Ended, c.x(), c.y());
}

}  // namespace

class CommonWordsTest : public QObject {
  Q_OBJECT

 private slots:
  // At least one key is 1 in each row, because the test has to tap one of the two titles to reach
  // the deck.
  void titlesByThePracticeKeys_data() {
    QTest::addColumn<int>("english");
    QTest::addColumn<int>("urdu");
    QTest::addColumn<bool>("englishShown");
    QTest::addColumn<bool>("urduShown");
    QTest::newRow("both") << 1 << 1 << true << true;
    QTest::newRow("Urdu only") << 0 << 1 << false << true;
    QTest::newRow("English only") << 1 << 0 << true << false;
  }
  void titlesByThePracticeKeys() {
    QFETCH(int, english);
    QFETCH(int, urdu);
    QFETCH(bool, englishShown);
    QFETCH(bool, urduShown);
    AppDriver d;
    fx::startAtHome(d);
    app().updateData->setValue("practiceEnglish", english);
    app().updateData->setValue("practiceUrdu", urdu);
    const QList<varnelle::commonWords::Category> categories = varnelle::commonWords::categories();
    // The quiz asks one word per category, so this 26 comes back in the question count, the "1/26"
    // text and the score rows. Adding a category means changing all of them.
    QCOMPARE(categories.size(), 26);
    go(d, "CW");
    DisplayObject* e = d.findText(categories[0].English);
    DisplayObject* u = d.findText(categories[0].Urdu);
    QCOMPARE(e != nullptr, englishShown);
    QCOMPARE(u != nullptr, urduShown);
    // A single title stands in the middle of its row.
    if (!englishShown) QCOMPARE(AppDriver::centreOf(u).x(), app().w);
    QVERIFY(d.tap(d.findText(englishShown ? categories[0].English : categories[0].Urdu)));
    d.advance(700);
    QCOMPARE(d.currentScene(), QString("CWLearning"));
    // With both languages on, the deck's title joins them with a space on each side of the comma;
    // with one language it is that title alone, without a separator.
    const QString title = english && urdu ? categories[0].English + " , " + categories[0].Urdu
                          : urdu          ? categories[0].Urdu
                                          : categories[0].English;
    QVERIFY(d.findText(title));
  }

  // The Urdu titles of the list are set at the size of a word card's Urdu meaning (20), as
  // Nastaliq needs, not at the English title's; each stays in its row, clear of the English
  // title beside it.
  void urduTitlesAtTheMeaningsSize_data() {
    QTest::addColumn<QString>("screen");
    for (const char* size : {"720x1280", "480x800", "iPad"}) QTest::newRow(size) << QString(size);
  }
  void urduTitlesAtTheMeaningsSize() {
    QFETCH(QString, screen);
    AppDriver d;
    d.start(fx::personaOf(screen));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    d.settleRegistration();
    d.advance(300);
    go(d, "CW");
    const QList<varnelle::commonWords::Category> categories = varnelle::commonWords::categories();
    int seen = 0;
    for (const varnelle::commonWords::Category& c : categories) {
      auto* urdu = qobject_cast<Text*>(d.findText(c.Urdu, false));
      auto* english = qobject_cast<Text*>(d.findText(c.English, false));
      QVERIFY2(urdu && english, qPrintable(c.English));
      // Only the rows in view are drawn; the others are checked by their layout alone.
      QCOMPARE(urdu->fontSize(), 20.0);
      const QRectF row = urdu->parentGroup()->contentBounds();
      const QRectF e = english->contentBounds();
      const QRectF u = urdu->contentBounds();
      QVERIFY2(u.top() >= row.top() && u.bottom() <= row.bottom() && u.left() > e.right(), qPrintable(c.English));
      if (!isShown(urdu) || u.bottom() > app().H) continue;
      const PaintedInk ink = paintedInk(urdu);
      QVERIFY(!ink.onStage.isNull());
      QVERIFY2(ink.onStage.top() >= row.top() && ink.onStage.bottom() <= row.bottom() && ink.onStage.left() > e.right(),
               qPrintable(c.English));
      ++seen;
    }
    QVERIFY(seen >= 5);
    QVERIFY(d.screenshot(AppDriver::shotPath("common-words-" + screen)));
  }

  // A short Urdu meaning on the common-word card ("ایک", one) stands at the meanings' size,
  // as tall as its letters are at that size, below the word's picture and clear of it, on
  // every screen.
  void shortUrduMeaningAtItsSize_data() { fx::screens(); }
  void shortUrduMeaningAtItsSize() {
    QFETCH(QString, screen);
    AppDriver d;
    fx::startAtHome(d, fx::personaOf(screen));
    go(d, "CWLearning", {{"id", 1}});
    Deck* deck = fx::scene<varnelle::CWLearning>("CWLearning")->deck();
    const Deck::Card& c = deck->cards()[0];
    QCOMPARE(c.word.UrduMeaning, QStringLiteral("\u0627\u06CC\u06A9"));
    const QPointF at = AppDriver::centreOf(deck->touchArea);
    d.tapAt(at.x(), at.y());
    d.advance(2500);
    QVERIFY(d.screenshot(AppDriver::shotPath("common-word-card-" + screen)));
    QVERIFY(isShown(c.urdu) && isShown(c.arabicWord));
    TextOptions o;
    o.text = c.word.UrduMeaning;
    o.font = app().FONT_Urdu;
    o.fontSize = 20;
    auto* atSize = new Text(Runtime::instance().stage(), o);
    const QRectF full = fx::inkOnStage(atSize);
    atSize->removeSelf();
    const QRectF ink = fx::inkOnStage(c.urdu);
    // Below the word's own letters, with a gap between: the picture's frame is wider and
    // taller than its word, and on a wide screen the meaning's row stands inside that frame.
    const QRectF word = fx::inkOnStage(c.arabicWord);
    QCOMPARE(c.urdu->fontSize(), 20.0);
    QVERIFY2(
        ink.height() >= full.height() - 0.5,
        qPrintable(QString("the letters are %1 high, %2 at the meanings' size").arg(ink.height()).arg(full.height())));
    QVERIFY2(
        ink.top() >= word.bottom() + 2,
        qPrintable(QString("the letters' top %1, the picture's word ends at %2").arg(ink.top()).arg(word.bottom())));
    QVERIFY(std::abs(ink.center().x() - word.center().x()) <= 1);
  }

  // Two categories of different size show that the count follows the category: the counter text
  // must read "1/12" for the first and "1/24" for the thirteenth.
  void decksOfTheCategories_data() {
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("cards");
    QTest::newRow("1") << 1 << 12;
    QTest::newRow("13") << 13 << 24;
  }
  void decksOfTheCategories() {
    QFETCH(int, category);
    QFETCH(int, cards);
    AppDriver d;
    fx::startAtHome(d);
    go(d, "CWLearning", {{"id", category}});
    Deck* deck = fx::scene<varnelle::CWLearning>("CWLearning")->deck();
    QCOMPARE(deck->count(), cards);
    QVERIFY(d.findText(QString("1/%1").arg(cards)));
    // No sound, bookmark, share, part or surah; the picture tinted.
    QVERIFY(!deck->bookmarkButton && !deck->shareButton && !deck->partPicture);
    QVERIFY(!deck->cards()[0].sound->isVisible());
    // The picture's file name comes from the word's own Id, not from the card's place in the deck,
    // so a reordered deck still shows the right pictures.
    QCOMPARE(deck->cards()[0].picture, QString("assets/images/CommonWords/%1.png").arg(deck->cards()[0].word.Id));
  }

  void takeTestWaitsForTheGuardAndBackLeadsHome() {
    AppDriver d;
    fx::startAtHome(d);
    go(d, "CW");
    go(d, "CWLearning", {{"id", 2}});
    Deck* deck = fx::scene<varnelle::CWLearning>("CWLearning")->deck();
    // A touch on the deck switches the guard on, and "Take Test" is then tapped while it holds.
    // The first tap finds its button but must not change the screen.
    const QPointF at = AppDriver::centreOf(deck->touchArea);
    d.tapAt(at.x(), at.y());
    d.advance(100);
    QVERIFY(deck->guardOn());
    QVERIFY(d.tapText("Take Test"));
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("CWLearning"));
    // By now 100 + 400 + 2500 = 3000 ms have passed since the touch, and the same tap goes
    // through.
    d.advance(2500);
    QVERIFY(d.tapText("Take Test"));
    d.advance(700);
    QCOMPARE(d.currentScene(), QString("CWQuiz"));
    d.pressBack();
    d.advance(700);
    // The quiz's back skips the deck it was opened from and lands on the category list; a second
    // back leads home.
    QCOMPARE(d.currentScene(), QString("CW"));
    d.pressBack();
    d.advance(700);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  // One word of each category, in shuffled order; a wrong-answers round of a chapter quiz
  // left in the settings still asks the whole list.
  void oneQuestionPerCategory_data() {
    QTest::addColumn<int>("wrongQuestions");
    QTest::newRow("a fresh quiz") << 0;
    QTest::newRow("after a chapter's wrong-answers round") << 1;
  }
  void oneQuestionPerCategory() {
    QFETCH(int, wrongQuestions);
    AppDriver d;
    fx::startAtHome(d);
    // Must be set before the quiz opens. The list of wrong ids is emptied as well, so the 13
    // counted at the end come from this run alone.
    app().updateData->setValue("WrongQuestions", wrongQuestions);
    app().wrongQ = {};
    Engine* q = openQuiz(d);
    QVERIFY(q);
    QCOMPARE(q->count(), 26);
    QVERIFY(d.findText("1/26"));
    QSet<int> categories;
    // The asked word's category is found by looking its Id up in the words of all 26. As a set
    // drops duplicates, 26 entries after 26 questions mean that no category was asked twice.
    for (int i = 1; i <= 26; ++i) {
      QCOMPARE(q->index(), i);
      for (int k = 1; k <= 26; ++k)
        for (const auto& w : varnelle::commonWords::words(k))
          if (w.Id == q->asked().Id) categories << k;
      // Every other question answered wrongly, each wrong id once.
      touchRow(d, q, i % 2 ? 2 : 1);
      // 1100 ms is longer than the wait after an answer, so each turn of the loop starts on the
      // next question and the last one ends on the result screen.
      d.advance(1100);
    }
    QCOMPARE(categories.size(), 26);
    QCOMPARE(d.currentScene(), QString("CWQuizResult"));
    // Slot 2 is touched on odd questions and slot 1, the right answer, on even ones. From 1 to 26
    // there are 13 odd numbers, which gives 13 wrong ids and 13 of 26 right, or 50%.
    QCOMPARE(app().wrongQ.size(), 13);
    QVERIFY(d.findText("50%"));
    QVERIFY(d.findText("13 out of 26 correct choices"));
    QVERIFY(d.findText("In Common Words"));
  }

  // One word of every category from one seeding: the 23 categories of twelve words do not
  // all give the word at one position, and a second later the draw is another.
  void drawIsIndependentAcrossCategories_data() {
    QTest::addColumn<qint64>("second");
    for (qint64 s : {1700000000, 1700000001, 1700086400}) QTest::newRow(qPrintable(QString::number(s))) << s;
  }
  void drawIsIndependentAcrossCategories() {
    QFETCH(qint64, second);
    AppDriver d;
    fx::startAtHome(d);
    varnelle::utils::setClock([second] { return QDateTime::fromSecsSinceEpoch(second, QTimeZone::utc()); });
    const QList<varnelle::chapterWords::Word> drawn = varnelle::commonWords::drawQuizWords();
    QCOMPARE(drawn.size(), 26);
    QSet<int> positionsOfTwelve;
    for (int k = 1; k <= 26; ++k) {
      const auto rows = varnelle::commonWords::words(k);
      qsizetype at = -1;
      for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].Id == drawn[k - 1].Id) at = i;
      QVERIFY2(at >= 0, qPrintable(QString("category %1").arg(k)));
      if (rows.size() == 12) positionsOfTwelve << int(at);
    }
    QVERIFY2(positionsOfTwelve.size() > 3, qPrintable(QString("%1 positions").arg(positionsOfTwelve.size())));
    varnelle::utils::setClock([second] { return QDateTime::fromSecsSinceEpoch(second + 1, QTimeZone::utc()); });
    const QList<varnelle::chapterWords::Word> later = varnelle::commonWords::drawQuizWords();
    varnelle::utils::setClock({});
    int same = 0;
    for (int k = 0; k < 26; ++k) same += later[k].Id == drawn[k].Id;
    QVERIFY(same < 26);
  }

  void answersInEnglishOrUrdu_data() {
    QTest::addColumn<int>("testYourKnowledge");
    QTest::newRow("English") << 1;
    QTest::newRow("Urdu") << 0;
  }
  void answersInEnglishOrUrdu() {
    QFETCH(int, testYourKnowledge);
    AppDriver d;
    fx::startAtHome(d);
    app().updateData->setValue("testYourKnowledge", testYourKnowledge);
    Engine* q = openQuiz(d);
    const auto& slot = q->answerSlots()[0];
    QCOMPARE(slot.english->isVisible(), testYourKnowledge == 1);
    QCOMPARE(slot.urdu->isVisible(), testYourKnowledge == 0);
    // Both texts are filled in whichever language is visible. The check also pins down that the
    // first slot holds the right answer, which the other tests rely on when they touch row 1.
    QCOMPARE(slot.english->text(), q->asked().Meaning);
    QCOMPARE(slot.urdu->text(), q->asked().UrduMeaning);
  }

  // Back while the advance waits: the rows answer nothing more, and neither a further
  // question nor the result follows.
  void backWithinTheAdvance_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QString>("back");
    QTest::newRow("from the deck") << false << "CW";
    QTest::newRow("from home") << true << "MainMenu";
  }
  void backWithinTheAdvance() {
    QFETCH(bool, fromMenu);
    QFETCH(QString, back);
    AppDriver d;
    fx::startAtHome(d);
    QVariantMap params;
    // From the deck the parameter is left out altogether, not passed as false, so that row also
    // covers the default road back to "CW".
    if (fromMenu) params["isFromMenu"] = true;
    Engine* q = openQuiz(d, params);
    // Going back may destroy the scene and its engine. The guarded pointer then reads null, where
    // a plain one would dangle.
    QPointer<Engine> keep(q);
    // Questions 1 to 25 are answered rightly, so the single wrong id expected at the end can only
    // be that of question 26.
    for (int i = 1; i < 26; ++i) {
      touchRow(d, q, 1);
      d.advance(1100);
    }
    QCOMPARE(q->index(), 26);
    // The last question answered wrongly; back just before its advance is due, so that the
    // advance falls while the screen is still sliding away.
    touchRow(d, q, 2);
    d.advance(900);
    d.pressBack();
    // Either outcome will do: the engine is already gone, or it still exists while the screen
    // slides away but no longer takes touches.
    QVERIFY(!keep || !keep->listening());
    QCOMPARE(app().wrongQ.size(), 1);
    // Long enough for the pending advance to fall due and the slide to end, so a result screen
    // opened late would show up in the checks below.
    d.advance(2000);
    QCOMPARE(d.currentScene(), back);
    QVERIFY(!composer::getScene("CWQuizResult"));
  }

  void score_data() {
    QTest::addColumn<int>("wrong");
    QTest::addColumn<QString>("score");
    QTest::newRow("none wrong") << 0 << "100%";
    QTest::newRow("1 wrong, 96.15 cut") << 1 << "96%";
    QTest::newRow("24 wrong, 7.69 cut toward zero") << 24 << "7%";
    QTest::newRow("all wrong") << 26 << "0%";
  }
  void score() {
    QFETCH(int, wrong);
    QFETCH(QString, score);
    AppDriver d;
    fx::startAtHome(d);
    app().wrongQ.clear();
    // Only the number of ids matters to the score, so 1 to wrong serve as well as real ones. With
    // 24 wrong, 2 of 26 are right: 200 / 26 = 7.69, shown as 7%.
    for (int i = 1; i <= wrong; ++i) app().wrongQ << i;
    go(d, "CWQuizResult");
    QVERIFY(d.findText(score));
    QVERIFY(d.findText(QString("%1 out of 26 correct choices").arg(26 - wrong)));
    QVERIFY(!d.findText("No. of Attempts: 1"));
  }

  // The home screen's buttons and side-menu row open the screens, after the ring's turn.
  void homeRoads_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("screen");
    QTest::newRow("the search button") << "search"
                                       << "Search";
    QTest::newRow("the side menu's Bookmarks") << "bookmarks"
                                               << "BookMark";
    QTest::newRow("Common Words") << "commonWords"
                                  << "CW";
  }
  void homeRoads() {
    QFETCH(QString, road);
    QFETCH(QString, screen);
    AppDriver d;
    fx::startAtHome(d);
    auto* home = fx::scene<varnelle::MainMenu>("MainMenu");
    QVERIFY(home);
    d.advance(600);
    if (road == "search") {
      QVERIFY(d.tap(home->navBar->rightButton));
    } else if (road == "bookmarks") {
      QVERIFY(d.tap(home->navBar->leftButton));
      // The side menu needs time to open before its row can be found and tapped.
      d.advance(600);
      QVERIFY(d.tapText("Bookmarks"));
    } else {
      QVERIFY(d.tap(home->roundButtons.value("CWPractice")->circle));
      // 250 ms after the tap the home screen must still be there; the 1000 ms further down cover
      // the rest of the turn and the change of screen.
      d.advance(250);
      QCOMPARE(d.currentScene(), QString("MainMenu"));  // the ring still turns
    }
    d.advance(1000);
    QCOMPARE(d.currentScene(), screen);
  }

  // From home, the result's back and its re-test keep the road home.
  void reTestKeepsTheRoadHome() {
    AppDriver d;
    fx::startAtHome(d);
    // The result is opened directly, with no quiz before it, so the parameter is the only sign of
    // the road. The re-test has to hand it on, or back would end on "CW".
    go(d, "CWQuizResult", {{"isFromMenu", true}});
    QVERIFY(d.tapText("Have a Re-Test"));
    d.advance(700);
    QCOMPARE(d.currentScene(), QString("CWQuiz"));
    d.pressBack();
    d.advance(700);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }
};

// The class sits in a .cpp file, so its moc output has to be included below, after the class is
// complete; without it the Q_OBJECT parts would not link.
QTEST_MAIN(CommonWordsTest)
#include "test_commonWords.moc"
