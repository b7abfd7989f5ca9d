#include "screens/Signup.h"

#include "app.h"
#include "platform/composer.h"
#include "platform/native.h"
#include "platform/runtime.h"
#include "screenNames.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/NavBar.h"
#include "utilities/NotificationsController.h"
#include "utilities/device.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

void Signup::registerScreen() {
  composer::registerScene(screens::signup, [] { return new Signup; });
}

void Signup::create(const SceneEvent& e) {
  AppState& a = app();
  a.isFromCropCounter = 0;
  const QString from = e.params.value(QStringLiteral("from")).toString();
  // The sign-up road binds the account to this device's installation, which a device that
  // has none yet makes now.
  if (a.notification && (a.notification->objectId().isEmpty() || device().isSimulator))
    a.notification->remoteRegistration();
  QPointer<Signup> self(this);
  NavBar::Options no;
  no.title = from == QLatin1String("Signup") || from.isEmpty() ? QStringLiteral("Sign Up") : QStringLiteral("Profile");
  no.button.onRelease = [self](Event&) {
    if (self && self->form) self->form->backBtnPressed();
    return true;
  };
  SignUpOptions fo;
  if (!from.isEmpty()) fo.fromScene = from;
  form = signUp::create(view, fo);
  // The bar stands over the form, which may be raised under it.
  bar = NavBar::create(view, no);
  watchBusyOverlay();
}

// The native fields lie above everything drawn, the busy overlay too: while the start's
// registration plays it, they stay hidden, and come back once it has stopped.
void Signup::watchBusyOverlay() {
  if (!app().activityIndicator || !app().activityIndicator->isPlaying() || !form) return;
  form->showOrHideTextFields(false);
  QPointer<Signup> self(this);
  app().activityIndicator->whenStopped(this, [self] {
    if (self->form && !self->left_ && !self->form->underWay() && !self->form->overlayOpen && !CustomPopUp::isOpen())
      self->form->showOrHideTextFields(true);
  });
}

void Signup::showOrHideTextFields(bool show) {
  if (!form) return;
  form->showOrHideTextFields(show);
  if (!show) return;
  if (app().isFromCrop.toString() == QLatin1String("Crop")) {
    if (form->picture) form->picture->renewSlideView();
  } else {
    form->resetTrans();
  }
}

void Signup::overlayBegin(const SceneEvent&) {
  utils::cancelTimer(overlayTimer_);
  if (form) form->overlayOpen = true;
  native::clearKeyboardFocus();
  showOrHideTextFields(false);
}

void Signup::overlayEnded(const SceneEvent&) {
  QPointer<Signup> self(this);
  utils::cancelTimer(overlayTimer_);
  overlayTimer_ = timer::after(100, [self] {
    if (!self || self->left_) return;
    if (self->form) self->form->overlayOpen = false;
    // A save road that runs keeps its fields hidden.
    if (self->form && !self->form->underWay()) self->showOrHideTextFields(true);
    if (self->bar) self->bar->renew();
  });
}

void Signup::alertClosed() {
  if (form && !left_) form->alertClosed();
}

void Signup::hide(const SceneEvent& e) {
  if (e.phase == ScenePhase::Will) {
    left_ = true;
    native::clearKeyboardFocus();
    if (form) form->showOrHideTextFields(false);
    return;
  }
  exit();
}

void Signup::destroy(const SceneEvent&) { exit(); }

void Signup::exit() {
  left_ = true;
  utils::cancelTimer(overlayTimer_);
  if (form) form->cleanUp();
  app().isFromCrop = QVariant();
}

}  // namespace varnelle
