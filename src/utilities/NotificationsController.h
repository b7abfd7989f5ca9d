#pragma once
// The push controller `notification`: it registers the device for pushes with the backend,
// binds the signed-in account to this device, clears the app icon's badge and receives
// every notification, the one that launched the app included.
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include "utilities/skylet.h"

namespace varnelle {

class NotificationsController : public QObject {
 public:
  // What the controller needs of the home screen (`menuScene`), which lives in a layer above.
  struct MenuScene {
    std::function<bool()> isCurrent;     // the home screen is the current screen
    std::function<bool()> isSearching;   // its random-opponent search runs
    std::function<void()> getMyMatches;  // its count request for a signed-in user
  };
  // The options of a registration: with a user id, the Android binding of that user, whose
  // end `callBack` gets (a success, or a failure once the road has ended at an alert).
  struct RegistrationOptions {
    QString userId;
    ResponseCallback callBack;
  };

  static inline const QString registeringDevice = QStringLiteral("Registering device");
  static inline const QString signingIn = QStringLiteral("Signing in");
  static inline const QString noDeviceText = QStringLiteral(
      "Opps, we are unable to register your device. Push notification will not support for this app. Please allow "
      "permission from settings.");
  static inline const QString offlineText =
      QStringLiteral("oh, It seams that internet connection is offline, please connect inernet and retry");
  static inline const QString notConfiguredText =
      QStringLiteral("Opps, It seams that push notifications are not configure plaese try again.");

  // Loads the controller once: reads the stored installation id, keeps the home screen's
  // hooks, listens to application and notification events, then hands the launch
  // notification (an empty one when there is none) to the routing, which is in place by then.
  static NotificationsController* load(const QVariantMap& launchArgs, MenuScene menuScene = {},
                                       std::function<void(const QVariantMap& payload)> routing = {});
  ~NotificationsController() override;

  // The device's installation id; empty when none is known.
  QString objectId() const { return objectId_; }
  // The device token of the last registration event; empty before one has come.
  QString deviceToken() const { return token_; }
  const MenuScene& menuScene() const { return menuScene_; }
  QVariantMap launchNotification() const { return launchNotification_; }

  // Registers the device (options: none, or the Android binding of a user).
  void remoteRegistration(const std::optional<RegistrationOptions>& options = std::nullopt);
  // Binds the account that has just logged in (its `userObjId`) to this device, so that its
  // pushes come here. `done(true)` once bound; `done(false)` when the road ended at an
  // alert (no token, no installation, an alert closed by the back key): nothing is saved
  // then, and a session token the login brought is not sent any more.
  void bindDeviceForLogin(const QJsonObject& login, std::function<void(bool bound)> done);
  // A badge reset that writes {pushId: the user id, or null for none or ""} to the installation.
  void updateInstallationForUserId(const QString& userId = QString());
  // What binds this device's installation to a user, or to nobody for none or "": {pushId:
  // the user id or null} with the device token, which the backend asks for as the device's
  // proof that the installation is its own (a sign-out whose session has ended unbinds too).
  QJsonObject bindingFields(const QString& userId) const;
  // Every notification comes here; the launch notification once at load.
  void notificationListener(const QVariantMap& payload);
  void notificationRecievedFromOutSide(const QVariantMap& launchArgs);
  // The rules that route a notification after its badge reset.
  std::function<void(const QVariantMap& payload)> routing;

  // Clears the icon's badge and writes `fields` ({badge: 0} when none) to the installation.
  void badgeReset(const std::optional<QJsonObject>& fields = std::nullopt);

 private:
  struct Registration;
  struct Binding;
  NotificationsController() = default;
  void onSystemEvent(const QString& type);
  void attempt(const std::shared_ptr<Registration>& r);
  void registrationReply(const std::shared_ptr<Registration>& r, const ResponseEvent& e);
  void endRegistration(const std::shared_ptr<Registration>& r, const QString& failure);
  void bindStep(const std::shared_ptr<Binding>& b, bool userStep);
  void endBinding(const std::shared_ptr<Binding>& b, bool bound);

  QString objectId_;
  QString token_;
  MenuScene menuScene_;
  int systemListener_ = 0;
  int pushListener_ = 0;
  QVariantMap launchNotification_;
};

}  // namespace varnelle
