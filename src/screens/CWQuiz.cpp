#include "screens/CWQuiz.h"

#include "app.h"
#include "modules/commonWords.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "utilities/NavBar.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

void CWQuiz::registerScreen() {
  composer::registerScene(screens::commonWordsQuiz, [] { return new CWQuiz; });
}

void CWQuiz::create(const SceneEvent& e) {
  params_ = e.params;
  // Every quiz asks the whole list of categories anew: a wrong-answers round of a chapter
  // quiz left behind in the settings has no say here.
  engine_ = quiz::Quiz::createCommonWords(view, commonWords::drawQuizWords(), params_);
  QPointer<CWQuiz> self(this);
  NavBar::Options no;
  no.title = QStringLiteral("Common Words Quiz");
  no.button.onRelease = [self](Event&) {
    if (self) self->back();
    return true;
  };
  NavBar::create(view, no);
}

void CWQuiz::back() {
  // The rows answer nothing more and no advance follows once back is pressed.
  if (engine_) engine_->stop();
  if (params_.value(QStringLiteral("isFromMenu")).toBool())
    utils::gotoMenu();
  else
    utils::goBack(screens::commonWords);
}

void CWQuiz::hide(const SceneEvent& e) {
  if (e.phase == ScenePhase::Will && engine_) engine_->cleanUp();
}

void CWQuiz::destroy(const SceneEvent&) {
  if (engine_) engine_->cleanUp();
}

}  // namespace varnelle
