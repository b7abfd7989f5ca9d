#pragma once
// One HTTP request through the engine's network layer, waited for on the event loop: for
// tests that talk to a server beside the code under test (set up a user, send a push).
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "config.h"
#include "platform/network.h"
#include "support/driver.h"

namespace testsupport {

struct HttpReply {
  int status = 0;  // 0: no reply within the wait; -1: no connection
  QByteArray body;
  QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

inline HttpReply httpRequest(const QString& method, const QString& url,
                             const QList<QPair<QByteArray, QByteArray>>& headers = {}, const QJsonObject& body = {},
                             int waitMs = 20000) {
  platform::network::Request r;
  r.method = method;
  r.url = url;
  r.headers = headers;
  if (!body.isEmpty()) {
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
  }
  auto reply = std::make_shared<HttpReply>();
  auto ended = std::make_shared<bool>(false);
  const int id = platform::network::request(r, [reply, ended](const platform::network::Event& e) {
    if (e.phase != QLatin1String("ended")) return;
    reply->status = e.status;
    reply->body = e.response;
    *ended = true;
  });
  if (!QTest::qWaitFor([ended] { return *ended; }, waitMs)) platform::network::cancel(id);
  return *reply;
}

// The headers of a backend request as the master (the key the servers' start wrote).
inline QList<QPair<QByteArray, QByteArray>> masterHeaders() {
  return {{"X-Parse-Application-Id", varnelle::config::applicationId().toUtf8()},
          {"X-Parse-REST-API-Key", varnelle::config::restApiKey().toUtf8()},
          {"X-Parse-Master-Key", runFile(QStringLiteral("master.key")).trimmed()}};
}

}  // namespace testsupport
