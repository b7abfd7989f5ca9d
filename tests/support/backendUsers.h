#pragma once
// Accounts on the development backend for the screens that need a signed-in user: a user
// signed up through the backend client, its login stored on the device, and requests made
// with the master key to give it what only the backend writes (match counts, ranking).
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include "app.h"
#include "config.h"
#include "platform/network.h"
#include "support/driver.h"
#include "utilities/skylet.h"

namespace testsupport {

struct BackendUser {
  QString id, token, name, username;
  QJsonObject pointer() const { return {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", id}}; }
};

inline QString uniqueName(const QString& prefix) {
  return prefix + QString::number(QRandomGenerator::global()->generate64(), 36);
}

// One REST request with the master key, waited for; the decoded reply.
inline QJsonObject asMaster(AppDriver& d, const QString& method, const QString& path, const QJsonObject& body = {}) {
  platform::network::Request r;
  r.method = method;
  r.url = varnelle::config::backendURL() + path;
  r.headers = {{"X-Parse-Application-Id", varnelle::config::applicationId().toUtf8()},
               {"X-Parse-REST-API-Key", varnelle::config::restApiKey().toUtf8()},
               {"X-Parse-Master-Key", runFile(QStringLiteral("master.key")).trimmed()},
               {"Content-Type", "application/json"}};
  if (!body.isEmpty()) r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
  QJsonObject reply;
  bool done = false;
  platform::network::request(r, [&](const platform::network::Event& e) {
    if (e.phase != QLatin1String("ended")) return;
    reply = QJsonDocument::fromJson(e.response).object();
    done = true;
  });
  d.waitUntil([&] { return done; }, 15000);
  return reply;
}

// A new account; the client stays a guest without its token.
inline BackendUser signUpUser(AppDriver& d, const QString& name) {
  BackendUser u;
  u.username = uniqueName(QStringLiteral("u"));
  u.name = name;
  bool done = false;
  varnelle::app().parse->createUser({{"username", u.username}, {"password", "secret1"}, {"name", name}},
                                    [&](const varnelle::ResponseEvent& e) {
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

// Stores the user's login on the device, as a sign-in does.
inline void storeLogin(const BackendUser& u, int photoTag = 1, const QJsonObject& settings = {}) {
  QJsonObject login{{"sessionToken", u.token},
                    {"userObjId", u.id},
                    {"username", u.username},
                    {"name", u.name},
                    {"userPhotoTag", photoTag}};
  if (!settings.isEmpty()) login.insert("userSettings", settings);
  varnelle::app().parse->saveUserCredentials(login);
}

}  // namespace testsupport
