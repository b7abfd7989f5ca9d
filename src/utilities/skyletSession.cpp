// The session store of the backend client (the box "parse") and the user helpers.
#include "platform/composer.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/skylet.h"

namespace varnelle {
using namespace platform;

namespace {
namespace session = keys::session;

// Null is the value that clears a key in the box, so an empty text isn't stored as a value of its
// own.
QJsonValue textOrNone(const QString& s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); }
QJsonValue recordOrNone(const QJsonObject& o) { return o.isEmpty() ? QJsonValue() : QJsonValue(o); }
}  // namespace

// A missing key and a value that isn't a string both read as an empty text, so the getters need no
// separate check for "not set".
QString Skylet::storedText(const QString& key) const { return box_.get(key).toString(); }

void Skylet::store(const QString& key, const QJsonValue& value) { box_.set(key, value); }

// Changes both copies: the working token that requests send and the stored one that the next start
// reads. An empty token therefore signs later requests out as well.
void Skylet::setSessionToken(const QString& token) {
  sessionToken_ = token;
  store(session::sessionToken, textOrNone(token));
}

// Goes back to the stored token; for a guest that is empty, so later requests carry none.
void Skylet::dropUnsavedSessionToken() { sessionToken_ = storedText(session::sessionToken); }

void Skylet::setUserId(const QString& id) { store(session::userId, textOrNone(id)); }
QString Skylet::getUserId() const { return storedText(session::userId); }

void Skylet::setInstallationId(const QString& id) { store(session::installationId, textOrNone(id)); }
QString Skylet::getInstallationId() const { return storedText(session::installationId); }

void Skylet::setUsername(const QString& username) { store(session::username, textOrNone(username)); }
// "Guest" is only a display default and is never written to the box. Use isUserLogin to tell a
// guest, since a user could have that name.
QString Skylet::getUsername() const {
  const QString s = storedText(session::username);
  return s.isEmpty() ? QStringLiteral("Guest") : s;
}

void Skylet::setName(const QString& name) { store(session::name, textOrNone(name)); }
QString Skylet::getName() const {
  const QString s = storedText(session::name);
  return s.isEmpty() ? QStringLiteral("Guest") : s;
}

void Skylet::setUserEmail(const QString& email) { store(session::userEmail, textOrNone(email)); }
QString Skylet::getUserEmail() const { return storedText(session::userEmail); }

void Skylet::setUserImage(const QJsonObject& image) { store(session::image, recordOrNone(image)); }
QJsonObject Skylet::getUserImage() const { return box_.get(session::image).toObject(); }

// Tag 0 is a real value and is stored as a number; only nullopt clears the key.
void Skylet::setUserPhotoTag(std::optional<int> tag) {
  store(session::userPhotoTag, tag ? QJsonValue(*tag) : QJsonValue());
}
std::optional<int> Skylet::getUserPhotoTag() const {
  const QJsonValue v = box_.get(session::userPhotoTag);
  // The type check keeps "not set" apart from tag 0, because toInt alone would give 0 for both.
  if (!v.isDouble()) return std::nullopt;
  return v.toInt();
}

void Skylet::setUserSettings(const QJsonObject& settings) { store(session::userSettings, recordOrNone(settings)); }
QJsonObject Skylet::getUserSettings() const { return box_.get(session::userSettings).toObject(); }

bool Skylet::isUserLogin() const {
  // Reads the box, not sessionToken_: a token that a reply brought but no login saved doesn't make
  // the user signed in. Both the token and the user id are needed.
  return !storedText(session::sessionToken).isEmpty() && !storedText(session::userId).isEmpty();
}

bool Skylet::isGuestUserAlert() {
  if (isUserLogin()) return false;
  composer::Options o;
  o.effect = Effect::Fade;
  o.time = 250;
  composer::gotoScene(screens::registration, o);
  return true;
}

// A field of the wrong type is treated like a missing one: it becomes null and clears its key, so
// nothing of an earlier user remains beside the new login.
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
  // Starts as null and is filled from a number or from a text that parses whole: 7 and "7" both
  // give 7, while "7a" leaves it null and clears the key.
  QJsonValue photoTag;
  if (tag.isDouble())
    photoTag = tag.toInt();
  else if (bool ok = false; tag.isString() && (tag.toString().toInt(&ok), ok))
    photoTag = tag.toString().toInt();
  // The whole login in one write, in the record's order: a crash leaves all of it or none.
  QJsonObject values;
  values.insert(session::sessionToken, text("sessionToken"));
  // The field names of the login record differ from the store's keys in places, so the id is read
  // from `userObjId`.
  values.insert(session::userId, text("userObjId"));
  values.insert(session::username, text("username"));
  values.insert(session::name, text("name"));
  values.insert(session::userEmail, text("email"));
  values.insert(session::image, record("userImage"));
  values.insert(session::userPhotoTag, photoTag);
  values.insert(session::userSettings, record("userSettings"));
  box_.setMany(values);
  // Read back from the box, so the token that requests send matches the stored one; a record
  // without a token leaves it empty.
  sessionToken_ = storedText(session::sessionToken);
}

void Skylet::deleteUserCredentials() {
  QJsonObject values;
  for (QLatin1String key : {session::sessionToken, session::userId, session::username, session::name,
                            session::userSettings, session::userEmail, session::image, session::userPhotoTag})
    values.insert(key, QJsonValue());
  box_.setMany(values);
  // The working token goes too; otherwise requests would still carry the old session after the
  // stored login is gone.
  sessionToken_.clear();
}

QJsonObject Skylet::getUserPointer() {
  // Built anew on each call from the stored id, so the userPointer member is only as fresh as the
  // last call. For a guest objectId is empty.
  userPointer = QJsonObject{{QStringLiteral("__type"), QStringLiteral("Pointer")},
                            {QStringLiteral("objectId"), getUserId()},
                            {QStringLiteral("className"), QStringLiteral("_User")}};
  return userPointer;
}

}  // namespace varnelle
