/*
 * Searches as soon as a text is handed over and shows the hits as rows that open a word card. Each
 * new search drops the old list and builds another from `hits_`. The text travels with the user:
 * `open` sends it to the card as `wordsLetter`, the card sends it back, and `create` searches it
 * again. `leave` closes the screen for good by setting `left_`, after which searches and taps on
 * rows do nothing.
 */
#include "screens/Search.h"

#include "app.h"
#include "modules/wordList.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "utilities/NavBar.h"
#include "utilities/utils.h"
#include "utilities/utilsData.h"

namespace varnelle {
using namespace platform;

namespace {
constexpr double kRow = 43;
}  // namespace

void Search::registerScreen() {
  composer::registerScene(screens::search, [] { return new Search; });
}

void Search::create(const SceneEvent& e) {
  // The searches of this visit go by a fresh look at the lessons on the device (a download
  // that ends meanwhile makes the next search look again).
  utils::forgetLessonPresence();
  QPointer<Search> self(this);
  field_ = wordList::newSearchField(view, [self](const QString& text) {
    if (self) self->search(text);
  });
  info_ = InformationText::create(
      view, {}, InformationText::message(QStringLiteral("Search for english words from downloaded lessons.")));
  info_->show();

  NavBar::Options no;
  no.title = QStringLiteral("Search");
  no.button.onRelease = [self](Event&) {
    if (self) self->leave();
    utils::gotoMenu();
    return true;
  };
  NavBar::create(view, no);

  // Back from a word card: the same text, searched again.
  const QString again = e.params.value(QStringLiteral("wordsLetter")).toString();
  if (!again.isEmpty()) {
    field_->setText(again);
    search(again);
  }
}

void Search::search(const QString& text) {
  if (left_) return;
  text_ = text;
  if (field_) field_->setKeyboardFocus(false);
  hits_.clear();
  if (list_) {
    list_->removeSelf();
    info_->show();
  }
  if (text.isEmpty()) return;
  hits_ = wordLookup::search(text);

  QPointer<Search> self(this);
  list_ = wordList::newList(view, wordList::kSearchFieldBottom);
  for (int i = 0; i < int(hits_.size()); ++i) {
    const wordLookup::Hit h = hits_[i];
    // Rows stand at multiples of `kRow`: the third, with `i` 2, starts at 86. `h` is a copy, so a
    // row keeps its own hit when `hits_` is cleared.
    const wordList::Row row = wordList::addRow(list_, i * kRow, kRow, [self, h] {
      if (self) self->open(h);
    });
    wordList::addWordLabel(row, h.position, h.chapter);
  }
  list_->addEventListener(QStringLiteral("touch"), [self](Event& ev) {
    if (self && self->field_ && ev.phase == TouchPhase::Began) self->field_->setKeyboardFocus(false);
    return false;
  });
  if (hits_.isEmpty())
    info_->show();
  else
    info_->hide();
  info_->toFront();
}

void Search::open(const wordLookup::Hit& hit) {
  if (left_) return;
  const QString text = text_;
  leave();
  utils::goForward(screens::searchWord, {{QStringLiteral("wordsLetter"), text},
                                         {QStringLiteral("chapter"), hit.chapter},
                                         {QStringLiteral("id"), hit.word.Id}});
}

// Runs from the back button, from `open` and again from `hide`; `left_` lets only the first call
// act. The keyboard focus is given up and the field and list are hidden before the next screen is
// asked for.
void Search::leave() {
  if (left_) return;
  left_ = true;
  if (field_) {
    field_->setKeyboardFocus(false);
    field_->hide();
  }
  if (list_) list_->hide();
}

void Search::hide(const SceneEvent& e) {
  if (e.phase == ScenePhase::Will) leave();
}

}  // namespace varnelle
