/*
 * Checks the match record that arrives as scene params and, when it is playable, hands its chapter
 * and word positions to the match engine. create runs in a fixed order: the top bar, the checks,
 * the avatars, then the engine. A failed check goes through leave and returns at once, so engine_
 * stays null on that path. The bar button and the later scene events therefore test engine_ before
 * they use it.
 */
#include "screens/Match.h"

#include "app.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "screenNames.h"
#include "utilities/CircledAvatar.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

void Match::registerScreen() {
  composer::registerScene(screens::match, [] { return new Match; });
}

Match* Match::current() {
  return qobject_cast<Match*>(composer::getScene(composer::getSceneName(QStringLiteral("current"))));
}

void Match::create(const SceneEvent& e) {
  // A score that an earlier run could not submit goes first.
  utils::setScoreOfKilledMatch();
  const AppState& a = app();
  const QJsonObject record = QJsonObject::fromVariantMap(e.params);
  QString why;
  const auto play = matchRecord::playOf(record, &why);
  QPointer<Match> self(this);
  NavBar::Options no;
  no.title = QStringLiteral("Chapter %1").arg(play ? play->chapter : 1);
  // The bar exists before the record is checked, so a press can come while there is no engine, and
  // it then does nothing.
  no.button.onRelease = [self](Event&) {
    if (self && self->engine_) self->engine_->onBckBtnRelease();
    return true;
  };
  navBar = NavBar::create(view, no);
  // The bar above is built even for a bad record, with "Chapter 1" as its title, and stays until
  // the move to the menu.
  if (!play) return leave(why);
  if (!utils::isChapterPresentAlert(play->chapter))
    return leave(QStringLiteral("the match's lesson is not on the device"));
  currentMatchId = play->matchId;

  // The avatars and the timer between them share the room above the card.
  const double barBottom = no.height;
  const double cardTop = 0.22 * a.H;
  const double room = cardTop - barBottom;
  // The scale follows the room but stops at 0.5. A room of 80 gives 0.55 * 80 / 118, about 0.37;
  // from a room of about 107 on the cap applies.
  const double scale = std::min(0.5, 0.55 * room / 118);
  const double y = barBottom + 0.42 * room;
  buildAvatars(record, y, scale);

  match::Options mo;
  mo.play = *play;
  mo.params = record;
  mo.lsnID = words::lessonOfChapter(play->chapter);
  mo.imageSet = match::picturesOf(play->chapter, play->positions);
  mo.timerY = y;
  engine_ = match::Match::create(view, mo);
  if (!engine_) return leave(QStringLiteral("the match's words cannot be read"));
}

void Match::buildAvatars(const QJsonObject& record, double y, double scale) {
  const AppState& a = app();
  CircledAvatar::Options mine;
  mine.name = utils::trimText(a.parse->getName(), 8);
  mine.nameY = 80;
  CircledAvatar::PhotoOptions minePhoto;
  minePhoto.scale = scale;
  const QJsonObject image = a.parse->getUserImage();
  minePhoto.fileURL = image.value(QLatin1String("url")).toString();
  // The fallback name is used only when the field is missing or is not a string; an empty string
  // passes through as it is.
  minePhoto.photoName = image.value(QLatin1String("name")).toString(QStringLiteral("guest"));
  minePhoto.photoTag = a.parse->getUserPhotoTag();
  minePhoto.size = 120;
  myAvatar = CircledAvatar::create(view, mine, minePhoto);
  myAvatar->setPosition(0.17 * a.W, y);

  const QJsonObject other = matchRecord::opponent(record);
  CircledAvatar::Options theirs;
  theirs.name = utils::trimText(matchRecord::opponentName(record), 8);
  theirs.nameY = 80;
  CircledAvatar::PhotoOptions theirPhoto;
  theirPhoto.scale = scale;
  const QJsonObject theirImage = other.value(QLatin1String("image")).toObject();
  theirPhoto.fileURL = theirImage.value(QLatin1String("url")).toString();
  theirPhoto.photoName = theirImage.value(QLatin1String("name")).toString(QStringLiteral("guest"));
  // Without a picture of its own the opponent shows the default avatar.
  theirPhoto.photoTag = theirImage.isEmpty() ? 2 : 1;
  theirPhoto.size = 120;
  opponentAvatar = CircledAvatar::create(view, theirs, theirPhoto);
  opponentAvatar->setPosition(0.83 * a.W, y);
}

void Match::leave(const QString& why) {
  // A record that cannot be played never reaches the engine: no table, path or row is
  // made from it.
  print(QStringLiteral("the match is not played: %1").arg(why));
  // leave is called from within create, so the scene change is put off until create has returned.
  // The callback captures nothing of the screen and does not depend on its lifetime.
  Runtime::instance().callLater([] { utils::gotoMenu(); });
}

void Match::pause() {
  if (engine_) engine_->pause();
}

void Match::onBackGroundApp() {
  if (engine_) engine_->saveStateOnMatchKilled();
}

void Match::hide(const SceneEvent& e) {
  // destroy calls cleanUp again if the engine still exists, so one engine can receive the call
  // twice.
  if (e.phase == ScenePhase::Will && engine_) engine_->cleanUp();
}

void Match::destroy(const SceneEvent&) {
  if (engine_) engine_->cleanUp();
}

}  // namespace varnelle
