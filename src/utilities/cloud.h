#pragma once
// The backend's cloud functions as the app calls them: one small function per cloud
// function, which builds its parameters as the backend expects them and sends them through
// the backend client's `run`. Each returns the request id; the callback gets the response
// event, whose `response` holds the function's answer under `result`.
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "utilities/skylet.h"

namespace varnelle::cloud {

// The lists that are read page by page ask for 10 records, then 10 more for each further page.
inline constexpr int pageSize = 10;
inline int nextPage(int numberOfRecords) { return numberOfRecords + pageSize; }
// The one category of the matches.
inline const QString vocabulary = QStringLiteral("Vocabulary");

// The account.
// `installationId`: the device's installation, "" when it has none.
int signOutUser(const QString& installationId, ResponseCallback callback);

// Friends.
int searchUser(const QString& searchQuery, ResponseCallback callback);
int addFriend(const QString& friendId, ResponseCallback callback);
int deleteFriend(const QString& friendId, ResponseCallback callback);
int getMyFriends(ResponseCallback callback);

// The match lists and counts.
int getNotificationCounts(ResponseCallback callback);
int getChallengeReceived(int numberOfRecords, ResponseCallback callback);
int getTheirTurn(int numberOfRecords, ResponseCallback callback);
int getHistoryMatches(int numberOfRecords, ResponseCallback callback);

// One match.
int getMatch(const QString& matchId, ResponseCallback callback);
int rejectMatch(const QString& matchId, ResponseCallback callback);
// The home game list also sends how many matches it holds (`tMatches`).
int rejectMatch(const QString& matchId, int tMatches, ResponseCallback callback);
int joinChallengeMatch(const QString& matchId, ResponseCallback callback);
// A random opponent: `chapterNo` the absolute chapter, `data` its ten word positions.
int joinRandomNewGame(int chapterNo, const QList<int>& data, ResponseCallback callback);
// `isCancel`: the user ended the search; false when its countdown ran out.
int matchOrDelete(const QString& matchId, bool isCancel, ResponseCallback callback);

struct Challenge {
  std::optional<QString> player2Id;    // the challenged app user
  std::optional<QString> player2FbId;  // the challenged social-network friend
  QString challengeMsg;                // "" when none
  int chapterNo = 0;
  QList<int> data;
  QString categoryName = vocabulary;
};
// A failure with this text: the social-network friend is not an app user.
inline const QString facebookUserNotFound = QStringLiteral("requested facebook uesr is not Find, Please try again.");
int createChallengeMatch(const Challenge& challenge, ResponseCallback callback);

// The player's total of a played match.
int setMyScore(const QString& matchId, int matchScore, ResponseCallback callback);
// A joined match given up: its score goes as the text "0".
int forfeitMatch(const QString& matchId, ResponseCallback callback);

// The chat message of a match; without a callback the reply is only logged.
int sendMessage(const QString& matchId, const QString& message, ResponseCallback callback = {});

// The function's answer in a success event: the `result` of its reply.
QJsonValue result(const ResponseEvent& event);

}  // namespace varnelle::cloud
