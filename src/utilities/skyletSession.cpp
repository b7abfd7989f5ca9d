// The session store of the backend client (the box "parse") and the user helpers.
#include "platform/composer.h"
#include "utilities/skylet.h"

namespace varnelle {
using namespace platform;

namespace {
const QString kSessionToken = QStringLiteral("sessionToken");
const QString kUserId = QStringLiteral("userId");
const QString kInstallationId = QStringLiteral("installationId");
const QString kName = QStringLiteral("name");
const QString kUsername = QStringLiteral("username");
const QString kUserEmail = QStringLiteral("userEmail");
const QString kImage = QStringLiteral("image");
const QString kPhotoTag = QStringLiteral("userPhotoTag");
const QString kUserSettings = QStringLiteral("userSettings");

QJsonValue textOrNone(const QString& s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); }
QJsonValue recordOrNone(const QJsonObject& o) { return o.isEmpty() ? QJsonValue() : QJsonValue(o); }
}  // namespace

QString Skylet::storedText(const QString& key) const { return box_.get(key).toString(); }

void Skylet::store(const QString& key, const QJsonValue& value) { box_.set(key, value); }

void Skylet::setSessionToken(const QString& token) {
  sessionToken_ = token;
  store(kSessionToken, textOrNone(token));
}

void Skylet::dropUnsavedSessionToken() { sessionToken_ = storedText(kSessionToken); }

void Skylet::setUserId(const QString& id) { store(kUserId, textOrNone(id)); }
QString Skylet::getUserId() const { return storedText(kUserId); }

void Skylet::setInstallationId(const QString& id) { store(kInstallationId, textOrNone(id)); }
QString Skylet::getInstallationId() const { return storedText(kInstallationId); }

void Skylet::setUsername(const QString& username) { store(kUsername, textOrNone(username)); }
QString Skylet::getUsername() const {
  const QString s = storedText(kUsername);
  return s.isEmpty() ? QStringLiteral("Guest") : s;
}

void Skylet::setName(const QString& name) { store(kName, textOrNone(name)); }
QString Skylet::getName() const {
  const QString s = storedText(kName);
  return s.isEmpty() ? QStringLiteral("Guest") : s;
}

void Skylet::setUserEmail(const QString& email) { store(kUserEmail, textOrNone(email)); }
QString Skylet::getUserEmail() const { return storedText(kUserEmail); }

void Skylet::setUserImage(const QJsonObject& image) { store(kImage, recordOrNone(image)); }
QJsonObject Skylet::getUserImage() const { return box_.get(kImage).toObject(); }

void Skylet::setUserPhotoTag(std::optional<int> tag) { store(kPhotoTag, tag ? QJsonValue(*tag) : QJsonValue()); }
std::optional<int> Skylet::getUserPhotoTag() const {
  const QJsonValue v = box_.get(kPhotoTag);
  if (!v.isDouble()) return std::nullopt;
  return v.toInt();
}

void Skylet::setUserSettings(const QJsonObject& settings) { store(kUserSettings, recordOrNone(settings)); }
QJsonObject Skylet::getUserSettings() const { return box_.get(kUserSettings).toObject(); }

bool Skylet::isUserLogin() const { return !storedText(kSessionToken).isEmpty() && !storedText(kUserId).isEmpty(); }

bool Skylet::isGuestUserAlert() {
  if (isUserLogin()) return false;
  composer::Options o;
  o.effect = Effect::Fade;
  o.time = 250;
  composer::gotoScene(QStringLiteral("Registration"), o);
  return true;
}

void Skylet::saveUserCredentials(const QJsonObject& login) {
  auto text = [&](const char* field) {
    const QJsonValue v = login.value(QLatin1String(field));
    return v.isString() ? textOrNone(v.toString()) : QJsonValue();
  };
  auto record = [&](const char* field) {
    const QJsonValue v = login.value(QLatin1String(field));
    return v.isObject() ? recordOrNone(v.toObject()) : QJsonValue();
  };
  const QJsonValue tag = login.value(QLatin1String("userPhotoTag"));
  QJsonValue photoTag;
  if (tag.isDouble())
    photoTag = tag.toInt();
  else if (bool ok = false; tag.isString() && (tag.toString().toInt(&ok), ok))
    photoTag = tag.toString().toInt();
  // The whole login in one write, in the record's order: a crash leaves all of it or none.
  QJsonObject values;
  values.insert(kSessionToken, text("sessionToken"));
  values.insert(kUserId, text("userObjId"));
  values.insert(kUsername, text("username"));
  values.insert(kName, text("name"));
  values.insert(kUserEmail, text("email"));
  values.insert(kImage, record("userImage"));
  values.insert(kPhotoTag, photoTag);
  values.insert(kUserSettings, record("userSettings"));
  box_.setMany(values);
  sessionToken_ = storedText(kSessionToken);
}

void Skylet::deleteUserCredentials() {
  QJsonObject values;
  for (const QString& key : {kSessionToken, kUserId, kUsername, kName, kUserSettings, kUserEmail, kImage, kPhotoTag})
    values.insert(key, QJsonValue());
  box_.setMany(values);
  sessionToken_.clear();
}

QJsonObject Skylet::getUserPointer() {
  userPointer = QJsonObject{{QStringLiteral("__type"), QStringLiteral("Pointer")},
                            {QStringLiteral("objectId"), getUserId()},
                            {QStringLiteral("className"), QStringLiteral("_User")}};
  return userPointer;
}

}  // namespace varnelle
