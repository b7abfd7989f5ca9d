/*
 * Works out the score of the quiz just taken from the size of the shared `wrongQ` list, offers it
 * to `chapterResult` as a best score, then draws the card and the buttons. The buttons steer the
 * next quiz through stored settings, which are written before `goForward` because the quiz screen
 * reads them as it is created.
 */
#include "screens/QuizResult.h"

#include "app.h"
#include "modules/chapterResult.h"
#include "modules/resultCard.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/NavBar.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

void QuizResult::registerScreen() {
  composer::registerScene(screens::quizResult, [] { return new QuizResult; });
}

void QuizResult::create(const SceneEvent&) {
  const AppState& a = app();
  UpdateData* store = a.updateData;
  const int lesson = store->getValue(keys::lessonId).toInt(1);
  const int chapter = store->getValue(keys::chpIdTest).toInt(1);
  const int k = words::wordsPerChapter(lesson);
  const int absolute = words::absoluteChapter(lesson, chapter);
  const int attempts = store->getValue(keys::attempts).toInt(1);

  // The score counts every word of the chapter: those answered right in an earlier round
  // of the series count as right.
  const int wrong = std::min(int(a.wrongQ.size()), k);
  // Integer arithmetic: multiplying first keeps the share from being cut to 0. With `k` 25 and 3
  // wrong, 22 * 100 / 25 gives 88. The cap on `wrong` keeps the score from falling below 0.
  score_ = (k - wrong) * 100 / k;
  chapterResult::keepBest(absolute, score_, attempts);

  NavBar::Options no;
  no.title = QStringLiteral("Result");
  no.button.onRelease = [](Event&) {
    utils::goBack(screens::chapters);
    return true;
  };

  resultCard::Content c;
  c.score = QStringLiteral("%1%").arg(score_);
  c.chapter = absolute;
  c.correct = k - wrong;
  c.outOf = k;
  c.attempts = attempts;
  resultCard::build(view, c);

  int row = 1;
  resultCard::addButton(view, row++, QStringLiteral("Main Menu"), [](Event&) {
    utils::gotoMenu();
    return true;
  });
  resultCard::addButton(view, row++, QStringLiteral("Have a Re-Test"), [](Event&) {
    app().updateData->setValue(keys::attempts, 1);
    app().updateData->setValue(keys::wrongQuestions, 0);
    utils::goForward(screens::quiz);
    return true;
  });
  // With nothing wrong this button is left out, and the last one moves up from row 4 to row 3.
  if (wrong > 0)
    resultCard::addButton(view, row++, QStringLiteral("Practice Wrong Answers"), [attempts](Event&) {
      // `attempts` was captured as a number, so a second tap writes the same value again: 2
      // becomes 3, not 4.
      app().updateData->setValue(keys::attempts, attempts + 1);
      app().updateData->setValue(keys::wrongQuestions, 1);
      utils::goForward(screens::quiz);
      return true;
    });
  resultCard::addButton(view, row++, QStringLiteral("Choose another Lesson"), [](Event&) {
    utils::goBack(screens::lessons);
    return true;
  });
  NavBar::create(view, no);
}

}  // namespace varnelle
