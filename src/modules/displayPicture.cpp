/*
 * Shows the form's round picture and runs the steps for changing it. A touch opens a panel that is
 * built on first use; its buttons all go through one choice method, which opens the avatar overlay
 * or asks the photo library and hands the decoded photo to the crop overlay. The new picture does
 * not come back as a return value: the app state names the newest temporary file, and the picture
 * is swapped when the renewal method is called. The panel lives outside this group, so the control
 * has to be taken down through its own clean-up method.
 */
#include "modules/displayPicture.h"

#include "app.h"
#include "modules/pictureCrop.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/photos.h"
#include "platform/runtime.h"
#include "screenNames.h"
#include "utilities/CircledAvatar.h"
#include "utilities/TransparentButton.h"
#include "utilities/colors.h"
#include "utilities/newButton.h"
#include "utilities/skylet.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
const QString kMask = QStringLiteral("assets/masks/avatarMask.png");
constexpr double kPicture = 118;

// The screen's own group, the one under the stage: the panel goes there, over the form.
Group* screenOf(Group* g) {
  while (g && g->parentGroup() && g->parentGroup() != composer::stageGroup()) g = g->parentGroup();
  // When the group is not below the stage, the loop ends at its topmost ancestor instead.
  return g;
}
}  // namespace

displayPicture* displayPicture::create(Group* parent, const Options& options) {
  auto* d = new displayPicture(parent);
  d->options_ = options;
  // An empty function replaces a missing callback, so the later calls need no check.
  if (!d->options_.callHideShow) d->options_.callHideShow = [](bool) {};
  d->buildPicture();
  return d;
}

void displayPicture::buildPicture() {
  const AppState& a = app();
  picGrp = new Group(this);
  auto* back = new Image(picGrp, QStringLiteral("assets/images/avatarBack.png"), Folder::Resource, 117, 117);
  back->setMaskImage(kMask);
  if (options_.fromScene == QLatin1String("Profile")) {
    // The number follows the source of the picture: 0 here, 2 for the default below, and 1 once a
    // temporary picture has replaced either.
    imageNumber_ = 0;
    const QJsonObject image = a.parse->getUserImage();
    CircledAvatar::PhotoOptions po;
    po.fileURL = image.value(QStringLiteral("url")).toString();
    po.photoTag = a.parse->getUserPhotoTag();
    po.photoName = image.value(QStringLiteral("name")).toString();
    // A user without a stored picture name still gets a file name for the photo.
    if (po.photoName.isEmpty()) po.photoName = QStringLiteral("userPicture.png");
    po.size = kPicture;
    po.scale = 1;
    picture = CircledAvatar::create(picGrp, {}, po);
  } else {
    imageNumber_ = 2;
    auto* img = new Image(picGrp, QStringLiteral("assets/images/LoginScene/defaultAvatar.png"), Folder::Resource,
                          kPicture, kPicture);
    img->setMaskImage(kMask);
    picture = img;
  }
  picture->name = QStringLiteral("userPicture");
  frame = new Image(picGrp, QStringLiteral("assets/images/avatarFront.png"), Folder::Resource, kPicture, kPicture);

  TextOptions to;
  to.text = QStringLiteral("Tap to change");
  to.font = a.FONT1;
  to.fontSize = 14;
  to.align = Align::Center;
  caption = new Text(picGrp, to);
  caption->setTextColor(Color(0.5, 0.5, 0.5, 0.5));
  caption->setPosition(0, kPicture / 2 + 12);

  // The whole round picture takes the touch that opens the panel.
  auto* hit = new Rect(picGrp, 0, 0, kPicture, kPicture);
  hit->name = QStringLiteral("pictureTouch");
  // The rectangle is invisible, so it needs the explicit hit-test flag to receive touches.
  hit->setAlpha(0);
  hit->setHitTestable(true);
  QPointer<displayPicture> self(this);
  hit->addEventListener(QStringLiteral("touch"), [self, hit](Event& e) {
    // Only the release opens the panel, and only while the area still accepts touches; a release
    // that arrives after the panel has switched the area off does nothing.
    if (self && e.phase == TouchPhase::Ended && hit->hitTestable()) self->openPanel();
    return true;
  });
}

void displayPicture::buildPanel() {
  const AppState& a = app();
  QPointer<displayPicture> self(this);
  utils::PanelOptions po;
  po.location = QStringLiteral("bottom");
  po.width = a.W;
  po.height = 150;
  po.speed = 250;
  po.inEasing = Easing::OutExpo;
  po.outEasing = Easing::OutExpo;
  // One flag drives both effects: when the panel hides, `hiding` is true, so the form's fields are
  // shown and the picture takes touches again; when it opens, both are switched off.
  po.onCall = [self](bool hiding) {
    if (!self) return;
    self->options_.callHideShow(hiding);
    // The picture takes no touch while the panel is open.
    if (self->picGrp)
      for (DisplayObject* c : self->picGrp->children())
        if (c->name == QLatin1String("pictureTouch")) c->setHitTestable(hiding);
  };
  panel = utils::newPanel(po, screenOf(this));
  TransparentButton::Options to;
  to.width = a.W;
  to.height = 150;
  auto* box = TransparentButton::create(panel->content(), to);
  box->setBackgroundColor(Color(1, 1, 1, 0.5));
  box->setPosition(0, 0);
  const struct {
    const char* id;
    const char* label;
  } buttons[] = {{"chooseAvatar", "Choose Avatar"}, {"Gallery", "Choose From Gallery"}, {"cancel", "Cancel"}};
  // Three steps of 43 put the buttons at -43, 0 and 43, centred on the panel.
  double y = -43;
  for (const auto& b : buttons) {
    newButton::Options bo;
    bo.id = QString::fromLatin1(b.id);
    bo.label = QString::fromLatin1(b.label);
    bo.width = 302;
    bo.height = 31;
    // The handler keeps its own copy of the id, because `bo` ends with this turn of the loop.
    const QString id = bo.id;
    bo.onRelease = [self, id](Event&) {
      if (self) self->choose(id);
      return true;
    };
    auto* button = newButton::create(panel->content(), bo);
    button->setPosition(0, y);
    y += 43;
  }
}

void displayPicture::openPanel() {
  // The pointer clears itself when the panel is destroyed, so a later touch builds a new one.
  if (!panel) buildPanel();
  if (panel) panel->show();
}

void displayPicture::closePanel() {
  if (panel) panel->hide();
}

void displayPicture::choose(const QString& id) {
  // Every choice closes the panel first. "cancel" matches no branch below, so closing is all it
  // does.
  closePanel();
  if (id == QLatin1String("Gallery")) {
    QPointer<displayPicture> self(this);
    // A second choice within the 200 ms replaces the waiting one, so the library is asked once.
    utils::cancelTimer(pickTimer_);
    pickTimer_ = timer::after(200, [self] {
      if (!self) return;
      photos::pick([self](const QString& path) {
        // The library may answer after the form is gone; the guarded pointer then drops the path.
        if (self) self->photoPicked(path);
      });
    });
  } else if (id == QLatin1String("chooseAvatar")) {
    composer::Options o;
    o.isModal = true;
    o.effect = Effect::Fade;
    o.time = 0;
    composer::showOverlay(screens::avatarList, o);
  }
}

void displayPicture::photoPicked(const QString& path) {
  if (path.isEmpty()) return;  // the user cancelled: the panel is already closed
  const photos::Decoded d = photos::decode(path, maxPhotoSide);
  if (d.image.isNull()) {
    print(QStringLiteral("displayPicture: %1").arg(d.error));
    options_.callHideShow(false);
    utils::showCustomAlert(QStringLiteral("Varnelle"),
                           QStringLiteral("This picture cannot be opened. Please choose another picture."),
                           QStringList{QStringLiteral("OK")});
    return;
  }
  composer::Options o;
  o.isModal = true;
  o.effect = Effect::Fade;
  o.time = 0;
  // The crop overlay receives the decoded image itself, not the path, so it need not decode the
  // photo again.
  o.params.insert(QStringLiteral("img"), QVariant::fromValue(d.image));
  composer::showOverlay(screens::crop, o);
}

void displayPicture::renewSlideView() {
  const AppState& a = app();
  // Nothing changes unless the app state says "Crop" and the temporary file exists; until then the
  // old picture and its number stay.
  if (a.isFromCrop.toString() != QLatin1String("Crop") || !picGrp) return;
  const QString name = pictureCrop::temporaryPictureName(a.isFromCropCounter);
  if (!storage::exists(storage::pathForFile(name, Folder::Documents))) return;
  imageNumber_ = 1;
  // Drops what is held under this name, so that the image below is made from the current file.
  Image::forget(name, Folder::Documents);
  auto* img = new Image(picGrp, name, Folder::Documents, kPicture, kPicture);
  img->setMaskImage(kMask);
  img->name = QStringLiteral("userPicture");
  // Its pixels are taken now: the save moves the file away to upload it, and the picture
  // must still show if the save fails and the form stays.
  img->loaded();
  // The old picture goes only after its successor is built and loaded, and `picture` then points
  // to the new one.
  if (picture) picture->removeSelf();
  picture = img;
  // Over the back, under the frame, the caption and the touch area.
  img->stackBefore(frame);
}

// The timer is stopped first so that it cannot open the photo library later. The panel hangs under
// the screen's group, so removing this control alone would leave it behind.
void displayPicture::cleanUp() {
  utils::cancelTimer(pickTimer_);
  if (panel) {
    panel->hide();
    panel->removeSelf();
  }
  removeSelf();
}

}  // namespace varnelle
