// The push routing: every condition on the screen it is meant for, delivered for real —
// the backend's cloud code sends it when the other user acts (or, for payloads the backend
// never sends, the test-only cloud function testPush) and it comes through the push relay.
// Payloads with missing or odd fields, a burst of pushes, the launch payload, and the join
// replies the backend would never give (from a server of the test's own).
#include <QtTest>

#include <QJsonArray>
#include <optional>

#include "app.h"
#include "config.h"
#include "modules/RandomFindingAnimation.h"
#include "modules/match.h"
#include "platform/composer.h"
#include "platform/push.h"
#include "screens/MainMenu.h"
#include "screens/Match.h"
#include "screens/MatchResult.h"
#include "screens/pushRouting.h"
#include "support/backendUsers.h"
#include "support/driver.h"
#include "support/localServer.h"
#include "support/pushStandIn.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/updateData.h"
#include "utilities/utilsData.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::CustomPopUp;
using varnelle::MatchResult;
namespace routing = varnelle::pushRouting;

namespace {

// The word list sent as "data" with the challenges and random games made here.
const QJsonArray kWords{3, 1, 4, 15, 9, 2, 6, 5, 13, 25};

// Empty when there is no overlay, when it is stopped or when it has no text, so the tests use an
// empty result to mean "not busy".
QString busyText() {
  auto* b = app().activityIndicator.data();
  return b && b->isPlaying() && b->text() ? b->text()->text() : QString();
}

// Counts the notifications that reach the app, whatever the routing makes of them.
struct Arrivals {
  // Tests that expect nothing to happen wait on this count first. Without it they would pass
  // simply because the push had not come yet. The listener holds a pointer to this object, so the
  // object must stay where it is until the destructor has removed the listener.
  Arrivals() {
    id = push::addListener([this](const push::Event& e) {
      if (e.type == push::EventType::Remote) ++count;
    });
  }
  ~Arrivals() { push::removeListener(id); }
  int id = 0;
  int count = 0;
};

// Two accounts; the app is signed in as `me` and gets its pushes.
struct Players {
  BackendUser me, other;
};

// The accounts are made first, then the app signs in as `me` and is bound to that user's pushes,
// and only then is the relay waited for. Actions that send a push belong after this call. It
// returns a value, so it cannot use QVERIFY; a missing connection gives a warning here and shows
// up as a failed wait in the test.
Players startBound(AppDriver& d) {
  d.start();
  d.waitUntil([&] { return d.currentScene() == "MainMenu"; });
  d.advance(300);
  Players p{newBackendUser(d, "Ayesha Rahman", "route"), newBackendUser(d, "Bilal Khan", "route")};
  signInAs(p.me);
  bindToThisApp(d, p.me);
  if (!d.waitUntil([] { return push::standIn::connected(); }, 20000)) qWarning("no connection to the relay");
  d.advance(600);  // past the home screen's first count request
  return p;
}

// Sends a payload the backend itself would never send, through the relay.
void testPush(AppDriver& d, const BackendUser& to, const QJsonObject& data) {
  asMaster(d, "POST", "functions/testPush", QJsonObject{{"userId", to.id}, {"data", data}});
}

// Marked nodiscard so that callers wrap it in QVERIFY; a dropped result would hide an alert that
// never came. The extra 300 lets the alert settle before it is read or answered.
[[nodiscard]] bool alertComes(AppDriver& d) {
  if (!d.waitUntil([] { return CustomPopUp::isOpen(); }, 20000)) return false;
  d.advance(300);
  return true;
}

// Returns the id of the new match. If the reply is a text and not a record, as for a reminder,
// toObject() gives an empty object and the id is empty.
QString challengeTo(AppDriver& d, const BackendUser& from, const BackendUser& to, const QString& message = {}) {
  return cloudAs(d, from, "createChallengeMatch",
                 {{"categoryName", "Vocabulary"},
                  {"player2Id", to.id},
                  {"challengeMsg", message},
                  {"chapterNo", 1},
                  {"data", kWords}})
      .toObject()
      .value("objectId")
      .toString();
}

QString quoteOfAlert() {
  CustomPopUp* p = openAlert();
  return p && p->quoteText ? p->quoteText->text() : QStringLiteral("<none>");
}

}  // namespace

// Most tests have a second account act on the backend and then look at the alert, the overlay and
// the scene in the app. Others deliver a payload straight to the app, or answer its requests from
// a local server.
class PushRoutingTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after each test and data row and puts back an empty builder, so none carries over to the
  // next.
  void cleanup() { varnelle::RandomFindingAnimation::setBuilder({}); }

  // --- Test payloads, no payload, odd payloads ----------------------------------------

  void debugPayloadOnlyAlerts() {
    AppDriver d;
    const Players p = startBound(d);
    // The payload also holds a "friend" condition, which would give an alert with the text "x".
    // The fixed text expected below shows that "debug" is looked at first.
    testPush(d, p.me, {{"alert", "x"}, {"debug", true}, {"custom", QJsonObject{{"condition", "friend"}}}});
    QVERIFY(alertComes(d));
    QCOMPARE(alertText(), QString("Varnelle / It is code generated Notification"));
    QVERIFY(answerAlert(d, 1));
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  void oddPayloadsAreDropped_data() {
    // Every row has a normal "alert" text, so it is the odd "custom" part that keeps the alert
    // away.
    QTest::addColumn<QJsonObject>("data");
    QTest::newRow("no custom") << QJsonObject{{"alert", "Hello"}};
    QTest::newRow("custom is a text") << QJsonObject{{"alert", "Hello"}, {"custom", "friend"}};
    QTest::newRow("condition is a number")
        << QJsonObject{{"alert", "Hello"}, {"custom", QJsonObject{{"condition", 5}}}};
    QTest::newRow("an unknown condition")
        << QJsonObject{{"alert", "Hello"}, {"custom", QJsonObject{{"condition", "MatchWon"}, {"matchId", "abc"}}}};
    QTest::newRow("MatchJoined without a match")
        << QJsonObject{{"alert", "Hello"}, {"custom", QJsonObject{{"condition", "MatchJoined"}}}};
    // The id has to be a text: 42 is not converted, and the push is dropped just as if the id were
    // missing.
    QTest::newRow("MatchJoined with a numeric match")
        << QJsonObject{{"alert", "Hello"}, {"custom", QJsonObject{{"condition", "MatchJoined"}, {"matchId", 42}}}};
  }
  void oddPayloadsAreDropped() {
    QFETCH(QJsonObject, data);
    AppDriver d;
    const Players p = startBound(d);
    Arrivals arrivals;
    testPush(d, p.me, data);
    // The push has to be in the app before its lack of effect means anything.
    QVERIFY(d.waitUntil([&] { return arrivals.count == 1; }, 20000));
    d.advance(500);
    QVERIFY(!CustomPopUp::isOpen());
    QVERIFY(busyText().isEmpty());
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  // A hundred pushes at once: one alert at most, no screen opened, no busy overlay left.
  void burstOfPushes() {
    AppDriver d;
    const Players p = startBound(d);
    Arrivals arrivals;
    const QStringList conditions{"MatchScore", "friend", "ChallengeCreated", "MatchCompleted", "message"};
    // Push i carries condition i % 5, so push 0 is a "MatchScore", the kind that asks whether to
    // play. Each match id is different, and none of them exists.
    for (int i = 0; i < 100; ++i)
      testPush(d, p.me,
               {{"alert", QString("push %1").arg(i)},
                {"custom", QJsonObject{{"condition", conditions[i % conditions.size()]},
                                       {"matchId", "gone" + QString::number(i)}}}});
    QVERIFY(d.waitUntil([&] { return arrivals.count == 100; }, 60000));
    d.advance(500);
    int alerts = 0;
    // Counts the alerts among the display objects, because isOpen() cannot tell one alert from
    // several.
    for (DisplayObject* o : d.findAll([](DisplayObject* o) { return qobject_cast<CustomPopUp*>(o); }))
      alerts += o ? 1 : 0;
    QCOMPARE(alerts, 1);
    // The first push won: its alert was open when the other 99 came, and they neither replaced it
    // nor queued up behind it.
    QCOMPARE(alertText(), QString("Varnelle / push 0. Do you want to play now or later?"));
    // "PLAY" on a match that does not exist: the join fails and only logs.
    QVERIFY(answerAlert(d, 1));
    // A single frame, to see the overlay before the failed join takes it away again.
    d.advance(16);
    QCOMPARE(busyText(), QString("Preparing quiz"));
    QVERIFY(d.waitUntil([] { return busyText().isEmpty(); }, 20000));
    d.advance(500);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    QVERIFY(!CustomPopUp::isOpen());
  }

  // --- The home screen --------------------------------------------------------------

  void friendAndPendingGameAlerts() {
    AppDriver d;
    const Players p = startBound(d);
    cloudAs(d, p.other, "addFriend", {{"friendId", p.me.id}});
    QVERIFY(alertComes(d));
    // The name is expected in the form isolate() gives it, so a comparison with the bare name
    // would not match.
    QCOMPARE(alertText(),
             "Varnelle / " + varnelle::utils::isolate("Bilal Khan") + QString(" has added you as a friend."));
    QVERIFY(answerAlert(d, 1));
    d.advance(300);
    // A second challenge while the first waits is a reminder: "PandingGame".
    const QString first = challengeTo(d, p.other, p.me, "Come on");
    QVERIFY(alertComes(d));
    // The second button is "later", which leaves the challenge unplayed. That is what turns the
    // next one into a reminder.
    QVERIFY(answerAlert(d, 2));
    d.advance(300);
    // Called directly and not through challengeTo(), which would turn the text "reminderSend" into
    // an empty id.
    QCOMPARE(cloudAs(d, p.other, "createChallengeMatch",
                     {{"categoryName", "Vocabulary"}, {"player2Id", p.me.id}, {"chapterNo", 1}, {"data", kWords}})
                 .toString(),
             QString("reminderSend"));
    QVERIFY(alertComes(d));
    QCOMPARE(alertText(), "Varnelle / " + varnelle::utils::isolate("Bilal Khan") +
                              QString(" is waiting for you to play the challenge."));
    QVERIFY(answerAlert(d, 1));
    // The reminder only proves something if the first challenge was really created.
    QVERIFY(!first.isEmpty());
  }

  void challengeCreatedPlayNowJoins() {
    AppDriver d;
    const Players p = startBound(d);
    const QString matchId = challengeTo(d, p.other, p.me, "Beat me if you can");
    QVERIFY(alertComes(d));
    QCOMPARE(alertText(), "Varnelle / " + varnelle::utils::isolate("Bilal Khan") +
                              QString(" has challenged you, do you want to play now or later?"));
    QCOMPARE(quoteOfAlert(), QString("Beat me if you can"));
    QVERIFY(answerAlert(d, 1));
    d.advance(16);
    QCOMPARE(busyText(), QString("Preparing quiz"));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Match"; }, 20000));
    d.advance(300);
    // The scene alone could show any match; the id proves that the one from the push was joined.
    QCOMPARE(varnelle::Match::current()->currentMatchId, matchId);
    QVERIFY(busyText().isEmpty());
  }

  void challengeCreatedWithoutMessageHasAnEmptyQuote() {
    AppDriver d;
    const Players p = startBound(d);
    challengeTo(d, p.other, p.me);
    QVERIFY(alertComes(d));
    QCOMPARE(quoteOfAlert(), QString(""));
    // The back key answers as "Play Later": the counts, and no join.
    d.pressBack();
    d.advance(500);
    QVERIFY(!CustomPopUp::isOpen());
    QVERIFY(busyText().isEmpty());
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  void matchScoreLaterAndPlay() {
    AppDriver d;
    const Players p = startBound(d);
    const QString matchId = challengeTo(d, p.other, p.me);
    QVERIFY(alertComes(d));
    // The challenge itself brings an alert first. It has to be closed, because an open alert would
    // keep the one for the score away.
    QVERIFY(answerAlert(d, 2));
    d.advance(300);
    cloudAs(d, p.other, "setMyScore", {{"matchId", matchId}, {"matchScore", 70}});
    QVERIFY(alertComes(d));
    QCOMPARE(alertText(), "Varnelle / " + varnelle::utils::isolate("Bilal Khan") +
                              QString(" has played your match. Do you want to play now or later?"));
    CustomPopUp* question = openAlert();
    // answerAlert() counts the buttons from 1 while this list starts at 0, so answer 1 presses
    // buttons[0], "PLAY".
    QCOMPARE(question->buttons.size(), size_t(2));
    QCOMPARE(question->buttons[0]->text(), QString("PLAY"));
    QCOMPARE(question->buttons[1]->text(), QString("LATER"));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Match"; }, 20000));
    d.advance(300);
    QCOMPARE(varnelle::Match::current()->currentMatchId, matchId);
  }

  void challengeJoinedPlayNowOpensTheOwnChallenge() {
    AppDriver d;
    const Players p = startBound(d);
    // The roles are swapped here: the signed-in user makes the challenge, and the other player's
    // joining sends the push.
    const QString matchId = challengeTo(d, p.me, p.other);
    cloudAs(d, p.other, "joinChallengeMatch", {{"matchId", matchId}});
    QVERIFY(alertComes(d));
    QCOMPARE(alertText(), "Varnelle / " + varnelle::utils::isolate("Bilal Khan") +
                              QString(" has accepted your challenge. Do you want to play now or later?"));
    QCOMPARE(openAlert()->buttons[0]->text(), QString("Play Now"));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Match"; }, 20000));
    d.advance(300);
    QCOMPARE(varnelle::Match::current()->currentMatchId, matchId);
  }

  void matchCompletedAlertsOnTheHomeScreen() {
    AppDriver d;
    const Players p = startBound(d);
    const QString matchId = challengeTo(d, p.me, p.other);
    // The user's own score is in before the opponent joins. The alert that follows is then the one
    // about the finished match, not the question about an accepted challenge that comes when the
    // user has yet to play.
    cloudAs(d, p.me, "setMyScore", {{"matchId", matchId}, {"matchScore", 90}});
    cloudAs(d, p.other, "joinChallengeMatch", {{"matchId", matchId}});
    cloudAs(d, p.other, "setMyScore", {{"matchId", matchId}, {"matchScore", 40}});
    QVERIFY(alertComes(d));
    QCOMPARE(alertText(), "Varnelle / " + varnelle::utils::isolate("Bilal Khan") +
                              QString(" has finished your match. See the result!"));
    QVERIFY(answerAlert(d, 1));
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  void matchJoinedAsksOnTheHomeScreen() {
    AppDriver d;
    const Players p = startBound(d);
    // The other user's search finds the user's waiting random match.
    QString waiting;
    // A random search either leaves a match waiting or joins one that is already there. The test
    // needs the first, so a joined match is finished with a score of 0 and the search is repeated,
    // at most 20 times.
    for (int i = 0; i < 20 && waiting.isEmpty(); ++i) {
      const QJsonObject r =
          cloudAs(d, p.me, "joinRandomNewGame", {{"categoryName", "Vocabulary"}, {"chapterNo", 1}, {"data", kWords}})
              .toObject();
      if (r.value("isWaiting").toBool())
        waiting = r.value("objectId").toString();
      else  // another test's waiting match was joined: given up
        cloudAs(d, p.me, "setMyScore", {{"matchId", r.value("objectId").toString()}, {"matchScore", "0"}});
    }
    QVERIFY(!waiting.isEmpty());
    d.advance(300);
    if (CustomPopUp::isOpen()) QVERIFY(answerAlert(d, 2));  // a joined match of another test's player
    // The same category and chapter as in the user's own search, so that this one finds the
    // waiting match.
    cloudAs(d, p.other, "joinRandomNewGame", {{"categoryName", "Vocabulary"}, {"chapterNo", 1}, {"data", kWords}});
    QVERIFY(alertComes(d));
    // The two full stops are as the routing makes them: the push text already ends in one, and ".
    // Do you want to play now or later?" is added to it.
    QCOMPARE(alertText(), "Varnelle / " + varnelle::utils::isolate("Bilal Khan") +
                              QString(" has joined your match.. Do you want to play now or later?"));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Match"; }, 20000));
    d.advance(300);
    QCOMPARE(varnelle::Match::current()->currentMatchId, waiting);
  }

  // --- During a match -------------------------------------------------------------

  void duringAMatchOnlyItsCancellationActs_data() {
    QTest::addColumn<bool>("byBackKey");
    QTest::newRow("OK") << false;
    QTest::newRow("the back key") << true;
  }
  void duringAMatchOnlyItsCancellationActs() {
    QFETCH(bool, byBackKey);
    AppDriver d;
    const Players p = startBound(d);
    const QString matchId = challengeTo(d, p.me, p.other);
    // The record fetched from the backend is passed on as the scene's parameters, so the match on
    // the screen has the same id that the rejection will name.
    composer::gotoScene("Match",
                        {.params = cloudAs(d, p.me, "getMatch", {{"matchId", matchId}}).toObject().toVariantMap()});
    // The waiting time puts the pushes into the running game and not into its start.
    d.advance(5500);  // past the countdown
    QCOMPARE(d.currentScene(), QString("Match"));
    // News of anything else changes nothing.
    Arrivals arrivals;
    cloudAs(d, p.other, "addFriend", {{"friendId", p.me.id}});
    testPush(d, p.me,
             {{"alert", "x"}, {"custom", QJsonObject{{"condition", "MatchRejected"}, {"matchId", "another1"}}}});
    testPush(d, p.me, {{"alert", "x"}, {"custom", QJsonObject{{"condition", "MatchJoined"}, {"matchId", "another2"}}}});
    // The friend push and the two about other matches are all in. Waiting for the third keeps a
    // late one from appearing after the checks.
    QVERIFY(d.waitUntil([&] { return arrivals.count == 3; }, 20000));
    d.advance(300);
    QVERIFY(!CustomPopUp::isOpen());
    // The opponent rejects the challenge being played.
    QVERIFY(cloudAs(d, p.other, "rejectMatch", {{"matchId", matchId}, {"tMatches", 0}}).toBool());
    // The same condition as "another1" above, but now with the id of the match being played, and
    // this time it acts.
    QVERIFY(alertComes(d));
    QCOMPARE(alertText(), QString("Varnelle / Opponent has cancelled this Match."));
    if (byBackKey) {
      d.pressBack();
      d.advance(400);
    } else {
      QVERIFY(answerAlert(d, 1));
    }
    // Both ways of closing the alert have to end the match and lead home; the back key must not
    // just remove the alert.
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 3000));
  }

  // --- The result screen ------------------------------------------------------------

  void resultScreenTakesOnlyItsOwnMatch() {
    AppDriver d;
    const Players p = startBound(d);
    const QString matchId = challengeTo(d, p.me, p.other);
    // The user has played and the opponent has not, so the result screen shows a match that can
    // still be rejected.
    cloudAs(d, p.me, "setMyScore", {{"matchId", matchId}, {"matchScore", 55}});
    composer::gotoScene("MatchResult",
                        {.params = cloudAs(d, p.me, "getMatch", {{"matchId", matchId}}).toObject().toVariantMap()});
    d.advance(600);
    // Kept to compare with later: the same pointer after the two pushes shows that the screen was
    // not built again.
    MatchResult* shown = MatchResult::current();
    QVERIFY(shown);
    // A match of someone else's, and another condition of its own: nothing.
    Arrivals arrivals;
    // "MatchScore" with a foreign id would ask to play on the home screen; here it has to be
    // ignored.
    testPush(d, p.me, {{"alert", "x"}, {"custom", QJsonObject{{"condition", "MatchScore"}, {"matchId", "another1"}}}});
    cloudAs(d, p.other, "addFriend", {{"friendId", p.me.id}});
    QVERIFY(d.waitUntil([&] { return arrivals.count == 2; }, 20000));
    d.advance(300);
    QVERIFY(!CustomPopUp::isOpen());
    QVERIFY(busyText().isEmpty());
    QCOMPARE(MatchResult::current(), shown);
    // The opponent rejects the shown challenge.
    QVERIFY(cloudAs(d, p.other, "rejectMatch", {{"matchId", matchId}, {"tMatches", 0}}).toBool());
    QVERIFY(alertComes(d));
    QCOMPARE(alertText(), QString("Varnelle / Opponent has cancelled this Match."));
    d.pressBack();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 3000));
  }

  void refetchOfAMatchThatIsGone() {
    AppDriver d;
    const Players p = startBound(d);
    // Made up by hand with an id the backend does not hold, so the screen can open but fetching
    // the match again must fail.
    QJsonObject record{{"objectId", "gOne0001"},
                       {"player1", QJsonObject{{"objectId", p.me.id}, {"name", "Ayesha Rahman"}}},
                       {"player2", QJsonObject{{"objectId", p.other.id}, {"name", "Bilal Khan"}}},
                       {"player1Score", 30}};
    composer::gotoScene("MatchResult", {.params = record.toVariantMap()});
    d.advance(600);
    testPush(d, p.me,
             {{"alert", "x"}, {"custom", QJsonObject{{"condition", "MatchCompleted"}, {"matchId", "gOne0001"}}}});
    // The push names the shown match, so it starts a new fetch. The overlay has to be seen first;
    // otherwise the wait for its end would pass at once.
    QVERIFY(d.waitUntil([] { return busyText() == "Fetching Result"; }, 20000));
    QVERIFY(d.waitUntil([] { return busyText().isEmpty(); }, 20000));
    d.advance(800);
    QCOMPARE(d.currentScene(), QString("MatchResult"));
    // If the failed fetch had opened the result screen again, the previous scene would be
    // "MatchResult".
    QCOMPARE(composer::getSceneName("previous"), QString("MainMenu"));
  }

  // While the busy overlay plays only "MatchJoined" acts; the other alerts are lost.
  void busyOverlayHoldsBackTheAlerts() {
    AppDriver d;
    const Players p = startBound(d);
    // Started by hand and left on until the end of the test, so every push here comes while the
    // app is busy.
    app().activityIndicator->play(true, "Loading");
    Arrivals arrivals;
    cloudAs(d, p.other, "addFriend", {{"friendId", p.me.id}});
    QVERIFY(d.waitUntil([&] { return arrivals.count == 1; }, 20000));
    d.advance(300);
    QVERIFY(!CustomPopUp::isOpen());
    // The backend's test notification waits for the overlay like the others.
    testPush(d, p.me, {{"alert", "x"}, {"debug", true}});
    QVERIFY(d.waitUntil([&] { return arrivals.count == 2; }, 20000));
    d.advance(300);
    QVERIFY(!CustomPopUp::isOpen());
    // Sent while the same overlay is still playing, so the alert that comes now is due to the
    // condition and not to a freed screen.
    testPush(d, p.me,
             {{"alert", "Bilal Khan has joined your match."},
              {"custom", QJsonObject{{"condition", "MatchJoined"}, {"matchId", "m1"}}}});
    QVERIFY(alertComes(d));
    QCOMPARE(alertText(), QString("Varnelle / Bilal Khan has joined your match.. Do you want to play now or later?"));
    app().activityIndicator->stop();
  }

  void routingAlertShots() {
    const QList<std::pair<QString, QVariantMap>> payloads{
        {"debug", {{"alert", "x"}, {"debug", true}}},
        {"playQuestion",
         {{"alert", "Bilal Khan has played your match"},
          {"custom", QVariantMap{{"condition", "MatchScore"}, {"matchId", "m1"}}}}},
        {"challengeCreated",
         {{"alert", "Bilal Khan has challenged you"},
          {"custom", QVariantMap{{"condition", "ChallengeCreated"},
                                 {"matchId", "m1"},
                                 {"matchMessage", QVariantMap{{"challenge", "Beat me at chapter one if you can"}}}}}}},
        {"friend",
         {{"alert", "Bilal Khan has added you as a friend."}, {"custom", QVariantMap{{"condition", "friend"}}}}},
    };
    for (const auto& [model, size] :
         {std::pair{QString("Android"), QSize(720, 1280)}, std::pair{QString("Android"), QSize(480, 800)},
          std::pair{QString("iPad"), QSize(1536, 2048)}}) {
      // A new app for each size, since the model and the screen are set through the persona at the
      // start.
      AppDriver d;
      Persona persona;
      persona.model = model;
      persona.screen = size;
      d.start(persona);
      d.waitUntil([&] { return d.currentScene() == "MainMenu"; });
      d.advance(600);
      const QString dims = QString("%1x%2").arg(size.width()).arg(size.height());
      for (const auto& [name, payload] : payloads) {
        QVariantMap remote = payload;
        remote.insert("type", "remote");
        push::standIn::deliver(remote);
        QVERIFY(alertComes(d));
        QVERIFY(d.screenshot(AppDriver::shotPath(QString("push-%1-%2").arg(name, dims))));
        // With two buttons the second is taken, so that "later" closes the alert and no join
        // begins. The alerts with one button have just the first.
        QVERIFY(answerAlert(d, 2 <= openAlert()->buttons.size() ? 2 : 1));
        d.advance(300);
      }
      // The cancelled alert over the result screen of the match.
      composer::gotoScene("MatchResult", {.params = QVariantMap{{"objectId", "m1"}}});
      d.advance(600);
      push::standIn::deliver({{"type", "remote"},
                              {"alert", "Bilal Khan has rejected your challenge."},
                              {"custom", QVariantMap{{"condition", "MatchRejected"}, {"matchId", "m1"}}}});
      QVERIFY(alertComes(d));
      QVERIFY(d.screenshot(AppDriver::shotPath(QString("push-cancelled-%1").arg(dims))));
      QVERIFY(answerAlert(d, 1));
      QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 3000));
    }
  }

  // --- The launch payload and the join replies -------------------------------------

  void launchPayloadIsRoutedBeforeTheSplash() {
    QTemporaryDir dir;
    const QString file = dir.filePath("launch.json");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({"alert":"Bilal Khan has joined your match.","custom":{"condition":"MatchJoined","matchId":"m1"}})");
    // Closed before the app starts, so the whole text is on the disk when the launch payload is
    // read.
    f.close();
    AppDriver d;
    Persona p;
    p.notificationFile = file;
    d.start(p);
    d.advance(300);
    QVERIFY(alertComes(d));
    QCOMPARE(alertText(), QString("Varnelle / Bilal Khan has joined your match.. Do you want to play now or later?"));
    // It stays above the splash and the home screen.
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    d.advance(300);
    // The change from the splash to the home screen must not take the unanswered question away.
    QVERIFY(CustomPopUp::isOpen());
    QVERIFY(answerAlert(d, 2));
  }

  void joinReplyShapes_data() {
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<bool>("accepted");
    const QByteArray one = R"({"objectId":"m1","matchChapterNo":1})";
    QTest::newRow("a record") << one << true;
    // A list is accepted only with exactly one record in it; an empty list and a list of two are
    // refused in the rows below.
    QTest::newRow("a list of one") << "[" + one + "]" << true;
    QTest::newRow("an empty list") << QByteArray("[]") << false;
    QTest::newRow("a list of two") << "[" + one + "," + one + "]" << false;
    QTest::newRow("no chapter") << QByteArray(R"({"objectId":"m1"})") << false;
    QTest::newRow("a chapter out of range") << QByteArray(R"({"objectId":"m1","matchChapterNo":301})") << false;
    QTest::newRow("a text") << QByteArray(R"("joined")") << false;
  }
  void joinReplyShapes() {
    QFETCH(QByteArray, result);
    QFETCH(bool, accepted);
    // The value is wrapped in a list because a JSON document needs a list or an object at its top,
    // and one of the rows is a bare text. first() takes it out again unchanged.
    const QJsonValue v = QJsonDocument::fromJson("[" + result + "]").array().first();
    QCOMPARE(routing::joinedRecord(v).has_value(), accepted);
  }

  // A joined match whose lesson is not on the device goes back among the waiting ones, by
  // the id of the record the reply gives.
  void joinWithoutTheLessonPutsTheRepliedRecordBack() {
    // The put-back's reply is held until the overlay has been seen: a loopback reply can
    // otherwise come before the alert has popped in.
    std::optional<LocalServer::Received> heldPut;
    const QByteArray done = LocalServer::reply(200, R"({"updatedAt":"2026-01-01T00:00:00.000Z","result":{}})");
    // The joined record has the id "rEplied1" while the push names "pUshed01", so the test can
    // tell which one the app puts back. Its chapter, 55, is within the range but not on the
    // device.
    LocalServer server([&](LocalServer::Received& r) {
      if (r.target.contains("joinChallengeMatch"))
        LocalServer::send(r, LocalServer::reply(200, R"({"result":[{"objectId":"rEplied1","matchChapterNo":55,
          "player1":{"objectId":"o1"},"player2":{"objectId":"me000001"}}]})"));
      else if (r.method == "PUT" && r.target.contains("classes/Match/"))
        heldPut = r;
      else
        LocalServer::send(r, done);
    });
    AppDriver d;
    d.start();
    d.waitUntil([&] { return d.currentScene() == "MainMenu"; });
    d.advance(300);
    // The user id matches player2 in the scripted reply. Signing in and changing the endpoint come
    // after the start, so the home screen comes up first.
    app().parse->saveUserCredentials({{"sessionToken", "r:fake"}, {"userObjId", "me000001"}, {"name", "Me"}});
    app().parse->setEndpoint(server.url());
    push::standIn::deliver({{"type", "remote"},
                            {"alert", "Bilal Khan has played your match"},
                            {"custom", QVariantMap{{"condition", "MatchScore"}, {"matchId", "pUshed01"}}}});
    QVERIFY(alertComes(d));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(d.waitUntil([] { return CustomPopUp::isOpen(); }, 10000));
    d.advance(300);
    QCOMPARE(alertText(), QString("Varnelle / Chapter 55 is not downloaded, Please download it first to play quiz."));
    // The overlay is still on because the reply to the put-back is being held; it goes once that
    // reply is sent.
    QCOMPARE(busyText(), QString("Loading"));
    QVERIFY2(d.waitUntil([&] { return heldPut.has_value(); }, 10000), "the record was not put back");
    LocalServer::send(*heldPut, done);
    QVERIFY(d.waitUntil([] { return busyText().isEmpty(); }, 10000));
    // Ends up with the address and the body of the last PUT, so one text can be checked for both
    // the id and the waiting flag.
    QByteArray put;
    for (const auto& r : server.requests)
      if (r.method == "PUT") put = r.target + " " + r.body;
    QVERIFY2(put.contains("classes/Match/rEplied1"), put.constData());
    QVERIFY(put.contains(R"("isWaiting":true)"));
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }
};

// Supplies main(), which runs the private slots as tests, with a slot named ..._data giving the
// rows for its partner. The moc file has to be included after it because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(PushRoutingTest)
#include "test_pushRouting.moc"
