// The home game list and the tab bar that no screen loads: the sorting of matches into the
// four lists with their texts, the table and its title bar, a received challenge rejected
// or accepted against the development backend, and the tabs with their counts.
#include <QtTest>

#include <QJsonArray>

#include "app.h"
#include "modules/gamesScrollView.h"
#include "modules/homeTabs.h"
#include "platform/composer.h"
#include "support/backendUsers.h"
#include "support/driver.h"
#include "support/matchUsers.h"
#include "support/standIn.h"
#include "utilities/utilsData.h"

using namespace testsupport;
using namespace platform;
namespace games = varnelle::gamesScrollView;
using varnelle::app;

namespace {

// Works only once the home scene exists, because the scene pointer is used unchecked. Each test
// that calls it has run startHome first.
Group* homeView() { return composer::getScene("MainMenu")->view; }

// The id goes in last, so it replaces an objectId already among the fields. With no fields the
// result is a bare player with neither name nor photo, which the fallback cases rely on.
QJsonObject player(const QString& id, const QJsonObject& fields = {}) {
  QJsonObject p = fields;
  p.insert("objectId", id);
  return p;
}

}  // namespace

// Qt Test runs each private slot as a test, and sorting once for each row of sorting_data. Every
// run builds its own AppDriver and sets the user before handing over records, because the list a
// match belongs to depends on which player is the user.
class GamesListTest : public QObject {
  Q_OBJECT

 private slots:
  // Each record goes into one list (or none) with the text of its state; the user is "me".
  void sorting_data() {
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("list");  // "" for none
    QTest::addColumn<QString>("text");
    const QJsonObject me = player("me", {{"name", "Me"}});
    // The one player with a photo tag and an image, so that sorting can check both are carried
    // into the list entry.
    const QJsonObject bano = player("b", {{"name", "Bano"}, {"photoTag", 3}, {"image", QJsonObject{{"url", "u"}}}});
    const QJsonObject nameless = player("n");
    // Eleven letters, too long for the text: the received row expects the first seven followed by
    // three dots.
    const QJsonObject longName = player("l", {{"name", "Abcdefghijk"}});
    // The extra fields are copied first, then the id, chapter and both players are written over
    // them. A row that needs a record without player2 therefore has to build it by hand.
    auto match = [](const QJsonObject& p1, const QJsonObject& p2, const QJsonObject& more) {
      QJsonObject m = more;
      m.insert("objectId", "m");
      m.insert("matchChapterNo", 5);
      m.insert("player1", p1);
      m.insert("player2", p2);
      return m;
    };
    // isCurrent is the string "false", not a boolean. It alone keeps this record out of the lists:
    // the nameless row below has the same shape without it and lands in my turn.
    QTest::newRow("over") << match(me, bano, {{"isCurrent", "false"}, {"isWaiting", false}}) << ""
                          << "";
    QTest::newRow("waiting without player2")
        << QJsonObject{{"objectId", "m"}, {"isWaiting", true}, {"player1", me}} << ""
        << "";
    // The user is player1 and has a score, so the user has played and the opponent is next.
    QTest::newRow("their turn") << match(me, bano, {{"isWaiting", false}, {"player1Score", 40}}) << games::their
                                << "You have played chapter 5. Now its " + varnelle::utils::isolate("Bano") +
                                       "'s turn.";
    // Same fields with the players swapped: the score now belongs to the opponent, so the turn is
    // the user's.
    QTest::newRow("my turn") << match(bano, me, {{"isWaiting", false}, {"player1Score", 40}}) << games::myTurn
                             << varnelle::utils::isolate("Bano") +
                                    " is waiting for you, now it's your turn in chapter 5.";
    QTest::newRow("my turn, nameless opponent")
        << match(me, nameless, {{"isWaiting", false}}) << games::myTurn
        << varnelle::utils::isolate("Guest") + " is waiting for you, now it's your turn in chapter 5.";
    // While isWaiting is true the side decides: the user as player2 has received the challenge, as
    // player1 has sent it.
    QTest::newRow("received") << match(longName, me, {{"isWaiting", true}}) << games::recieved
                              << varnelle::utils::isolate("Abcdefg...") + " wants to challenge you in chapter 5.";
    QTest::newRow("sent") << match(me, bano, {{"isWaiting", true}}) << games::sent
                          << varnelle::utils::isolate("Bano") + " has not accepted your challenge in chapter 5.";
  }
  void sorting() {
    QFETCH(QJsonObject, record);
    QFETCH(QString, list);
    QFETCH(QString, text);
    AppDriver d;
    d.start();
    app().parse->saveUserCredentials({{"sessionToken", "t"}, {"userObjId", "me"}, {"username", "me"}, {"name", "Me"}});
    // The string is no record. It must land in no list, yet the count of 2 below includes it, as
    // that count covers the whole array handed over.
    games::updateData({record, QJsonValue("not a record")});
    QCOMPARE(games::getMatchsCount(), 2);
    int total = 0;
    for (const QString& key : {games::myTurn, games::their, games::recieved, games::sent}) {
      const QJsonArray l = games::list(key);
      // Added before the key is compared, so an entry in a wrong list also shows up in the total.
      total += int(l.size());
      if (key != list) continue;
      QCOMPARE(l.size(), 1);
      QCOMPARE(l.at(0).toObject().value("text").toString(), text);
      // The opponent is whichever player is not the user. Without a photo tag the entry is
      // expected to hold 1, without an image an empty object.
      const QJsonObject opponent =
          record.value(record.value("player1").toObject().value("objectId") == "me" ? "player2" : "player1").toObject();
      QCOMPARE(l.at(0).toObject().value("photoTag").toInt(), opponent.value("photoTag").toInt(1));
      QCOMPARE(l.at(0).toObject().value("image").toObject(), opponent.value("image").toObject());
    }
    QCOMPARE(total, list.isEmpty() ? 0 : 1);
    QCOMPARE(games::getNotificationCount(), list == games::recieved ? 1 : 0);
  }

  // The table: a title bar over the my-turn and sent lists only, rows 59 units apart; the
  // received list's place gives its chapter and drops it.
  void viewAndReceivedList() {
    AppDriver d;
    startHome(d);
    app().parse->saveUserCredentials({{"sessionToken", "t"}, {"userObjId", "me"}, {"name", "Me"}});
    QJsonArray records;
    // Chapters 7, 8 and 9 at places 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
      records.append(QJsonObject{{"objectId", QString("r%1").arg(i)},
                                 {"matchChapterNo", 7 + i},
                                 {"isWaiting", true},
                                 {"player1", player("b", {{"name", "Bano"}})},
                                 {"player2", player("me")}});
    // No score for player1, who is the user, so this one goes to my turn and the notification
    // count stays 3.
    records.append(QJsonObject{{"objectId", "s"},
                               {"isWaiting", false},
                               {"player1", player("me")},
                               {"player2", player("b", {{"name", "Bano"}})}});
    games::updateData(records);
    QCOMPARE(games::getNotificationCount(), 3);
    QCOMPARE(games::getChapterIdOfReceivedList(1), 8);
    // A place past the end gives 0.
    QCOMPARE(games::getChapterIdOfReceivedList(7), 0);

    games::Options o;
    o.type = games::recieved;
    games::View* received = games::create(homeView(), o);
    QVERIFY(!received->titleBar);
    QCOMPARE(received->rows.size(), size_t(3));
    QCOMPARE(received->rows[1]->y() - received->rows[0]->y(), 59.0);
    // Dropping place 0 moves the others up, so place 0 now answers 8 instead of 7.
    games::updateReceivedList(0);
    QCOMPARE(games::getChapterIdOfReceivedList(0), 8);

    o.type = games::myTurn;
    games::View* mine = games::create(homeView(), o);
    QVERIFY(mine->titleBar);
    QVERIFY(d.findText("My Turn"));
    // update() rebuilds the view made last.
    games::update({});
    // The rebuild happens inside the same View object, so the pointer from create can still be
    // read. With no options given, neither title bar nor rows remain.
    QVERIFY(!mine->titleBar);
    QVERIFY(mine->rows.empty());
    Group* bar = games::NewTitleBar(homeView());
    QCOMPARE(bar->child(1)->textContent(), QString("No text"));
    games::reset();
    QCOMPARE(games::getNotificationCount(), 0);
  }

  // A received challenge rejected from its row goes from the list; another accepted opens
  // the match.
  void rejectAndAccept() {
    AppDriver d;
    startHome(d);
    const QString tag = uniqueName("").left(4);
    const BackendUser me = newBackendUser(d, "Me " + tag), a = newBackendUser(d, "A " + tag),
                      b = newBackendUser(d, "B " + tag);
    // The first challenge is finished before the second is made, and the row checks below depend
    // on that order.
    const QString first = challenge(d, a, me), second = challenge(d, b, me);
    const QJsonArray received =
        cloudReplyAs(d, me, "getChallengeReceived", {{"numberOfRecords", 10}}).value("result").toArray();
    QCOMPARE(received.size(), 2);
    signInAs(me);
    games::updateData(received);
    games::Options o;
    o.type = games::recieved;
    games::View* v = games::create(homeView(), o);
    QCOMPARE(v->rows.size(), size_t(2));
    QCOMPARE(v->rows[0]->matchId, first);
    QVERIFY(d.tap(v->rows[0]));
    d.advance(300);
    QVERIFY(answerAlert(d, 1));
    QVERIFY(settle(d));
    // Asks the backend itself, since the shorter list alone would not prove that the rejection was
    // stored.
    QCOMPARE(asMaster(d, "GET", "classes/Match/" + first).value("isRejected"), QJsonValue(true));
    QCOMPARE(v->rows.size(), size_t(1));
    // The view was not created anew: the second challenge has moved up to row 0. Answer 1 rejected
    // the first, answer 2 accepts this one.
    QCOMPARE(v->rows[0]->matchId, second);
    QVERIFY(d.tap(v->rows[0]));
    d.advance(300);
    QVERIFY(answerAlert(d, 2));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Match"; }, 20000));
    settle(d);
  }

  // The tab bar: three tabs with their counts; a tap chooses a tab.
  void tabs() {
    AppDriver d;
    startHome(d);
    QList<varnelle::homeTabs::Tab> chosen;
    varnelle::homeTabs::Options o;
    o.top = 100;
    o.onSelect = [&](varnelle::homeTabs::Tab t) { chosen << t; };
    auto* bar = varnelle::homeTabs::create(homeView(), o);
    // Only this count is set; the other two tabs must show 0 by themselves.
    bar->setCount(varnelle::homeTabs::Tab::Challenge, 4);
    QVERIFY(d.findText("Your Turn 0"));
    QVERIFY(d.findText("Challenge 4"));
    QVERIFY(d.findText("Result 0"));
    QVERIFY(d.tap(d.findNamed("tab:Result", false)));
    QCOMPARE(chosen, QList<varnelle::homeTabs::Tab>{varnelle::homeTabs::Tab::Result});
    QCOMPARE(bar->selected(), varnelle::homeTabs::Tab::Result);
    // The marker stands at the middle of the third of three equal tabs: with a width of 360 that
    // tab spans 240 to 360, so x is 300.
    QCOMPARE(bar->marker->x(), app().W * 5 / 6);
  }
};

// The Q_OBJECT class is declared in a .cpp file, so its moc output has to be included after it, or
// the program does not link.
QTEST_MAIN(GamesListTest)
#include "test_gamesList.moc"
