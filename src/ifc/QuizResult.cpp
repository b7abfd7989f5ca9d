/*
 * Scores the finished quiz round, keeps the best result of the chapter and builds the result card
 * with its buttons. create does all the work: it takes the lesson, chapter and attempt from the
 * store and the wrong answers from the app state. The buttons that reopen Quiz first write
 * Attempts and WrongQuestions, which tell a new series from a round on the wrong words.
 */
#include "ifc/QuizResult.h"

#include "app.h"
#include "modules/chapterResult.h"
#include "modules/resultCard.h"
#include "platform/composer.h"
#include "utilities/NavBar.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

void QuizResult::registerScreen() {
  composer::registerScene(QStringLiteral("QuizResult"), [] { return new QuizResult; });
}

namespace {
// Both read the effect and time when called, so a tap uses the values of that moment.
composer::Options forward() { return {app().TransitionEffectRight, app().TransitionTime, {}, false}; }
composer::Options backward() { return {app().TransitionEffectLeft, app().TransitionTime, {}, false}; }
}  // namespace

void QuizResult::create(const SceneEvent&) {
  const AppState& a = app();
  UpdateData* store = a.updateData;
  const int lesson = store->getValue(QStringLiteral("lesson_id")).toInt(1);
  const int chapter = store->getValue(QStringLiteral("chp_id_test")).toInt(1);
  // Must be above 0, since the score is divided by it.
  const int k = words::wordsPerChapter(lesson);
  const int absolute = words::absoluteChapter(lesson, chapter);
  const int attempts = store->getValue(QStringLiteral("Attempts")).toInt(1);

  // The score counts every word of the chapter: those answered right in an earlier round
  // of the series count as right.
  const int wrong = std::min(int(a.wrongQ.size()), k);
  // Integer division rounds down: 15 words with 4 wrong give 11 * 100 / 15 = 73. The cap on wrong
  // keeps the score from falling below 0.
  score_ = (k - wrong) * 100 / k;
  // Kept under the absolute chapter number, the key by which Chapters reads it back in "Results"
  // mode.
  chapterResult::keepBest(absolute, score_, attempts);

  NavBar::Options no;
  no.title = QStringLiteral("Result");
  no.button.onRelease = [](Event&) {
    composer::gotoScene(QStringLiteral("Chapters"), backward());
    return true;
  };

  resultCard::Content c;
  c.score = QStringLiteral("%1%").arg(score_);
  c.chapter = absolute;
  c.correct = k - wrong;
  c.outOf = k;
  c.attempts = attempts;
  resultCard::build(view, c);

  // Counting rows as buttons are added leaves no gap: "Choose another Lesson" takes row 3 when
  // nothing was wrong, otherwise row 4.
  int row = 1;
  resultCard::addButton(view, row++, QStringLiteral("Main Menu"), [](Event&) {
    utils::gotoMenu();
    return true;
  });
  resultCard::addButton(view, row++, QStringLiteral("Have a Re-Test"), [](Event&) {
    app().updateData->setValue(QStringLiteral("Attempts"), 1);
    app().updateData->setValue(QStringLiteral("WrongQuestions"), 0);
    composer::gotoScene(QStringLiteral("Quiz"), forward());
    return true;
  });
  if (wrong > 0)
    resultCard::addButton(view, row++, QStringLiteral("Practice Wrong Answers"), [attempts](Event&) {
      // The attempt number is captured when the card is built, so a tap after attempt 2 stores 3.
      app().updateData->setValue(QStringLiteral("Attempts"), attempts + 1);
      app().updateData->setValue(QStringLiteral("WrongQuestions"), 1);
      composer::gotoScene(QStringLiteral("Quiz"), forward());
      return true;
    });
  resultCard::addButton(view, row++, QStringLiteral("Choose another Lesson"), [](Event&) {
    composer::gotoScene(QStringLiteral("Lessons"), backward());
    return true;
  });
  NavBar::create(view, no);
}

}  // namespace varnelle
