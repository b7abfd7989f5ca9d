/*
 * Lists the bookmarked words, narrowed by a letter filter, and opens the chosen one. The filter
 * lives in the app's stored data: the search field writes it and calls fill(), which reads it back
 * and builds the whole list anew. Choosing a word stores its chapter and card for the next screen.
 * Every way out passes through leave(), after which typing and taps have no effect.
 */
#include "screens/BookMark.h"

#include "app.h"
#include "modules/wordList.h"
#include "modules/wordLookup.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/NavBar.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
constexpr double kRow = 43;
}  // namespace

void BookMark::registerScreen() {
  composer::registerScene(screens::bookMark, [] { return new BookMark; });
}

void BookMark::create(const SceneEvent&) {
  const AppState& a = app();
  // The filter is forgotten on every entry, also coming back from the deck.
  a.updateData->setValue(keys::letters, QString());
  QPointer<BookMark> self(this);

  field_ = wordList::newSearchField(view, [self](const QString& text) {
    if (!self || self->left_) return;
    app().updateData->setValue(keys::letters, text);
    self->fill();
  });

  info_ = InformationText::create(view, {}, InformationText::message(QStringLiteral("You have no bookmarked words.")));
  fill();
  // Only a screen without any bookmark says so; a search without a hit leaves the list empty.
  if (rows_ == 0) info_->show();

  NavBar::Options no;
  no.title = QStringLiteral("Bookmarks");
  no.button.onRelease = [self](Event&) {
    if (self) self->leave();
    utils::gotoMenu();
    return true;
  };
  NavBar::create(view, no);
}

// Replaces the list on each change of the filter, so no row or scroll position is carried over.
void BookMark::fill() {
  if (list_) list_->removeSelf();
  QPointer<BookMark> self(this);
  list_ = wordList::newList(view, wordList::kSearchFieldBottom);
  const QList<wordLookup::Bookmark> marks = wordLookup::bookmarks(wordLookup::lettersFilter());
  rows_ = int(marks.size());
  for (int i = 0; i < rows_; ++i) {
    // Copied into the handler, because marks is gone by the time a row is tapped.
    const wordLookup::Bookmark b = marks[i];
    // Rows stand 43 * 1.05 = 45.15 apart, so the third starts at 90.3 and 2.15 stays free between
    // them.
    const wordList::Row row = wordList::addRow(list_, i * kRow * 1.05, kRow, [self, b] {
      if (!self || self->left_) return;
      // Both keys are written before the screen change, so the word's screen finds them set.
      app().updateData->setValue(keys::bookmarkWordId, b.chapter);
      app().updateData->setValue(keys::bookmarkCardId, b.cardId);
      self->leave();
      utils::goForward(screens::bookmarkWord);
    });
    wordList::addWordLabel(row, b.position, b.chapter);
  }
  // A touch on the list puts the keyboard away.
  list_->addEventListener(QStringLiteral("touch"), [self](Event& e) {
    if (self && self->field_ && e.phase == TouchPhase::Began) self->field_->setKeyboardFocus(false);
    // False leaves the touch unclaimed, so putting the keyboard away does not stop a scroll.
    return false;
  });
  // The new list was added after the text and would otherwise lie over it.
  if (info_) info_->toFront();
}

// Reached from the back button, a tapped row and hide(), so it acts only once. left_ is set before
// the focus goes, so a text change caused by that cannot rebuild the list.
void BookMark::leave() {
  if (left_) return;
  left_ = true;
  if (field_) field_->setKeyboardFocus(false);
  if (list_) list_->hide();
}

void BookMark::hide(const SceneEvent& e) {
  // Runs before the change, which also covers exits that neither the back button nor a row began.
  if (e.phase == ScenePhase::Will) leave();
}

}  // namespace varnelle
