/*
 * Derives a match's side, state, outcome, messages and playable words from its JSON record, and
 * sends the requests that list and update matches. The readers keep nothing between calls and
 * change no record. Whatever depends on whose side is whose goes through ownKey, so opponent,
 * outcome and the turn tests agree on which player is the user. The requests go through the app's
 * parse object and hand their replies to callbacks.
 */
#include "modules/matchRecord.h"

#include <QSet>

#include <cmath>

#include "app.h"
#include "platform/log.h"
#include "utilities/utilsData.h"
#include "utilities/wordNumbering.h"

namespace varnelle::matchRecord {
using namespace platform;

namespace {
// A JSON number that is a whole number in [low, high].
std::optional<int> wholeIn(const QJsonValue& v, int low, int high) {
  // A number sent as text, such as "5", is refused here and not converted.
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // The range is tested before the cast because converting a double that does not fit an int is
  // undefined. 3.0 passes, 3.5 fails against its floor of 3.
  if (!std::isfinite(d) || d != std::floor(d) || d < low || d > high) return std::nullopt;
  return int(d);
}
}  // namespace

std::optional<QJsonObject> fromResult(const QJsonValue& result) {
  if (!result.isObject() || result.toObject().isEmpty()) return std::nullopt;
  return result.toObject();
}

QString ownKey(const QJsonObject& record) {
  return utils::getOpponentName(
             record.value(QLatin1String("player2")).toObject().value(QLatin1String("objectId")).toString())
      .second;
}

QString opponentKey(const QJsonObject& record) {
  // Anything but "player2" from ownKey makes the opponent "player2", so the two keys never
  // coincide.
  return ownKey(record) == QLatin1String("player2") ? QStringLiteral("player1") : QStringLiteral("player2");
}

bool hasPlayers(const QJsonObject& record) {
  // Tests only that both are objects; a player object without a name still passes.
  return record.value(QLatin1String("player1")).isObject() && record.value(QLatin1String("player2")).isObject();
}

QJsonObject opponent(const QJsonObject& record) { return record.value(opponentKey(record)).toObject(); }

QString opponentName(const QJsonObject& record) {
  // A missing or non-object player reads as an empty object, so it too ends at the placeholder.
  const QString name = opponent(record).value(QLatin1String("name")).toString();
  return name.isEmpty() ? QStringLiteral("Opponent Name") : name;
}

QString displayName(const QJsonObject& user, const QString& fallback) {
  for (const char* field : {"name", "username"}) {
    const QString s = user.value(QLatin1String(field)).toString();
    if (!s.isEmpty()) return s;
  }
  return fallback;
}

std::optional<double> score(const QJsonObject& record, const QString& key) {
  // The key is a prefix: "player1" reads the field "player1Score".
  const QJsonValue v = record.value(key + QStringLiteral("Score"));
  if (v.isDouble()) return v.toDouble();
  if (v.isString()) {
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    // Text that does not parse, the empty text included, counts as a score of 0 and not as none,
    // so that player still counts as having submitted.
    return ok ? d : 0.0;
  }
  return std::nullopt;
}

bool isOver(const QJsonObject& record) {
  const QJsonValue v = record.value(QLatin1String("isCurrent"));
  // An absent or null field leaves the match not over.
  return (v.isBool() && !v.toBool()) || (v.isString() && v.toString() == QLatin1String("false"));
}

bool isWaiting(const QJsonObject& record) {
  const QJsonValue v = record.value(QLatin1String("isWaiting"));
  // Unlike `isCurrent`, the text "false" does not count as false here: such a match still waits.
  return !(v.isBool() && !v.toBool());
}

State state(const QJsonObject& record) {
  // Over must be tested first: a finished match without `isWaiting` would otherwise read as
  // Waiting.
  if (isOver(record)) return State::Over;
  return isWaiting(record) ? State::Waiting : State::Running;
}

Outcome outcome(const QJsonObject& record) {
  // The status is compared with the player keys: "player1" is a win for player1 and a loss for
  // player2. Any other value, also an absent one, gives Tie, so the result means little before the
  // match is over.
  const QString status = record.value(QLatin1String("gameStatus")).toString();
  if (status == ownKey(record)) return Outcome::Win;
  if (status == opponentKey(record)) return Outcome::Loss;
  return Outcome::Tie;
}

bool isTheirTurn(const QJsonObject& record) {
  // Presence counts, not the value: a submitted score of 0 also makes it the opponent's turn.
  return state(record) == State::Running && score(record, ownKey(record)).has_value();
}

bool isReceivedChallenge(const QJsonObject& record) {
  return state(record) == State::Waiting && ownKey(record) == QLatin1String("player2");
}

std::optional<Message> message(const QJsonObject& record, const QString& key) {
  const QJsonValue v = record.value(QLatin1String("matchMessage")).toObject().value(key + QStringLiteral("Message"));
  if (!v.isObject()) return std::nullopt;
  Message m;
  m.text = v.toObject().value(QLatin1String("text")).toString();
  m.time =
      utils::makeTimeStamp(v.toObject().value(QLatin1String("time")).toObject().value(QLatin1String("iso")).toString());
  return m;
}

QString challengeText(const QJsonObject& record) {
  return record.value(QLatin1String("matchMessage")).toObject().value(QLatin1String("challenge")).toString();
}

std::optional<int> chapterOf(const QJsonValue& value) { return wholeIn(value, 1, words::kChapters); }

std::optional<Play> playOf(const QJsonObject& record, QString* error) {
  // Each refusal leaves through here; `error` may be null and stays untouched when the record is
  // accepted.
  auto refuse = [&](const QString& why) -> std::optional<Play> {
    if (error) *error = why;
    return std::nullopt;
  };
  Play p;
  p.matchId = record.value(QLatin1String("objectId")).toString();
  const QJsonValue chapter = record.value(QLatin1String("matchChapterNo"));
  // Absent and null keep the default chapter of Play; any other value must pass the check, so the
  // text "7" is refused.
  if (!chapter.isUndefined() && !chapter.isNull()) {
    const auto c = chapterOf(chapter);
    if (!c) return refuse(QStringLiteral("the match's chapter is not one of 1 to 300"));
    p.chapter = *c;
  }
  // The upper bound for positions comes from the chapter, so the chapter has to be settled first.
  const int size = words::wordsInChapter(p.chapter);
  const QJsonValue data = record.value(QLatin1String("matchData"));
  if (data.isUndefined() || data.isNull()) {
    // The drawn positions are not stored in the record, so a later call draws anew; keep the Play
    // to keep its words.
    p.positions = utils::generateRandomTableofTenValues(p.chapter);
    return p;
  }
  const QJsonArray list = data.toArray();
  if (!data.isArray() || list.size() != 10) return refuse(QStringLiteral("the match's words are not ten positions"));
  QSet<int> seen;
  for (const QJsonValue& v : list) {
    const auto w = wholeIn(v, 1, size);
    // `w` is tested before it is dereferenced. A list starting 4, 9, 4 is refused at its third
    // entry.
    if (!w || seen.contains(*w))
      return refuse(QStringLiteral("the match's words are not ten different positions of its chapter"));
    seen.insert(*w);
    p.positions << *w;
  }
  return p;
}

QJsonObject resultsQuery() {
  // For the name "Ann" the query accepts "Ann" and "Annviewed", so a seen result stays listed. The
  // suffix must match the one markResultViewed writes.
  const QString name = app().parse->getName();
  QJsonObject where{{QStringLiteral("needToViewResult"),
                     QJsonObject{{QStringLiteral("$in"), QJsonArray{name, name + QStringLiteral("viewed")}}}}};
  const QJsonObject me{{QStringLiteral("__type"), QStringLiteral("Pointer")},
                       {QStringLiteral("className"), QStringLiteral("_User")},
                       {QStringLiteral("objectId"), app().parse->getUserId()}};
  where.insert(QStringLiteral("$or"),
               QJsonArray{QJsonObject{{QStringLiteral("player1"), me}}, QJsonObject{{QStringLiteral("player2"), me}}});
  // `include` asks for the full player objects in place of bare pointers; opponentName needs their
  // fields.
  return {{QStringLiteral("where"), where},
          {QStringLiteral("include"), QStringLiteral("player1,player2")},
          {QStringLiteral("order"), QStringLiteral("-updatedAt")}};
}

int queryResults(ResponseCallback callback) {
  return app().parse->getObjects(className, resultsQuery(), std::move(callback));
}

namespace {
int update(const QString& matchId, const QJsonObject& fields, ResponseCallback callback) {
  // Without a callback a failure is only logged. A given callback replaces that logging and has to
  // handle failures itself. The id is captured by value because the reply can come after this
  // function has returned.
  if (!callback) {
    callback = [matchId](const ResponseEvent& e) {
      if (e.failed()) print(QStringLiteral("match %1 was not updated: %2").arg(matchId, *e.error));
    };
  }
  return app().parse->updateObject(className, matchId, fields, std::move(callback));
}
}  // namespace

int markResultViewed(const QString& matchId, ResponseCallback callback) {
  // The marker is built from the name and not from the stored value, so marking twice does not
  // double the suffix.
  return update(matchId, {{QStringLiteral("needToViewResult"), app().parse->getName() + QStringLiteral("viewed")}},
                std::move(callback));
}

int putBackToWaiting(const QString& matchId, ResponseCallback callback) {
  // The boolean true makes state() return Waiting again, unless the match is over.
  return update(matchId, {{QStringLiteral("isWaiting"), true}}, std::move(callback));
}

}  // namespace varnelle::matchRecord
