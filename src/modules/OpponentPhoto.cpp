/*
 * Switches between a searching look and a found opponent by filling, hiding and emptying three
 * child groups. While the search runs, turn starts itself again at the end of each round for as
 * long as the circling flag is set; stop, hide and update clear that flag and cancel the tweens.
 * An update ends the searching look itself, so no stop is needed before it.
 */
#include "modules/OpponentPhoto.h"

#include "app.h"
#include "modules/matchRecord.h"
#include "utilities/CircledAvatar.h"
#include "utilities/colors.h"
#include "utilities/downloadUserPhotos.h"
#include "utilities/utilsData.h"

namespace varnelle {
using namespace platform;

namespace {
// The avatar is made at 120 and scaled to 72 across, so its radius is 36; the magnifier circles at
// 44, just outside it.
constexpr double kAvatar = 120, kScale = 0.6, kOrbit = 44;
}  // namespace

OpponentPhoto* OpponentPhoto::create(Group* parent) {
  auto* p = new OpponentPhoto(parent);
  p->name = QStringLiteral("opponentPhoto");
  p->searching = new Group(p);
  auto* back = new Image(p->searching, QStringLiteral("assets/images/avatarBack.png"), Folder::Resource,
                         kAvatar * kScale, kAvatar * kScale);
  back->setPosition(0, 0);
  auto* avatar = new Image(p->searching, downloadUserPhotos::kDefaultAvatar, Folder::Resource, kAvatar, kAvatar);
  avatar->setScales(kScale, kScale);
  avatar->setPosition(0, 0);
  auto* ring = new Image(p->searching, QStringLiteral("assets/images/searching-circal.png"), Folder::Resource, 84, 84);
  ring->setPosition(0, 0);
  p->orbit = new Group(p);
  p->magnifier = new Image(p->orbit, QStringLiteral("assets/images/search_icon.png"), Folder::Resource, 22, 22);
  p->magnifier->setTint(COLORS.red);
  p->magnifier->setPosition(kOrbit, 0);
  p->found = new Group(p);

  TextOptions to;
  to.text = QStringLiteral("Searching an opponent.");
  to.font = app().FONT1;
  to.fontSize = 18;
  to.width = 140;
  to.align = Align::Left;
  p->text = new Text(p, to);
  p->text->setAnchor(0, 0.5);
  p->text->setTextColor(COLORS.red);
  p->text->setPosition(kAvatar * kScale / 2 + 22, 0);
  // A new portrait shows no searching look until start is called.
  p->stop();
  return p;
}

OpponentPhoto::~OpponentPhoto() {
  transition::cancel(orbitTween_);
  transition::cancel(iconTween_);
  transition::cancel(fade_);
}

void OpponentPhoto::start() {
  // A fade still running from hide would go on lowering the alpha that is set back to 1 below.
  transition::cancel(fade_);
  for (DisplayObject* o : found->children()) o->removeSelf();
  text->setText(QStringLiteral("Searching an opponent."));
  searching->show();
  orbit->show();
  orbit->setAlpha(1);
  circling_ = true;
  turn();
}

void OpponentPhoto::turn() {
  // Ends the chain when the circling was stopped before a completion came in.
  if (!circling_) return;
  // The magnifier goes round the avatar once a second and turns the other way, so it
  // stays upright.
  orbit->setRotation(0);
  // Both rotations go back to 0, or the next tween would begin at its own target and nothing would
  // turn.
  magnifier->setRotation(0);
  Tween t;
  t.rotation = 360;
  t.time = 1000;
  QPointer<OpponentPhoto> self(this);
  t.onComplete = [self](DisplayObject*) {
    if (self) self->turn();
  };
  orbitTween_ = transition::to(orbit, t);
  Tween back;
  back.rotation = -360;
  back.time = 1000;
  iconTween_ = transition::to(magnifier, back);
}

void OpponentPhoto::stop() {
  circling_ = false;
  transition::cancel(orbitTween_);
  transition::cancel(iconTween_);
  searching->hide();
  orbit->hide();
}

// Unlike stop, this leaves the orbit group shown, at alpha 0 in the end, which is why start
// restores the alpha as well as the visibility.
void OpponentPhoto::hide(std::function<void()> onComplete) {
  circling_ = false;
  transition::cancel(orbitTween_);
  transition::cancel(iconTween_);
  searching->hide();
  Tween t;
  t.alpha = 0;
  t.time = 200;
  t.onComplete = [onComplete](DisplayObject*) {
    if (onComplete) onComplete();
  };
  fade_ = transition::to(orbit, t);
}

void OpponentPhoto::update(const QJsonObject& record) {
  stop();
  const QJsonObject other = matchRecord::opponent(record);
  const QJsonObject image = other.value(QLatin1String("image")).toObject();
  // Emptied first, so that a second update does not stack one avatar on another.
  for (DisplayObject* o : found->children()) o->removeSelf();
  CircledAvatar::PhotoOptions po;
  po.scale = kScale;
  po.size = kAvatar;
  po.fileURL = image.value(QLatin1String("url")).toString();
  po.photoName = image.value(QLatin1String("name")).toString(QStringLiteral("guest"));
  // An opponent without a picture record shows the default avatar, whatever came before.
  po.photoTag = image.isEmpty() ? 2 : other.value(QLatin1String("photoTag")).toInt(1);
  auto* avatar = CircledAvatar::create(found, {}, po);
  avatar->setPosition(0, 0);
  // The avatar starts transparent and fades in over 200 ms, while the name below changes at once.
  avatar->setAlpha(0);
  Tween in;
  in.alpha = 1;
  in.time = 200;
  transition::to(avatar, in);
  text->setText(utils::trimText(matchRecord::displayName(other, QStringLiteral("Guest")), 10));
}

}  // namespace varnelle
