/*
 * Lays out four pictures, two to a row, in a scroll view under a title bar, and makes the one
 * tapped the form's next temporary picture. A touch that ends on a picture calls pick, which marks
 * the shared app state and starts a file copy. The copy's callbacks finish the job: success closes
 * the overlay, failure puts the state back and leaves it open. One flag for a running copy and one
 * for a closing overlay stop further input in between.
 */
#include "screens/avatarList.h"

#include <cmath>

#include "app.h"
#include "modules/pictureCrop.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "screenNames.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NavBar.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
constexpr double kAvatar = 107;
QString avatarFile(int n) {
  return QStringLiteral("assets/images/LoginScene/defaultAvatars/defaultAvatar %1.png").arg(n);
}
}  // namespace

void avatarList::registerScreen() {
  composer::registerScene(screens::avatarList, [] { return new avatarList; });
}

void avatarList::create(const SceneEvent&) {
  const AppState& a = app();
  auto* bg = new Image(view, QStringLiteral("assets/images/bg.png"), Folder::Resource, 360, 570);
  bg->setPosition(a.w, a.h);
  utils::makeItModal(bg);
  QPointer<avatarList> self(this);
  NavBar::Options no;
  no.title = QStringLiteral("Select Avatar");
  no.button.onRelease = [self](Event&) {
    // Ignored during a copy, because the copy's own success hides the overlay and a second hide
    // would follow.
    if (self && !self->picking_ && !self->closing_) {
      self->closing_ = true;
      composer::hideOverlay(Effect::Fade, 0);
    }
    return true;
  };
  bar = NavBar::create(view, no);

  widget::ScrollViewOptions so;
  so.top = no.height;
  so.width = a.W;
  so.height = a.H - no.height;
  so.bottomPadding = 10;
  scroll = widget::newScrollView(view, so);
  const double step = 1.5 * kAvatar;
  for (int n = 1; n <= 4; ++n) {
    auto* avatar = new Image(nullptr, avatarFile(n), Folder::Resource, kAvatar, kAvatar);
    avatar->name = QStringLiteral("avatar%1").arg(n);
    avatar->setHitTestable(true);
    const int column = (n - 1) % 2, row = (n - 1) / 2;
    // With a step of 160.5, avatar 3 falls in column 0, row 1: 80.25 to the left of a.w and 220.5
    // down the list.
    avatar->setPosition(a.w + (column == 0 ? -step / 2 : step / 2), 60 + row * step);
    scroll->insert(avatar);
    // Inside the loop this local hides the scene's own view.
    QPointer<widget::ScrollView> view(scroll);
    avatar->addEventListener(QStringLiteral("touch"), [self, view, n](Event& e) {
      if (!self) return true;
      if (e.phase == TouchPhase::Moved && std::abs(e.y - e.yStart) > 5) {
        // A drag up or down is the list's: it scrolls and nothing is picked.
        if (view) view->takeFocus(e);
      } else if (e.phase == TouchPhase::Ended) {
        self->pick(n);
      }
      return true;
    });
  }
}

void avatarList::pick(int n) {
  if (picking_ || closing_) return;
  AppState& a = app();
  picking_ = true;
  a.activityIndicator->play(true, QStringLiteral("Loading"));
  // Kept so that a failed copy can give the form back exactly the state it had.
  const QVariant before = a.isFromCrop;
  a.isFromCrop = QStringLiteral("Crop");
  a.isFromCropCounter += 1;
  const QString target = pictureCrop::temporaryPictureName(a.isFromCropCounter);
  QPointer<avatarList> self(this);
  utils::CopyFileOptions o;
  o.srcPath = Folder::Resource;
  o.srcName = avatarFile(n) + QStringLiteral(".txt");
  o.dstPath = Folder::Documents;
  o.dstName = target;
  o.onComplete = [self, target] {
    // A failed pick takes the counter back, so the same target name can come up again with other
    // contents.
    Image::forget(target, Folder::Documents);
    app().activityIndicator->stop();
    // The busy overlay belongs to the app, so it is stopped before this check and does not stay up
    // when the chooser has gone.
    if (!self) return;
    self->picking_ = false;
    self->closing_ = true;
    composer::hideOverlay(Effect::Fade, 0);
  };
  o.onFailure = [self, before] {
    // No picture was made: the form keeps what it shows, and the chooser stays open.
    AppState& s = app();
    s.isFromCropCounter -= 1;
    s.isFromCrop = before;
    s.activityIndicator->stop();
    print(QStringLiteral("avatarList: the avatar could not be copied"));
    if (self) self->picking_ = false;
    utils::showCustomAlert(QStringLiteral("Varnelle"),
                           QStringLiteral("The avatar could not be copied. Please try again."),
                           QStringList{QStringLiteral("OK")});
  };
  utils::copyFile(o);
}

void avatarList::alertClosed() {
  if (bar) bar->renew();
}

}  // namespace varnelle
