/*
 * Turns push events, application events and logins into backend requests, with alerts where a
 * request cannot go on. A registration event stores its token and starts a Registration, which
 * alternates between attempt() and registrationReply() until it succeeds or ends. A login starts a
 * Binding, which takes two bindStep() rounds on Apple devices and uses the registration path
 * elsewhere. These run objects are shared by the callbacks of one run and hold its retry counter,
 * while objectId_ and token_ belong to the controller and outlive the runs. Callbacks that need
 * the controller hold it through QPointer, so a late answer after its destruction does nothing.
 */
#include "utilities/NotificationsController.h"

#include <QJsonArray>
#include <QPointer>

#include "app.h"
#include "config.h"
#include "platform/log.h"
#include "platform/push.h"
#include "platform/runtime.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/device.h"
#include "utilities/utilsScreen.h"

namespace varnelle {
using namespace platform;

namespace {

// A registration or binding repeats a failing request this many times by itself before it asks.
constexpr int kRepeatsBeforeAsking = 3;

void stopBusy() {
  if (app().activityIndicator) app().activityIndicator->stop();
}

// With unlessPlaying, an overlay that already plays is left as it is, text included, so the steps
// of a binding follow one another without a restart. Otherwise it is stopped and played again with
// the new text.
void startBusy(const QString& text, bool unlessPlaying) {
  ActivityIndicator* busy = app().activityIndicator;
  if (!busy) return;
  if (unlessPlaying && busy->isPlaying()) return;
  busy->stop();
  busy->play(true, text);
}

// The controller's alerts: one button, whose answer goes on; the back key ends the road.
// An alert that cannot open (another one is open) ends the road at once, so that nothing
// waits for an answer that cannot come.
void alert(const QString& message, const QString& button, std::function<void()> onButton,
           std::function<void()> onBackKey) {
  stopBusy();  // the busy overlay never stays on behind an alert
  if (CustomPopUp::isOpen()) {
    print(QStringLiteral("push: an alert is open, \"%1\" is not shown").arg(message));
    // This runs inside the alert() call itself, so the run may already be over when alert()
    // returns; the callers therefore leave right after it.
    if (onBackKey) onBackKey();
    return;
  }
  utils::showCustomAlert(config::appName(), message, QStringList{button}, [onButton](const utils::AlertEvent& e) {
    if (e.index == 1 && onButton) onButton();
  });
  if (CustomPopUp* shown = CustomPopUp::current()) shown->onClosedByBackKey = std::move(onBackKey);
}

// Wraps a plain text as a response, so that a registration that ended without any request, say for
// want of a token, reports to callBack in the same form as a refused one.
ResponseEvent failure(const QString& text) {
  ResponseEvent e;
  e.name = QStringLiteral("parseResponse");
  e.requestType = Skylet::ERROR;
  e.error = text;
  return e;
}

bool isOffline(const ResponseEvent& e) { return e.code == -1; }

}  // namespace

// One registration run. The token is copied at its start, so a later registration event begins a
// run of its own and does not change the retries of this one.
struct NotificationsController::Registration {
  QString token;
  std::optional<RegistrationOptions> options;
  int counter = 1;
  bool ended = false;
};

// One login binding. `done` also marks the run as open: endBinding() empties it.
struct NotificationsController::Binding {
  QString userObjId;
  std::function<void(bool)> done;
  int counter = 1;
};

// The controller is created without a QObject parent, so the returned pointer belongs to the
// caller. The push listener is added before the platform is asked to register, so that the
// registration event finds it.
NotificationsController* NotificationsController::load(const QVariantMap& launchArgs, MenuScene menuScene,
                                                       std::function<void(const QVariantMap& payload)> routing) {
  auto* c = new NotificationsController;
  c->routing = std::move(routing);
  c->objectId_ = app().parse ? app().parse->getInstallationId() : QString();
  c->menuScene_ = std::move(menuScene);
  QPointer<NotificationsController> self(c);
  c->systemListener_ = Runtime::instance().addSystemListener([self](const SystemEvent& e) {
    if (self) self->onSystemEvent(e.type);
  });
  c->pushListener_ = push::addListener([self](const push::Event& e) {
    if (!self) return;
    if (e.type == push::EventType::RemoteRegistration) {
      // The token must be stored first, because remoteRegistration() copies token_ into the run.
      self->token_ = e.token;
      self->remoteRegistration();
    } else {
      QVariantMap payload = e.payload;
      // A type that the payload brings along is overwritten by the event's, since
      // notificationListener() filters by this key.
      payload.insert(QStringLiteral("type"), push::typeName(e.type));
      self->notificationListener(payload);
    }
  });
  // The platform registers the app for the kinds of notification its configuration names;
  // the registration event that follows carries the device token.
  QStringList types;
  for (const QJsonValue& t : config::value(QStringLiteral("notification.iphone.types")).toArray())
    types << t.toString();
  push::registerForRemoteNotifications(types);
  c->notificationRecievedFromOutSide(launchArgs);
  return c;
}

// Both handles start at 0, which means nothing to remove. The runtime may be gone before the
// controller at shutdown, so it is asked for only while it exists.
NotificationsController::~NotificationsController() {
  if (Runtime::exists() && systemListener_) Runtime::instance().removeSystemListener(systemListener_);
  if (pushListener_) push::removeListener(pushListener_);
}

void NotificationsController::notificationRecievedFromOutSide(const QVariantMap& launchArgs) {
  QVariantMap n = launchArgs.value(QStringLiteral("notification")).toMap();
  // Stored before the type is added, so launchNotification() returns the payload as it came.
  // Without a launch notification the routing still runs, with just {type: "remote"}.
  if (!n.isEmpty()) launchNotification_ = n;
  n.insert(QStringLiteral("type"), QStringLiteral("remote"));
  notificationListener(n);
}

void NotificationsController::notificationListener(const QVariantMap& payload) {
  if (payload.value(QStringLiteral("type")).toString() != QLatin1String("remote")) return;
  badgeReset();
  if (routing) routing(payload);
}

void NotificationsController::onSystemEvent(const QString& type) {
  if (type == QLatin1String("applicationStart") || type == QLatin1String("applicationOpen")) {
    badgeReset();
  } else if (type == QLatin1String("applicationResume")) {
    badgeReset();
    const MenuScene& m = menuScene_;
    // Hooks may be unset: without isCurrent or getMyMatches nothing is requested, and without
    // isSearching no search is assumed to run.
    if (m.isCurrent && m.isCurrent() && !(m.isSearching && m.isSearching()) && m.getMyMatches) m.getMyMatches();
  }
}

void NotificationsController::badgeReset(const std::optional<QJsonObject>& fields) {
  // Read afresh, as a registration may have stored a new id. Without a backend client the id
  // becomes empty, and the return below then keeps the null `parse` from being used.
  objectId_ = app().parse ? app().parse->getInstallationId() : QString();
  push::setApplicationIconBadgeNumber(0);
  if (objectId_.isEmpty()) return;
  // Given fields replace {badge: 0} and are not merged with it: updateInstallationForUserId("u1")
  // sends the pushId, and the device token if known, but no badge value.
  const QJsonObject body = fields.value_or(QJsonObject{{QStringLiteral("badge"), 0}});
  app().parse->updateInstallation(objectId_, body, [](const ResponseEvent& e) {
    if (e.failed()) print(QStringLiteral("push: the installation was not updated: %1").arg(*e.error));
  });
}

void NotificationsController::updateInstallationForUserId(const QString& userId) { badgeReset(bindingFields(userId)); }

// User "u1" with token "t1" gives {pushId: "u1", deviceToken: "t1"}; "" without a token gives
// {pushId: null}. An unknown token is left out, not sent as an empty text.
QJsonObject NotificationsController::bindingFields(const QString& userId) const {
  QJsonObject fields{{QStringLiteral("pushId"), userId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(userId)}};
  if (!token_.isEmpty()) fields.insert(QStringLiteral("deviceToken"), token_);
  return fields;
}

// --- Registration -------------------------------------------------------------------

void NotificationsController::remoteRegistration(const std::optional<RegistrationOptions>& options) {
  // A simulator has no push service of its own: its fixed test token stands for the device's.
  if (device().isSimulator) {
    const QString testToken = config::simulatorDeviceToken();
    if (!testToken.isEmpty()) token_ = testToken;
  }
  auto r = std::make_shared<Registration>();
  r->token = token_;
  r->options = options;
  if (r->token.isEmpty()) {
    QPointer<NotificationsController> self(this);
    // Button and back key share this ending, so a waiting callBack gets its failure either way.
    auto end = [self, r] {
      if (self) self->endRegistration(r, noDeviceText);
    };
    alert(noDeviceText, QStringLiteral("OK"), end, end);
    return;
  }
  stopBusy();
  startBusy(registeringDevice, false);
  attempt(r);
}

void NotificationsController::attempt(const std::shared_ptr<Registration>& r) {
  QPointer<NotificationsController> self(this);
  auto reply = [self, r](const ResponseEvent& e) {
    if (self) self->registrationReply(r, e);
  };
  if (device().isApple) {
    const QJsonObject fields{{QStringLiteral("deviceType"), QStringLiteral("ios")},
                             {QStringLiteral("deviceToken"), r->token},
                             {QStringLiteral("channels"), QJsonArray{QStringLiteral("push")}}};
    app().parse->createInstallation(fields, reply);
    return;
  }
  // The registration event passes no options, so off Apple devices its run stops here and the
  // token just stays in token_. It is sent once a login starts a run with a user id.
  if (!r->options || r->options->userId.isEmpty()) {
    stopBusy();
    // A binding without a user to bind cannot go on; its caller gets the form back.
    if (r->options && r->options->callBack)
      endRegistration(r, QStringLiteral("There is no user to bind to this device"));
    return;
  }
  const QJsonObject fields{{QStringLiteral("userDevice"), QStringLiteral("android")},
                           {QStringLiteral("deviceToken"), r->token}};
  app().parse->updateUser(r->options->userId, fields, reply);
}

void NotificationsController::registrationReply(const std::shared_ptr<Registration>& r, const ResponseEvent& reply) {
  stopBusy();
  const ResponseEvent& e = reply;
  if (!e.failed() && device().isApple) {
    // A token the backend knows already updates its installation, and that answer carries
    // no id: the id stored before stays, and without one nothing is stored (a binding then
    // says the device is not registered). Asking again would get the same answer.
    const QJsonValue id = e.response.toObject().value(QStringLiteral("objectId"));
    if (!id.isString() || id.toString().isEmpty()) {
      print(QStringLiteral("push: the installation was registered, but its reply names no installation id"));
      return;
    }
  }
  if (!e.failed()) {
    if (device().isApple) {
      objectId_ = e.response.toObject().value(QStringLiteral("objectId")).toString();
      // The client has to know the id too: badgeReset() and bindDeviceForLogin() read it from
      // there and overwrite objectId_.
      app().parse->setInstallationId(objectId_);
    } else if (r->options && r->options->callBack && !r->ended) {
      r->ended = true;
      r->options->callBack(e);
    }
    return;
  }
  QPointer<NotificationsController> self(this);
  auto again = [self, r] {
    if (self) self->attempt(r);
  };
  // The error text is copied, because the alert is answered after this reply is gone.
  auto end = [self, r, text = *e.error] {
    if (self) self->endRegistration(r, text);
  };
  // Being offline asks at once and does not touch the counter.
  if (isOffline(e)) {
    alert(offlineText, QStringLiteral("Retry"), again, end);
    return;
  }
  // The counter starts at 1, so the first three failures each send the request again and the
  // fourth finds 4 > 3 and asks. It is not set back, so after a Retry the next such failure asks
  // at once.
  const bool ask = r->counter > kRepeatsBeforeAsking;
  ++r->counter;
  if (ask)
    alert(notConfiguredText, QStringLiteral("Retry"), again, end);
  else
    attempt(r);
}

void NotificationsController::endRegistration(const std::shared_ptr<Registration>& r, const QString& failureText) {
  stopBusy();
  if (r->ended || !r->options || !r->options->callBack) return;
  // Set before the call, so that callBack runs at most once for a run.
  r->ended = true;
  r->options->callBack(failure(failureText));
}

// --- Binding after a login ----------------------------------------------------------

void NotificationsController::bindDeviceForLogin(const QJsonObject& login, std::function<void(bool bound)> done) {
  auto b = std::make_shared<Binding>();
  b->userObjId = login.value(QStringLiteral("userObjId")).toString();
  b->done = std::move(done);
  QPointer<NotificationsController> self(this);
  // Here the whole binding is the one updateUser() request of attempt(), with the counter and
  // alerts of the registration run; `b` only carries the user id and `done`.
  if (!device().isApple) {
    RegistrationOptions o;
    o.userId = b->userObjId;
    o.callBack = [self, b](const ResponseEvent& e) {
      if (self) self->endBinding(b, !e.failed());
    };
    remoteRegistration(o);
    return;
  }
  objectId_ = app().parse->getInstallationId();
  // Both ids are required, because each of the two steps writes one of them into the record of the
  // other.
  if (objectId_.isEmpty() || b->userObjId.isEmpty()) {
    auto end = [self, b] {
      if (self) self->endBinding(b, false);
    };
    alert(noDeviceText, QStringLiteral("OK"), end, end);
    return;
  }
  bindStep(b, false);
}

// The first step writes the user's id into the installation, the second (userStep) the
// installation's id into the user, and only after the first has succeeded. The callbacks capture
// userStep, so a retry repeats just the step that failed.
void NotificationsController::bindStep(const std::shared_ptr<Binding>& b, bool userStep) {
  startBusy(signingIn, true);
  QPointer<NotificationsController> self(this);
  auto reply = [self, b, userStep](const ResponseEvent& e) {
    if (!self) return;
    auto again = [self, b, userStep] {
      if (self) self->bindStep(b, userStep);
    };
    auto end = [self, b] {
      if (self) self->endBinding(b, false);
    };
    if (e.failed()) {
      if (isOffline(e)) {
        alert(offlineText, QStringLiteral("Retry"), again, end);
        return;
      }
      // From 1, the first two failures count to 2 and 3 and repeat at once; the third reaches 4
      // and asks. The counter then goes back to 1, so a Retry has three tries again.
      if (++b->counter <= kRepeatsBeforeAsking) {
        again();
        return;
      }
      b->counter = 1;
      alert(notConfiguredText, QStringLiteral("Retry"), again, end);
      return;
    }
    b->counter = 1;
    if (!userStep) {
      self->bindStep(b, true);
      return;
    }
    stopBusy();
    self->endBinding(b, true);
  };
  if (!userStep) {
    app().parse->updateInstallation(objectId_, bindingFields(b->userObjId), reply);
    return;
  }
  // userDevice and deviceToken are the fields attempt() fills for an Android binding; the nulls
  // take the place of such earlier values.
  const QJsonObject fields{{QStringLiteral("installationId"), objectId_},
                           {QStringLiteral("userDevice"), QJsonValue(QJsonValue::Null)},
                           {QStringLiteral("deviceToken"), QJsonValue(QJsonValue::Null)}};
  app().parse->updateUser(b->userObjId, fields, reply);
}

void NotificationsController::endBinding(const std::shared_ptr<Binding>& b, bool bound) {
  if (!b->done) return;
  // A login that is not bound is not kept: its token goes no further than this road.
  if (!bound && app().parse) app().parse->dropUnsavedSessionToken();
  // `done` is taken out before it is called, so a second ending, even one from inside the
  // callback, returns at the top. The explicit nullptr is needed because a moved-from
  // std::function has no specified content.
  auto done = std::move(b->done);
  b->done = nullptr;
  done(bound);
}

}  // namespace varnelle
