// The two chapter result screens: the score, the best kept in `Result`, the attempts,
// the buttons and their roads, and the stored result with its re-test.
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "modules/quiz.h"
#include "platform/composer.h"
#include "screens/Quiz.h"
#include "screens/QuizResult.h"
#include "study_fixtures.h"
#include "support/driver.h"
#include "utilities/updateData.h"
#include "utilities/wordNumbering.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
namespace fx = studyfixtures;
namespace words = varnelle::words;

namespace {

using Row = QPair<int, int>;  // ChapResult, Attempts

// Puts a known best and attempt count in place before a screen opens. The ID is the absolute
// chapter number, not the one within the lesson. Being an UPDATE, it needs the chapter's row to
// exist already: for an ID without a row it changes nothing and raises no error.
void storeResult(AppDriver& d, int chapter, int best, int attempts) {
  auto db = d.openDatabase();
  SQLite::Statement u(*db, "UPDATE Result SET ChapResult = ?, Attempts = ? WHERE ID = ?");
  u.bind(1, best);
  u.bind(2, attempts);
  u.bind(3, chapter);
  u.exec();
}

// Reads back what a screen left in the table, by absolute chapter number. SQLite counts bound
// parameters from 1 but result columns from 0.
Row resultRow(AppDriver& d, int chapter) {
  auto db = d.openDatabase();
  SQLite::Statement q(*db, "SELECT ChapResult, Attempts FROM Result WHERE ID = ?");
  q.bind(1, chapter);
  // A missing row becomes {-1, -1}, which equals no expected pair in score_data, so it fails the
  // compare instead of passing as a stored zero.
  if (!q.executeStep()) return {-1, -1};
  return {q.getColumn(0).getInt(), q.getColumn(1).getInt()};
}

// The quiz just taken of chapter c of the lesson had its first `wrong` words wrong.
void openQuizResult(AppDriver& d, int lesson, int chapter, int wrong, int attempts) {
  // The list belongs to the app object and the loop below only appends, so words left in it would
  // be counted as wrong too.
  app().wrongQ.clear();
  // With `wrong` at 0 the loop does not run and the list stays empty, which is the full-score
  // case.
  for (int w = 1; w <= wrong; ++w) app().wrongQ << words::localId(lesson, chapter, w);
  // The screen takes the chapter within the lesson, while storeResult and resultRow take the
  // absolute one; mixing them up would check another chapter's row.
  fx::open(d, "QuizResult", {{"lesson_id", lesson}, {"chp_id_test", chapter}, {"Attempts", attempts}});
}

// Collects labels in the order of this fixed list, not by their place on the screen. Comparing the
// result shows which buttons exist; score() checks the position of the last one separately.
QStringList buttonsShown(AppDriver& d) {
  QStringList out;
  for (const char* b : {"Main Menu", "Have a Re-Test", "Practice Wrong Answers", "Choose another Lesson"})
    if (d.findText(b)) out << b;
  return out;
}

}  // namespace

// Each test builds its own AppDriver and starts at home before opening a result screen. Qt Test
// runs a slot once for each row of the slot with the same name plus _data.
class QuizResultTest : public QObject {
  Q_OBJECT

 private slots:
  void score_data() {
    QTest::addColumn<int>("lesson");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<Row>("before");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("correct");
    // The Result row expected once the screen has opened, with no button pressed.
    QTest::addColumn<Row>("after");
    using P = Row;
    // 25 words less 5 wrong leaves 20, and 20 / 25 is 80%. That beats the stored 0, so both the
    // score and the attempts are written.
    QTest::newRow("25 words, 5 wrong") << 1 << 5 << 1 << P(0, 0) << "80%"
                                       << "20 out of 25 correct choices" << P(80, 1);
    QTest::newRow("then 1 still wrong") << 1 << 1 << 2 << P(80, 1) << "96%"
                                        << "24 out of 25 correct choices" << P(96, 2);
    // Chapters of lesson 18 have 20 words, so one mistake costs 5 points here instead of 4.
    QTest::newRow("20 words, 1 wrong") << 18 << 1 << 1 << P(0, 0) << "95%"
                                       << "19 out of 20 correct choices" << P(95, 1);
    // A score of 0 does not beat a stored 0, so the attempts stay at 0 as well.
    QTest::newRow("all wrong stores nothing") << 1 << 25 << 1 << P(0, 0) << "0%"
                                              << "0 out of 25 correct choices" << P(0, 0);
    // A tie is no improvement: the row keeps its 3 attempts although this quiz was attempt 1.
    QTest::newRow("equal to the best") << 1 << 5 << 1 << P(80, 3) << "80%"
                                       << "20 out of 25 correct choices" << P(80, 3);
    QTest::newRow("below the best") << 1 << 10 << 1 << P(80, 3) << "60%"
                                    << "15 out of 25 correct choices" << P(80, 3);
    // 100 beats 90, so the attempts become the 4 handed to the screen; they are replaced, not
    // added to the stored 1.
    QTest::newRow("none wrong") << 18 << 0 << 4 << P(90, 1) << "100%"
                                << "20 out of 20 correct choices" << P(100, 4);
  }
  void score() {
    QFETCH(int, lesson);
    QFETCH(int, wrong);
    QFETCH(int, attempts);
    QFETCH(Row, before);
    QFETCH(QString, shown);
    QFETCH(QString, correct);
    QFETCH(Row, after);
    AppDriver d;
    fx::startAtHome(d);
    const int chapter = words::absoluteChapter(lesson, 2);
    // The old best must be in place first, because opening the screen is what compares and updates
    // the row.
    storeResult(d, chapter, before.first, before.second);
    openQuizResult(d, lesson, 2, wrong, attempts);
    QCOMPARE(d.currentScene(), QString("QuizResult"));
    QVERIFY(d.findText("You have scored"));
    QVERIFY(d.findText(shown));
    QVERIFY(d.findText(QString("In Chapter %1").arg(chapter)));
    QVERIFY(d.findText(correct));
    QVERIFY(d.findText(QString("No. of Attempts: %1").arg(attempts)));
    QCOMPARE(resultRow(d, chapter), after);
    // The practice button only when something was wrong; the last button takes its row.
    QStringList expected{"Main Menu", "Have a Re-Test"};
    if (wrong > 0) expected << "Practice Wrong Answers";
    expected << "Choose another Lesson";
    QCOMPARE(buttonsShown(d), expected);
    const double lastY = d.findText("Choose another Lesson")->contentBounds().center().y();
    // Rows are 0.07 apart, so the last button sits at 0.91 of H with four buttons and at 0.84 with
    // three. The tolerance of 1 absorbs rounding.
    QVERIFY(qAbs(lastY - (0.63 + 0.07 * expected.size()) * app().H) < 1);
  }

  void aZeroScoreLeavesNoResult() {
    AppDriver d;
    fx::startAtHome(d);
    // All 25 words wrong gives 0%. This screen shows it as a score, while the stored-result screen
    // opened next treats the same 0 as no result.
    openQuizResult(d, 1, 4, 25, 1);
    QVERIFY(d.findText("0%"));
    fx::open(d, "Result", {{"chp_id_result", 4}});
    QVERIFY(d.findText("No Result"));
    QVERIFY(d.findText("0 out of 25 correct choices"));
  }

  void buttons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("attempts");  // -1: the next screen's business
    QTest::addColumn<int>("wrongQuestions");
    QTest::newRow("Main Menu") << "Main Menu"
                               << "MainMenu" << -1 << -1;
    // A re-test starts over: the attempts go from 2 back to 1 and the whole chapter is asked.
    QTest::newRow("Have a Re-Test") << "Have a Re-Test"
                                    << "Quiz" << 1 << 0;
    // Practice continues the same run: the 2 attempts given to the screen become 3, and
    // WrongQuestions is set to 1.
    QTest::newRow("Practice Wrong Answers") << "Practice Wrong Answers"
                                            << "Quiz" << 3 << 1;
    QTest::newRow("Choose another Lesson") << "Choose another Lesson"
                                           << "Lessons" << -1 << -1;
    QTest::newRow("back") << "back"
                          << "Chapters" << -1 << -1;
  }
  void buttons() {
    QFETCH(QString, button);
    QFETCH(QString, screen);
    QFETCH(int, attempts);
    QFETCH(int, wrongQuestions);
    AppDriver d;
    fx::startAtHome(d);
    // Set beforehand so that the check after the button can show that none of the five roads
    // changes it.
    varnelle::app().updateData->setValue("FromMenu", "Quiz");
    openQuizResult(d, 1, 3, 3, 2);
    d.advance(600);
    // This row is no label on the screen but the back key, so it cannot go through tapText.
    if (button == "back")
      d.pressBack();
    else
      QVERIFY(d.tapText(button));
    d.advance(400);
    QCOMPARE(d.currentScene(), screen);
    if (attempts >= 0) QCOMPARE(d.setting("Attempts").toInt(), attempts);
    if (wrongQuestions >= 0) QCOMPARE(d.setting("WrongQuestions").toInt(), wrongQuestions);
    QCOMPARE(d.setting("FromMenu").toString(), QString("Quiz"));
    if (button == "Practice Wrong Answers") {
      // It asks exactly the words this screen counted as wrong.
      auto* q = fx::scene<varnelle::Quiz>("Quiz")->engine();
      QCOMPARE(q->count(), 3);
      // Lesson 1 has 25 words a chapter, so the first word of chapter 3 is 2 * 25 + 1 = 51.
      QCOMPARE(q->asked().Id, 51);
    }
  }

  // --- The stored result --------------------------------------------------------------

  void storedResult_data() {
    QTest::addColumn<int>("lesson");
    QTest::addColumn<int>("best");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("correct");
    // Only the percentage is stored, so the count of correct choices comes from it: 84% of 25 is
    // 21.
    QTest::newRow("84 of 25 words") << 1 << 84 << 2 << "84%"
                                    << "21 out of 25 correct choices";
    QTest::newRow("95 of 20 words") << 18 << 95 << 1 << "95%"
                                    << "19 out of 20 correct choices";
    QTest::newRow("none yet") << 1 << 0 << 0 << "No Result"
                              << "0 out of 25 correct choices";
  }
  void storedResult() {
    QFETCH(int, lesson);
    QFETCH(int, best);
    QFETCH(int, attempts);
    QFETCH(QString, shown);
    QFETCH(QString, correct);
    AppDriver d;
    fx::startAtHome(d);
    const int chapter = words::absoluteChapter(lesson, 6);
    storeResult(d, chapter, best, attempts);
    fx::open(d, "Result", {{"lesson_id", lesson}, {"chp_id_result", 6}});
    QVERIFY(d.findText("You have scored"));
    // findText may give null, and a static_cast keeps null as null, so the check that follows
    // still catches a missing text.
    auto* score = static_cast<Text*>(d.findText(shown));
    QVERIFY(score);
    // Compares two truths: the font must be under 20 when there is no best, and must not be when
    // there is one.
    QCOMPARE(score->fontSize() < 20, best == 0);  // "No Result" is smaller
    QVERIFY(d.findText(QString("In Chapter %1").arg(chapter)));
    QVERIFY(d.findText(correct));
    QVERIFY(d.findText(QString("No. of Attempts: %1").arg(attempts)));
    QCOMPARE(buttonsShown(d), (QStringList{"Main Menu", "Have a Re-Test"}));
  }

  // The re-test needs the lesson on the device: its last word's picture and sound.
  void reTest_data() {
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("opens");
    QTest::newRow("lesson folder missing") << false << false << false;
    QTest::newRow("last word's sound missing") << true << false << false;
    QTest::newRow("lesson present") << true << true << true;
  }
  void reTest() {
    QFETCH(bool, picture);
    QFETCH(bool, sound);
    QFETCH(bool, opens);
    AppDriver d;
    // With both flags false nothing is installed. With the picture alone the lesson is there but
    // incomplete, which must be refused as well.
    if (picture || sound) fx::installLesson(d.documents(), 25, {7}, picture, sound);
    fx::startAtHome(d);
    // chp_id_test, FromMenu and WrongQuestions start with values a re-test would change, to 7,
    // Quiz and 0. A refused re-test can thus be told from an accepted one.
    fx::open(d, "Result",
             {{"lesson_id", 25},
              {"chp_id_result", 7},
              {"chp_id_test", 2},
              {"FromMenu", "Results"},
              {"WrongQuestions", 1},
              {"Attempts", 1}});
    d.advance(300);
    QVERIFY(d.tapText("Have a Re-Test"));
    d.advance(400);
    if (!opens) {
      QCOMPARE(d.currentScene(), QString("Result"));
      QVERIFY(d.findText("Alert"));
      QVERIFY(d.findText("Download this lesson first"));
      QVERIFY(d.findText("OK"));
      // A refusal must leave the settings as they were, not half switched to the quiz.
      QCOMPARE(d.setting("FromMenu").toString(), QString("Results"));
      QCOMPARE(d.setting("chp_id_test").toInt(), 2);
      return;
    }
    QCOMPARE(d.currentScene(), QString("Quiz"));
    QCOMPARE(d.setting("FromMenu").toString(), QString("Quiz"));
    QCOMPARE(d.setting("chp_id_test").toInt(), 7);
    QCOMPARE(d.setting("WrongQuestions").toInt(), 0);
    QCOMPARE(d.setting("Attempts").toInt(), 1);
    // WrongQuestions is 0, so all 20 words of the chapter are asked.
    QCOMPARE(fx::scene<varnelle::Quiz>("Quiz")->engine()->count(), 20);
    QVERIFY(d.findText("Chapter 247"));
  }

  void resultBackGoesToTheChapters() {
    AppDriver d;
    fx::startAtHome(d);
    fx::open(d, "Result", {{"lesson_id", 1}, {"chp_id_result", 1}});
    d.advance(600);
    d.pressBack();
    QCOMPARE(d.currentScene(), QString("Chapters"));
  }

  void screenshot() {
    AppDriver d;
    fx::startAtHome(d);
    // Five wrong answers bring up the practice button, so the picture has all four buttons.
    openQuizResult(d, 1, 3, 5, 1);
    d.advance(300);
    QVERIFY(d.screenshot(AppDriver::shotPath("quiz-result")));
  }
};

// The Q_OBJECT class is declared in a .cpp file, so its moc output has to be included after it;
// without that the program does not link.
QTEST_MAIN(QuizResultTest)
#include "test_quizResult.moc"
