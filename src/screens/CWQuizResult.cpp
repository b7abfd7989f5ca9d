/*
 * Works out the score of a common-words quiz from the wrong answers held in app().wrongQ and lays
 * it out on a result card. The list is read once, in create(), so it must still hold the answers
 * of the quiz just taken. The scene parameters decide where back leads and are handed on to a
 * re-test.
 */
#include "screens/CWQuizResult.h"

#include "app.h"
#include "modules/resultCard.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "utilities/NavBar.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
// A fixed total, not counted from the quiz, so it has to change together with the number of
// questions asked.
constexpr int kQuestions = 26;
}

void CWQuizResult::registerScreen() {
  composer::registerScene(screens::commonWordsQuizResult, [] { return new CWQuizResult; });
}

void CWQuizResult::create(const SceneEvent& e) {
  const QVariantMap params = e.params;
  const bool fromMenu = params.value(QStringLiteral("isFromMenu")).toBool();
  // The cap keeps the score from going below zero: 30 entries count as 26 wrong, which gives 0 %.
  const int wrong = std::min(int(app().wrongQ.size()), kQuestions);
  // Cut toward zero: 25 of 26 is 96 %, 2 of 26 is 7 %.
  score_ = (kQuestions - wrong) * 100 / kQuestions;

  NavBar::Options no;
  no.title = QStringLiteral("Result");
  no.button.onRelease = [fromMenu](Event&) {
    if (fromMenu)
      utils::gotoMenu();
    else
      utils::goBack(screens::commonWords);
    return true;
  };

  resultCard::Content c;
  c.score = QStringLiteral("%1%").arg(score_);
  c.place = QStringLiteral("In Common Words");
  c.correct = kQuestions - wrong;
  c.outOf = kQuestions;
  c.showAttempts = false;
  resultCard::build(view, c);
  resultCard::addButton(view, 1, QStringLiteral("Main Menu"), [](Event&) {
    utils::gotoMenu();
    return true;
  });
  // The same parameters go along, so after a re-test `isFromMenu` still sends back to the same
  // place.
  resultCard::addButton(view, 2, QStringLiteral("Have a Re-Test"), [params](Event&) {
    utils::goForward(screens::commonWordsQuiz, params);
    return true;
  });
  NavBar::create(view, no);
}

}  // namespace varnelle
