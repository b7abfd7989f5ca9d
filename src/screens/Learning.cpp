#include "screens/Learning.h"

#include "app.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/NavBar.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

void Learning::registerScreen() {
  composer::registerScene(screens::learning, [] { return new Learning; });
}

void Learning::create(const SceneEvent&) {
  const AppState& a = app();
  UpdateData* store = a.updateData;
  // Every opening counts toward the donation prompt.
  if (!store->getValue(keys::neverDonate).toBool(false)) utils::donateCounterIncreament();

  QPointer<Learning> self(this);
  newButton::Options bo;
  bo.label = QStringLiteral("Take Test");
  bo.onRelease = [self](Event&) {
    if (self && self->deck_) self->deck_->ontakeTestEvent();
    return true;
  };
  takeTest_ = newButton::create(view, bo);
  takeTest_->setPosition(a.w, 0.8 * a.H);

  // The chapter's pictures in word order.
  const int lesson = store->getValue(keys::lessonId).toInt(1);
  const int chapter = store->getValue(keys::chpIdLearing).toInt(1);
  QStringList paths;
  if (lesson >= 1 && lesson <= words::kLessons)
    for (int w = 1; w <= words::wordsPerChapter(lesson); ++w)
      paths << chapterWords::wordFile(lesson, words::localId(lesson, chapter, w), QStringLiteral("png"));
  deck_ = learning::Deck::create(view, paths);

  // The bar's back button and the back key ask the deck, which ignores them for a moment
  // after a touch on the cards.
  NavBar::Options no;
  no.title = QStringLiteral("Chapter %1").arg(words::absoluteChapter(lesson, chapter));
  no.button.onRelease = [self](Event&) {
    if (self && self->deck_) self->deck_->onBckBtnRelease();
    return true;
  };
  bar_ = NavBar::create(view, no);
}

void Learning::hide(const SceneEvent& e) {
  // Leaving by any road ends the deck's sound and steps.
  if (e.phase == ScenePhase::Will && deck_) deck_->cleanUp();
}

void Learning::destroy(const SceneEvent&) {
  if (deck_) deck_->cleanUp();
}

void Learning::onBackGroundApp() {
  if (deck_) deck_->onBackGroundApp();
}

}  // namespace varnelle
