// The two save roads of the sign-up and profile form.
#include "app.h"
#include "modules/signUp.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "screenNames.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NotificationsController.h"
#include "utilities/device.h"
#include "utilities/skylet.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
const QString kTitle = QStringLiteral("Varnelle");
const QString kAlertTitle = QStringLiteral("Alert");
const QString kOffline =
    QStringLiteral("The Internet connection appears to be offline, please connect Inernet and retry");
const QString kPictureFailed = QStringLiteral(
    "Opps , We could not uplaod your picture right now due to network problem. But you can add picture from "
    "profile screen");
const QString kUserPicture = QStringLiteral("userPicture.png");
const QString kDefaultAvatarCopy = QStringLiteral("assets/images/LoginScene/defaultAvatar.png.txt");
// bindIos raises repeatCount_ before comparing it with this, so failures one and two are tried
// again and the third undoes the sign-up. Offline replies are not counted.
constexpr int kBindingTries = 3;

// A failure without a code is read as code 1, so only an explicit -1 counts as offline.
bool offline(const ResponseEvent& e) { return e.failed() && e.code.value_or(1) == -1; }

// Takes only the name and url from an upload's reply. Both roads check for a url before calling
// this, and both give the same record to the account and to the login or session store.
QJsonObject imageRecord(const QJsonValue& reply) {
  const QJsonObject r = reply.toObject();
  return {{QStringLiteral("__type"), QStringLiteral("Object")},
          {QStringLiteral("userType"), QStringLiteral("Parse")},
          {QStringLiteral("name"), r.value(QStringLiteral("name"))},
          {QStringLiteral("url"), r.value(QStringLiteral("url"))}};
}

void busy(const QString& text) { app().activityIndicator->play(true, text); }
void idle() { app().activityIndicator->stop(); }
}  // namespace

// --- The sign-up road -------------------------------------------------------------

void signUp::signUpRoad() {
  underWay_ = true;
  repeatCount_ = 0;
  // The values are taken once, so that the account and the login saved at the end agree even if a
  // field changes meanwhile. The user name and e-mail lose their outer blanks (" Ann " is sent as
  // "Ann"); the display name goes as typed.
  userName_ = utils::trimString(username->text());
  displayName_ = name->text();
  email_ = utils::trimString(email->text()).toLower();
  if (pendingAccount_.isEmpty()) {
    createAccount();
    return;
  }
  // An account of an earlier try that could not be deleted goes first, so that the new
  // try leaves one account, not two.
  QPointer<signUp> self(this);
  busy(QStringLiteral("Registering"));
  rollBack([self](const ResponseEvent* reply) {
    if (!self) return;
    // rollBack clears the id before it calls this, but only when the delete worked, so an empty id
    // means the way is free for a new account.
    if (self->pendingAccount_.isEmpty()) {
      self->createAccount();
      return;
    }
    if (reply && offline(*reply)) {
      // The offline alert is up; its close gives the fields back, and the next try deletes first.
      self->endRoad();
      return;
    }
    // The backend will not delete it (gone already, or not this client's to delete): asking
    // again would get the same answer, and would keep every later sign-up from being made.
    print(
        QStringLiteral("signUp: the half-made account %1 could not be deleted; it is left").arg(self->pendingAccount_));
    // With the id forgotten, the next submit goes straight to createAccount. This try still ends
    // at the alert and creates nothing.
    self->pendingAccount_.clear();
    self->login_ = {};
    app().parse->dropUnsavedSessionToken();
    self->alert(kTitle, reply && reply->error ? *reply->error : QStringLiteral("The account could not be deleted."),
                QStringLiteral("OK"));
  });
}

void signUp::createAccount() {
  busy(QStringLiteral("Registering"));
  QJsonObject body{{QStringLiteral("username"), userName_},
                   {QStringLiteral("name"), displayName_},
                   {QStringLiteral("password"), password->text()},
                   {QStringLiteral("photoTag"), 1},
                   {QStringLiteral("email"), email_},
                   {QStringLiteral("settings"), QJsonObject{{QStringLiteral("notifications"), true}}}};
  // An id or token that is not known yet is left out of the body instead of being sent empty.
  NotificationsController* n = app().notification;
  if (n && !n->objectId().isEmpty()) body.insert(QStringLiteral("installationId"), n->objectId());
  if (device().isAndroid) {
    body.insert(QStringLiteral("userDevice"), QStringLiteral("android"));
    if (n && !n->deviceToken().isEmpty()) body.insert(QStringLiteral("deviceToken"), n->deviceToken());
  }
  QPointer<signUp> self(this);
  app().parse->createUser(body, [self](const ResponseEvent& e) {
    if (self) self->onCreated(e);
  });
}

// A reply counts as an account only if it has both an id and a session token: the later steps
// update, bind and delete by the id, and the saved login needs the token. Otherwise
// pendingAccount_ stays empty and the next try has nothing to delete.
void signUp::onCreated(const ResponseEvent& e) {
  idle();
  const QJsonObject r = e.response.toObject();
  const QString id = r.value(QStringLiteral("objectId")).toString();
  const QString token = r.value(QStringLiteral("sessionToken")).toString();
  if (e.failed() || id.isEmpty() || token.isEmpty()) {
    app().parse->dropUnsavedSessionToken();
    if (offline(e))
      alert(kAlertTitle, kOffline, QStringLiteral("OK"));
    else
      alert(kTitle, e.error.value_or(QStringLiteral("The account could not be created.")), QStringLiteral("Retry"));
    return;
  }
  // From here on a failing road has an account to undo, and rollBack finds it by this id. login_
  // is only collected in memory until signedUp saves it.
  pendingAccount_ = id;
  const QJsonValue settings = r.value(QStringLiteral("settings"));
  login_ = {{QStringLiteral("sessionToken"), token},
            {QStringLiteral("userObjId"), id},
            {QStringLiteral("username"), userName_},
            {QStringLiteral("name"), displayName_},
            {QStringLiteral("email"), email_},
            {QStringLiteral("userPhotoTag"), 1},
            {QStringLiteral("userSettings"), settings.isObject() ? settings.toObject() : QJsonObject()}};
  uploadPicture();
}

// The file sent is kUserPicture in Documents in both cases: the picture made in the form, or else
// the default avatar copied to that name. With the copy, the upload starts from onComplete, since
// the file must be there before it is read.
void signUp::uploadPicture() {
  busy(QStringLiteral("Uploading user photo"));
  QPointer<signUp> self(this);
  auto upload = [self] {
    if (!self) return;
    UploadOptions o;
    o.filename = kUserPicture;
    o.baseDir = Folder::Documents;
    app().parse->uploadFile(o, [self](const ResponseEvent& e) {
      // Progress events arrive through the same callback; passed on, one would be judged as the
      // final reply.
      if (self && e.name != QLatin1String("parseProgress")) self->onUploaded(e);
    });
  };
  if (picture && picture->checkForImageNumber() == 1 &&
      storage::exists(storage::pathForFile(kUserPicture, Folder::Documents))) {
    upload();
    return;
  }
  utils::CopyFileOptions c;
  c.srcPath = Folder::Resource;
  c.srcName = kDefaultAvatarCopy;
  c.dstPath = Folder::Documents;
  c.dstName = kUserPicture;
  c.onComplete = upload;
  c.onFailure = [self] {
    if (!self) return;
    // A failed copy is handled like a failed upload: the event carries an error and no url, so
    // onUploaded shows its alert and the sign-up goes on without a picture.
    ResponseEvent failed;
    failed.error = QStringLiteral("the default avatar could not be copied");
    self->onUploaded(failed);
  };
  utils::copyFile(c);
}

void signUp::onUploaded(const ResponseEvent& e) {
  idle();
  QPointer<signUp> self(this);
  const QJsonObject r = e.response.toObject();
  if (e.failed() || r.value(QStringLiteral("url")).toString().isEmpty()) {
    // The account is there: it goes on without a picture, which the profile can add later.
    alert(kTitle, kPictureFailed, QStringLiteral("OK"), [self] {
      if (self) self->afterUpload();
    });
    return;
  }
  const QJsonObject image = imageRecord(e.response);
  login_.insert(QStringLiteral("userImage"), image);
  // The road does not wait for this update, and its failure is only logged. The callback holds
  // nothing of the form, so the reply may come after the form has gone.
  app().parse->updateUser(pendingAccount_, {{QStringLiteral("photoTag"), 1}, {QStringLiteral("image"), image}},
                          [](const ResponseEvent& reply) {
                            if (reply.failed())
                              print(QStringLiteral("signUp: the picture was not set: %1").arg(*reply.error));
                          });
  afterUpload();
}

void signUp::afterUpload() {
  NotificationsController* n = app().notification;
  // Android goes to its registration whether or not an installation id is known. Elsewhere the
  // binding updates an existing installation, so without an id the sign-up is undone.
  if (device().isAndroid) {
    bindAndroid();
    return;
  }
  if (n && !n->objectId().isEmpty()) {
    bindIos();
    return;
  }
  // The delete's reply is not waited for. If it fails, pendingAccount_ keeps the id and the next
  // signUpRoad starts with the delete.
  rollBack();
  alert(kTitle, NotificationsController::noDeviceText, QStringLiteral("OK"));
}

void signUp::bindIos() {
  if (!app().activityIndicator->isPlaying()) busy(NotificationsController::registeringDevice);
  QPointer<signUp> self(this);
  const QString installation = app().notification->objectId();
  app().parse->updateInstallation(
      installation, app().notification->bindingFields(pendingAccount_), [self](const ResponseEvent& e) {
        if (!self) return;
        idle();
        if (!e.failed()) {
          self->signedUp();
          return;
        }
        if (offline(e)) {
          // Given a `then`, the alert does not end the road: the account stays and the binding is
          // asked for again once the alert closes, as often as the device is offline.
          self->alert(kTitle, NotificationsController::offlineText, QStringLiteral("Retry"), [self] {
            if (self) self->bindIos();
          });
          return;
        }
        if (++self->repeatCount_ < kBindingTries) {
          self->bindIos();
          return;
        }
        self->repeatCount_ = 0;
        self->rollBack();
        self->alert(kTitle, NotificationsController::notConfiguredText, QStringLiteral("Retry"));
      });
}

void signUp::bindAndroid() {
  QPointer<signUp> self(this);
  NotificationsController::RegistrationOptions o;
  o.userId = pendingAccount_;
  o.callBack = [self](const ResponseEvent& e) {
    if (!self) return;
    idle();
    if (!e.failed()) {
      self->signedUp();
      return;
    }
    // The binding ended at its own alert: the account goes again and the form comes back.
    self->rollBack();
    // No alert is opened here whose closing would end the road, so the road is ended and the
    // fields are brought back by hand.
    self->endRoad();
    self->showOrHideTextFields(true);
  };
  app().notification->remoteRegistration(o);
}

void signUp::signedUp() {
  idle();
  // Only now, with the device bound, is anything of the new account kept.
  app().parse->saveUserCredentials(login_);
  // The id has to go once the login is saved, because rollBack deletes whatever account it names
  // and a later signUpRoad would begin with that.
  pendingAccount_.clear();
  login_ = {};
  underWay_ = false;
  utils::GotoMenuOptions o;
  o.effect = app().TransitionEffectRight;
  o.transTime = 250;
  utils::gotoMenu(o);
}

// Without an account, `then` runs at once with null. Otherwise it runs when the reply comes, after
// success and failure alike, and tells them apart by pendingAccount_ or the reply. The reply must
// not be kept beyond the call, and `then` is dropped if the form has gone.
void signUp::rollBack(std::function<void(const ResponseEvent* reply)> then) {
  const QString id = pendingAccount_;
  if (id.isEmpty()) {
    if (then) then(nullptr);
    return;
  }
  QPointer<signUp> self(this);
  app().parse->deleteUser(id, [self, id, then](const ResponseEvent& e) {
    if (e.failed()) {
      // The account stays on the backend; the next try deletes it first.
      utils::showOffLineAndReqTimeOut(e);
    } else {
      app().parse->dropUnsavedSessionToken();
      // The comparison keeps a late reply from clearing the id of another account made in the
      // meantime.
      if (self && self->pendingAccount_ == id) self->pendingAccount_.clear();
    }
    if (self && then) {
      idle();
      then(&e);
    }
  });
}

// --- The profile save road ----------------------------------------------------------

void signUp::profileRoad() {
  underWay_ = true;
  userName_ = utils::trimString(username->text());
  displayName_ = name->text();
  email_ = utils::trimString(email->text()).toLower();
  // Without a new picture only the text fields are sent. With one, the order is upload, picture,
  // text fields, and a failed upload ends the road before the account is changed.
  if (!picture || picture->checkForImageNumber() != 1) {
    putFields();
    return;
  }
  busy(QStringLiteral("Updating user profile"));
  QPointer<signUp> self(this);
  UploadOptions o;
  o.filename = kUserPicture;
  o.baseDir = Folder::Documents;
  app().parse->uploadFile(o, [self](const ResponseEvent& e) {
    if (!self || e.name == QLatin1String("parseProgress")) return;
    if (e.failed() || e.response.toObject().value(QStringLiteral("url")).toString().isEmpty()) {
      idle();
      self->alert(kTitle, kPictureFailed, QStringLiteral("OK"));
      return;
    }
    self->putPicture(imageRecord(e.response));
  });
}

void signUp::putPicture(const QJsonObject& image) {
  QPointer<signUp> self(this);
  app().parse->updateUser(app().parse->getUserId(), {{QStringLiteral("photoTag"), 1}, {QStringLiteral("image"), image}},
                          [self, image](const ResponseEvent& e) {
                            if (!self) return;
                            if (e.failed()) {
                              // This failure is reported by a utility and not by the form's own
                              // alert, so the indicator, the road and the fields are all put back
                              // here first.
                              idle();
                              self->endRoad();
                              self->showOrHideTextFields(true);
                              utils::showOffLineAndReqTimeOut(e);
                              return;
                            }
                            // Kept only now that the account carries it.
                            app().parse->setUserImage(image);
                            app().parse->setUserPhotoTag(1);
                            // The picture is already saved at this point: if the text fields are
                            // then refused, it stays in both the account and the session store.
                            self->putFields();
                          });
}

void signUp::putFields() {
  QPointer<signUp> self(this);
  // The callback holds its own copies, so the session store gets exactly what was sent, whatever
  // the members hold when the reply comes.
  const QString user = userName_, display = displayName_, mail = email_;
  app().parse->updateUser(
      app().parse->getUserId(),
      {{QStringLiteral("username"), user}, {QStringLiteral("name"), display}, {QStringLiteral("email"), mail}},
      [self, user, display, mail](const ResponseEvent& e) {
        if (!self) return;
        idle();
        if (e.failed()) {
          self->alert(kAlertTitle, offline(e) ? kOffline : *e.error, QStringLiteral("OK"));
          return;
        }
        // The store follows the account: after a refused update it keeps the old values, so
        // changed() still finds the edits.
        app().parse->setUsername(user);
        app().parse->setName(display);
        app().parse->setUserEmail(mail);
        self->endRoad();
        self->leaveToProfile();
      });
}

}  // namespace varnelle
