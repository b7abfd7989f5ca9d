// The main road of studying a chapter, walked as a user walks it: the home screen,
// "Vocabulary", lesson 1, chapter 3, the word cards, "Take Test", every answer, the
// result, a round of the wrong answers, and the stored result through "Results".
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "modules/learning.h"
#include "modules/quiz.h"
#include "platform/composer.h"
#include "platform/media.h"
#include "screens/Learning.h"
#include "screens/Quiz.h"
#include "study_fixtures.h"
#include "support/desktop.h"
#include "support/driver.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
namespace fx = studyfixtures;

namespace {

// A lesson or chapter button of a picker, found by its label.
bool tapCell(AppDriver& d, const QString& label) {
  DisplayObject* text = d.findText(label);
  if (!text) return false;
  for (DisplayObject* o : text->parentGroup()->children())
    if (auto* b = qobject_cast<Image*>(o); b && b->width() == 66 && isShown(b)) return d.tap(b);
  return false;
}

bool waitFor(AppDriver& d, const QString& screen) {
  return d.waitUntil([&] { return d.currentScene() == screen && !composer::isChanging(); }, 20000);
}

// Answers every question of the quiz on show: wrongly while `wrong` says so.
void answerAll(AppDriver& d, const std::function<bool(int index)>& wrong) {
  auto* q = fx::scene<varnelle::Quiz>("Quiz")->engine();
  const int n = q->count();
  for (int i = 1; i <= n; ++i) {
    QCOMPARE(q->counter->text(), QString("%1/%2").arg(i).arg(n));
    QVERIFY(d.tap(q->answerSlots()[wrong(i) ? 2 : 0].row));
    d.advance(1500);
  }
}

std::pair<int, int> stored(AppDriver& d, int chapter) {
  auto db = d.openDatabase();
  SQLite::Statement q(*db, "SELECT ChapResult, Attempts FROM Result WHERE ID = ?");
  q.bind(1, chapter);
  q.executeStep();
  return {q.getColumn(0).getInt(), q.getColumn(1).getInt()};
}

}  // namespace

class StudyRoadTest : public QObject {
  Q_OBJECT

 private slots:
  void mainRoad() {
    AppDriver d;
    Persona firstLaunch;
    firstLaunch.firstLaunchOffer = true;
    d.start(firstLaunch);
    QVERIFY(waitFor(d, "MainMenu"));
    d.advance(500);
    QVERIFY(d.tapText("No"));  // the first launch's offer to download every lesson
    d.advance(600);

    // Home, "Vocabulary", lesson 1, chapter 3.
    QVERIFY(d.tapText("Vocabulary"));
    QVERIFY(waitFor(d, "Lessons"));
    QCOMPARE(d.setting("FromMenu").toString(), QString("Practice"));
    QVERIFY(tapCell(d, "Lesson 1"));
    QVERIFY(waitFor(d, "Chapters"));
    QVERIFY(tapCell(d, "Chapter 3"));
    QVERIFY(waitFor(d, "Learning"));

    // The deck: its first card, a flip, a few swipes, the sound.
    auto* deck = fx::scene<varnelle::Learning>("Learning")->deck();
    QVERIFY(d.findText("Chapter 3"));
    QCOMPARE(deck->counter->text(), QString("1/25"));
    QCOMPARE(deck->cards()[0].number, 51);
    const QPointF card = AppDriver::centreOf(deck->touchArea);
    d.tapAt(card.x(), card.y());
    d.advance(2400);
    QVERIFY(deck->isFlipped());
    QVERIFY(d.findText(deck->cards()[0].word.Meaning));
    for (int i = 2; i <= 4; ++i) {
      d.drag(card, card - QPointF(120, 0));
      d.advance(600);
      QCOMPARE(deck->counter->text(), QString("%1/25").arg(i));
    }
    bool played = false;
    for (const auto& r : media::desktop::requests())
      played = played || (r.action == "play" && r.path == "assets/lesson1/54.mp3");
    QVERIFY(played);
    d.advance(900);

    // "Take Test", every answer: the first five wrong.
    QVERIFY(d.tapText("Take Test"));
    QVERIFY(waitFor(d, "Quiz"));
    answerAll(d, [](int i) { return i <= 5; });
    QVERIFY(waitFor(d, "QuizResult"));
    QVERIFY(d.findText("80%"));
    QVERIFY(d.findText("20 out of 25 correct choices"));
    QVERIFY(d.findText("No. of Attempts: 1"));
    QCOMPARE(stored(d, 3), std::make_pair(80, 1));

    // The wrong answers again: one of the five still wrong.
    QVERIFY(d.tapText("Practice Wrong Answers"));
    QVERIFY(waitFor(d, "Quiz"));
    QCOMPARE(fx::scene<varnelle::Quiz>("Quiz")->engine()->count(), 5);
    answerAll(d, [](int i) { return i == 3; });
    QVERIFY(waitFor(d, "QuizResult"));
    QVERIFY(d.findText("96%"));
    QVERIFY(d.findText("24 out of 25 correct choices"));
    QVERIFY(d.findText("No. of Attempts: 2"));
    QCOMPARE(stored(d, 3), std::make_pair(96, 2));

    // The stored result, through "Results".
    QVERIFY(d.tapText("Main Menu"));
    QVERIFY(waitFor(d, "MainMenu"));
    d.advance(600);
    QVERIFY(d.tapText("Results"));
    QVERIFY(waitFor(d, "Lessons"));
    QVERIFY(tapCell(d, "Lesson 1"));
    QVERIFY(waitFor(d, "Chapters"));
    QVERIFY(d.findText("96%"));
    QVERIFY(tapCell(d, "Chapter 3"));
    QVERIFY(waitFor(d, "Result"));
    QVERIFY(d.findText("96%"));
    QVERIFY(d.findText("In Chapter 3"));
    QVERIFY(d.findText("24 out of 25 correct choices"));
    QVERIFY(d.findText("No. of Attempts: 2"));
    QVERIFY(d.screenshot(AppDriver::shotPath("stored-result")));
  }
};

QTEST_MAIN(StudyRoadTest)
#include "test_studyRoad.moc"
