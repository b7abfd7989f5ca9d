/*
 * Draws one match record from top to bottom and then reacts to the chat, the buttons and the way
 * back. create stores the record first, because the builders, the chat and the button actions read
 * it from record_ rather than take it as an argument. Each part also passes positions on: the
 * layout sets the players and the totals, and the totals fix where the chat starts and where a
 * shared picture ends. Sending a message replaces the record and redraws the chat alone. The
 * pass-through screen at the end holds its params for a short delay and then opens the screen they
 * name.
 */
#include "screens/MatchResult.h"

#include <QJsonArray>

#include <algorithm>

#include "app.h"
#include "modules/RandomFindingAnimation.h"
#include "modules/SharingHandler.h"
#include "modules/challengeModule.h"
#include "modules/matchRecord.h"
#include "modules/typeMessage.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/timer.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CircledAvatar.h"
#include "utilities/NavBar.h"
#include "utilities/cloud.h"
#include "utilities/colors.h"
#include "utilities/newButton.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {

// The players' part is laid out roomy on tall screens and compact on the shortest
// (an iPad's 480 units), so that the chat keeps room for three rows above the buttons.
MatchResult::Layout layoutFor(double height) {
  // k runs from 0 at a height of 480 to 1 at 570 and is clamped outside that range. At 525 it is
  // 0.5, so the gap down to the players is halfway between 68 and 88, which is 78.
  const double k = std::clamp((height - 480) / 90, 0.0, 1.0);
  auto mix = [k](double compact, double roomy) { return compact + k * (roomy - compact); };
  // The values fill Layout by position, so their order must match its fields: avatar scale,
  // players, chapter, totals, chat.
  return {mix(0.32, 0.4), mix(68, 88), mix(45, 55), mix(75, 95), mix(24, 28)};
}

constexpr double kBubbleAvatarScale = 0.3;
constexpr double kButtonHeight = 32;
constexpr double kButtonGap = 8;

// The flag counts as set when it is a true boolean or the exact string "true". A missing field or
// any other value means the opponent is not an agent.
bool isAgent(const QJsonObject& user) {
  const QJsonValue v = user.value(QLatin1String("isAgent"));
  return v.isBool() ? v.toBool() : v.toString() == QLatin1String("true");
}

// The picture options of a player: the user's own, or the opponent's image record (the
// default avatar without one).
CircledAvatar::PhotoOptions photoOf(bool mine, const QJsonObject& record, double scale) {
  CircledAvatar::PhotoOptions p;
  p.scale = scale;
  p.size = 120;
  const AppState& a = app();
  const QJsonObject image =
      mine ? a.parse->getUserImage() : matchRecord::opponent(record).value(QLatin1String("image")).toObject();
  p.fileURL = image.value(QLatin1String("url")).toString();
  p.photoName = image.value(QLatin1String("name")).toString(QStringLiteral("guest"));
  p.photoTag = mine ? std::optional<int>(a.parse->getUserPhotoTag()) : std::optional<int>(image.isEmpty() ? 2 : 1);
  return p;
}

// A record without a readable chapter shows as chapter 1.
int chapterOf(const QJsonObject& record) {
  return matchRecord::chapterOf(record.value(QLatin1String("matchChapterNo"))).value_or(1);
}

}  // namespace

void MatchResult::registerScreen() {
  composer::registerScene(screens::matchResult, [] { return new MatchResult; });
}

MatchResult* MatchResult::current() {
  return qobject_cast<MatchResult*>(composer::getScene(composer::getSceneName(QStringLiteral("current"))));
}

// The overlay pointer can be null, before create has finished or when the overlay could not be
// made; that counts as no search.
bool MatchResult::isSearching() const { return animator && animator->isFindingAnimPlaying(); }

// Either total missing gives the awaiting text before anything is compared. With both present, 120
// against 90 wins, 90 against 90 ties and 90 against 120 loses. create compares these exact
// strings to pick the font size and colour, so a changed wording must be changed there too.
QString MatchResult::verdictOf(const QJsonObject& record) {
  const auto mine = matchRecord::score(record, matchRecord::ownKey(record));
  const auto theirs = matchRecord::score(record, matchRecord::opponentKey(record));
  if (!mine || !theirs) return QStringLiteral("Result awaiting!");
  if (*mine > *theirs) return QStringLiteral("You Win!");
  if (*mine == *theirs) return QStringLiteral("Quiz Tie!");
  return QStringLiteral("You Lose!");
}

// All three conditions must hold: the user's total, the opponent's total, and an opponent that is
// not an agent.
bool MatchResult::offersChallengeAgain(const QJsonObject& record) {
  return matchRecord::score(record, matchRecord::ownKey(record)) &&
         matchRecord::score(record, matchRecord::opponentKey(record)) && !isAgent(matchRecord::opponent(record));
}

void MatchResult::create(const SceneEvent& e) {
  const AppState& a = app();
  record_ = QJsonObject::fromVariantMap(e.params);
  currentMatchId = record_.value(QLatin1String("objectId")).toString();

  NavBar::Options no;
  no.title = QStringLiteral("Result");
  // The callbacks of this screen hold it through a QPointer, because a touch or a reply may arrive
  // after the screen has been deleted.
  QPointer<MatchResult> self(this);
  no.button.onRelease = [self](Event&) {
    if (self) self->back();
    return true;
  };
  navBar = NavBar::create(view, no);

  const QString v = verdictOf(record_);
  const bool awaiting = v == QLatin1String("Result awaiting!");
  TextOptions vo;
  vo.text = v;
  vo.font = a.FONT3;
  vo.fontSize = awaiting ? 20 : 25;
  vo.x = a.w;
  vo.y = no.height + 20;
  verdict = new Text(view, vo);
  verdict->name = QStringLiteral("verdict");
  verdict->setTextColor(awaiting                          ? COLORS.graySkin
                        : v == QLatin1String("You Win!")  ? COLORS.green
                        : v == QLatin1String("Quiz Tie!") ? COLORS.blue
                                                          : COLORS.red);

  // This order matters: buildPlayers and buildTotals read layout_, and buildTotals sets chatTop_,
  // which layOutChat starts from.
  layout_ = layoutFor(a.H);
  const double playersY = no.height + layout_.playersGap;
  buildPlayers(playersY);
  buildTotals(playersY + layout_.totalsGap);

  chat = new Group(view);
  chat->name = QStringLiteral("chat");
  layOutChat();
  buildButtons();

  // The search overlay covers everything, the top bar included.
  animator = RandomFindingAnimation::create(nullptr);
  // The overlay is made without a parent and inserted last, so it lies above the parts built
  // before it. It may be null, which is why the other uses of animator test it.
  if (animator) view->insert(animator);
}

void MatchResult::buildPlayers(double y) {
  const AppState& a = app();
  CircledAvatar::Options mine;
  mine.name = utils::trimText(a.parse->getName(), 15);
  mine.nameY = 80;
  CircledAvatar* me = CircledAvatar::create(view, mine, photoOf(true, record_, layout_.avatarScale));
  me->setPosition(0.2 * a.W, y);

  CircledAvatar::Options theirs;
  theirs.name = utils::trimText(matchRecord::opponentName(record_), 15);
  theirs.nameY = 80;
  CircledAvatar* other = CircledAvatar::create(view, theirs, photoOf(false, record_, layout_.avatarScale));
  other->setPosition(0.8 * a.W, y);

  auto* icon =
      new Image(view, QStringLiteral("assets/images/FriendScene/challange_icon.png"), Folder::Resource, 11, 21);
  icon->setTint(COLORS.red);
  icon->setPosition(a.w, y);

  TextOptions co;
  co.text = QStringLiteral("In Chapter %1").arg(chapterOf(record_));
  co.font = a.FONT1;
  co.fontSize = 15;
  co.x = a.w;
  co.y = y + layout_.chapterGap;
  auto* chapter = new Text(view, co);
  chapter->setTextColor(COLORS.blue);
}

void MatchResult::buildTotals(double y) {
  const AppState& a = app();
  const auto mine = matchRecord::score(record_, matchRecord::ownKey(record_));
  const auto theirs = matchRecord::score(record_, matchRecord::opponentKey(record_));
  auto box = [&](double x, const QString& text) {
    auto* r = new RoundedRect(view, x, y, 70, 28, 5);
    r->setFill(COLORS.red);
    TextOptions o;
    o.text = text;
    o.font = a.FONT1;
    o.fontSize = 17;
    o.x = x;
    o.y = y;
    auto* t = new Text(view, o);
    t->setTextColor(Color{1, 1, 1, 1});
    return t;
  };
  myTotal = box(0.2 * a.W, mine ? QString::number(*mine) : QString());
  myTotal->name = QStringLiteral("myTotal");
  // The opponent's total appears only once the user's own is in the record too. If only the
  // opponent has played, this box still says "Waiting" and the user's box is empty.
  opponentTotal = box(0.8 * a.W, mine && theirs ? QString::number(*theirs) : QStringLiteral("Waiting"));
  opponentTotal->name = QStringLiteral("opponentTotal");
  TextOptions lo;
  lo.text = QStringLiteral("----Total points----");
  lo.font = a.FONT3;
  lo.fontSize = 15;
  lo.x = a.w;
  lo.y = y;
  auto* line = new Text(view, lo);
  line->setTextColor(COLORS.graySkin);
  // The boxes are 28 high and centred on y, so 14 reaches their lower edge. With y at 300 and the
  // roomy chat gap of 28, a shared picture ends at 320 and the chat starts at 342.
  shareBottom_ = y + 14 + 6;
  chatTop_ = y + 14 + layout_.chatGap;
}

void MatchResult::buildButtons() {
  const AppState& a = app();
  QPointer<MatchResult> self(this);
  // The buttons stack upwards from the bottom edge, so the first one added is the lowest. At a
  // height of 570 their centres are at 544, 504 and, when offered, 464.
  double y = a.H - 10 - kButtonHeight / 2;
  auto add = [&](const QString& id, const QString& label, void (MatchResult::*action)()) {
    newButton::Options o;
    o.id = id;
    o.label = label;
    o.width = 0.7 * a.W;
    o.height = kButtonHeight;
    // This callback outlives buildButtons, so it copies the screen pointer and the member function
    // pointer instead of referring to locals.
    o.onRelease = [self, action](Event&) {
      if (self) (self.data()->*action)();
      return true;
    };
    newButton::Button* b = newButton::create(view, o);
    b->setPosition(a.w, y);
    y -= kButtonHeight + kButtonGap;
  };
  add(QStringLiteral("share"), QStringLiteral("Share it"), &MatchResult::share);
  add(QStringLiteral("random"), QStringLiteral("Play with random user"), &MatchResult::playRandom);
  if (offersChallengeAgain(record_))
    add(QStringLiteral("challengeAgain"), QStringLiteral("Challenge again"), &MatchResult::challengeAgain);
}

// --- The chat -----------------------------------------------------------------

double MatchResult::bubble(double y, bool mine, const QString& text, bool challenge) {
  // Draws one row whose top edge is y and returns the top edge for the next row, 6 below this one,
  // so that layOutChat can chain the calls.
  const AppState& a = app();
  auto* g = new Group(chat);
  g->name = challenge ? QStringLiteral("challengeBubble")
            : mine    ? QStringLiteral("myBubble")
                      : QStringLiteral("theirBubble");
  CircledAvatar* avatar = CircledAvatar::create(g, {}, photoOf(mine, record_, kBubbleAvatarScale));
  const double avatarWidth = 120 * kBubbleAvatarScale;
  TextOptions o;
  o.text = text;
  o.font = a.FONT1;
  o.fontSize = 13;
  // The text wraps within three quarters of the screen less the avatar. On a width of 320 that is
  // 240 - 36 = 204.
  o.width = 0.75 * a.W - avatarWidth;
  // The text is made without a parent because its size decides the box, and it may be replaced
  // below before it joins the group.
  auto* t = new Text(nullptr, o);
  // A short text takes no more room than its own line.
  const double natural = Text::measure(text, a.FONT1, 13).width() + 2;
  // When the text fits on one line, it is built again with width 0, so the box takes the text's
  // own width instead of the full wrapping width. The 2 added to the measured width is slack.
  if (natural < o.width) {
    o.width = 0;
    delete t;
    t = new Text(nullptr, o);
  }
  const double boxW = t->width() + 20, boxH = std::max(t->height() + 5, 24.0);
  // The avatar, 36 high, sets the least row height, and avatar, pointer and box are all centred on
  // the same line.
  const double rowH = std::max(boxH, avatarWidth);
  const double cy = y + rowH / 2;
  const double side = mine ? 1 : -1;  // the user's bubbles on the left, the opponent's mirrored
  const double avatarX = mine ? 8 + avatarWidth / 2 : a.W - 8 - avatarWidth / 2;
  avatar->setPosition(avatarX, cy);
  // Every x from here on is a step from the avatar towards the middle, with side as its sign. On a
  // width of 320 with a box 100 wide, the user's avatar, pointer and box are centred at 26, 50 and
  // 104, the opponent's at 294, 270 and 216.
  const double pointerX = avatarX + side * (avatarWidth / 2 + 6);
  auto* pointer = new Image(g, QStringLiteral("assets/images/Chatting/chat-boxTri.png"), Folder::Resource, 8, 12);
  pointer->setTint(COLORS.barBack);
  // A scale of -1 mirrors the pointer picture for the opponent's side.
  pointer->setXScale(side);
  pointer->setPosition(pointerX, cy);
  const double boxX = pointerX + side * (4 + boxW / 2);
  auto* box = new Image(g, QStringLiteral("assets/images/Chatting/chat-box.png"), Folder::Resource, boxW, boxH);
  box->setTint(COLORS.barBack);
  box->setPosition(boxX, cy);
  // The text joins the group only after the box picture, so that it is drawn over it.
  g->insert(t);
  t->setTextColor(COLORS.red);
  t->setPosition(boxX, cy);
  if (challenge) {
    auto* icon = new Image(g, QStringLiteral("assets/images/FriendScene/challange_icon.png"), Folder::Resource, 6, 11);
    icon->setTint(COLORS.red);
    icon->setPosition(boxX + side * (boxW / 2 + 8), cy);
  }
  return y + rowH + 6;
}

void MatchResult::layOutChat() {
  const AppState& a = app();
  for (DisplayObject* c : chat->children()) c->removeSelf();
  // The old bar was a child of chat and has just been removed, so the pointer must not keep
  // referring to it. It stays null when the user's message is already in the record.
  messageBar = nullptr;
  const QString ownKey = matchRecord::ownKey(record_), otherKey = matchRecord::opponentKey(record_);
  const QString challenge = matchRecord::challengeText(record_);
  const auto mine = matchRecord::message(record_, ownKey);
  const auto theirs = matchRecord::message(record_, otherKey);
  double y = chatTop_;
  // The challenger is player1.
  if (!challenge.isEmpty()) y = bubble(y, ownKey == QLatin1String("player1"), challenge, true);
  if (mine && theirs) {
    // The opponent's message goes first only when both times are known and theirs is earlier. With
    // equal times or a missing one, the user's message comes first.
    const bool theirsFirst = theirs->time && mine->time && *theirs->time < *mine->time;
    y = bubble(y, !theirsFirst, theirsFirst ? theirs->text : mine->text, false);
    y = bubble(y, theirsFirst, theirsFirst ? mine->text : theirs->text, false);
  } else if (mine) {
    y = bubble(y, true, mine->text, false);
  } else if (theirs) {
    y = bubble(y, false, theirs->text, false);
  }
  // A player has one message per match, so once the user's is in the record there is nothing more
  // to enter.
  if (mine) return;
  // The message bar, while the user has left no message.
  messageBar = new Group(chat);
  messageBar->name = QStringLiteral("messageBar");
  const double barW = 0.89 * a.W, barH = 30;
  auto* bar = new RoundedRect(messageBar, a.w, y + barH / 2, barW, barH, 6);
  bar->setFill(COLORS.brightSkin);
  bar->setStroke(COLORS.skin, 1);
  auto* icon = new Image(messageBar, QStringLiteral("assets/images/Chatting/chat-icon.png"), Folder::Resource, 20, 17);
  icon->setPosition(a.w - barW / 2 + 16, y + barH / 2);
  TextOptions po;
  po.text = QStringLiteral("Say something to %1").arg(utils::isolate(matchRecord::opponentName(record_)));
  po.font = a.FONT1;
  po.fontSize = 15;
  po.x = a.w - barW / 2 + 32;
  po.y = y + barH / 2;
  auto* placeholder = new Text(messageBar, po);
  placeholder->setAnchor(0, 0.5);
  placeholder->setTextColor(COLORS.red);
  placeholder->setAlpha(0.7);
  // The placeholder starts 32 in from the bar's left edge, so a width of barW - 40 leaves 8 free
  // on the right.
  utils::stringFontSizeFromWidth(placeholder, barW - 40);
  bar->setHitTestable(true);
  QPointer<MatchResult> self(this);
  bar->addEventListener(QStringLiteral("touch"), [self](Event& e) {
    if (e.phase == TouchPhase::Ended && self) self->openEditor();
    return true;
  });
}

void MatchResult::openEditor() {
  // Only one editor may be open at a time; a second touch on the bar while it is up does nothing.
  if (typeMessage::current()) return;
  QPointer<MatchResult> self(this);
  typeMessage::Options o;
  // The editor gets the opponent under the key "player2", whichever side of the record the
  // opponent is on.
  o.params = QVariantMap{{QStringLiteral("player2"), matchRecord::opponent(record_).toVariantMap()}};
  o.callBack = [self](const std::optional<QString>& message) {
    if (self) self->send(message);
  };
  o.onCancel = [self] {
    if (self && self->navBar) self->navBar->renew();
  };
  typeMessage::create(platform::Runtime::instance().stage(), o);
}

void MatchResult::send(const std::optional<QString>& message) {
  // The bar is renewed whether or not there is a message, just as it is on cancel. An empty
  // optional ends here without a request.
  if (navBar) navBar->renew();
  if (!message) return;
  app().activityIndicator->play(true, QStringLiteral("Message sending"));
  QPointer<MatchResult> self(this);
  cloud::sendMessage(currentMatchId, *message, [self](const ResponseEvent& e) {
    // The busy overlay belongs to the app, not to this screen, so it is stopped before the check
    // that the screen still exists. The other way round, leaving during the request would keep it
    // on.
    app().activityIndicator->stop();
    if (!self) return;
    if (e.failed()) {
      utils::showCustomAlert(QStringLiteral("Alert"), e.error.value_or(QString()), QStringList{QStringLiteral("Ok")});
      return;
    }
    const auto updated = matchRecord::fromResult(cloud::result(e));
    // The reply replaces the record only if it holds the same match. Otherwise the old record
    // stays and the message bar with it, although the message has gone out.
    if (!updated || updated->value(QLatin1String("objectId")).toString() != self->currentMatchId) {
      print(QStringLiteral("the message was sent, but the reply holds no record of this match"));
      return;
    }
    self->record_ = *updated;
    self->layOutChat();
  });
}

// --- The buttons and the way back ---------------------------------------------

void MatchResult::back() {
  // Only the results list and the history are returned to. Any other previous screen, such as the
  // match itself or the pass-through screen, leads to the menu.
  const QString previous = composer::getSceneName(QStringLiteral("previous"));
  if (previous == screens::resultsNotifications || previous == screens::history)
    utils::goBack(previous);
  else
    utils::gotoMenu();
}

void MatchResult::share() {
  if (SharingHandler::isSharing()) return;
  // Only the last bound is given, so the shared picture ends just below the totals and leaves out
  // the chat and the buttons.
  SharingHandler::shareScreen(view, {std::nullopt, std::nullopt, std::nullopt, shareBottom_});
}

void MatchResult::playRandom() {
  // A setting that was never stored reads as false, so the user gets the alert until the value is
  // stored as true.
  if (!app().updateData->getValue(keys::allLessonsDownloaded).toBool(false)) {
    utils::showCustomAlert(QStringLiteral("Varnelle"),
                           QStringLiteral("Download all lessons first before playing with random users."),
                           QStringList{QStringLiteral("OK")});
    return;
  }
  if (!animator) return;
  animator->createRandomMatch();
  animator->toFront();
}

void MatchResult::challengeAgain() {
  const QJsonObject other = matchRecord::opponent(record_);
  const QString otherId = other.value(QLatin1String("objectId")).toString();
  // playOf supplies the chapter and the word positions of this match, so the new challenge is
  // played on the same words. Without them, or without an opponent id, no challenge is created.
  const auto play = matchRecord::playOf(record_);
  if (otherId.isEmpty() || !play) {
    print(QStringLiteral("the match cannot be played again: no opponent or no words"));
    return;
  }
  // The same road as a challenge from the friend list: the same call, busy overlay and
  // reply handling.
  challengeModule::Options o;
  o.player2Id = otherId;
  o.chapterNo = play->chapter;
  o.dataTable = play->positions;
  o._callback = challengeModule::handleReply;
  challengeModule::create(o);
}

void MatchResult::hide(const SceneEvent& e) {
  // hide comes once for each phase; the work is done in the first, while the screen is still up.
  if (e.phase != ScenePhase::Will) return;
  // A search still running when the screen goes ends with it; so does an open editor.
  if (animator) animator->screenLeft();
  if (typeMessage::Editor* editor = typeMessage::current()) editor->cancel();
}

// --- The pass-through screen ----------------------------------------------------

void Dummy::registerScreen() {
  composer::registerScene(screens::dummy, [] { return new Dummy; });
}

// The params come with create and are kept here because show starts the delay later and reads them
// from the member.
void Dummy::create(const SceneEvent& e) { params_ = e.params; }

void Dummy::show(const SceneEvent& e) {
  if (e.phase != ScenePhase::Did) return;
  const QVariantMap params = params_;
  // The timer callback gets its own copy of the params and so needs nothing from the screen when
  // it fires.
  timer_ = timer::after(500, [params] {
    if (app().activityIndicator) app().activityIndicator->stop();
    const QString name = params.value(QStringLiteral("sceneName")).toString();
    composer::Options o;
    o.effect = app().TransitionEffectRight;
    o.time = app().TransitionTime;
    o.params = params.value(QStringLiteral("result")).toMap();
    composer::gotoScene(name.isEmpty() ? QString(screens::mainMenu) : name, o);
  });
}

void Dummy::hide(const SceneEvent& e) {
  // With no timer pending there is no move to call off: either the entry never completed or the
  // move has already been made.
  if (e.phase != ScenePhase::Will || !timer::isActive(timer_)) return;
  // Left before its own move: the busy overlay it was to stop does not stay on.
  timer::cancel(timer_);
  if (app().activityIndicator) app().activityIndicator->stop();
}

}  // namespace varnelle
