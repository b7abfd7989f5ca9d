/*
 * Lists the user's friends in two tabs and lets the user challenge or remove them. selectTab()
 * throws away the old content, builds a new list and starts a fetch, whose reply reaches fill()
 * only if the tab content is still the same. fill() stores bare records; display objects are made
 * and dropped by showNearRows() as rows come near the view or leave it. The vector of rows owns
 * the records, and callbacks hold weak references to them. left_ is set once the screen starts to
 * go, and the callbacks test it before they touch the screen.
 */
#include "screens/FriendList.h"

#include "app.h"
#include "config.h"
#include "modules/challengeModule.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/native.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/NavBar.h"
#include "utilities/cloud.h"
#include "utilities/colors.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
constexpr double kTabBarHeight = 30;
constexpr double kDeleteSlide = 25;
constexpr double kDeleteTime = 200;
constexpr int kNameBytes = 20;

void openSearch() {
  composer::Options o;
  o.effect = Effect::Fade;
  o.time = 150;
  composer::gotoScene(screens::addNewFriend, o);
}

// The challenge of the chain's chapter: an app friend by the account, a social-network
// friend by the social id (the backend finds the account it is linked to).
void sendChallenge(const QJsonObject& record, const std::optional<QString>& message) {
  // Read when the challenge is sent, not when the lesson picker opens, so it is the chapter stored
  // by then.
  const int chapter = app().updateData->getValue(keys::chpIdChallenge).toInt();
  challengeModule::Options o;
  const QJsonValue id = record.value(QStringLiteral("objectId")), fbId = record.value(QStringLiteral("id"));
  if (id.isString()) o.player2Id = id.toString();
  if (fbId.isString()) o.player2FbId = fbId.toString();
  if (message) o.challengeMsg = *message;
  o.dataTable = utils::generateRandomTableofTenValues(chapter);
  o.chapterNo = chapter;
  o._callback = challengeModule::handleReply;
  challengeModule::create(o);
}

Image* icon(Group* parent, const char* path, double w, double h) {
  auto* i = new Image(parent, QString::fromLatin1(path), Folder::Resource, w, h);
  i->setTint(COLORS.red);
  return i;
}
}  // namespace

void FriendList::registerScreen() {
  composer::registerScene(screens::friendList, [] { return new FriendList; });
}

void FriendList::create(const SceneEvent&) {
  buildBar();
  // The 37 has to match the one in selectTab(), which puts the list's top at 37 + 30 = 67,
  // directly under the tabs.
  buildTabBar(37);
  selectTab(Tab::App);
}

void FriendList::buildBar() {
  NavBar::Options no;
  no.title = QStringLiteral("Friend List");
  no.button.onRelease = [](Event&) {
    native::clearKeyboardFocus();
    utils::gotoMenu();
    return true;
  };
  NavBar::Button add;
  add.id = QStringLiteral("addFriend");
  add.onRelease = [](Event&) {
    openSearch();
    return true;
  };
  no.rightBtn = add;
  bar = NavBar::create(view, no);
}

void FriendList::buildTabBar(double top) {
  const AppState& a = app();
  auto* back =
      new Image(view, QStringLiteral("assets/images/FriendScene/tabbar.png"), Folder::Resource, a.W, kTabBarHeight);
  back->setPosition(a.w, top + kTabBarHeight / 2);
  selectedTab = new Image(view, QStringLiteral("assets/images/FriendScene/tabBar_tabSelected.png"), Folder::Resource,
                          a.w, kTabBarHeight);
  selectedTab->setPosition(a.w / 2, top + kTabBarHeight / 2);
  QPointer<FriendList> self(this);
  const struct {
    Tab tab;
    const char* label;
    double x;
  } tabs[] = {{Tab::App, "App Friends", a.w / 2}, {Tab::Facebook, "Facebook Friends", a.w * 1.5}};
  for (const auto& t : tabs) {
    TextOptions to;
    to.text = QString::fromLatin1(t.label);
    to.font = a.FONT1;
    to.fontSize = 14;
    to.align = Align::Center;
    auto* label = new Text(view, to);
    label->setTextColor(COLORS.red);
    label->setPosition(t.x, top + kTabBarHeight / 2);
    Rect* area = friendRows::newTouchArea(view, t.x, top + kTabBarHeight / 2, a.w, kTabBarHeight);
    area->name = QStringLiteral("tab:") + to.text;
    const Tab tab = t.tab;
    friendRows::onTap(area, [self, tab] {
      if (self && !self->left_) self->selectTab(tab);
    });
  }
}

void FriendList::selectTab(Tab chosen) {
  const AppState& a = app();
  tab = chosen;
  // Raised before the new fetch starts: a reply still on its way carries the old number, and the
  // check in onReply drops it.
  ++generation_;
  // The tween handles live in the rows, so the slides have to be cancelled before the rows are
  // cleared.
  for (auto& r : rows) transition::cancel(r->slide);
  rows.clear();
  if (social) social->deleteLater();
  // deleteLater() leaves the object alive until the event loop runs, and the QPointer would go on
  // pointing to it, so it is cleared by hand.
  social = nullptr;
  if (content) content->removeSelf();
  content = new Group(view);
  content->name = QStringLiteral("friendTabContent");
  if (selectedTab) selectedTab->setX(chosen == Tab::App ? a.w / 2 : a.w * 1.5);

  const double top = 37 + kTabBarHeight;
  // The social tab uses a smaller figure to leave room for the "See all friends" button, which is
  // centred at 0.96 * a.H.
  list = friendRows::newList(content, top, chosen == Tab::App ? a.H : 0.9 * a.H, QStringLiteral("friendList"));
  // An unfilled strip that gives the list its full scroll length. Rows far from the view have no
  // display objects, so without it the list would reach only as far as the rows built so far.
  extent_ = new Rect(nullptr, 0, 0, 1, 1);
  extent_->setFill(Paint::none());
  extent_->setAnchor(0, 0);
  list->insert(extent_);
  QPointer<FriendList> self(this);
  list->addEventListener(QStringLiteral("scroll"), [self](Event&) {
    if (!self || self->left_) return false;
    self->showNearRows();
    return true;
  });

  InformationTextPart heading = InformationText::heading(QStringLiteral("You have no friend?"));
  heading.font = a.FONT1;
  heading.fontSize = 18;
  heading.color = COLORS.red;
  InformationTextPart message = InformationText::message(QStringLiteral("Search and add people in your friends list."));
  message.font = a.FONT2;
  message.fontSize = 18;
  message.width = 200;
  emptyText = InformationText::create(content, heading, message);
  emptyText->setY(-105);
  // Both texts and the button start hidden, since until the reply comes it is not known which of
  // them applies; fill() decides.
  emptyText->setVisible(false);
  failureText = InformationText::create(content, {},
                                        InformationText::message(QStringLiteral(
                                            "Unable to load friend list.\nPlease check your internet connectivity.")));
  failureText->setVisible(false);

  newButton::Options bo;
  bo.id = QStringLiteral("addFriend");
  bo.label = QStringLiteral("Add friend");
  bo.width = 0.5 * a.W;
  bo.onRelease = [](Event&) {
    openSearch();
    return true;
  };
  addButton = newButton::create(content, bo);
  addButton->setPosition(a.w, 0.43 * a.H);
  addButton->setVisible(false);

  // Copied by value, so the reply is compared with the generation it was asked for and not with
  // the current one.
  const int generation = generation_;
  auto onReply = [self, generation](const ResponseEvent& e) {
    if (self && !self->left_ && self->generation_ == generation) self->fill(e);
  };
  // The fetch comes after the list, the texts and the button are made, so fill() finds them even
  // if a reply arrives at once.
  if (chosen == Tab::App) {
    app().activityIndicator->play(true, QStringLiteral("Fetching friends"));
    cloud::getMyFriends([onReply](const ResponseEvent& e) {
      // Stopped outside the generation test, so a reply that never reaches fill() still takes the
      // indicator down.
      app().activityIndicator->stop();
      onReply(e);
    });
    return;
  }
  newButton::Options so;
  so.id = QStringLiteral("seeAllFriends");
  so.label = QStringLiteral("See all friends");
  so.width = 0.6 * a.W;
  seeAllButton = newButton::create(content, so);
  seeAllButton->setPosition(a.w, 0.96 * a.H);
  social = new facebookFriends::List(this, onReply);
  // The button holds the social list weakly: once another tab is chosen and the list is deleted, a
  // late release does nothing.
  QPointer<facebookFriends::List> fb(social);
  seeAllButton->onRelease = [fb](Event&) {
    if (fb)
      fb->showDialog(QStringLiteral("Play and learn Tehmar! Varnelle is a multiplayer islamic quiz app."),
                     config::facebookAppLink());
    return true;
  };
}

void FriendList::fill(const ResponseEvent& e) {
  app().activityIndicator->stop();
  // On failure the rows and the empty state stay as they are, so a failed fetch is not shown as
  // having no friends.
  if (e.failed()) {
    if (failureText) {
      failureText->setVisible(true);
      failureText->setAlpha(1);
    }
    return;
  }
  const QJsonValue result = cloud::result(e);
  // toArray() gives an empty array for a result of another type, which then counts as no friends;
  // elements that are not objects are skipped.
  for (const QJsonValue& v : result.toArray())
    if (v.isObject()) addRow(v.toObject());
  layOutRows();
  if (failureText) failureText->setVisible(false);
  updateEmptyState();
}

// Runs after a fill and after a removal, so taking out the last friend brings up the text and the
// button.
void FriendList::updateEmptyState() {
  const bool empty = rows.empty();
  if (emptyText) {
    emptyText->setVisible(empty);
    emptyText->setAlpha(1);
  }
  if (addButton) addButton->setVisible(empty);
}

// Stores the record only. The display objects follow in showNearRows(), which keeps a long list
// cheap to load.
void FriendList::addRow(const QJsonObject& record) {
  auto r = std::make_shared<FriendRow>();
  r->record = record;
  rows.push_back(r);
}

// A friend's row is built when it comes near the view (see friendRows::nearView).
void FriendList::buildRow(const std::shared_ptr<FriendRow>& r) {
  const AppState& a = app();
  const QString name = friendRows::nameOf(r->record, {"name", "username"}, QStringLiteral("name"), kNameBytes);
  r->row = friendRows::newRow(nullptr, name, friendRows::userPicture(r->record));
  list->insert(r->row);
  r->row->name = QStringLiteral("friendRow");
  r->challengeIcon = icon(r->row, "assets/images/FriendScene/challange_icon.png", 11, 21);
  r->challengeIcon->setPosition(a.w - 30, 0);
  r->deleteButton = icon(r->row, "assets/images/FriendScene/delete.png", 23, 30);
  r->deleteButton->name = QStringLiteral("deleteFriend");
  // Parked kDeleteSlide to the right of its resting place, transparent and deaf to touches: with
  // a.w = 160 it waits at 167 and rests at 142 when out.
  r->deleteButton->setPosition(a.w - 18 + kDeleteSlide, 0);
  r->deleteButton->setAlpha(0);
  r->deleteButton->setHitTestable(false);
  r->deleteOut = false;
  QPointer<FriendList> self(this);
  // The gesture and tap handlers hold the row weakly, so rows alone decides how long it lives and
  // a handler left over from a removed row finds nothing.
  std::weak_ptr<FriendRow> weak = r;
  friendRows::onGesture(r->row, list, [self, weak](friendRows::Gesture g) {
    if (auto row = weak.lock(); row && self && !self->left_) self->gesture(row, g);
  });
  // The delete button takes touches only while it is out.
  friendRows::onTap(r->deleteButton, [self, weak] {
    if (auto row = weak.lock(); row && self && !self->left_ && row->deleteOut) self->askRemoval(row);
  });
}

// Has to run after each change to rows: it resizes the scroll strip, places the rows by their new
// index and then builds those that have come near the view. With no rows the strip is 1 high,
// because there is no last index to ask for.
void FriendList::layOutRows() {
  if (extent_) {
    // As low as the last row's box reaches, so the list scrolls as far as its rows go.
    const double bottom =
        rows.empty() ? 1 : friendRows::rowPosition(int(rows.size()) - 1).y() + friendRows::kBoxHeight / 2;
    extent_->setSize(1, bottom);
    extent_->setPosition(0, 0);
  }
  friendRows::layOut(rows);
  showNearRows();
}

// Walks through all rows, drops the display objects of those out of range and builds the missing
// ones within it. It runs on each scroll event and after each layout; the record stays in rows
// either way, so a dropped row can be built again.
void FriendList::showNearRows() {
  if (!list) return;
  const friendRows::Span near = friendRows::nearView(list, int(rows.size()), friendRows::kRowPitch);
  for (int k = 0; k < int(rows.size()); ++k) {
    const std::shared_ptr<FriendRow>& r = rows[size_t(k)];
    // A row whose delete button is out, or sliding, keeps it while the list scrolls.
    if (!near.contains(k) && r->row && !r->deleteOut && !transition::isActive(r->slide)) {
      r->row->removeSelf();
      // Cleared by hand, so that the next pass sees the row as not built whatever becomes of the
      // removed object.
      r->row = nullptr;
    } else if (near.contains(k) && !r->row) {
      buildRow(r);
      // buildRow() sets no position, and layOut() may have run before this row existed, so it is
      // placed here by its index.
      r->row->setPosition(friendRows::rowPosition(k).x(), friendRows::rowPosition(k).y());
    }
  }
}

void FriendList::gesture(const std::shared_ptr<FriendRow>& row, friendRows::Gesture g) {
  switch (g) {
    case friendRows::Gesture::SwipeLeft:
      // A social friend is not on the backend's list: there is nothing to remove.
      if (!row->deleteOut && row->record.value(QStringLiteral("objectId")).isString()) slideDelete(row, true);
      return;
    case friendRows::Gesture::SwipeRight:
      if (row->deleteOut) slideDelete(row, false);
      return;
    case friendRows::Gesture::Tap:
      // deleteOut turns true only when the outward slide ends and false as the inward one starts,
      // so it is false during both slides; the second test keeps a tap from starting a challenge
      // meanwhile.
      if (!row->deleteOut && !transition::isActive(row->slide)) challenge(row->record);
      return;
  }
}

void FriendList::slideDelete(const std::shared_ptr<FriendRow>& row, bool out) {
  // The target is worked out from the current x, so a slide may start only from rest. From 167 the
  // button goes out to 142 and later back to 167; starting halfway would shift its resting place
  // for good.
  if (!row->deleteButton || transition::isActive(row->slide)) return;
  Tween t;
  t.x = row->deleteButton->x() + (out ? -kDeleteSlide : kDeleteSlide);
  t.alpha = out ? 1 : 0;
  t.time = kDeleteTime;
  std::weak_ptr<FriendRow> weak = row;
  if (out) {
    if (row->challengeIcon) row->challengeIcon->setVisible(false);
    t.onComplete = [weak](DisplayObject*) {
      if (auto r = weak.lock(); r && r->deleteButton) {
        // Marked as out only once the slide has ended, so a tap on the moving button does not ask
        // for a removal.
        r->deleteOut = true;
        r->deleteButton->setHitTestable(true);
      }
    };
  } else {
    // On the way back touches are shut off first, before the button starts to move.
    row->deleteButton->setHitTestable(false);
    row->deleteOut = false;
    t.onComplete = [weak](DisplayObject*) {
      if (auto r = weak.lock(); r && r->challengeIcon) r->challengeIcon->setVisible(true);
    };
  }
  row->slide = transition::to(row->deleteButton, t);
}

void FriendList::askRemoval(const std::shared_ptr<FriendRow>& row) {
  // A friend without a display name is named by the user name, as the row names them.
  const QString name = friendRows::nameOf(row->record, {"name", "username"}, QString(), 1 << 20);
  QPointer<FriendList> self(this);
  std::weak_ptr<FriendRow> weak = row;
  utils::showCustomAlert(
      QStringLiteral("Varnelle"),
      QStringLiteral("Are you sure, you want to remove %1 from your friends?").arg(utils::isolate(name)),
      QStringList{QStringLiteral("No"), QStringLiteral("Yes")}, [self, weak](const utils::AlertEvent& e) {
        auto r = weak.lock();
        // The index counts from 1 in the order of the labels, so "No" is 1 and "Yes" is 2.
        // Dismissing the alert with another index removes nothing.
        if (e.index == 2 && r && self && !self->left_) self->removeFriend(r);
      });
}

// Works in two steps: the backend deletes the friend, then getMe() fetches the user again. The row
// leaves the screen only when both have succeeded; a failure in either step leaves it in the list.
void FriendList::removeFriend(const std::shared_ptr<FriendRow>& row) {
  const QString friendId = row->record.value(QStringLiteral("objectId")).toString();
  // Social friends carry no objectId, so for them nothing is sent.
  if (friendId.isEmpty()) return;
  ActivityIndicator* busy = app().activityIndicator;
  busy->play(true, QStringLiteral("Deleting friend"));
  QPointer<FriendList> self(this);
  std::weak_ptr<FriendRow> weak = row;
  cloud::deleteFriend(friendId, [self, weak](const ResponseEvent& e) {
    ActivityIndicator* busy = app().activityIndicator;
    // A failure that comes after the screen was left shows nothing.
    if (e.failed()) {
      busy->stop();
      if (self && !self->left_) utils::showOffLineAndReqTimeOut(e);
      return;
    }
    // The indicator stays up between the two requests with a new text; the getMe() reply takes it
    // down on success and on failure.
    busy->play(true, QStringLiteral("Updating list"));
    app().parse->getMe([self, weak](const ResponseEvent& me) {
      app().activityIndicator->stop();
      if (me.failed()) {
        if (self && !self->left_) utils::showOffLineAndReqTimeOut(me);
        return;
      }
      // If the tab was changed meanwhile, selectTab() has cleared the rows, the lock fails and the
      // new tab's list is left alone.
      auto r = weak.lock();
      if (!self || self->left_ || !r) return;
      // The local `r` keeps the row alive after it leaves the vector, so its slide and display
      // object can still be cleaned up below.
      std::erase(self->rows, r);
      transition::cancel(r->slide);
      if (r->row) r->row->removeSelf();
      self->layOutRows();
      self->updateEmptyState();
    });
  });
}

// Opens the lesson picker over this screen and hands it a callback that sends the challenge. The
// callback holds its own copy of the record, so it does not depend on the row still being there.
void FriendList::challenge(const QJsonObject& record) {
  app().updateData->setValue(keys::fromMenu, QJsonValue::Null);
  composer::Options o;
  o.isModal = true;
  o.params = {{QStringLiteral("isShowOverlay"), true},
              {QStringLiteral("player2"), record.toVariantMap()},
              {QStringLiteral("callback"), challengeModule::toParam({[record](const std::optional<QString>& message) {
                 sendChallenge(record, message);
               }})}};
  if (!composer::isRegistered(screens::lessons)) {
    print(QStringLiteral("FriendList: the lesson picker is not part of this build"));
    return;
  }
  composer::showOverlay(screens::lessons, o);
}

void FriendList::overlayEnded(const SceneEvent&) {
  if (bar) bar->renew();
}

void FriendList::hide(const SceneEvent& e) {
  // Set in the Will phase, before the screen has gone, so taps and replies during the change of
  // scenes are already ignored.
  if (e.phase == ScenePhase::Will) left_ = true;
}

void FriendList::destroy(const SceneEvent&) {
  // Set here as well, for a scene that is destroyed without having been hidden first.
  left_ = true;
  for (auto& r : rows) transition::cancel(r->slide);
}

}  // namespace varnelle
