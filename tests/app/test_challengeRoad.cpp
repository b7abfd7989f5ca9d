// A challenge from start to end, with nothing stood in but the result screen: two users
// who are friends on the development backend, the challenger's road from the friend list
// through the lesson and chapter pickers and the message to "Start Now", the first turn
// played on the real match screen, and the challenged user, on a device of their own,
// finding the challenge, joining it and playing the same ten words.
#include <QtTest>

#include <QJsonArray>
#include <QLineEdit>

#include "match_fixtures.h"
#include "modules/matchRecord.h"
#include "modules/typeMessage.h"
#include "platform/network.h"
#include "screens/BeforeChallenge.h"
#include "screens/Chapters.h"
#include "screens/FriendList.h"
#include "screens/Lessons.h"
#include "support/backendUsers.h"
#include "utilities/cloud.h"
#include "utilities/utils.h"

using namespace matchfixtures;
using varnelle::BeforeChallenge;
using varnelle::FriendList;
namespace cloud = varnelle::cloud;
namespace typeMessage = varnelle::typeMessage;

namespace {

// The result screen comes with its own work; its stand-in keeps the record it was given.
using ResultStandIn = KeepingStandIn<struct ResultScreen>;

bool idle() { return network::pendingCount() == 0 && app().parse->requestQueue().isEmpty(); }

// One cloud function called by the app's own client, waited for: its result, or
// undefined when it failed.
QJsonValue call(AppDriver& d, const std::function<int(varnelle::ResponseCallback)>& send) {
  QJsonValue result = QJsonValue::Undefined;
  bool done = false;
  send([&](const ResponseEvent& e) {
    if (!e.failed()) result = cloud::result(e);
    done = true;
  });
  d.waitUntil([&] { return done; }, 30000);
  return result;
}

// The ten questions on the match screen, each answered at once by a touch on a row: the
// right row where `right` says so, a wrong one elsewhere. The asked words, in order.
QList<int> playTen(AppDriver& d, const std::function<bool(int)>& right) {
  QList<int> asked;
  if (!d.waitUntil([] { return engine() && engine()->listening(); }, 20000)) return asked;
  Engine* m = engine();
  for (int i = 1; i <= 10; ++i) {
    if (!d.waitUntil([&] { return m->index() == i && m->listening(); }, 5000)) return asked;
    asked << m->asked().Id;
    int row = 0;
    for (int r = 1; r <= 4 && !row; ++r)
      if ((m->shownIn(r).Id == m->asked().Id) == right(i)) row = r;
    touchRow(d, m, row);
  }
  return asked;
}

}  // namespace

class ChallengeRoadTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QCoreApplication::setApplicationName("varnelle-tests"); }

  void challengePlayedByBothFriends() {
    const QString tag = uniqueName("").left(6);
    const QString message = QStringLiteral("Salaam, beat this!");
    BackendUser me, friendB;
    QString matchId;
    QList<int> askedOfMe;
    int myTotal = -1;

    // --- The challenger's device ---
    {
      AppDriver d;
      d.start();
      QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 15000));
      d.advance(300);
      QVERIFY2(!masterKey().isEmpty(), "the development backend must be running (scripts/servers test-start)");
      ResultStandIn::opened.clear();
      standIn<ResultStandIn>({"MatchResult"});
      me = newBackendUser(d, "Amna " + tag);
      friendB = newBackendUser(d, "Bilal " + tag);
      QVERIFY(!me.id.isEmpty() && !friendB.id.isEmpty());
      signInAs(me);
      QCOMPARE(call(d, [&](auto cb) { return cloud::addFriend(friendB.id, cb); }), QJsonValue(true));

      composer::gotoScene("FriendList");
      d.advance(600);
      QVERIFY(d.waitUntil([] { return idle(); }, 20000));
      d.advance(300);
      auto* list = qobject_cast<FriendList*>(composer::getScene("FriendList"));
      QVERIFY(list);
      QCOMPARE(list->rows.size(), size_t(1));
      QCOMPARE(list->rows[0]->row->label->text(), friendB.name);
      QVERIFY(d.tap(list->rows[0]->row->label));
      d.advance(600);

      // Lesson 1 ships with the app; its chapter 4 is chapter 4 of the whole course.
      QCOMPARE(composer::getSceneName("overlay"), QString("Lessons"));
      auto* lessons = qobject_cast<varnelle::Lessons*>(composer::getScene("Lessons"));
      QVERIFY(d.tap(lessons->item(1).button));
      d.advance(1000);
      QCOMPARE(composer::getSceneName("overlay"), QString("Chapters"));
      auto* chapters = qobject_cast<varnelle::Chapters*>(composer::getScene("Chapters"));
      QVERIFY(d.tap(chapters->item(4).button));
      d.advance(1000);
      QCOMPARE(composer::getSceneName("overlay"), QString("BeforeChallenge"));
      auto* before = qobject_cast<BeforeChallenge*>(composer::getScene("BeforeChallenge"));
      QCOMPARE(before->chapterText->text(), QString("In Chapter 4"));

      QVERIFY(d.tap(before->messageBar));
      d.advance(300);
      typeMessage::Editor* editor = typeMessage::current();
      QVERIFY(editor && editor->field);
      typeKeys(editor->field->widget(), message);
      d.advance(20);
      QVERIFY(d.tapText("Done"));
      d.advance(100);
      QCOMPARE(before->message(), std::optional<QString>(message));

      QVERIFY(d.tap(before->startButton));
      QVERIFY(d.waitUntil([] { return engine() != nullptr; }, 20000));
      QCOMPARE(d.currentScene(), QString("Match"));
      matchId = engine()->matchId();
      QVERIFY(!matchId.isEmpty());

      askedOfMe = playTen(d, [](int) { return true; });
      QCOMPARE(askedOfMe.size(), 10);
      myTotal = engine()->total();
      QVERIFY(myTotal >= 100 && myTotal <= 140);
      QVERIFY(d.waitUntil([] { return !ResultStandIn::opened.isEmpty(); }, 30000));
      QCOMPARE(d.currentScene(), QString("MatchResult"));
      QCOMPARE(ResultStandIn::opened[0].value("objectId").toString(), matchId);
      QCOMPARE(ResultStandIn::opened[0].value("player1Score").toInt(), myTotal);

      const QJsonObject stored = asMaster(d, "GET", "classes/Match/" + matchId);
      QCOMPARE(stored.value("matchType").toString(), QString("challenge"));
      QCOMPARE(stored.value("matchChapterNo").toInt(), 4);
      QCOMPARE(stored.value("matchMessage").toObject().value("challenge").toString(), message);
      QCOMPARE(stored.value("player1Score").toInt(-1), myTotal);
      QVERIFY(!stored.contains("player2Score"));
      QCOMPARE(stored.value("player2").toObject().value("objectId").toString(), friendB.id);
      // Nothing of the match is left for a later start to submit again.
      QVERIFY(readKilled(d).isEmpty());
      d.stop();
    }

    // --- The challenged friend's device ---
    AppDriver d;
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 15000));
    d.advance(300);
    ResultStandIn::opened.clear();
    standIn<ResultStandIn>({"MatchResult"});
    signInAs(friendB);

    const QJsonArray received = call(d, [](auto cb) { return cloud::getChallengeReceived(10, cb); }).toArray();
    QJsonObject listed;
    for (const QJsonValue& v : received)
      if (v.toObject().value("objectId").toString() == matchId) listed = v.toObject();
    QVERIFY2(!listed.isEmpty(), "the challenge is among the received ones");
    QCOMPARE(varnelle::matchRecord::challengeText(listed), message);
    const QJsonObject fetched = call(d, [&](auto cb) { return cloud::getMatch(matchId, cb); }).toObject();
    QCOMPARE(varnelle::matchRecord::challengeText(fetched), message);
    QCOMPARE(fetched.value("player1Score").toInt(-1), myTotal);

    const auto joined =
        varnelle::matchRecord::fromResult(call(d, [&](auto cb) { return cloud::joinChallengeMatch(matchId, cb); }));
    QVERIFY(joined);
    QCOMPARE(joined->value("isWaiting"), QJsonValue(false));
    varnelle::utils::goForward("Match", joined->toVariantMap());
    // Every other answer wrong: the friend scores less than the challenger.
    const QList<int> askedOfFriend = playTen(d, [](int i) { return i % 2 == 1; });
    QCOMPARE(askedOfFriend, askedOfMe);
    const int friendTotal = engine()->total();
    QVERIFY(friendTotal > 0 && friendTotal < myTotal);
    QVERIFY(d.waitUntil([] { return !ResultStandIn::opened.isEmpty(); }, 30000));

    const QJsonObject stored = asMaster(d, "GET", "classes/Match/" + matchId);
    QCOMPARE(stored.value("player1Score").toInt(-1), myTotal);
    QCOMPARE(stored.value("player2Score").toInt(-1), friendTotal);
    QCOMPARE(stored.value("gameStatus").toString(), QString("player1"));
    QCOMPARE(stored.value("isCurrent").toString(), QString("false"));
    QCOMPARE(ResultStandIn::opened[0].value("player2Score").toInt(), friendTotal);
  }
};

QTEST_MAIN(ChallengeRoadTest)
#include "test_challengeRoad.moc"
