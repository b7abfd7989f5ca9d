#include "screens/BookmarkWord.h"

#include "app.h"
#include "modules/wordLookup.h"
#include "platform/composer.h"
#include "platform/media.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/updateData.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

void BookmarkWord::registerScreen() {
  composer::registerScene(screens::bookmarkWord, [] { return new BookmarkWord; });
}

void BookmarkWord::create(const SceneEvent&) {
  UpdateData* store = app().updateData;
  // The same bookmarks as the list showed, under the same filter.
  const QList<wordLookup::Bookmark> marks = wordLookup::bookmarks(wordLookup::lettersFilter());
  const int startCard = store->getValue(keys::bookmarkCardId).toInt(0);
  QPointer<BookmarkWord> self(this);
  deck_ = learning::Deck::createBookmarks(view, marks, startCard, [self](const learning::Deck::Card& c) {
    if (self && self->bar_)
      self->bar_->updateTitle(QStringLiteral("Chapter %1").arg(words::placeOf(c.number).absoluteChapter));
  });
  NavBar::Options no;
  // The chapter of the card the deck opens on: the chosen one, or the first when the
  // chosen one has no card.
  int chapter = store->getValue(keys::bookmarkWordId).toInt(1);
  if (deck_ && deck_->count() > 0 && deck_->cards()[size_t(deck_->index() - 1)].number != startCard)
    chapter = words::placeOf(deck_->cards()[size_t(deck_->index() - 1)].number).absoluteChapter;
  no.title = QStringLiteral("Chapter %1").arg(chapter);
  no.button.onRelease = [self](Event&) {
    if (self && self->deck_) self->deck_->onBckBtnRelease();
    return true;
  };
  bar_ = NavBar::create(view, no);
}

void BookmarkWord::hide(const SceneEvent& e) {
  // Whatever road leaves the screen, its sound ends with it.
  if (e.phase == ScenePhase::Will && deck_) deck_->cleanUp();
}

void BookmarkWord::destroy(const SceneEvent&) {
  if (deck_) deck_->cleanUp();
}

void BookmarkWord::onBackGroundApp() {
  if (deck_) deck_->onBackGroundApp();
}

}  // namespace varnelle
