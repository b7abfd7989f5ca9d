#pragma once
// What every login road does once the backend has let the user in: the question when the
// account is bound to another device, the binding of this device for the account's pushes,
// then the login kept and the home screen. Nothing is kept before the binding has
// succeeded, so a road that stops on the way leaves the user a guest.
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace varnelle::afterLogin {

inline const QString otherDeviceText =
    QStringLiteral("It seams you are Sign In on another device. Do you want to receive notifications on this device.");

// The answer to a login that let nobody in.
inline const QString wrongLoginText =
    QStringLiteral("Something is wrong. Please enter your correct username and password.");

// The login record made of a backend login reply: none (empty) when the reply names no user
// or carries no session token; "" counts as none. `photoTag` defaults to `defaultPhotoTag`.
QJsonObject loginRecord(const QJsonValue& response, int defaultPhotoTag);

// The binding step: it gets the login record and answers once whether the device is bound.
using Finish = std::function<void(bool bound)>;
using Binder = std::function<void(const QJsonObject& login, Finish finish)>;
// Replaces the push controller's binding (tests); an empty one puts it back.
void setBinder(Binder binder);

struct Options {
  bool forward = false;  // the way home slides forward (the social road) or back (sign-in)
  // The road ended without keeping the login: "No", the question closed by the back key,
  // or a binding that did not succeed.
  std::function<void()> stopped;
  // The screen the road was started from: once it is gone, the road ends there, without a
  // word and without keeping the login.
  std::optional<QPointer<QObject>> owner;
};

// Runs the steps for a login record (SignIn::loginRecord's form).
void run(const QJsonObject& login, const Options& options);

}  // namespace varnelle::afterLogin
