#pragma once
// Users and records made straight at the development backend, beside the app under test:
// sign-ups through the app's client (which stays a guest), and REST requests with the
// master key of the servers' run folder.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include "app.h"
#include "config.h"
#include "platform/network.h"
#include "support/driver.h"
#include "utilities/skylet.h"

namespace testsupport {

inline QString uniqueName(const QString& prefix) {
  return prefix + QString::number(QRandomGenerator::global()->generate64(), 36);
}

inline QByteArray masterKey() { return runFile(QStringLiteral("master.key")).trimmed(); }

// One REST request, waited for; the reply's JSON (an object, or an array for a batch under
// "batch"). The headers come after the application's own.
inline QJsonObject backendRequest(AppDriver& d, const QString& method, const QString& path, const QJsonObject& body,
                                  const QList<QPair<QByteArray, QByteArray>>& headers) {
  platform::network::Request r;
  r.method = method;
  r.url = varnelle::config::backendURL() + path;
  r.headers = {{"X-Parse-Application-Id", varnelle::config::applicationId().toUtf8()},
               {"X-Parse-REST-API-Key", varnelle::config::restApiKey().toUtf8()},
               {"Content-Type", "application/json"}};
  for (const auto& h : headers) r.headers.append(h);
  if (!body.isEmpty()) r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
  QJsonObject reply;
  bool done = false;
  platform::network::request(r, [&](const platform::network::Event& e) {
    if (e.phase != QLatin1String("ended")) return;
    const QJsonDocument doc = QJsonDocument::fromJson(e.response);
    reply = doc.isArray() ? QJsonObject{{"batch", doc.array()}} : doc.object();
    done = true;
  });
  d.waitUntil([&] { return done; }, 30000);
  return reply;
}

// One REST request as the master.
inline QJsonObject asMaster(AppDriver& d, const QString& method, const QString& path, const QJsonObject& body = {}) {
  return backendRequest(d, method, path, body, {{"X-Parse-Master-Key", masterKey()}});
}

struct BackendUser {
  QString id, token, name, username;
  QJsonObject pointer() const { return {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", id}}; }
};

// A new account with the display name (the user name is made unique from `prefix`).
inline BackendUser newBackendUser(AppDriver& d, const QString& name, const QString& prefix = QStringLiteral("u")) {
  BackendUser u;
  u.username = uniqueName(prefix);
  u.name = name;
  bool done = false;
  QJsonObject fields{{"username", u.username}, {"password", "secret1"}};
  if (!name.isNull()) fields.insert("name", name);
  varnelle::app().parse->createUser(fields, [&](const varnelle::ResponseEvent& e) {
    if (!e.failed()) {
      u.id = e.response.toObject().value("objectId").toString();
      u.token = e.response.toObject().value("sessionToken").toString();
    }
    done = true;
  });
  d.waitUntil([&] { return done; }, 15000);
  varnelle::app().parse->dropUnsavedSessionToken();
  return u;
}

inline BackendUser signUpUser(AppDriver& d, const QString& name) { return newBackendUser(d, name); }

// Stores the user's login on the device, as a sign-in does: the app's session becomes the
// user's.
inline void storeLogin(const BackendUser& u, int photoTag = 1, const QJsonObject& settings = {}) {
  QJsonObject login{{"sessionToken", u.token},
                    {"userObjId", u.id},
                    {"username", u.username},
                    {"name", u.name},
                    {"userPhotoTag", photoTag}};
  if (!settings.isEmpty()) login.insert("userSettings", settings);
  varnelle::app().parse->saveUserCredentials(login);
}

inline void signInAs(const BackendUser& u) { storeLogin(u); }

// A cloud function called by the user beside the app (as another device would): the
// reply's `result`, or its error record when it failed.
inline QJsonValue cloudAs(AppDriver& d, const BackendUser& u, const QString& function, const QJsonObject& params = {}) {
  const QJsonObject reply =
      backendRequest(d, "POST", "functions/" + function, params, {{"X-Parse-Session-Token", u.token.toUtf8()}});
  return reply.contains("result") ? reply.value("result") : QJsonValue(reply);
}

// The user's pushes come to the app under test: its account is bound to the simulator's
// device token, as an Android binding leaves it.
inline void bindToThisApp(AppDriver& d, const BackendUser& u) {
  asMaster(d, "PUT", "users/" + u.id,
           QJsonObject{{"userDevice", "android"}, {"deviceToken", varnelle::config::simulatorDeviceToken()}});
}

}  // namespace testsupport
