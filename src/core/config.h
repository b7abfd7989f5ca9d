#pragma once
// The build configuration `config` and the settings the build carries.
#include <QJsonObject>
#include <QSize>
#include <QString>

#include <utility>
#include <vector>

namespace varnelle::config {

// Reads the configuration: the file given, or the one built into the app.
bool load(const QString& path = QString());
const QJsonObject& raw();

// Content width 320, or 360 on the model named exactly "iPad"; height by the aspect ratio.
double contentWidthFor(const QString& model);
double contentHeightFor(const QString& model, QSize screenPixels);
QString scaleMode();  // "letterBox"
QString xAlign();
QString yAlign();
std::vector<std::pair<QString, double>> imageSuffixes();  // ("@2x", 1.5), ("@4x", 3)
QStringList iosNotificationTypes();
QString pushSenderNumber();

QString appName();
QString appVersion();
QString packageId();
QString appVersionNo();  // the version every cloud-function call carries

// Settings the build carries.
QString backendURL();
QString applicationId();
QString restApiKey();
QString contentHost();
QString facebookAppId();
QString facebookAppLink();
QString shareLink();
QString feedbackEmail();
QString storePage(const QString& platform);  // "ios" or "android"
// The store page of one of the other apps ("Gellomir", "Brisvane"); empty when unknown.
QString otherAppPage(const QString& name, const QString& platform);
QJsonValue value(const QString& dottedPath);

// The device token a simulator registers for pushes with: 64 lower-case hexadecimal digits
// drawn at random the first time and kept in the documents folder (the file
// "simulatorDeviceToken", readable by its owner alone), so that every simulated device
// (each its own documents folder) is a device of its own to the backend and the push
// relay, stays the same device from one start to the next, and no one else can compute
// its token. Empty when `push.simulatorDeviceToken` is not configured (no pushes).
QString simulatorDeviceToken();

}  // namespace varnelle::config
