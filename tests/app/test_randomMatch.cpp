// The random-opponent search against the development backend, with two users where the
// road needs an opponent: joining a waiting match, waiting and being found, no opponent,
// a cancel after a join, the push road, leaving during a search, and bad join replies.
#include <QtTest>

#include <QTimeZone>

#include "match_fixtures.h"
#include "modules/OpponentPhoto.h"
#include "modules/matchRecord.h"
#include "study_fixtures.h"
#include "support/localServer.h"
#include "utilities/CustomPopUp.h"
#include "utilities/NavBar.h"
#include "utilities/cloud.h"
#include "utilities/colors.h"
#include "utilities/timerDial.h"
#include "utilities/utils.h"

using namespace matchfixtures;
using varnelle::COLORS;
using varnelle::CustomPopUp;
namespace fx = studyfixtures;
namespace record = varnelle::matchRecord;

namespace {
// The home screen's search of a signed-in user, its backend the local server.
FindingOverlay* searchAgainst(AppDriver& d, LocalServer& server, const Persona& persona = {}) {
  d.start(persona);
  // Both conditions are needed: the scene name alone does not show that home() can be used, and
  // the animator is read from it below.
  d.waitUntil([&] { return d.currentScene() == "MainMenu" && home(); });
  d.advance(300);
  app().parse->saveUserCredentials(
      {{"sessionToken", "r:fake"}, {"userObjId", "me000001"}, {"name", "Ayesha Rahman"}, {"userPhotoTag", 2}});
  // The endpoint is changed before any search starts, so the join request goes to the local
  // server.
  app().parse->setEndpoint(server.url());
  // qobject_cast gives null if the animator is of another type, so a caller can check the result
  // before searching.
  return qobject_cast<FindingOverlay*>(home()->animator);
}
}  // namespace

// The tests come in two kinds. Those that call twoPlayers() play two users against the backend,
// and what they leave waiting there can be met by the next searcher. Those that call
// searchAgainst() get fixed replies from a local server, or none at all.
class RandomMatchTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the first test. Qt derives its per-application storage paths from this name,
  // so it must be set before anything asks for them.
  void initTestCase() { QCoreApplication::setApplicationName("varnelle-tests"); }
  // Runs after every test and every data row. The builder is set on the class, not on an object,
  // so it would otherwise outlive the test that used it.
  void cleanup() { varnelle::RandomFindingAnimation::setBuilder({}); }

  // --- The random search against the backend --------------------------------------

  void joinsAWaitingMatchAndBothScoresArrive() {
    AppDriver d;
    const auto [me, other] = twoPlayers(d, "Bilal Khan");
    // This first run only lets the opponent join before the app user does. It is stopped again,
    // and startSearchAtHome then brings up the app as the user.
    d.start();
    d.advance(300);
    const QJsonObject waiting = joinAs(other);
    // The opponent must be the one waiting. Had it been paired with a match already open, there
    // would be none for the app to join.
    QVERIFY(waiting.value("isWaiting").toBool());
    const QString matchId = waiting.value("objectId").toString();
    d.stop();

    FindingOverlay* search = startSearchAtHome(d, me);
    QVERIFY(search);
    home()->roundButtonAction("random");
    QVERIFY(search->isFindingAnimPlaying());
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Match"; }, 20000));
    QVERIFY(!search || !search->isFindingAnimPlaying());
    Engine* m = engine();
    QVERIFY(m);
    // The same id shows that the app joined the waiting match and did not make one of its own.
    QCOMPARE(m->matchId(), matchId);
    pastCountdown(d);
    for (int i = 1; i <= 10; ++i) {
      // The words the opponent's search drew.
      QCOMPARE(m->asked().Id, kWords[i - 1]);
      touchRow(d, m, 1);
      d.advance(1100);
    }
    // Ten right answers at 14 points each, the value that one right answer gives in the next test.
    QCOMPARE(m->total(), 140);
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MatchResult"; }, 20000));
    // The opponent submits too: the match is over with both scores.
    const QJsonObject done = runAs(other, "setMyScore", {{"matchId", matchId}, {"matchScore", 61}}).toObject();
    // The player who waited is player1 and the one who joined is player2, so the app's 140 stands
    // in player2Score here. In the tests where the app waits first it is player1.
    QCOMPARE(done.value("player2Score").toDouble(), 140.0);
    QCOMPARE(done.value("player1Score").toDouble(), 61.0);
    // The flag arrives as text, not as a JSON boolean, so toBool() would not read it.
    QCOMPARE(done.value("isCurrent").toString(), QString("false"));
    // The result is the app user's to see: the results query finds it, seen or not, with
    // both players, and the app marks it seen.
    auto results = [&] {
      // The query answers through a callback, so the lambda waits for it. If no answer comes in
      // time it returns an empty array, and the size check after the call fails.
      bool ended = false;
      QJsonArray found;
      record::queryResults([&](const ResponseEvent& e) {
        found = e.results.toArray();
        ended = true;
      });
      d.waitUntil([&] { return ended; }, 15000);
      return found;
    };
    QJsonArray found = results();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].toObject().value("objectId").toString(), matchId);
    QVERIFY(record::hasPlayers(found[0].toObject()));
    // 140 against 61, seen from the app user's side.
    QCOMPARE(int(record::outcome(found[0].toObject())), int(record::Outcome::Win));
    bool marked = false;
    // A failed reply leaves `marked` false, so the wait below runs out and the test fails.
    record::markResultViewed(matchId, [&](const ResponseEvent& e) { marked = !e.failed(); });
    QVERIFY(d.waitUntil([&] { return marked; }, 15000));
    found = results();
    QCOMPARE(found.size(), 1);
    // Marking keeps the match in the results: the field now holds the user's name with "viewed"
    // added directly behind it.
    QCOMPARE(found[0].toObject().value("needToViewResult").toString(), QString("Ayesha Rahmanviewed"));
  }

  void waitsAndFindsTheOpponentAtTheTimeOut() {
    AppDriver d;
    const auto [me, other] = twoPlayers(d, "Bilal Khan");
    FindingOverlay* search = startSearchAtHome(d, me);
    home()->roundButtonAction("random");
    // The id is filled once the backend has answered the join. If the opponent joined earlier, it
    // could become the waiting player itself and the roles would be swapped.
    QVERIFY(d.waitUntil([&] { return !search->waitingMatchId().isEmpty(); }, 20000));
    const QString matchId = search->waitingMatchId();
    const QJsonObject joined = joinAs(other);
    // Both users must hold the same match, and for the second one it no longer waits.
    QCOMPARE(joined.value("objectId").toString(), matchId);
    QVERIFY(!joined.value("isWaiting").toBool());
    // The countdown runs down to 00:00; the decision starts with it.
    QStringList seen;
    while (search->secondsLeft() > 0) {
      // The text is noted before each one-second step, so the last one noted is 00:01; 00:00 is
      // reached after the loop and checked on its own.
      seen << search->countdownText->text();
      d.advance(1000);
    }
    QVERIFY(seen.contains("00:01"));
    QCOMPARE(search->countdownText->text(), QString("00:00"));
    QCOMPARE(busyText(), QString("Preparing quiz"));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Match"; }, 20000));
    Engine* m = engine();
    QVERIFY(m);
    QCOMPARE(m->matchId(), matchId);
    // A quit after one right answer submits what was scored.
    pastCountdown(d);
    QVERIFY(m->listening());
    touchRow(d, m, 1);
    // One right answer is worth 14, and this is the score the backend must show after the quit.
    QCOMPARE(m->total(), 14);
    d.advance(1100);
    // A suspend keeps the running total; the score accepted for the match makes it stale.
    d.sendSystemEvent("applicationSuspend");
    d.sendSystemEvent("applicationResume");
    // The saved total must still be there after the resume; otherwise the later check that it is
    // gone would prove nothing.
    QVERIFY(killed::exists());
    d.pressBack();
    d.advance(300);
    // Leaving a running match asks first; option 1 confirms the quit.
    QVERIFY(answerAlert(d, 1));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 20000));
    QVERIFY(!killed::exists());
    const QJsonObject got = runAs(other, "getMatch", {{"matchId", matchId}}).toObject();
    QCOMPARE(got.value("player1Score").toDouble(), 14.0);
  }

  void timeOutWithoutOpponent() {
    AppDriver d;
    const auto [me, other] = twoPlayers(d, "Late Comer");
    FindingOverlay* search = startSearchAtHome(d, me);
    QStringList events;
    // Called directly instead of through the home button, so that the test can pass its own
    // callback and record the events.
    search->createRandomMatch([&](const QString& e) { events << e; });
    QVERIFY(d.waitUntil([&] { return !search->waitingMatchId().isEmpty(); }, 20000));
    // The countdown runs for about ten seconds, so this step brings it to its end with nobody
    // joined.
    d.advance(10000);
    QVERIFY(d.waitUntil([&] { return CustomPopUp::isOpen(); }, 20000));
    d.advance(300);
    QCOMPARE(alertText(), QString("Varnelle / We could not find online opponent. Please try again!"));
    // Comparing the whole list also catches a second event or one sent twice.
    QCOMPARE(events, QStringList{"cancel"});
    QVERIFY(!search->isFindingAnimPlaying());
    QVERIFY(!search->isVisible());
    // The waiting match was withdrawn: the next searcher waits on its own.
    const QJsonObject next = joinAs(other);
    // Had the old match stayed open, this search would have been paired with it and isWaiting
    // would be false.
    QVERIFY(next.value("isWaiting").toBool());
    // The opponent's own match must go too, or it would stay open on the backend for a later
    // search to join.
    withdrawAs(other, next);
  }

  void cancelAfterAnOpponentJoined() {
    AppDriver d;
    const auto [me, other] = twoPlayers(d, "Bilal Khan");
    FindingOverlay* search = startSearchAtHome(d, me);
    QStringList events;
    search->createRandomMatch([&](const QString& e) { events << e; });
    QVERIFY(d.waitUntil([&] { return !search->waitingMatchId().isEmpty(); }, 20000));
    const QString matchId = search->waitingMatchId();
    // The opponent joins while the app still counts down, so the app learns of it when cancel is
    // tapped.
    joinAs(other);
    d.advance(600);
    QVERIFY(search->cancelButton->isVisible());
    QVERIFY(d.tap(search->cancelButton));
    QVERIFY(d.waitUntil([&] { return CustomPopUp::isOpen(); }, 20000));
    d.advance(300);
    // The alert passes the name through isolate(), so the expected text must do the same to
    // compare equal.
    QCOMPARE(alertText(), "Varnelle / " + varnelle::utils::isolate("Bilal Khan") +
                              " has joined the quiz, if you cancel you may lose. Do you want to play?");
    // Option 1 declines to play. The search then reports "left", not the "cancel" of a search that
    // nobody joined, and the user stays at home.
    QVERIFY(answerAlert(d, 1));
    QVERIFY(d.waitUntil([&] { return events.contains("left"); }, 20000));
    const QJsonObject got = runAs(other, "getMatch", {{"matchId", matchId}}).toObject();
    QCOMPARE(got.value("player1Score").toDouble(), 0.0);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  void pushRoadOpensTheJoinedMatch() {
    AppDriver d;
    const auto [me, other] = twoPlayers(d, "Bilal Khan");
    FindingOverlay* search = startSearchAtHome(d, me);
    home()->roundButtonAction("random");
    QVERIFY(d.waitUntil([&] { return !search->waitingMatchId().isEmpty(); }, 20000));
    const QString matchId = search->waitingMatchId();
    joinAs(other);
    // Called directly in place of an arriving push, while the countdown still runs. It must stop
    // the search at once and open the match without asking.
    varnelle::MainMenu::removeTimerAndGotoMatchScene(matchId, "Bilal Khan has joined");
    QVERIFY(!search->isFindingAnimPlaying());
    QCOMPARE(busyText(), QString("Preparing quiz"));
    QVERIFY(!CustomPopUp::isOpen());
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Match"; }, 20000));
    QCOMPARE(engine()->matchId(), matchId);
  }

  void leavingDuringTheSearchWithdrawsTheLateMatch() {
    AppDriver d;
    const auto [me, other] = twoPlayers(d, "Bilal Khan");
    FindingOverlay* search = startSearchAtHome(d, me);
    QStringList events;
    search->createRandomMatch([&](const QString& e) { events << e; });
    // The screen goes before the join reply has come.
    composer::gotoScene("Lessons", {});
    // The join reply arrives after the screen is gone, and the match it brings has to be
    // withdrawn. The log line is the sign that this was done.
    QVERIFY(d.waitUntil([&] { return d.logged("withdrawn"); }, 20000));
    d.advance(2000);
    // Together with the step before, 14 seconds pass, more than the whole countdown. A timer left
    // running would by now have opened a match or an alert.
    d.advance(12000);
    QVERIFY(d.currentScene() != "Match");
    QVERIFY(!CustomPopUp::isOpen());
    QVERIFY(events.isEmpty());
    // Nothing of the user's waits any more: the next searcher makes its own match.
    QTest::qWait(500);
    const QJsonObject next = joinAs(other);
    QVERIFY(next.value("isWaiting").toBool());
    withdrawAs(other, next);
  }

  // --- Bad join replies -------------------------------------------------------------

  void badJoinReplies_data() {
    QTest::addColumn<QByteArray>("reply");
    // The result is a list where an object is expected, although the entry inside looks like a
    // match.
    QTest::newRow("a list") << QByteArray(R"({"result":[{"objectId":"m1","isWaiting":false}]})");
    QTest::newRow("an empty object") << QByteArray(R"({"result":{}})");
    // player2 is absent while the other fields are filled, so the missing player is the reason for
    // the refusal.
    QTest::newRow("a missing player") << QByteArray(
        R"({"result":{"objectId":"m1","isWaiting":false,"player1":{"objectId":"o"},"matchChapterNo":1,"matchData":[1,2,3,4,5,6,7,8,9,10]}})");
    // This reply is complete and its chapter is a number; what is wrong is that the lesson for
    // chapter 55 is not installed.
    QTest::newRow("a lesson not on the device") << QByteArray(
        R"({"result":{"objectId":"m1","isWaiting":false,"player1":{"objectId":"o"},"player2":{"objectId":"me000001"},"matchChapterNo":55,"matchData":[1,2,3,4,5,6,7,8,9,10]}})");
    // The chapter comes as text instead of a number, while the rest of the reply is well formed.
    QTest::newRow("an out-of-range chapter") << QByteArray(
        R"({"result":{"objectId":"m1","isWaiting":false,"player1":{"objectId":"o"},"player2":{"objectId":"me000001"},"matchChapterNo":"1 OR 1=1","matchData":[1,2,3,4,5,6,7,8,9,10]}})");
  }
  void badJoinReplies() {
    QFETCH(QByteArray, reply);
    // Only the join request gets the row's reply; other calls get an empty result. The server is
    // declared before the driver, so it is destroyed after it and outlives the app's requests.
    LocalServer server([&](LocalServer::Received& r) {
      LocalServer::send(
          r, LocalServer::reply(200, r.target.contains("joinRandomNewGame") ? reply : QByteArray(R"({"result":{}})")));
    });
    AppDriver d;
    FindingOverlay* search = searchAgainst(d, server);
    QVERIFY(search);
    search->createRandomMatch();
    QVERIFY(d.waitUntil([&] { return !search->isFindingAnimPlaying(); }, 10000));
    d.advance(1000);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    QVERIFY(!search->isVisible());
    // The overlay also closes in other cases, so the log line is what shows that the reply itself
    // was refused.
    QVERIFY(d.logged("the random match is refused"));
  }

  void everyChapterOnceThenANewList() {
    // Declared before the server because its handler keeps a reference to this list.
    QList<int> chapters;
    LocalServer server([&](LocalServer::Received& r) {
      if (r.target.contains("joinRandomNewGame")) {
        const QJsonObject sent = QJsonDocument::fromJson(r.body).object();
        chapters << sent.value("chapterNo").toInt();
        // The positions drawn belong to the chapter sent.
        const int size = sent.value("chapterNo").toInt() <= 170 ? 25 : 20;
        // Lessons of 25 words end with chapter 170, so chapter 171 may draw positions 1 to 20
        // only. QVERIFY returns from the handler alone, so a wrong position is reported and that
        // request gets no answer.
        for (const QJsonValue& w : sent.value("data").toArray()) QVERIFY(w.toInt() >= 1 && w.toInt() <= size);
      }
      // An empty result ends the search without a match, so the app stays at home and the next
      // search can start.
      LocalServer::send(r, LocalServer::reply(200, R"({"result":{}})"));
    });
    AppDriver d;
    FindingOverlay* search = searchAgainst(d, server);
    for (int i = 0; i < 301; ++i) {
      search->createRandomMatch();
      // Waits for both the request and the end of the search, so that two searches do not overlap
      // and each adds one chapter.
      QVERIFY(d.waitUntil([&] { return chapters.size() == i + 1 && !search->isFindingAnimPlaying(); }, 10000));
    }
    QSet<int> first(chapters.begin(), chapters.begin() + 300);
    // A set drops duplicates, so 300 entries from 300 searches means none came twice. With the
    // lowest 1 and the highest 300, they are exactly the chapters 1 to 300.
    QCOMPARE(first.size(), 300);
    QCOMPARE(*std::min_element(first.begin(), first.end()), 1);
    QCOMPARE(*std::max_element(first.begin(), first.end()), 300);
    // The 301st search made a new list and took its first chapter.
    QCOMPARE(d.setting("chapterTable").toArray().size(), 299);
    QVERIFY(!d.setting("chapterTable").toArray().contains(chapters.last()));
  }

  void searchShots() {
    // Each size gets a fresh server and app, as both are created inside the loop.
    for (const auto& [model, size] :
         {std::pair{QString("Android"), QSize(720, 1280)}, std::pair{QString("Android"), QSize(480, 800)},
          std::pair{QString("iPad"), QSize(1536, 2048)}}) {
      LocalServer server([](LocalServer::Received&) {});  // the join reply never comes
      AppDriver d;
      Persona p;
      p.model = model;
      p.screen = size;
      FindingOverlay* search = searchAgainst(d, server, p);
      search->createRandomMatch();
      d.advance(1300);
      // After 1300 ms one full second of the ten has passed, so the text reads 00:09.
      QCOMPARE(search->countdownText->text(), QString("00:09"));
      QVERIFY(search->cancelButton->isVisible());
      QVERIFY(d.findText("Searching an opponent."));
      QVERIFY(d.screenshot(AppDriver::shotPath(QString("search-%1x%2").arg(size.width()).arg(size.height()))));
      // Cancel before any reply: the overlay goes without an alert.
      QVERIFY(d.tap(search->cancelButton));
      d.advance(600);
      // With no reply there is no match id and no opponent to ask about, so cancel has to close
      // the overlay on its own.
      QVERIFY(!search->isVisible());
      QVERIFY(!CustomPopUp::isOpen());
    }
  }
};

// This macro defines main(), so each test file with its own QTEST_MAIN has to be built as a
// separate program.
QTEST_MAIN(RandomMatchTest)
#include "test_randomMatch.moc"
