/*
 * Shows the stored best of one chapter and can start that chapter's quiz again. `create` reads the
 * row kept under the chapter's absolute number and fills the card from it. `reTest` passes the
 * chapter to the quiz screen through the settings store, as the two screens read their chapter
 * from different keys.
 */
#include "screens/Result.h"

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

void Result::registerScreen() {
  composer::registerScene(screens::result, [] { return new Result; });
}

void Result::create(const SceneEvent&) {
  const AppState& a = app();
  UpdateData* store = a.updateData;
  const int lesson = store->getValue(keys::lessonId).toInt(1);
  const int chapter = store->getValue(keys::chpIdResult).toInt(1);
  const int k = words::wordsPerChapter(lesson);
  const int absolute = words::absoluteChapter(lesson, chapter);
  // A chapter with no stored row gets a default `Row`, so the card below needs no separate case.
  const chapterResult::Row row = chapterResult::read(absolute).value_or(chapterResult::Row{});

  NavBar::Options no;
  no.title = QStringLiteral("Result");
  no.button.onRelease = [](Event&) {
    utils::goBack(screens::chapters);
    return true;
  };

  // A stored best is 0 (none yet) or at least 4.
  resultCard::Content c;
  c.smallScore = row.ChapResult <= 1;
  c.score = c.smallScore ? QStringLiteral("No Result") : QStringLiteral("%1%").arg(row.ChapResult);
  c.chapter = absolute;
  // Turns the percentage back into a number of words: with `k` 25, a best of 96 gives 96 * 25 /
  // 100 = 24.
  c.correct = row.ChapResult * k / 100;
  c.outOf = k;
  c.attempts = row.Attempts;
  resultCard::build(view, c);

  resultCard::addButton(view, 1, QStringLiteral("Main Menu"), [](Event&) {
    utils::gotoMenu();
    return true;
  });
  QPointer<Result> self(this);
  resultCard::addButton(view, 2, QStringLiteral("Have a Re-Test"), [self](Event&) {
    if (self) self->reTest();
    return true;
  });
  NavBar::create(view, no);
}

void Result::reTest() {
  UpdateData* store = app().updateData;
  const int lesson = store->getValue(keys::lessonId).toInt(1);
  // The whole presence rule: the picture and the sound of the lesson's last word.
  if (!utils::isLessonPresent(lesson)) {
    utils::showCustomAlert(QStringLiteral("Alert"), QStringLiteral("Download this lesson first"));
    return;
  }
  // Nothing is written until the lesson is known to be present, so the alert leaves the settings
  // as they were.
  store->setValue(keys::fromMenu, keys::quizMode);
  store->setValue(keys::chpIdTest, store->getValue(keys::chpIdResult));
  store->setValue(keys::wrongQuestions, 0);
  utils::goForward(screens::quiz);
}

}  // namespace varnelle
