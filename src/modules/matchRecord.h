#pragma once
// A match as the backend keeps it (class `Match`) and as the app reads it: the player key
// that names the user's side, the states the app derives from the fields, and the checks a
// record passes before a screen plays it. A record comes from a cloud-function reply or
// from the results query; every value in it is outside input.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

#include "utilities/skylet.h"

namespace varnelle::matchRecord {

inline const QString className = QStringLiteral("Match");

// The record of a reply's `result`: an object with at least one field. A list, an empty
// object or any other value is none.
std::optional<QJsonObject> fromResult(const QJsonValue& result);

// The user's own key ("player1" or "player2") and the opponent's: the user is player2
// exactly when the record's player2 is the signed-in user.
QString ownKey(const QJsonObject& record);
QString opponentKey(const QJsonObject& record);
bool hasPlayers(const QJsonObject& record);
// The opponent's user record; empty when there is none.
QJsonObject opponent(const QJsonObject& record);
// The opponent's display name; "Opponent Name" when the record has none or an empty one.
QString opponentName(const QJsonObject& record);
// A player's display name, else the user name, else the fallback.
QString displayName(const QJsonObject& user, const QString& fallback);

// A score field: a number, or a text of digits ("0" after a forfeit); none while the
// player has not submitted.
std::optional<double> score(const QJsonObject& record, const QString& key);

enum class State { Over, Waiting, Running };
State state(const QJsonObject& record);
// Over: the text "false" and the boolean false both end a match.
bool isOver(const QJsonObject& record);
// Waiting: anything but the boolean false (also absent).
bool isWaiting(const QJsonObject& record);
enum class Outcome { Win, Loss, Tie };
Outcome outcome(const QJsonObject& record);
// Running matches: the user has submitted and waits for the opponent.
bool isTheirTurn(const QJsonObject& record);
// Waiting matches: the user is the challenged friend.
bool isReceivedChallenge(const QJsonObject& record);

// The chat message of a player (the key's `…Message` in `matchMessage`): its text and the
// seconds of its `time.iso`; none when the player has sent none.
struct Message {
  QString text;
  std::optional<qint64> time;
};
std::optional<Message> message(const QJsonObject& record, const QString& key);
QString challengeText(const QJsonObject& record);

// What the match screen plays: the chapter and the ten positions, checked.
struct Play {
  QString matchId;  // empty for a record without `objectId`: its score is never sent
  int chapter = 1;
  QList<int> positions;
};
// Refuses (with the reason in `error`) a `matchChapterNo` that is not a whole number from
// 1 to 300, or a `matchData` that is not ten distinct whole positions within the chapter.
// A record without a chapter plays chapter 1; one without positions plays ten drawn now.
std::optional<Play> playOf(const QJsonObject& record, QString* error = nullptr);
// A whole number from 1 to 300 in a JSON value; none otherwise.
std::optional<int> chapterOf(const QJsonValue& value);

// The results list: the user's finished matches whose result names the user's display
// name, seen or not, with both players, newest first.
int queryResults(ResponseCallback callback);
// Its query: the marker, and the user as one of the players, since a display name is not
// unique and the marker alone would also select other people's matches.
QJsonObject resultsQuery();
// The two fields the app writes: the result seen, and a joined challenge put back.
int markResultViewed(const QString& matchId, ResponseCallback callback = {});
int putBackToWaiting(const QString& matchId, ResponseCallback callback = {});

}  // namespace varnelle::matchRecord
