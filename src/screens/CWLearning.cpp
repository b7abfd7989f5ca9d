/*
 * Shows the word cards of one category in a learning::Deck, with a test button below and a bar
 * whose title follows the practice settings. The category and its titles come from the scene
 * parameters. Both buttons only pass their release on to the deck, which decides what happens
 * next. Leaving or destroying the screen cleans the deck up.
 */
#include "screens/CWLearning.h"

#include "app.h"
#include "modules/commonWords.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/NavBar.h"
#include "utilities/newButton.h"
#include "utilities/updateData.h"

namespace varnelle {
using namespace platform;

void CWLearning::registerScreen() {
  composer::registerScene(screens::commonWordsLearning, [] { return new CWLearning; });
}

void CWLearning::create(const SceneEvent& e) {
  const AppState& a = app();
  UpdateData* store = a.updateData;
  // Opened without parameters, the screen falls back to category 1 and its built-in titles.
  const int category = e.params.value(QStringLiteral("id"), 1).toInt();
  const QString english = e.params.value(QStringLiteral("English"), QStringLiteral("This, that…!")).toString();
  const QString urdu = e.params.value(QStringLiteral("Urdu"), QStringLiteral("یہ، وہ !!!")).toString();

  QPointer<CWLearning> self(this);
  newButton::Options bo;
  bo.label = QStringLiteral("Take Test");
  // The button is made before the deck, so the handler looks deck_ up at release time and does
  // nothing while it is null.
  bo.onRelease = [self](Event&) {
    if (self && self->deck_) self->deck_->ontakeTestEvent();
    return true;
  };
  newButton::create(view, bo)->setPosition(a.w, 0.8 * a.H);

  const QList<chapterWords::Word> records = commonWords::words(category);
  QStringList paths;
  // Picture i belongs to record i: both lists go to the deck and must keep the same order and
  // length.
  for (const chapterWords::Word& w : records) paths << commonWords::picture(w.Id);
  deck_ = learning::Deck::createCommonWords(view, paths, records);

  const bool both =
      store->getValue(keys::practiceEnglish).toInt(1) == 1 && store->getValue(keys::practiceUrdu).toInt(1) == 1;
  const bool urduOnly = !both && store->getValue(keys::practiceUrdu).toInt(1) == 1;
  NavBar::Options no;
  // With neither language on, the title is the English one. Both titles go into a single arg()
  // call, so a "%1" inside a title would not be replaced in turn.
  no.title = both ? QStringLiteral("%1 , %2").arg(english, urdu) : urduOnly ? urdu : english;
  no.titleFont = a.FONT_Urdu;
  no.button.onRelease = [self](Event&) {
    if (self && self->deck_) self->deck_->onBckBtnRelease();
    return true;
  };
  NavBar::create(view, no);
}

void CWLearning::hide(const SceneEvent& e) {
  // Acts in the Will phase only, before the screen goes. destroy() calls cleanUp() again if the
  // deck still exists, so cleanUp() has to bear a second call.
  if (e.phase == ScenePhase::Will && deck_) deck_->cleanUp();
}

void CWLearning::destroy(const SceneEvent&) {
  if (deck_) deck_->cleanUp();
}

}  // namespace varnelle
