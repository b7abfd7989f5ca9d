/*
 * Searches users by name and sends friend requests for the ones found. A submitted text goes to
 * search(), whose reply builds a fresh list through showResults() and addRow(); a tap on a row or
 * its button leads to add(), and success takes the row out. Replies may arrive late, so each
 * callback checks that the screen still exists and, before it touches the view, that left_ is not
 * set. The generation number ties a reply to its search, and rows keeps the records alive that the
 * handlers hold only weakly.
 */
#include "screens/AddNewFriend.h"

#include <QJsonArray>

#include "app.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/native.h"
#include "platform/runtime.h"
#include "screenNames.h"
#include "utilities/NavBar.h"
#include "utilities/cloud.h"
#include "utilities/colors.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
const QString kNoResults = QStringLiteral("Sorry, we couldn't find any results for this search.");
constexpr int kNameBytes = 20;
constexpr double kFieldHeight = 27;

// Sets visibility and alpha together, so a text hidden by either one shows again. A null text is
// ignored.
void showText(InformationText* text, bool on) {
  if (!text) return;
  text->setVisible(on);
  text->setAlpha(on ? 1 : 0);
}
}  // namespace

void AddNewFriend::registerScreen() {
  composer::registerScene(screens::addNewFriend, [] { return new AddNewFriend; });
}

void AddNewFriend::create(const SceneEvent&) {
  const AppState& a = app();
  NavBar::Options no;
  no.title = QStringLiteral("Add Friends");
  // Captures nothing of the screen, so it needs no check that the screen is still there.
  no.button.onRelease = [](Event&) {
    native::clearKeyboardFocus();
    composer::Options o;
    o.effect = Effect::Fade;
    o.time = 150;
    composer::gotoScene(screens::friendList, o);
    return true;
  };
  bar = NavBar::create(view, no);

  TextFieldBackground bo;
  bo.isSearch = true;
  bo.y = 37 + 6 + kFieldHeight / 2;
  bo.width = a.W - 50;
  bo.height = kFieldHeight;
  field = newTextField(view, bo);
  // The text starts clear of the bar's magnifier.
  field->setTextMargins(26, 8);
  field->setPlaceholder(QStringLiteral("Search new friends"));
  field->setReturnKey(QStringLiteral("search"));
  QPointer<AddNewFriend> self(this);
  field->addEventListener(QStringLiteral("userInput"), [self](Event& e) {
    if (self) self->onInput(e);
    return true;
  });
  // The sum is 76, which leaves 6 units below 37 + 6 + 27 = 70, the end of the space reckoned for
  // the field.
  listTop_ = 37 + 12 + kFieldHeight;

  hint = InformationText::create(
      view, {}, InformationText::message(QStringLiteral("You can search friends by their user name.")));
  showText(hint, true);
  noResults = InformationText::create(view, {}, InformationText::message(kNoResults));
  // Made once and hidden; search() and showResults() switch it later.
  showText(noResults, false);
}

// Only a submit starts a search; editing alone sends nothing. The hint is not brought back once it
// has been hidden.
void AddNewFriend::onInput(Event& e) {
  switch (e.inputPhase) {
    case InputPhase::Began:
      // The hint has done its work once the user starts typing.
      showText(hint, false);
      break;
    case InputPhase::Ended:
      native::clearKeyboardFocus();
      break;
    case InputPhase::Submitted:
      native::clearKeyboardFocus();
      search(field ? field->text() : QString());
      break;
    default:
      break;
  }
}

// The old rows go before the text is looked at, so an empty submit also clears the last results,
// and it makes any reply still on its way out of date.
void AddNewFriend::search(const QString& text) {
  clearRows();
  if (text.isEmpty()) {
    showText(noResults, true);
    return;
  }
  app().activityIndicator->play(true, QStringLiteral("Searching users"));
  QPointer<AddNewFriend> self(this);
  // Must be read after clearRows(), which raises it. If the first search takes 1 and a second
  // takes 2, the first reply finds 1 against 2 and is dropped, while the second matches.
  const int generation = generation_;
  // The text goes as typed, blanks included: what matches is the backend's rule.
  cloud::searchUser(text, [self, generation](const ResponseEvent& e) {
    // The indicator belongs to the app, not to this screen, so it is stopped before any check that
    // could return early.
    app().activityIndicator->stop();
    if (e.failed()) {
      if (self && !self->left_) utils::showOffLineAndReqTimeOut(e);
      return;
    }
    if (self && !self->left_ && self->generation_ == generation) self->showResults(e);
  });
}

// Emptying rows also silences the old rows' handlers: their weak pointers no longer lock, so a
// late touch or addFriend reply finds nothing to act on.
void AddNewFriend::clearRows() {
  ++generation_;
  rows.clear();
  if (list) list->removeSelf();
  list = nullptr;
}

// Each reply gets a new list. Entries that are not objects are skipped, and a result that is no
// array counts as empty, so both can end in the no-results text.
void AddNewFriend::showResults(const ResponseEvent& e) {
  clearRows();
  list = friendRows::newList(view, listTop_, app().H, QStringLiteral("searchResults"));
  for (const QJsonValue& v : cloud::result(e).toArray())
    if (v.isObject()) addRow(v.toObject());
  showText(noResults, rows.empty());
}

void AddNewFriend::addRow(const QJsonObject& record) {
  const AppState& a = app();
  auto r = std::make_shared<UserRow>();
  r->record = record;
  const QString name = friendRows::nameOf(record, {"name", "username"}, QStringLiteral("name"), kNameBytes);
  // Built without a parent and then inserted, so that it lands in the list's content group and
  // scrolls with it.
  r->row = friendRows::newRow(nullptr, name, friendRows::userPicture(record));
  r->row->name = QStringLiteral("userRow");
  list->insert(r->row);

  auto* button = new utils::TouchButton(r->row);
  button->id = QStringLiteral("add");
  button->name = QStringLiteral("addUser");
  button->setPosition(a.w - 25, 0);
  friendRows::newTouchArea(button, 0, 0, 40, friendRows::kBoxHeight);
  auto* normal = new Image(button, QStringLiteral("assets/images/FriendScene/add.png"), Folder::Resource, 15, 15);
  normal->setTint(COLORS.red);
  auto* pressed = new Image(button, QStringLiteral("assets/images/FriendScene/add.png"), Folder::Resource, 15, 15);
  pressed->setTint(COLORS.red);
  pressed->setAlpha(0.7);
  pressed->hide();
  button->defaultFace = normal;
  button->overFace = pressed;
  QPointer<AddNewFriend> self(this);
  // A strong pointer here would keep the record alive after rows has let it go, and the handler
  // would still act for a removed row.
  std::weak_ptr<UserRow> weak = r;
  button->onRelease = [self, weak](Event&) {
    if (auto row = weak.lock(); row && self && !self->left_) self->add(row);
    return true;
  };
  button->listenToTouches();
  // A tap anywhere on the row adds the user, like the button; other gestures are ignored here.
  friendRows::onGesture(r->row, list, [self, weak](friendRows::Gesture g) {
    auto row = weak.lock();
    if (row && self && !self->left_ && g == friendRows::Gesture::Tap) self->add(row);
  });
  rows.push_back(r);
  layOutRows();
}

void AddNewFriend::layOutRows() { friendRows::layOut(rows); }

// The id must be a non-empty string: toString() gives an empty one for a missing or non-string
// value, and nothing is sent.
void AddNewFriend::add(const std::shared_ptr<UserRow>& row) {
  const QString friendId = row->record.value(QStringLiteral("objectId")).toString();
  if (friendId.isEmpty()) {
    print(QStringLiteral("AddNewFriend: a user without an id cannot be added"));
    return;
  }
  // The button and the row both add: one request per user, however many touches.
  if (asked_.contains(friendId)) return;
  // Marked before the request goes out, so a second touch during the wait is stopped. The mark
  // outlives a new search, since clearRows() leaves asked_ alone; only a failure removes it.
  asked_.insert(friendId);
  app().activityIndicator->play(true, QStringLiteral("Adding friend"));
  QPointer<AddNewFriend> self(this);
  std::weak_ptr<UserRow> weak = row;
  cloud::addFriend(friendId, [self, weak, friendId](const ResponseEvent& e) {
    app().activityIndicator->stop();
    if (e.failed()) {
      // Done even when the screen was left, as it touches no view; the user can then be asked for
      // again.
      if (self) self->asked_.remove(friendId);
      // A failure that comes after the screen was left shows nothing.
      if (self && !self->left_) utils::showOffLineAndReqTimeOut(e);
      return;
    }
    auto r = weak.lock();
    // The row is gone when another search replaced the list during the request. The request has
    // succeeded all the same, and there is nothing to take out.
    if (!self || self->left_ || !r) return;
    // The list stops where it stands, and the rows below the added user move up.
    if (self->list) self->list->scrollToPosition(self->list->contentPosition().x(), self->list->contentPosition().y());
    // The row leaves the vector before layOutRows(), which places whatever rows still holds. The
    // local r keeps the record alive until the end.
    std::erase(self->rows, r);
    if (r->row) r->row->removeSelf();
    self->layOutRows();
  });
}

// Set before the screen change runs, so replies that arrive during the effect no longer alter the
// view. Nothing in this class clears left_ again.
void AddNewFriend::hide(const SceneEvent& e) {
  if (e.phase == ScenePhase::Will) {
    left_ = true;
    native::clearKeyboardFocus();
  }
}

// Covers a screen that is destroyed without having been hidden first.
void AddNewFriend::destroy(const SceneEvent&) { left_ = true; }

}  // namespace varnelle
