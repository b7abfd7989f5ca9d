/*
 * Takes a login reply either to a signed-in home screen or back to the guest state. loginRecord()
 * makes a flat record of the reply, run() asks first when that record names a device, and bind()
 * lets the Binder tie the account to this device. Credentials are saved only after a successful
 * binding whose screen still exists. A "No" or a failed binding goes through stop(), which tells
 * the caller.
 */
#include "utilities/afterLogin.h"

#include "app.h"
#include "config.h"
#include "platform/log.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/NotificationsController.h"
#include "utilities/skylet.h"
#include "utilities/utils.h"

namespace varnelle::afterLogin {
using namespace platform;

namespace {
// An empty binder stands for the default, bindDevice().
struct State {
  Binder binder;
};
State& state() { return app().featureState<State>(); }

void bindDevice(const QJsonObject& login, const Finish& finish) {
  if (!app().notification) {
    print(QStringLiteral("afterLogin: no push controller to bind the device; nothing saved"));
    finish(false);
    return;
  }
  app().notification->bindDeviceForLogin(login, [finish](bool bound) { finish(bound); });
}

// The owner was given and is gone.
bool abandoned(const Options& options) { return options.owner && !*options.owner; }

// The token is dropped before `stopped` runs, so the caller's callback already works as a guest.
void stop(const Options& options) {
  // The user stays a guest: the login's token must not go out with a guest's requests.
  app().parse->dropUnsavedSessionToken();
  if (app().activityIndicator) app().activityIndicator->stop();
  if (options.stopped) options.stopped();
}

void bind(const QJsonObject& login, const Options& options) {
  const Binder binder = state().binder ? state().binder : Binder(bindDevice);
  binder(login, [login, options](bool bound) {
    // Tested before the result: even a successful binding is not saved once the screen is gone,
    // and `stopped` is not called then.
    if (abandoned(options)) {
      print(QStringLiteral("afterLogin: the screen is gone; the login is not kept"));
      app().parse->dropUnsavedSessionToken();
      return;
    }
    if (!bound) return stop(options);
    // Saved before the scene change, so the menu opens with the login already stored.
    app().parse->saveUserCredentials(login);
    utils::GotoMenuOptions o;
    o.effect = options.forward ? app().TransitionEffectRight : app().TransitionEffectLeft;
    o.transTime = 250;
    utils::gotoMenu(o);
  });
}

// A text value of the reply; "" counts as none.
QJsonValue textOf(const QJsonObject& o, const char* key) {
  // A missing key, a value of another type and "" all come back as null, so callers need one test
  // only.
  const QJsonValue v = o.value(QLatin1String(key));
  return v.isString() && !v.toString().isEmpty() ? v : QJsonValue();
}

// Presence alone decides. loginRecord() copies these keys only as non-empty texts, so a null in
// the reply raises no question.
bool boundElsewhere(const QJsonObject& login) {
  return login.contains(QLatin1String("installationId")) || login.contains(QLatin1String("deviceToken"));
}
}  // namespace

// Without a session token or an object id the result is an empty object. The other fields are
// optional: missing names stay out, while photo tag and settings get defaults.
QJsonObject loginRecord(const QJsonValue& response, int defaultPhotoTag) {
  const QJsonObject r = response.toObject();
  const QJsonValue token = textOf(r, "sessionToken"), id = textOf(r, "objectId");
  if (token.isUndefined() || token.isNull() || id.isNull() || id.isUndefined()) return {};
  QJsonObject login{{QStringLiteral("sessionToken"), token}, {QStringLiteral("userObjId"), id}};
  for (const char* key : {"username", "name", "email"})
    if (const QJsonValue v = textOf(r, key); v.isString()) login.insert(QLatin1String(key), v);
  if (const QJsonValue image = r.value(QLatin1String("image")); image.isObject())
    login.insert(QStringLiteral("userImage"), image);
  const QJsonValue tag = r.value(QLatin1String("photoTag"));
  // Any number is kept, 0 included; a missing tag or a text such as "3" gives defaultPhotoTag.
  login.insert(QStringLiteral("userPhotoTag"), tag.isDouble() ? tag : QJsonValue(defaultPhotoTag));
  const QJsonValue settings = r.value(QLatin1String("settings"));
  login.insert(QStringLiteral("userSettings"), settings.isObject() ? settings.toObject() : QJsonObject());
  for (const char* key : {"installationId", "deviceToken"})
    if (const QJsonValue v = textOf(r, key); v.isString()) login.insert(QLatin1String(key), v);
  return login;
}

// An empty binder brings bindDevice() back. A binder has to call its callback, as the login goes
// on only from there.
void setBinder(Binder binder) { state().binder = std::move(binder); }

void run(const QJsonObject& login, const Options& options) {
  if (!boundElsewhere(login)) return bind(login, options);
  if (CustomPopUp::isOpen()) {
    // An open alert would swallow the question, and the road would wait for ever.
    print(QStringLiteral("afterLogin: an alert is open, the other-device question cannot be asked"));
    return stop(options);
  }
  // Shared by the button and back-key callbacks, so that only the first of them decides.
  auto answered = std::make_shared<bool>(false);
  utils::showCustomAlert(config::appName(), otherDeviceText, QStringList{QStringLiteral("Yes"), QStringLiteral("No")},
                         [login, options, answered](const utils::AlertEvent& e) {
                           if (*answered || abandoned(options)) return;
                           *answered = true;
                           // Index 1 is "Yes", the first label; every other answer counts as "No".
                           if (e.index == 1)
                             bind(login, options);
                           else
                             stop(options);
                         });
  // Closed by the back key the question gets no answer: the road ends as with "No".
  if (CustomPopUp* shown = CustomPopUp::current())
    shown->onClosedByBackKey = [options, answered] {
      if (*answered) return;
      *answered = true;
      stop(options);
    };
}

}  // namespace varnelle::afterLogin
