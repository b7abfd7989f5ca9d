/*
 * Turns typed arguments into the JSON parameters of the backend's functions and passes them to the
 * backend client `app().parse`, which must exist before any call here. Requests of the same shape
 * share a helper, and these helpers end in `call`; the chat message takes the client's own
 * `sendMessage` instead. The callback is moved down the chain and the request id comes back up it.
 * Nothing is checked on the way, so empty ids and lists are sent as they are. When the reply
 * arrives, `result` takes the answer out of the event.
 */
#include "utilities/cloud.h"

#include <QJsonArray>

#include "app.h"

namespace varnelle::cloud {

namespace {

int call(const QString& name, const QJsonObject& params, ResponseCallback callback) {
  return app().parse->run(name, params, std::move(callback));
}

// Order and duplicates are kept, so {4, 9, 4} becomes [4, 9, 4]; an empty list becomes an empty
// array, not a missing key.
QJsonArray positions(const QList<int>& data) {
  QJsonArray out;
  for (int p : data) out.append(p);
  return out;
}

int withMatch(const QString& name, const QString& matchId, ResponseCallback callback) {
  return call(name, {{QStringLiteral("matchId"), matchId}}, std::move(callback));
}

// The request carries no offset, just a record count: after 10, the next one made with `nextPage`
// asks for 20.
int page(const QString& name, int numberOfRecords, ResponseCallback callback) {
  return call(name, {{QStringLiteral("numberOfRecords"), numberOfRecords}}, std::move(callback));
}

int withFriend(const QString& name, const QString& friendId, ResponseCallback callback) {
  return call(name, {{QStringLiteral("friendId"), friendId}}, std::move(callback));
}

}  // namespace

int signOutUser(const QString& installationId, ResponseCallback callback) {
  return call(QStringLiteral("signOutUser"), {{QStringLiteral("installationId"), installationId}}, std::move(callback));
}

int searchUser(const QString& searchQuery, ResponseCallback callback) {
  return call(QStringLiteral("searchUser"), {{QStringLiteral("searchQuery"), searchQuery}}, std::move(callback));
}

int addFriend(const QString& friendId, ResponseCallback callback) {
  return withFriend(QStringLiteral("addFriend"), friendId, std::move(callback));
}

int deleteFriend(const QString& friendId, ResponseCallback callback) {
  return withFriend(QStringLiteral("deleteFriend"), friendId, std::move(callback));
}

// The count goes under `numberOfUser`, not `numberOfRecords`, so `page` cannot serve here. It is
// fixed at `pageSize`, with no way to ask for more.
int getMyFriends(ResponseCallback callback) {
  return call(QStringLiteral("getMyFriends"), {{QStringLiteral("numberOfUser"), pageSize}}, std::move(callback));
}

int getNotificationCounts(ResponseCallback callback) {
  // The keys are plain text that nothing on this side checks, so a changed spelling would still
  // compile and merely send another request.
  const QJsonObject params{{QStringLiteral("results"), true},
                           {QStringLiteral("challengeRecevied"), true},
                           {QStringLiteral("theirTurn"), true}};
  return call(QStringLiteral("getNotificationCounts"), params, std::move(callback));
}

int getChallengeReceived(int numberOfRecords, ResponseCallback callback) {
  return page(QStringLiteral("getChallengeReceived"), numberOfRecords, std::move(callback));
}

int getTheirTurn(int numberOfRecords, ResponseCallback callback) {
  return page(QStringLiteral("getTheirTurn"), numberOfRecords, std::move(callback));
}

int getHistoryMatches(int numberOfRecords, ResponseCallback callback) {
  return page(QStringLiteral("getHistoryMatches"), numberOfRecords, std::move(callback));
}

int getMatch(const QString& matchId, ResponseCallback callback) {
  return withMatch(QStringLiteral("getMatch"), matchId, std::move(callback));
}

int rejectMatch(const QString& matchId, ResponseCallback callback) {
  return withMatch(QStringLiteral("rejectMatch"), matchId, std::move(callback));
}

// Same cloud function as the shorter overload, which leaves `tMatches` out altogether instead of
// sending 0.
int rejectMatch(const QString& matchId, int tMatches, ResponseCallback callback) {
  return call(QStringLiteral("rejectMatch"),
              {{QStringLiteral("matchId"), matchId}, {QStringLiteral("tMatches"), tMatches}}, std::move(callback));
}

int joinChallengeMatch(const QString& matchId, ResponseCallback callback) {
  return withMatch(QStringLiteral("joinChallengeMatch"), matchId, std::move(callback));
}

int joinRandomNewGame(int chapterNo, const QList<int>& data, ResponseCallback callback) {
  const QJsonObject params{{QStringLiteral("categoryName"), vocabulary},
                           {QStringLiteral("chapterNo"), chapterNo},
                           {QStringLiteral("data"), positions(data)}};
  return call(QStringLiteral("joinRandomNewGame"), params, std::move(callback));
}

int matchOrDelete(const QString& matchId, bool isCancel, ResponseCallback callback) {
  const QJsonObject params{{QStringLiteral("matchId"), matchId}, {QStringLiteral("isCancel"), isCancel}};
  return call(QStringLiteral("matchOrDelete"), params, std::move(callback));
}

int createChallengeMatch(const Challenge& challenge, ResponseCallback callback) {
  QJsonObject params{{QStringLiteral("categoryName"), challenge.categoryName},
                     {QStringLiteral("challengeMsg"), challenge.challengeMsg},
                     {QStringLiteral("chapterNo"), challenge.chapterNo},
                     {QStringLiteral("data"), positions(challenge.data)}};
  // A player key is sent only when its optional is set. One that is set to "" still goes out, and
  // with both set both are sent; choosing one of them is the caller's task.
  if (challenge.player2Id) params.insert(QStringLiteral("player2Id"), *challenge.player2Id);
  if (challenge.player2FbId) params.insert(QStringLiteral("player2FbId"), *challenge.player2FbId);
  return call(QStringLiteral("createChallengeMatch"), params, std::move(callback));
}

int setMyScore(const QString& matchId, int matchScore, ResponseCallback callback) {
  const QJsonObject params{{QStringLiteral("matchId"), matchId}, {QStringLiteral("matchScore"), matchScore}};
  return call(QStringLiteral("setMyScore"), params, std::move(callback));
}

// Uses the same cloud function as `setMyScore`, but the type of the score differs: `setMyScore(id,
// 0)` sends the number 0, this sends a string.
int forfeitMatch(const QString& matchId, ResponseCallback callback) {
  const QJsonObject params{{QStringLiteral("matchId"), matchId}, {QStringLiteral("matchScore"), QStringLiteral("0")}};
  return call(QStringLiteral("setMyScore"), params, std::move(callback));
}

int sendMessage(const QString& matchId, const QString& message, ResponseCallback callback) {
  return app().parse->sendMessage(matchId, message, std::move(callback));
}

// Undefined stands for a failed event, and also for a reply that is no object or has no `result`,
// since `toObject` then gives an empty object. A `result` that is JSON null comes back as null, so
// the two can be told apart.
QJsonValue result(const ResponseEvent& event) {
  if (event.failed()) return QJsonValue(QJsonValue::Undefined);
  return event.response.toObject().value(QStringLiteral("result"));
}

}  // namespace varnelle::cloud
