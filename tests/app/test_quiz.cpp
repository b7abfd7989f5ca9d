// The chapter quiz: which words it asks and in what order, the distractors, the answer
// language and fitting, the marking and the lock, the advance and the back road.
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <QImageReader>
#include <QTimeZone>

#include <random>
#include <set>

#include "app.h"
#include "modules/quiz.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "platform/storage.h"
#include "screens/CWQuiz.h"
#include "screens/Quiz.h"
#include "study_fixtures.h"
#include "support/driver.h"
#include "utilities/colors.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::COLORS;
namespace fx = studyfixtures;
namespace utils = varnelle::utils;
using Engine = varnelle::quiz::Quiz;

namespace {

Engine* openQuiz(AppDriver& d, QJsonObject keys, bool start = true) {
  if (start) {
    fx::startAtHome(d);
  }
  for (const char* k : {"lesson_id", "chp_id_test"})
    if (!keys.contains(k)) keys[k] = k == QLatin1String("lesson_id") ? 1 : 3;
  if (!keys.contains("WrongQuestions")) keys["WrongQuestions"] = 0;
  fx::open(d, "Quiz", keys);
  auto* s = fx::scene<varnelle::Quiz>("Quiz");
  return s ? s->engine() : nullptr;
}

RoundedRect* row(Engine* q, int slot) { return q->answerSlots()[size_t(slot - 1)].row; }

// A finger on a slot's row; it lifts unless told to stay.
void touchRow(AppDriver& d, Engine* q, int slot, bool lift = true) {
  const QPointF c = AppDriver::centreOf(row(q, slot));
  d.touchAt(TouchPhase::Began, c.x(), c.y());
  if (!lift) return;
  d.advance(16);
  d.touchAt(TouchPhase::Ended, c.x(), c.y());
}

// Answers the question on show with the slot and waits for the next one.
void answer(AppDriver& d, Engine* q, int slot) {
  touchRow(d, q, slot);
  d.advance(1100);
}

QString fill(Engine* q, int slot) {
  const QPointer<RoundedRect> r = row(q, slot);
  const Color c = r->fill().color;
  return c == COLORS.green ? "green" : c == COLORS.red ? "red" : c == COLORS.blue ? "blue" : "other";
}
QString fills(Engine* q) { return QStringList{fill(q, 1), fill(q, 2), fill(q, 3), fill(q, 4)}.join(' '); }

// A lesson of 25-word chapters and one of 20-word chapters.
void chapterSizes() {
  QTest::addColumn<int>("lesson");
  QTest::newRow("25 words") << 1;
  QTest::newRow("20 words") << 18;
}

// Every shuffle keeps its order: each Fisher–Yates step swaps an entry with itself.
struct KeptOrder {
  KeptOrder() {
    utils::setRandomSource({[](quint32) {}, [](int) { return 0; }});
  }
  ~KeptOrder() { utils::setRandomSource({}); }
};

// The real generator, with every seeding and every pick written down: `runs` holds, per
// seeding, the candidate counts of the picks that followed it.
struct RandomTrace {
  QList<QList<int>> runs;
  std::mt19937 engine;
  RandomTrace() {
    utils::setRandomSource({[this](quint32 s) {
                              engine.seed(s);
                              runs.append(QList<int>{});
                            },
                            [this](int count) {
                              if (!runs.isEmpty()) runs.last() << count;
                              return std::uniform_int_distribution<int>(0, count - 1)(engine);
                            }});
  }
  ~RandomTrace() { utils::setRandomSource({}); }
  // Whether one seeding served a Fisher–Yates shuffle of n entries and, right after it,
  // another of m.
  bool oneSeedingFor(int n, int m) const {
    QList<int> both;
    for (int i = n; i >= 1; --i) both << i;
    for (int i = m; i >= 1; --i) both << i;
    for (const QList<int>& run : runs)
      for (qsizetype at = 0; at + both.size() <= run.size(); ++at)
        if (run.mid(at, both.size()) == both) return true;
    return false;
  }
};

}  // namespace

class QuizTest : public QObject {
  Q_OBJECT

 private slots:
  // A test that stops at a failing check leaves no clock of its own behind for the next.
  void cleanup() { utils::setClock({}); }

  // --- What is asked ------------------------------------------------------------------

  void chapterSizeAndTitle() {
    AppDriver d;
    fx::installLesson(d.documents(), 18, {2});
    Engine* q = openQuiz(d, {{"lesson_id", 1}, {"chp_id_test", 3}});
    QCOMPARE(q->count(), 25);
    QCOMPARE(q->counter->text(), QString("1/25"));
    QVERIFY(d.findText("Chapter 3"));
    // A 20-word chapter after it in the same run.
    composer::gotoScene("Chapters", {});
    d.advance(50);
    q = openQuiz(d, {{"lesson_id", 18}, {"chp_id_test", 2}}, false);
    QCOMPARE(q->count(), 20);
    QCOMPARE(q->counter->text(), QString("1/20"));
    QVERIFY(d.findText("Chapter 172"));
    QVERIFY(!d.findText("Chapter 3"));
    std::set<int> asked;
    for (size_t i = 0; i < q->pictures.size(); ++i) {
      QVERIFY(q->pictures[i]->loaded());
      QVERIFY(q->pictures[i]->path().startsWith("lesson18/"));
    }
    for (int i = 1; i <= 20; ++i) {
      QCOMPARE(q->counter->text(), QString("%1/20").arg(i));
      asked.insert(q->asked().Id);
      answer(d, q, 1);
    }
    QCOMPARE(int(asked.size()), 20);
    QCOMPARE(*asked.begin(), 21);
    QCOMPARE(*asked.rbegin(), 40);
    QCOMPARE(d.currentScene(), QString("QuizResult"));
  }

  // The quiz decodes the picture on show and the next one; a picture waits hidden until its
  // question and is let go once its question has slid off, keeping its file and place. The
  // next one decodes once the slide has ended.
  void onlyTheNearPicturesAreDecoded() {
    AppDriver d;
    Engine* q = openQuiz(d, {});
    auto decoded = [&](int j) { return Image::isDecoded(q->pictures[size_t(j - 1)]->path()); };
    QVERIFY(decoded(1) && decoded(2));
    for (int j = 3; j <= q->count(); ++j) QVERIFY2(!decoded(j), qPrintable(QString("picture %1").arg(j)));
    QVERIFY(q->pictures[0]->isVisible() && !q->pictures[1]->isVisible());
    const QString first = q->pictures[0]->path(), fourth = q->pictures[3]->path();
    for (int i = 1; i <= 4; ++i) answer(d, q, 1);
    QCOMPARE(q->index(), 5);
    // Sliding: the question before and the one on show.
    QVERIFY(decoded(4) && decoded(5));
    for (int j : {1, 2, 3, 6, 7, 25}) QVERIFY2(!decoded(j), qPrintable(QString("picture %1").arg(j)));
    QCOMPARE(q->pictures[0]->path(), first);
    QVERIFY(q->pictures[0]->contentBounds().right() <= 0);
    // The picture on show is drawn whole, in the middle of its card, once it has slid in;
    // the one before is let go, its card hidden, and the next is decoded.
    d.advance(400);
    QVERIFY(decoded(5) && decoded(6));
    for (int j : {1, 2, 3, 4, 7, 25}) QVERIFY2(!decoded(j), qPrintable(QString("picture %1").arg(j)));
    QVERIFY(!q->pictures[3]->isVisible() && !q->cards[3]->isVisible());
    QCOMPARE(q->pictures[3]->path(), fourth);
    QVERIFY(q->pictures[4]->isVisible() && q->pictures[4]->loaded());
    QCOMPARE(q->pictures[4]->x(), app().w);
    QCOMPARE(q->pictures[4]->width(), 880.0);
  }

  void wrongAnswersQuizAsksThemInOrder() {
    AppDriver d;
    fx::startAtHome(d);
    app().wrongQ = {7, 3, 12};
    Engine* q = openQuiz(d, {{"lesson_id", 1}, {"chp_id_test", 1}, {"WrongQuestions", 1}}, false);
    QCOMPARE(q->count(), 3);
    QVERIFY(app().wrongQ.isEmpty());  // read, then emptied for this round
    QList<int> asked;
    std::set<int> distractors;
    for (int i = 1; i <= 3; ++i) {
      QCOMPARE(q->counter->text(), QString("%1/3").arg(i));
      asked << q->asked().Id;
      // The picture shown is the asked word's.
      QCOMPARE(q->pictures[size_t(i - 1)]->path(), QString("assets/lesson1/%1.png").arg(q->asked().Id));
      for (int s = 2; s <= 4; ++s) distractors.insert(q->shownIn(s).Id);
      answer(d, q, i == 2 ? 4 : 1);
    }
    QCOMPARE(asked, (QList<int>{3, 7, 12}));
    QCOMPARE(app().wrongQ, QList<int>{7});
    // The distractors come from the whole chapter, not from the three asked words.
    QVERIFY(*distractors.begin() >= 1 && *distractors.rbegin() <= 25);
    QVERIFY(std::any_of(distractors.begin(), distractors.end(), [](int id) { return id != 3 && id != 7 && id != 12; }));
    QCOMPARE(d.currentScene(), QString("QuizResult"));
  }

  void wrongAnswersOfAnotherChapterAreNotAsked() {
    AppDriver d;
    fx::startAtHome(d);
    // Ids of another list (a common-words quiz's) do not belong to this chapter.
    app().wrongQ = {3, 40, 300};
    Engine* q = openQuiz(d, {{"lesson_id", 1}, {"chp_id_test", 1}, {"WrongQuestions", 1}}, false);
    QCOMPARE(q->count(), 1);
    QCOMPARE(q->asked().Id, 3);
    QCOMPARE(int(q->pictures.size()), 1);

    // Nothing of the chapter to ask: the whole chapter, never an empty quiz.
    composer::gotoScene("Chapters", {});
    d.advance(50);
    app().wrongQ = {40};
    q = openQuiz(d, {{"lesson_id", 1}, {"chp_id_test", 1}, {"WrongQuestions", 1}}, false);
    QCOMPARE(q->count(), 25);
    QCOMPARE(d.setting("WrongQuestions").toInt(), 0);
  }

  // --- Distractors --------------------------------------------------------------------

  // With every order kept, question j asks the chapter's word j, which stands at
  // distractor place j: so every place is tried, 9, 13 and 17 among them.
  void distractorsForEveryPlace_data() { chapterSizes(); }
  void distractorsForEveryPlace() {
    QFETCH(int, lesson);
    KeptOrder kept;
    AppDriver d;
    if (lesson == 18) fx::installLesson(d.documents(), 18, {2});
    Engine* q = openQuiz(d, {{"lesson_id", lesson}, {"chp_id_test", 2}});
    const int k = q->count(), first = k + 1;  // chapter 2 starts at id K + 1
    for (int j = 1; j <= k; ++j) {
      QCOMPARE(q->asked().Id, first + j - 1);
      QCOMPARE(q->shownIn(1).Id, q->asked().Id);
      QCOMPARE(q->shownIn(2).Id, first - 1 + (j == 9 ? 10 : 9));
      QCOMPARE(q->shownIn(3).Id, first - 1 + (j == 17 ? 18 : 17));
      QCOMPARE(q->shownIn(4).Id, first - 1 + (j == 13 ? 14 : 13));
      for (int s = 1; s <= 4; ++s) QCOMPARE(q->placeOf(s), s);
      answer(d, q, 1);
    }
  }

  void distractorsAreThreeOthers_data() { chapterSizes(); }
  void distractorsAreThreeOthers() {
    QFETCH(int, lesson);
    AppDriver d;
    if (lesson == 18) fx::installLesson(d.documents(), 18, {2});
    // A clock that moves on a second at every reading gives every shuffle a seed of its own.
    qint64 second = 1700000000;
    utils::setClock([&second] { return QDateTime::fromSecsSinceEpoch(second++, QTimeZone::utc()); });
    Engine* q = openQuiz(d, {{"lesson_id", lesson}, {"chp_id_test", 2}});
    const int k = q->count();
    std::set<int> asked;
    for (int j = 1; j <= k; ++j) {
      std::set<int> ids;
      for (int s = 1; s <= 4; ++s) {
        const int id = q->shownIn(s).Id;
        QVERIFY(id > k && id <= 2 * k);
        ids.insert(id);
      }
      QCOMPARE(int(ids.size()), 4);
      asked.insert(q->asked().Id);
      // The slots stand on four different places.
      std::set<int> places;
      for (int s = 1; s <= 4; ++s) places.insert(q->placeOf(s));
      QCOMPARE(int(places.size()), 4);
      QCOMPARE(row(q, 1)->parentGroup()->y(), varnelle::quiz::kPlaces[size_t(q->placeOf(1) - 1)] * app().H);
      answer(d, q, 1);
    }
    utils::setClock({});
    QCOMPARE(int(asked.size()), k);
  }

  // Within one second every seeding restarts the same numbers, so a table shuffled after
  // each of two seedings is the other's permutation: the question order and the distractor
  // order of a quiz, and on every question the places and the distractors, share one.
  void ordersOfOneQuizShareOneSeeding_data() {
    QTest::addColumn<QString>("quiz");
    QTest::newRow("chapter") << "Quiz";
    QTest::newRow("common words") << "CWQuiz";
  }
  void ordersOfOneQuizShareOneSeeding() {
    QFETCH(QString, quiz);
    AppDriver d;
    fx::startAtHome(d);
    utils::setClock([] { return QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()); });
    RandomTrace trace;
    Engine* q = nullptr;
    if (quiz == "Quiz") {
      q = openQuiz(d, {{"lesson_id", 1}, {"chp_id_test", 3}}, false);
    } else {
      composer::gotoScene("CWQuiz", {});
      d.advance(700);
      auto* s = fx::scene<varnelle::CWQuiz>("CWQuiz");
      q = s ? s->engine() : nullptr;
    }
    QVERIFY(q);
    const int n = q->count();
    QVERIFY(trace.oneSeedingFor(n, n));
    // The next question: its places and its distractors.
    trace.runs.clear();
    answer(d, q, 1);
    QCOMPARE(q->index(), 2);
    QCOMPARE(trace.runs.size(), 1);
    QVERIFY(trace.oneSeedingFor(4, n));
  }

  // The deck decodes its pictures at the size its cards show them; the quiz opened from it
  // draws the same word's picture larger, and takes it decoded for its own size, not the
  // deck's smaller copy.
  void aPictureFromTheDeckIsDecodedForTheQuiz() {
    KeptOrder kept;  // question 1 is the deck's first card
    AppDriver d;
    fx::startAtHome(d);
    fx::open(d, "Learning", {{"lesson_id", 1}, {"chp_id_learing", 3}});
    d.advance(300);
    QVERIFY(d.tapText("Take Test"));
    // The quiz slides in over the deck, which still holds its pictures.
    d.advance(100);
    QVERIFY(d.screenshot(AppDriver::shotPath("quiz-sliding-in-from-the-deck")));
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("Quiz"));
    auto* s = fx::scene<varnelle::Quiz>("Quiz");
    QVERIFY(s && s->engine());
    Image* picture = s->engine()->pictures[0];
    QVERIFY(picture->loaded());
    const double k = Runtime::instance().pixelsPerUnit();
    const QSize drawn(int(std::ceil(picture->width() * picture->xScale() * k)),
                      int(std::ceil(picture->height() * picture->yScale() * k)));
    // As many pixels as a full decoding brings to that size.
    QSize full = QImageReader(storage::pathForFile(picture->path(), Folder::Resource)).size();
    if (full.width() > drawn.width() || full.height() > drawn.height()) full = full.scaled(drawn, Qt::KeepAspectRatio);
    QVERIFY2(picture->pixelSize().width() + 1 >= full.width() && picture->pixelSize().height() + 1 >= full.height(),
             qPrintable(QString("%1 pixels wide, drawn %2 wide").arg(picture->pixelSize().width()).arg(drawn.width())));
  }

  // Every question's picture, the first ones decoded while the quiz is built and the later
  // ones after each slide, holds the pixels it is drawn at on the screen: as many as its
  // file brings to that size (sharp), and no more than the drawing shows (a whole file kept
  // for a smaller drawing is memory for nothing). The common words' pictures, tinted and
  // read from the variant files for the screen, too.
  void picturesAreDecodedAtTheirDrawnSize_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("commonWords");
    for (const char* screen : {"720x1280", "480x800", "iPad"}) {
      QTest::addRow("chapter %s", screen) << QString(screen) << false;
      QTest::addRow("common words %s", screen) << QString(screen) << true;
    }
  }
  void picturesAreDecodedAtTheirDrawnSize() {
    QFETCH(QString, screen);
    QFETCH(bool, commonWords);
    AppDriver d;
    fx::startAtHome(d, fx::personaOf(screen));
    Engine* q = nullptr;
    if (commonWords) {
      composer::gotoScene("CWQuiz", {});
      d.advance(20);
      auto* s = fx::scene<varnelle::CWQuiz>("CWQuiz");
      q = s ? s->engine() : nullptr;
    } else {
      q = openQuiz(d, {}, false);
    }
    QVERIFY(q);
    d.advance(400);
    for (int question = 1; question <= 4; ++question) {
      Image* picture = q->pictures[size_t(question - 1)];
      QVERIFY(picture->loaded());
      const QSize drawn = picture->devicePixels();
      // The whole picture of the file read for this screen (its variant, if it has one).
      const QSize file = Image::load(storage::pathForFile(picture->path(), Folder::Resource)).size();
      QVERIFY(!file.isEmpty());
      QSize wanted = file;
      if (wanted.width() > drawn.width() || wanted.height() > drawn.height())
        wanted = wanted.scaled(drawn, Qt::KeepAspectRatio);
      const QSize got = picture->pixelSize();
      QVERIFY2(std::abs(got.width() - wanted.width()) <= 1 && std::abs(got.height() - wanted.height()) <= 1,
               qPrintable(QString("question %1: %2 x %3 pixels, drawn at %4 x %5 from a file of %6 x %7")
                              .arg(question)
                              .arg(got.width())
                              .arg(got.height())
                              .arg(drawn.width())
                              .arg(drawn.height())
                              .arg(file.width())
                              .arg(file.height())));
      answer(d, q, 1);
      d.advance(400);
      QCOMPARE(q->index(), question + 1);
    }
  }

  // --- Answers ------------------------------------------------------------------------

  void marking() {
    AppDriver d;
    Engine* q = openQuiz(d, {});
    QCOMPARE(fills(q), QString("blue blue blue blue"));
    // A right answer shows green alone; the next touch on any row changes nothing.
    touchRow(d, q, 1, false);
    QCOMPARE(fills(q), QString("green blue blue blue"));
    QVERIFY(app().wrongQ.isEmpty());
    d.touchAt(TouchPhase::Ended, AppDriver::centreOf(row(q, 1)).x(), AppDriver::centreOf(row(q, 1)).y());
    touchRow(d, q, 3);
    QCOMPARE(fills(q), QString("green blue blue blue"));
    d.advance(1100);
    QCOMPARE(q->index(), 2);
    QCOMPARE(fills(q), QString("blue blue blue blue"));

    // A wrong one: the touched row red, the right one green, the id noted once.
    const int id = q->asked().Id;
    touchRow(d, q, 3);
    QCOMPARE(fills(q), QString("green blue red blue"));
    touchRow(d, q, 2);
    touchRow(d, q, 4);
    QCOMPARE(fills(q), QString("green blue red blue"));
    QCOMPARE(app().wrongQ, QList<int>{id});
    d.advance(1100);
    QCOMPARE(q->index(), 3);
  }

  void theNextQuestionWaitsForTheFinger() {
    AppDriver d;
    Engine* q = openQuiz(d, {});
    touchRow(d, q, 2, false);  // held still on the row
    d.advance(3000);
    QCOMPARE(q->index(), 1);
    QVERIFY(q->answered());
    const QPointF c = AppDriver::centreOf(row(q, 2));
    d.touchAt(TouchPhase::Moved, c.x() + 3, c.y());
    const double lockedAt = Runtime::instance().now();
    QVERIFY(!q->listening());
    d.advance(lockedAt + 980 - Runtime::instance().now());
    QCOMPARE(q->index(), 1);
    d.advance(40);
    QCOMPARE(q->index(), 2);
    d.touchAt(TouchPhase::Ended, c.x() + 3, c.y());
    QVERIFY(!q->answered());  // the lift of the old finger finds the new question waiting
  }

  void aFingerThatSlidesOntoARowAnswersNothing() {
    AppDriver d;
    Engine* q = openQuiz(d, {});
    const QPointF card = AppDriver::centreOf(q->cards[0]);
    const QPointF r = AppDriver::centreOf(row(q, 2));
    d.touchAt(TouchPhase::Began, card.x(), card.y());
    d.advance(16);
    d.touchAt(TouchPhase::Moved, r.x(), r.y());
    d.advance(16);
    d.touchAt(TouchPhase::Ended, r.x(), r.y());
    d.advance(1500);
    QVERIFY(!q->answered());
    QCOMPARE(fills(q), QString("blue blue blue blue"));
    QCOMPARE(q->index(), 1);
  }

  void backWithinTheAdvanceOpensOnlyTheChapters() {
    AppDriver d;
    fx::startAtHome(d);
    app().wrongQ = {5};
    Engine* q = openQuiz(d, {{"lesson_id", 1}, {"chp_id_test", 1}, {"WrongQuestions", 1}}, false);
    d.advance(600);
    touchRow(d, q, 1);  // the last question, answered and locked
    d.advance(500);
    d.pressBack();
    QCOMPARE(d.currentScene(), QString("Chapters"));
    d.advance(2000);
    QCOMPARE(d.currentScene(), QString("Chapters"));
    QVERIFY(!composer::getScene("QuizResult"));
    QCOMPARE(composer::getSceneName("previous"), QString("Quiz"));
  }

  void leavingCancelsThePendingAdvance() {
    AppDriver d;
    Engine* q = openQuiz(d, {});
    QPointer<Engine> keep(q);
    touchRow(d, q, 2);
    composer::gotoScene("MainMenu", {Effect::SlideRight, 250});
    d.advance(16);
    int shown = 0;
    for (Image* c : q->cards) shown += c->isVisible() ? 1 : 0;
    QCOMPARE(shown, 1);
    d.advance(2000);
    QVERIFY(!keep);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  // --- Language and fitting -----------------------------------------------------------

  void answerLanguage_data() {
    QTest::addColumn<int>("testYourKnowledge");
    QTest::newRow("English") << 1;
    QTest::newRow("Urdu") << 0;
  }
  void answerLanguage() {
    QFETCH(int, testYourKnowledge);
    AppDriver d;
    Engine* q = openQuiz(d, {{"testYourKnowledge", testYourKnowledge}});
    for (int s = 1; s <= 4; ++s) {
      const auto& slot = q->answerSlots()[size_t(s - 1)];
      QCOMPARE(isShown(slot.english), testYourKnowledge == 1);
      QCOMPARE(isShown(slot.urdu), testYourKnowledge == 0);
    }
    QCOMPARE(q->answerSlots()[0].urdu->text(), q->asked().UrduMeaning);
    QCOMPARE(q->answerSlots()[0].urdu->fontName(), app().FONT_Urdu);
    QCOMPARE(q->answerSlots()[0].english->text(), q->asked().Meaning);
  }

  void aLongMeaningFitsItsRowOnTheFirstQuestion() {
    KeptOrder kept;
    AppDriver d;
    fx::startAtHome(d);
    {
      auto db = d.openDatabase();
      SQLite::Statement u(*db, "UPDATE Lesson01 SET ArabicMeaning = ? WHERE ID = 51");
      u.bind(1, "the one who is very patient and forgiving with those who wronged him");
      u.exec();
    }
    Engine* q = openQuiz(d, {}, false);
    QCOMPARE(q->asked().Id, 51);
    Text* t = q->answerSlots()[0].english;
    QVERIFY(t->fontSize() < 16);
    QVERIFY(t->width() <= 0.9 * app().W);
    QVERIFY(Text::measure(t->text(), t->fontName(), t->fontSize() + 1).width() > 0.9 * app().W);
    answer(d, q, 1);
    // The next question starts again from 16 points.
    QCOMPARE(q->answerSlots()[0].english->fontSize(), 16.0);
  }

  // Urdu answers: the letters stand in the middle of their rows and inside them, and the
  // counter in its circle stands under the top bar, on every screen.
  void urduAnswersSitInTheirRows_data() { fx::screens(); }
  void urduAnswersSitInTheirRows() {
    QFETCH(QString, screen);
    AppDriver d;
    fx::startAtHome(d, fx::personaOf(screen));
    Engine* q = openQuiz(d, {{"testYourKnowledge", 0}}, false);
    QVERIFY(q);
    d.advance(400);
    QVERIFY(d.screenshot(AppDriver::shotPath("quiz-urdu-" + screen)));
    for (int question = 1; question <= 3; ++question) {
      for (int s = 1; s <= 4; ++s) {
        const auto& slot = q->answerSlots()[size_t(s - 1)];
        const QRectF ink = fx::inkOnStage(slot.urdu);
        const QRectF box = row(q, s)->contentBounds();
        QVERIFY2(!ink.isEmpty(), qPrintable(slot.urdu->text()));
        const QString where = QString("question %1, slot %2 \"%3\": ink %4..%5, row %6..%7")
                                  .arg(question)
                                  .arg(s)
                                  .arg(slot.urdu->text())
                                  .arg(ink.top())
                                  .arg(ink.bottom())
                                  .arg(box.top())
                                  .arg(box.bottom());
        QVERIFY2(ink.top() >= box.top() && ink.bottom() <= box.bottom(), qPrintable(where));
        QVERIFY2(std::abs(ink.center().y() - box.center().y()) <= 1.5, qPrintable(where));
      }
      answer(d, q, 1);
    }
  }

  // The label, the counter and their circle lie wholly under the top bar.
  void counterStandsUnderTheBar_data() { fx::screens(); }
  void counterStandsUnderTheBar() {
    QFETCH(QString, screen);
    AppDriver d;
    fx::startAtHome(d, fx::personaOf(screen));
    Engine* q = openQuiz(d, {}, false);
    QVERIFY(q);
    const double barBottom = 37;
    for (DisplayObject* o :
         {d.findNamed("counterCircle"), d.findText("Question"), static_cast<DisplayObject*>(q->counter)}) {
      QVERIFY(o);
      QVERIFY2(o->contentBounds().top() >= barBottom,
               qPrintable(QString("%1 at %2").arg(o->name).arg(o->contentBounds().top())));
    }
  }

  // --- Screenshot ---------------------------------------------------------------------

  void screenshotAfterAWrongAnswer() {
    AppDriver d;
    Engine* q = openQuiz(d, {});
    d.advance(300);
    touchRow(d, q, 3);
    d.advance(100);
    QVERIFY(d.screenshot(AppDriver::shotPath("quiz-wrong-answer")));
  }
};

QTEST_MAIN(QuizTest)
#include "test_quiz.moc"
