#pragma once
// Matches of real users made straight at the development backend: cloud functions called
// over REST with a user's session, as another device of that user would call them.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "app.h"
#include "config.h"
#include "platform/network.h"
#include "support/backendUsers.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/skylet.h"
#include "utilities/utils.h"

namespace testsupport {

inline const QJsonArray kTen{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

inline bool idle() { return platform::network::pendingCount() == 0 && varnelle::app().parse->requestQueue().isEmpty(); }

inline bool settle(AppDriver& d) {
  const bool done = d.waitUntil([] { return idle(); }, 20000);
  d.advance(300);
  return done;
}

// Leaves the screen for home while its request's reply is still held (the busy overlay
// stopped as a push road would leave it), then loses the connection by dropping the server
// that holds it; true once the app has nothing left in flight.
template <class Server>
bool leaveThenLoseTheReply(AppDriver& d, Server& server) {
  varnelle::app().activityIndicator->stop();
  varnelle::utils::gotoMenu();
  d.advance(100);
  server.reset();
  const bool done = d.waitUntil([] { return idle(); }, 5000);
  d.advance(600);
  return done;
}

// The connectivity test asks the backend, so that it holds on a machine without a network.
inline void reachBackend() {
  platform::network::desktop::setConnectivityProbe(
      QStringLiteral("127.0.0.1:%1").arg(varnelle::config::value(QStringLiteral("backend.port")).toInt()));
}

// A cloud function called over REST as the user; the whole reply.
inline QJsonObject cloudReplyAs(AppDriver& d, const BackendUser& u, const QString& function,
                                const QJsonObject& params) {
  return backendRequest(d, "POST", "functions/" + function, params, {{"X-Parse-Session-Token", u.token.toUtf8()}});
}

// A challenge from one user to another; its objectId.
inline QString challenge(AppDriver& d, const BackendUser& from, const BackendUser& to, int chapter = 1,
                         const QString& message = {}) {
  const QJsonObject reply = cloudReplyAs(d, from, "createChallengeMatch",
                                         {{"categoryName", "Vocabulary"},
                                          {"player2Id", to.id},
                                          {"chapterNo", chapter},
                                          {"data", kTen},
                                          {"challengeMsg", message}});
  return reply.value("result").toObject().value("objectId").toString();
}

inline void join(AppDriver& d, const BackendUser& u, const QString& matchId) {
  QVERIFY(cloudReplyAs(d, u, "joinChallengeMatch", {{"matchId", matchId}}).contains("result"));
}
inline void score(AppDriver& d, const BackendUser& u, const QString& matchId, int total) {
  QVERIFY(cloudReplyAs(d, u, "setMyScore", {{"matchId", matchId}, {"matchScore", total}}).contains("result"));
}
// A finished match: `first` challenged `second` and submitted first.
inline QString finished(AppDriver& d, const BackendUser& first, const BackendUser& second, int firstTotal,
                        int secondTotal) {
  const QString id = challenge(d, first, second);
  score(d, first, id, firstTotal);
  join(d, second, id);
  score(d, second, id, secondTotal);
  return id;
}

// The app on its home screen, reaching the backend.
inline void startHome(AppDriver& d) {
  d.start();
  reachBackend();
  QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 15000));
  d.advance(300);
}

}  // namespace testsupport
