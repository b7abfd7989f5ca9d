/*
 * Builds the challenge summary and keeps the optional message until the challenge starts. create()
 * stores the scene's parameters first, because the player row, the placeholder, the editor, the
 * start and the way back all read them. A touch on the message bar opens the editor, whose result
 * comes back through showMessage(), and startNow() passes on whatever message_ then holds. The
 * positions hang on one height, that of the avatars, so moving it moves everything below the
 * navigation bar.
 */
#include "screens/BeforeChallenge.h"

#include "app.h"
#include "modules/challengeModule.h"
#include "modules/friendRows.h"
#include "modules/pickerGrid.h"
#include "modules/typeMessage.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/skylet.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
constexpr double kBarHeight = 37;
constexpr double kMessageBarHeight = 40;
// From the centre of the avatars: the chapter under their names, then the message bar and
// the button.
constexpr double kChapterBelow = 88;
// Both offsets count from the avatars' centre, not from each other: the message bar's centre lies
// 135 below it and the button 205, which puts 70 between the two.
constexpr double kMessageBelow = 135;
constexpr double kButtonBelow = 205;

Text* redText(Group* parent, const QString& text, double size) {
  TextOptions to;
  to.text = text;
  to.font = app().FONT1;
  to.fontSize = size;
  to.align = Align::Center;
  auto* t = new Text(parent, to);
  t->setTextColor(COLORS.red);
  return t;
}

// Gives both players the same size and scale, so that only name and picture differ.
CircledAvatar* avatar(Group* parent, const QString& name, const friendRows::Picture& picture) {
  CircledAvatar::Options o;
  o.name = name;
  o.nameFontSize = 15;
  CircledAvatar::PhotoOptions po;
  po.scale = 0.7;
  po.fileURL = picture.url;
  po.photoName = picture.name;
  po.photoTag = picture.photoTag;
  po.size = 118;
  return CircledAvatar::create(parent, o, po);
}
}  // namespace

void BeforeChallenge::registerScreen() {
  composer::registerScene(screens::beforeChallenge, [] { return new BeforeChallenge; });
}

void BeforeChallenge::create(const SceneEvent& e) {
  const AppState& a = app();
  // Must come before the build steps: buildPlayers() and showMessage() take the opponent's data
  // from params_.
  params_ = e.params;
  // A missing parameter reads as false, so the screen then counts as standing outside the chain.
  chain_ = params_.value(QStringLiteral("isShowOverlay")).toBool();
  // Over the friend list the screen brings its own background.
  if (chain_) {
    auto* back = new Image(view, QStringLiteral("assets/images/bg.png"), Folder::Resource, a.W, a.H);
    back->name = QStringLiteral("challengeBackground");
    back->setPosition(a.w, a.h);
    // The background takes touches itself, so that they do not fall through to the friend list
    // below.
    back->setHitTestable(true);
    utils::makeItModal(back);
  }
  buildBar();
  // With a.H at 480 this is 37 + 33.6 + 45 = 115.6; the chapter text then sits at 203.6, the
  // message bar at 250.6 and the button at 320.6.
  const double players = kBarHeight + 0.07 * a.H + 45;
  buildPlayers(players);
  buildMessageBar(players + kMessageBelow);

  newButton::Options bo;
  bo.id = QStringLiteral("startNow");
  bo.label = QStringLiteral("Start Now");
  bo.width = 0.7 * a.W;
  // The handlers hold the screen weakly, so a release after its destruction does nothing.
  QPointer<BeforeChallenge> self(this);
  bo.onRelease = [self](Event&) {
    if (self) self->startNow();
    return true;
  };
  startButton = newButton::create(view, bo);
  startButton->setPosition(a.w, players + kButtonBelow);
}

void BeforeChallenge::buildBar() {
  QPointer<BeforeChallenge> self(this);
  NavBar::Options no;
  no.title = QStringLiteral("Challenge");
  no.button.onRelease = [self](Event&) {
    if (self) self->goBack();
    return true;
  };
  bar = NavBar::create(view, no);
}

void BeforeChallenge::buildPlayers(double y) {
  const AppState& a = app();
  // Without a "player2" map this is an empty object, and the picture is looked up from that.
  const QJsonObject player2 = QJsonObject::fromVariantMap(params_.value(QStringLiteral("player2")).toMap());
  me = avatar(view, app().parse->getName(), friendRows::ownPicture());
  me->setPosition(0.25 * a.W, y);
  opponent = avatar(view, typeMessage::addresseeName(params_), friendRows::userPicture(player2));
  opponent->setPosition(0.75 * a.W, y);
  auto* icon =
      new Image(view, QStringLiteral("assets/images/FriendScene/challange_icon.png"), Folder::Resource, 11, 21);
  icon->setTint(COLORS.red);
  icon->setPosition(a.w, y);
  // Comes from the stored data and not from params_, so the key must be set before the screen is
  // created. It is read once: a later change does not show, and a missing value gives "In Chapter
  // 0".
  const int chapter = app().updateData->getValue(keys::chpIdChallenge).toInt();
  chapterText = redText(view, QStringLiteral("In Chapter %1").arg(chapter), 15);
  chapterText->name = QStringLiteral("challengeChapter");
  chapterText->setPosition(a.w, y + kChapterBelow);
}

void BeforeChallenge::buildMessageBar(double y) {
  const AppState& a = app();
  messageBar = new Rect(view, a.w, y, a.W - 20, kMessageBarHeight);
  messageBar->name = QStringLiteral("messageBar");
  messageBar->setFill(COLORS.lightSkin);
  messageBar->setStroke(COLORS.graySkin, 1);
  messageBar->setHitTestable(true);
  auto* icon = new Image(view, QStringLiteral("assets/images/Chatting/chat-icon.png"), Folder::Resource, 24, 20);
  icon->setTint(COLORS.red);
  icon->setPosition(10 + 22, y);
  TextOptions to;
  to.font = a.FONT1;
  to.fontSize = 12;
  // The text starts at 50, so with a.W at 320 it is 240 wide and ends at 290, which keeps it 30
  // clear of the right edge.
  to.width = a.W - 80;
  to.align = Align::Left;
  messageText = new Text(view, to);
  messageText->name = QStringLiteral("challengeMessage");
  messageText->setTextColor(COLORS.red);
  messageText->setAlpha(0.5);
  messageText->setAnchor(0, 0.5);
  messageText->setPosition(50, y);
  // Puts the placeholder in, so it has to follow the creation of messageText.
  showMessage(std::nullopt);
  // The editor opens for a touch that ends on the bar, wherever it began.
  QPointer<BeforeChallenge> self(this);
  messageBar->addEventListener(QStringLiteral("touch"), [self](Event& e) {
    // Only the end of a touch opens the editor, but every phase is consumed, so none of them
    // reaches what lies below the bar.
    if (e.phase == TouchPhase::Ended && self) self->openEditor();
    return true;
  });
}

// The one place that sets message_, so the bar and the value to be sent stay in step. The
// placeholder is only displayed: message_ stays empty and startNow() sends none. A message that is
// present but blank is shown as it is, without the placeholder.
void BeforeChallenge::showMessage(const std::optional<QString>& message) {
  message_ = message;
  if (messageText)
    messageText->setText(
        message ? *message
                : QStringLiteral("Say something to %1").arg(utils::isolate(typeMessage::addresseeName(params_))));
}

// One editor at a time: a further touch while one is open does nothing. It starts from message_,
// so reopening it continues the earlier message.
void BeforeChallenge::openEditor() {
  if (typeMessage::current()) return;
  QPointer<BeforeChallenge> self(this);
  typeMessage::Options o;
  o.params = params_;
  o.text = message_;
  o.callBack = [self](const std::optional<QString>& message) {
    if (!self) return;
    // The editor may hand back no message, which brings the placeholder back.
    self->showMessage(message);
    if (self->bar) self->bar->renew();
  };
  // Cancelling leaves message_ and the bar's text as they were; just the navigation bar is
  // renewed, as after a finished edit.
  o.onCancel = [self] {
    if (self && self->bar) self->bar->renew();
  };
  typeMessage::create(view, o);
}

// Reads message_ at the moment of the press, so the last finished edit counts; it may be none.
void BeforeChallenge::startNow() { challengeModule::fromParams(params_).call(message_); }

void BeforeChallenge::goBack() {
  // Outside the chain there is nowhere to go back to.
  if (chain_) pickerGrid::openInChain(screens::chapters, params_);
}

}  // namespace varnelle
