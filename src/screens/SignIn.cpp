#include "screens/SignIn.h"

#include "app.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/native.h"
#include "screenNames.h"
#include "screens/ForgotPassword.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/NavBar.h"
#include "utilities/NotificationsController.h"
#include "utilities/colors.h"
#include "utilities/device.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
const QString kTitle = QStringLiteral("Varnelle");
const QString kOffline =
    QStringLiteral("oh, It seams that internet connection is offline, please connect inernet and retry");

bool holdsBlank(const QString& s) { return s.contains(QLatin1Char(' ')); }
}  // namespace

void SignIn::registerScreen() {
  composer::registerScene(screens::signIn, [] { return new SignIn; });
}

void SignIn::setOnSignedIn(SignedIn hook) { afterLogin::setBinder(std::move(hook)); }

QJsonObject SignIn::loginRecord(const QJsonValue& response, int defaultPhotoTag) {
  return afterLogin::loginRecord(response, defaultPhotoTag);
}

// --- Creation -----------------------------------------------------------------

void SignIn::create(const SceneEvent&) {
  // A simulator registers for pushes on every visit: it has no push service to hand it a
  // token, and the login's binding needs the device's installation and token.
  if (device().isSimulator && app().notification) app().notification->remoteRegistration();
  repeatCounter = 1;
  QPointer<SignIn> self(this);
  NavBar::Options no;
  no.title = QStringLiteral("Sign In");
  no.button.onRelease = [](Event&) {
    composer::Options o;
    o.effect = Effect::Fade;
    o.time = 150;
    composer::gotoScene(screens::registration, o);
    return true;
  };
  bar = NavBar::create(view, no);
  buildFields();
  buildButtons();
  // The native fields lie above everything drawn: under the registration's busy overlay
  // they wait.
  if (app().activityIndicator && app().activityIndicator->isPlaying()) {
    disableFields();
    app().activityIndicator->whenStopped(this, [self] {
      if (!self->underWay && !self->afterLogin_ && !self->resetShown_ && !CustomPopUp::isOpen()) self->enableFields();
    });
  }
}

void SignIn::buildFields() {
  const AppState& a = app();
  QPointer<SignIn> self(this);
  // Behind the fields: a tap beside them while one is edited puts the keyboard away.
  focusLayer = new Rect(view, a.w, a.h, a.W, a.H);
  focusLayer->setFill(Color(0, 0, 0));
  focusLayer->setAlpha(0);
  focusLayer->setHitTestable(false);
  focusLayer->addEventListener(QStringLiteral("touch"), [](Event& e) {
    if (e.phase == TouchPhase::Ended) native::clearKeyboardFocus();
    return true;
  });
  focusLayer->addEventListener(QStringLiteral("tap"), [](Event&) {
    native::clearKeyboardFocus();
    return true;
  });

  TextFieldBackground bo;
  bo.y = 0.3 * a.H;
  username = newTextField(view, bo);
  username->setPlaceholder(QStringLiteral("Username"));
  username->setReturnKey(QStringLiteral("next"));
  bo.y = 0.3 * a.H + 50;
  password = newTextField(view, bo);
  password->setPlaceholder(QStringLiteral("Password"));
  password->setSecure(true);
  password->setReturnKey(QStringLiteral("done"));
  for (AppTextField* f : {username.data(), password.data()}) {
    QPointer<AppTextField> field(f);
    f->addEventListener(QStringLiteral("userInput"), [self, field](Event& e) {
      if (self && field) self->onInput(field, e);
      return true;
    });
  }
}

void SignIn::buildButtons() {
  const AppState& a = app();
  QPointer<SignIn> self(this);
  newButton::Options fo;
  fo.id = QStringLiteral("forgot");
  fo.label = QStringLiteral("Forgot Password");
  fo.isLableButton = true;
  fo.fontSize = 14;
  fo.width = 130;
  fo.height = 26;
  fo.onRelease = [self](Event&) {
    if (!self || self->underWay) return true;
    self->disableFields();
    native::clearKeyboardFocus();
    self->resetShown_ = true;
    ForgotPassword::open([self] {
      if (!self) return;
      self->resetShown_ = false;
      self->enableFields();
    });
    return true;
  };
  forgot = newButton::create(view, fo);
  forgot->setPosition(a.W - 0.5 * *fo.width - 0.5 * (a.W - 293), 0.3 * a.H + 85);

  newButton::Options so;
  so.id = QStringLiteral("signIn");
  so.label = QStringLiteral("Sign In");
  so.width = 0.8 * a.W;
  so.onRelease = [self](Event&) {
    if (self && !self->underWay) {
      self->disableFields();
      self->signIn();
    }
    return true;
  };
  submit = newButton::create(view, so);
  submit->setPosition(a.w, 0.3 * a.H + 135);
}

// --- Input --------------------------------------------------------------------

void SignIn::onInput(AppTextField* field, Event& e) {
  if (underWay) {
    native::clearKeyboardFocus();
    return;
  }
  switch (e.inputPhase) {
    case InputPhase::Began:
      if (focusLayer) focusLayer->setHitTestable(true);
      break;
    case InputPhase::Ended:
      if (focusLayer) focusLayer->setHitTestable(false);
      break;
    case InputPhase::Editing:
      // A password never carries blanks at its ends.
      if (field == password && holdsBlank(field->text())) field->setText(field->text().trimmed());
      break;
    case InputPhase::Submitted:
      if (field == username) {
        if (password) password->setKeyboardFocus(true);
      } else {
        QPointer<SignIn> self(this);
        utils::cancelTimer(doneTimer_);
        doneTimer_ = timer::after(100, [self] {
          if (self && !self->underWay && !self->leaving_) {
            self->disableFields();
            self->signIn();
          }
        });
      }
      break;
    default:
      break;
  }
}

void SignIn::enableFields() {
  if (leaving_) return;
  if (username) username->enable();
  if (password) password->enable();
}

void SignIn::disableFields() {
  if (username) username->disable();
  if (password) password->disable();
}

// --- Sign-in ------------------------------------------------------------------

void SignIn::checkFailed(const QString& text) {
  disableFields();
  // "OK", or the back key, gives the form back (alertClosed).
  utils::showCustomAlert(kTitle, text, QStringList{QStringLiteral("OK")});
}

void SignIn::signIn() {
  native::clearKeyboardFocus();
  const QString user = username ? username->text().trimmed() : QString();
  const QString pass = password ? password->text().trimmed() : QString();
  if (user.isEmpty()) return checkFailed(QStringLiteral("All fields are mandatory.Please enter a username"));
  if (holdsBlank(user)) return checkFailed(QStringLiteral("Username should not cantains the spaces"));
  if (pass.isEmpty()) return checkFailed(QStringLiteral("All fields are mandatory. Please enter a password"));
  if (holdsBlank(pass)) return checkFailed(QStringLiteral("Password should not cantains the spaces"));
  underWay = true;
  disableFields();
  app().activityIndicator->play(true, QStringLiteral("Signing in"));
  QPointer<SignIn> self(this);
  app().parse->loginUser({{QStringLiteral("username"), user}, {QStringLiteral("password"), pass}},
                         [self](const ResponseEvent& e) {
                           if (self) self->onReply(e);
                         });
}

void SignIn::onReply(const ResponseEvent& e) {
  underWay = false;
  app().activityIndicator->stop();
  if (leaving_) return;
  if (e.failed() && e.code == -1) {
    disableFields();
    utils::showCustomAlert(kTitle, kOffline, QStringList{QStringLiteral("OK")});
    return;
  }
  const QJsonObject login = e.failed() ? QJsonObject() : loginRecord(e.response, 1);
  if (login.isEmpty()) {
    // A reply that names no user leaves no token behind to be sent with later requests.
    app().parse->dropUnsavedSessionToken();
    disableFields();
    utils::showCustomAlert(kTitle, afterLogin::wrongLoginText, QStringList{QStringLiteral("OK")});
    return;
  }
  afterLogin_ = true;
  disableFields();
  QPointer<SignIn> self(this);
  afterLogin::Options o;
  o.owner = QPointer<QObject>(this);
  o.stopped = [self] {
    // The form comes back; the user stays a guest.
    if (!self) return;
    self->afterLogin_ = false;
    self->enableFields();
  };
  afterLogin::run(login, o);
}

// --- Lifecycle ----------------------------------------------------------------

void SignIn::alertClosed() {
  // An alert of the after-login steps ends the road, or lets it go on, by itself.
  if (!underWay && !afterLogin_ && !resetShown_) enableFields();
}

void SignIn::overlayEnded(const SceneEvent&) {
  // The reset overlay had its own top bar: the back key is this screen's again.
  if (bar) bar->renew();
}

void SignIn::hide(const SceneEvent& e) {
  if (e.phase != ScenePhase::Will) return;
  leaving_ = true;
  disableFields();
  native::clearKeyboardFocus();
}

void SignIn::destroy(const SceneEvent&) {
  leaving_ = true;
  utils::cancelTimer(doneTimer_);
}

}  // namespace varnelle
