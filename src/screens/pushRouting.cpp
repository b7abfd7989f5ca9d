#include "screens/pushRouting.h"

#include <QJsonArray>
#include <QPointer>

#include "app.h"
#include "config.h"
#include "modules/RandomFindingAnimation.h"
#include "modules/matchRecord.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/timer.h"
#include "screenNames.h"
#include "screens/MainMenu.h"
#include "screens/Match.h"
#include "screens/MatchResult.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/cloud.h"
#include "utilities/utils.h"

namespace varnelle::pushRouting {
using namespace platform;

namespace {

constexpr double kPutBackDelayMs = 100;

bool idle() { return !app().activityIndicator || !app().activityIndicator->isPlaying(); }

void busy(const QString& text) {
  if (!app().activityIndicator) return;
  app().activityIndicator->stop();
  app().activityIndicator->play(true, text);
}

void stopBusy() {
  if (app().activityIndicator) app().activityIndicator->stop();
}

// A text field of the payload; empty when it is missing or not a text.
QString textOf(const QVariantMap& map, const QString& key) {
  const QVariant v = map.value(key);
  return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

ResponseEvent failure(const QString& text) {
  ResponseEvent e;
  e.name = QStringLiteral("parseResponse");
  e.requestType = Skylet::ERROR;
  e.error = text;
  e.code = 1;
  return e;
}

// The routing's alerts: titled with the app's name, shown only when idle, and closed by
// the back key as by their last button (the only one, or the second), so that no road is
// left half-way.
void routingAlert(const QString& message, const QStringList& buttons, std::function<void(int index)> onButton = {},
                  const std::optional<QString>& quote = std::nullopt) {
  if (CustomPopUp::isOpen()) {
    print(QStringLiteral("push: an alert is open, \"%1\" is not shown").arg(message));
    return;
  }
  utils::showCustomAlert(
      config::appName(), message, buttons,
      [onButton, message](const utils::AlertEvent& e) {
        print(QStringLiteral("push: \"%1\" answered %2").arg(message).arg(e.index));
        if (onButton) onButton(e.index);
      },
      quote);
  const int backIndex = buttons.size() > 1 ? 2 : 1;
  if (CustomPopUp* shown = CustomPopUp::current())
    shown->onClosedByBackKey = [onButton, backIndex] {
      if (onButton) onButton(backIndex);
    };
}

void countRefresh() {
  if (MainMenu::current()) MainMenu::getMyMatches();
}

// Leads home from any button: the match it stood on is gone.
void cancelledAlert() {
  routingAlert(cancelledText, {QStringLiteral("OK")}, [](int) { utils::gotoMenu(); });
}

void join(const QString& matchId) {
  busy(QStringLiteral("Preparing quiz"));
  cloud::joinChallengeMatch(matchId, [](const ResponseEvent& e) {
    stopBusy();
    if (e.failed()) {
      utils::showOffLineAndReqTimeOut(e);
      return;
    }
    QString why;
    const auto record = joinedRecord(cloud::result(e), &why);
    if (!record) {
      utils::showOffLineAndReqTimeOut(failure(QStringLiteral("the joined match is refused: %1").arg(why)));
      return;
    }
    // A match opened meanwhile by another road stays the only one.
    if (composer::getSceneName(QStringLiteral("current")) == screens::match) {
      print(QStringLiteral("push: a match is played already; the joined match is not opened"));
      return;
    }
    const int chapter = *matchRecord::chapterOf(record->value(QLatin1String("matchChapterNo")));
    if (utils::isChapterPresentAlert(chapter)) {
      utils::goForward(screens::match, record->toVariantMap());
      return;
    }
    // Without its lesson the match goes back among the waiting ones.
    const QString id = record->value(QLatin1String("objectId")).toString();
    busy(QStringLiteral("Loading"));
    timer::after(kPutBackDelayMs, [id] {
      auto done = [](const ResponseEvent& r) {
        if (r.failed()) print(QStringLiteral("push: the match was not put back to waiting: %1").arg(*r.error));
        stopBusy();
        countRefresh();
      };
      if (id.isEmpty()) {
        done(failure(QStringLiteral("the joined match names no objectId")));
        return;
      }
      matchRecord::putBackToWaiting(id, done);
    });
  });
}

// The play question of rules 6 to 8: the first button joins, the second refreshes the
// counts when the home screen is current at that moment.
void playQuestion(const QString& text, const QString& play, const QString& later, const QString& matchId,
                  const std::optional<QString>& quote = std::nullopt) {
  routingAlert(
      text, {play, later},
      [matchId](int index) {
        if (index == 1) {
          if (matchId.isEmpty())
            print(QStringLiteral("push: the notification names no match to join"));
          else
            join(matchId);
        } else if (MainMenu::current()) {
          MainMenu::getMyMatches();
        }
      },
      quote);
}

void refetch(const QString& matchId) {
  busy(QStringLiteral("Fetching Result"));
  cloud::getMatch(matchId, [matchId](const ResponseEvent& e) {
    stopBusy();
    if (e.failed()) {
      utils::showOffLineAndReqTimeOut(e);
      return;
    }
    // Only the result screen of this match is built anew; one left meanwhile stays left.
    const MatchResult* shown = MatchResult::current();
    if (!shown || shown->currentMatchId != matchId || shown->isSearching()) {
      print(QStringLiteral("push: the result screen of the match has gone; the fresh record is dropped"));
      return;
    }
    const auto record = matchRecord::fromResult(cloud::result(e));
    if (!record || record->value(QLatin1String("objectId")).toString() != matchId) {
      utils::showOffLineAndReqTimeOut(failure(QStringLiteral("the fetched match is not the one shown")));
      return;
    }
    busy(QStringLiteral("Fetching Result"));
    composer::Options o;
    o.effect = Effect::None;
    o.time = 0;
    o.params = {{QStringLiteral("result"), record->toVariantMap()},
                {QStringLiteral("sceneName"), QString(screens::matchResult)}};
    composer::gotoScene(screens::dummy, o);
  });
}

}  // namespace

std::optional<QJsonObject> joinedRecord(const QJsonValue& result, QString* error) {
  auto refuse = [error](const QString& why) -> std::optional<QJsonObject> {
    if (error) *error = why;
    return std::nullopt;
  };
  QJsonValue one = result;
  if (result.isArray()) {
    const QJsonArray list = result.toArray();
    if (list.size() != 1) return refuse(QStringLiteral("a list of %1 records").arg(list.size()));
    one = list.first();
  }
  const auto record = matchRecord::fromResult(one);
  if (!record) return refuse(QStringLiteral("no match record"));
  if (!matchRecord::chapterOf(record->value(QLatin1String("matchChapterNo"))))
    return refuse(QStringLiteral("no chapter"));
  return record;
}

void notificationListener(const QVariantMap& payload) {
  if (payload.value(QStringLiteral("debug")).toBool()) {
    // Like every alert of the routing, shown only when idle: the busy overlay would lie
    // over it, and its road's own alert would find the one dialog taken.
    if (idle())
      routingAlert(debugText, {QStringLiteral("OK")});
    else
      print(QStringLiteral("push: busy, the test notification is not shown"));
    return;
  }
  const QVariant customValue = payload.value(QStringLiteral("custom"));
  if (!customValue.isValid() || customValue.isNull()) return;
  if (customValue.typeId() != QMetaType::QVariantMap) {
    print(QStringLiteral("push: a notification whose custom record is not a record is dropped"));
    return;
  }
  const QVariantMap custom = customValue.toMap();
  const QString condition = textOf(custom, QStringLiteral("condition"));
  const QString matchId = textOf(custom, QStringLiteral("matchId"));
  const QString text = textOf(payload, QStringLiteral("alert"));
  print(QStringLiteral("push: \"%1\" for match %2 (%3, %4)")
            .arg(condition, matchId.isEmpty() ? QStringLiteral("-") : matchId,
                 custom.value(QStringLiteral("categoryName")).toString(),
                 custom.value(QStringLiteral("code")).toString()));

  // Rule 1: the home screen's running search takes nothing but the news of its match.
  if (const MainMenu* home = MainMenu::current();
      home && home->animator && home->animator->isFindingAnimPlaying() && condition != QLatin1String("MatchJoined"))
    return;
  // Rule 2: during a match only its cancellation acts.
  if (Match* playing = Match::current()) {
    if (condition == QLatin1String("MatchRejected") && !matchId.isEmpty() && matchId == playing->currentMatchId &&
        idle()) {
      playing->pause();
      cancelledAlert();
    }
    return;
  }
  // Rule 3: an idle result screen takes only the news of the match it shows.
  if (const MatchResult* shown = MatchResult::current(); shown && idle()) {
    if (matchId.isEmpty() || matchId != shown->currentMatchId) return;
    if (condition == QLatin1String("MatchRejected")) {
      cancelledAlert();
    } else if (condition == QLatin1String("MatchCompleted") || condition == QLatin1String("message") ||
               condition == QLatin1String("MatchScore")) {
      // A rebuild would end the screen's own search.
      if (shown->isSearching())
        print(QStringLiteral("push: the result screen's search runs; the match is not fetched again"));
      else
        refetch(matchId);
    }
    return;
  }
  // Rule 9 acts busy or not.
  if (condition == QLatin1String("MatchJoined")) {
    if (matchId.isEmpty())
      print(QStringLiteral("push: \"MatchJoined\" without a match is dropped"));
    else
      MainMenu::removeTimerAndGotoMatchScene(matchId, text);
    return;
  }
  // The other rules act only when idle; their notifications are lost otherwise.
  if (!idle()) return;
  if (condition == QLatin1String("PandingGame")) {
    countRefresh();
    routingAlert(text, {QStringLiteral("OK")});
  } else if (condition == QLatin1String("friend")) {
    routingAlert(text, {QStringLiteral("OK")});
  } else if (condition == QLatin1String("MatchScore")) {
    playQuestion(text + QStringLiteral(". Do you want to play now or later?"), QStringLiteral("PLAY"),
                 QStringLiteral("LATER"), matchId);
  } else if (condition == QLatin1String("ChallengeJoined")) {
    playQuestion(text + QStringLiteral(". Do you want to play now or later?"), QStringLiteral("Play Now"),
                 QStringLiteral("Play Later"), matchId);
  } else if (condition == QLatin1String("ChallengeCreated")) {
    const QVariant message = custom.value(QStringLiteral("matchMessage"));
    const QString challenge =
        message.typeId() == QMetaType::QVariantMap ? textOf(message.toMap(), QStringLiteral("challenge")) : QString();
    playQuestion(text + QStringLiteral(", do you want to play now or later?"), QStringLiteral("Play Now"),
                 QStringLiteral("Play Later"), matchId, challenge);
  } else if (condition == QLatin1String("MatchCompleted")) {
    routingAlert(text, {QStringLiteral("OK")});
    countRefresh();
  } else {
    print(QStringLiteral("push: no rule for the condition \"%1\"").arg(condition));
  }
}

}  // namespace varnelle::pushRouting
