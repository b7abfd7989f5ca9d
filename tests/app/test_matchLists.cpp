// The match lists against the development backend, with real matches of real users made by
// the test through the cloud functions: the received challenges page by page, rejected and
// accepted; the results, marked seen; the history with its their-turn section; empty and
// failed pages; and rows made of odd records.
#include <QtTest>

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>

#include "app.h"
#include "modules/matchLists.h"
#include "platform/composer.h"
#include "platform/network.h"
#include "screens/ChallengeNotifications.h"
#include "screens/History.h"
#include "screens/Ranking.h"
#include "screens/ResultsNotifications.h"
#include "support/backendUsers.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "support/localServer.h"
#include "support/matchUsers.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/killedMatch.h"
#include "utilities/skylet.h"
#include "utilities/utils.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::COLORS;
using varnelle::matchLists::Kind;
using varnelle::matchLists::List;
using varnelle::matchLists::Page;

namespace {

// Home, with a result screen to open.
void startLists(AppDriver& d) {
  startHome(d);
  standInWhereMissing({"MatchResult"});
}

template <class S>
S* scene(const char* name) {
  return qobject_cast<S*>(composer::getScene(QString::fromLatin1(name)));
}

void open(AppDriver& d, const QString& name, double wait = 600) {
  composer::gotoScene(name);
  d.advance(wait);
  QVERIFY(settle(d));
  QCOMPARE(d.currentScene(), name);
}

QString matchId(const List* l, int k) { return l->records.at(k).toObject().value("objectId").toString(); }
QStringList lines(List* l) {
  QStringList out;
  for (int k = 0; k < l->rowCount(); ++k) out << l->rowAt(k)->line->text();
  return out;
}

// Passes the app's backend requests on to the real backend, holding those whose target
// holds `held` until `release()`: a test then sees the app while that reply is on its way,
// however quickly the backend answers.
class HoldingProxy {
 public:
  HoldingProxy(QString backend, QByteArray held)
      : backend_(std::move(backend)), held_(std::move(held)), server_([this](LocalServer::Received& r) {
          if (r.target.contains(held_))
            waiting_ << r;
          else
            forward(r);
        }) {}
  QString url() const { return server_.url(); }
  qsizetype waiting() const { return waiting_.size(); }
  void release() {
    for (const LocalServer::Received& r : std::exchange(waiting_, {})) forward(r);
  }

 private:
  void forward(LocalServer::Received r) {
    const qsizetype root = r.target.indexOf("/parse/");
    QNetworkRequest request(QUrl(backend_ + QString::fromUtf8(r.target.mid(root < 0 ? 0 : root + 7))));
    for (auto it = r.headers.cbegin(); it != r.headers.cend(); ++it)
      if (it.key().startsWith("x-parse-") || it.key() == "content-type") request.setRawHeader(it.key(), it.value());
    QNetworkReply* reply = manager_.sendCustomRequest(request, r.method, r.body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, r]() mutable {
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      LocalServer::send(r, LocalServer::reply(status ? status : 502, reply->readAll()));
      reply->deleteLater();
    });
  }
  QString backend_;
  QByteArray held_;
  QNetworkAccessManager manager_;
  QList<LocalServer::Received> waiting_;
  LocalServer server_;
};

// A drag up the middle of the list's table: at its end, the next page.
void scrollToEnd(AppDriver& d, const List* l) {
  const QRectF r = l->table->contentBounds();
  d.drag(QPointF(r.center().x(), r.bottom() - 20), QPointF(r.center().x(), r.top() + 20));
  d.advance(50);
}

bool shown(const DisplayObject* o) { return o && o->isVisible() && o->alpha() > 0; }

// A backend of the test's own (`server`) whose challenge and their-turn pages hold one
// received challenge; the replies of other calls are the responder's.
void answerWithOneChallenge(LocalServer::Received& r) {
  const QJsonObject record{{"objectId", "late01"},
                           {"matchChapterNo", 3},
                           {"player1", QJsonObject{{"objectId", "other1"}, {"name", "Other"}}},
                           {"player2", QJsonObject{{"objectId", "me000001"}, {"name", "Me"}}},
                           {"isWaiting", true},
                           {"isCurrent", "true"}};
  const bool page = r.target.contains("getChallengeReceived") || r.target.contains("getTheirTurn");
  const QJsonObject body = page ? QJsonObject{{"result", QJsonArray{record}}}
                                : QJsonObject{{"result", QJsonArray{}}, {"results", QJsonArray{}}};
  LocalServer::send(r, LocalServer::reply(200, QJsonDocument(body).toJson(QJsonDocument::Compact)));
}

// The app signed in against that backend, on `screen` ("ChallengeNotifications", or
// "History" with its their-turn section); the list of the challenge, once it has its row,
// or none for another screen.
List* openOnFakeBackend(AppDriver& d, LocalServer& server, const QString& screen) {
  d.start();
  network::desktop::setConnectivityProbe(QStringLiteral("127.0.0.1:%1").arg(server.port()));
  if (!d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 15000)) return nullptr;
  d.advance(300);
  standIn({"MatchResult", "Match"});
  app().parse->setEndpoint(server.url());
  app().parse->saveUserCredentials(
      {{"sessionToken", "r:fake"}, {"userObjId", "me000001"}, {"username", "me"}, {"name", "Me"}});
  app().theirTurnCount = 1;
  composer::gotoScene(screen);
  d.advance(1300);
  List* list = screen == "History" ? scene<varnelle::History>("History")->theirTurn.data()
               : screen == "ChallengeNotifications"
                   ? scene<varnelle::ChallengeNotifications>("ChallengeNotifications")->list.data()
                   : nullptr;
  if (list && !d.waitUntil([&] { return list->rowCount() == 1; }, 5000)) return nullptr;
  return list;
}

// The busy overlay's text while it plays; empty otherwise.
QString busyText() {
  const varnelle::ActivityIndicator* busy = app().activityIndicator;
  return busy && busy->isPlaying() && busy->text() ? busy->text()->text() : QString();
}

void shoot(AppDriver& d, const QString& name) { QVERIFY(d.screenshot(AppDriver::shotPath(name))); }

QJsonObject matchOnServer(AppDriver& d, const QString& id) { return asMaster(d, "GET", "classes/Match/" + id); }

}  // namespace

class MatchListsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY2(!masterKey().isEmpty(), "the development backend must be running"); }
  void cleanup() { network::desktop::setConnectivityProbe(QString()); }

  // Twelve challenges: a page of ten, the first rejected before the second page, which
  // then brings the last two; every other challenge shows once, in the order sent.
  void challengesPageByPage() {
    AppDriver d;
    startLists(d);
    const QString tag = uniqueName("").left(4);
    const BackendUser me = newBackendUser(d, "Me " + tag);
    QStringList sent;
    for (int i = 1; i <= 12; ++i) {
      const BackendUser from = newBackendUser(d, QString("C%1 %2").arg(i).arg(tag));
      sent << challenge(d, from, me, 1, i == 2 ? "Come on" : "");
      QVERIFY(!sent.last().isEmpty());
    }
    signInAs(me);
    open(d, "ChallengeNotifications", 300);
    auto* s = scene<varnelle::ChallengeNotifications>("ChallengeNotifications");
    QVERIFY(s && !s->list);  // the list comes a second after the screen
    d.advance(1000);
    QVERIFY(settle(d));
    List* l = s->list;
    QVERIFY(l);
    QCOMPARE(l->rowCount(), 10);
    QVERIFY(l->more);
    QCOMPARE(l->pager->count(), 20);
    QCOMPARE(l->rowAt(0)->line->text(),
             varnelle::utils::isolate("C1 " + tag) + " wants to challenge you in chapter 1.");
    QVERIFY(!l->rowAt(0)->message);
    QVERIFY(l->rowAt(1)->message);
    QCOMPARE(l->rowAt(1)->message->text(), QString("Come on"));
    shoot(d, "matchLists-challenges-page");

    // Reject the first: its row goes and the others move up, each with its own record.
    QVERIFY(d.tap(l->rowAt(0)));
    d.advance(300);
    QCOMPARE(alertText(), QString("Varnelle / Do you want to accept challenge?"));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(settle(d));
    QCOMPARE(l->rowCount(), 9);
    QCOMPARE(matchId(l, 0), sent[1]);
    QCOMPARE(l->rowAt(0)->matchId, sent[1]);
    QCOMPARE(matchOnServer(d, sent[0]).value("isRejected"), QJsonValue(true));

    // While the next page loads the table stays where it is under the finger (the page's
    // reply is held until the table has been tried).
    const QString backend = app().parse->endpoint();
    HoldingProxy proxy(backend, "getChallengeReceived");
    app().parse->setEndpoint(proxy.url());
    scrollToEnd(d, l);
    QVERIFY2(d.waitUntil([&] { return proxy.waiting() == 1; }, 10000), "no request for the next page");
    QVERIFY(l->table->locked());
    const QPointF before = l->table->contentPosition();
    const QRectF r = l->table->contentBounds();
    d.drag(QPointF(r.center().x(), r.top() + 40), QPointF(r.center().x(), r.bottom() - 40));
    QCOMPARE(l->table->contentPosition(), before);
    QCOMPARE(proxy.waiting(), 1);  // a locked table asks no second time
    proxy.release();
    QVERIFY(settle(d));
    QVERIFY(!l->table->locked());
    app().parse->setEndpoint(backend);
    QStringList shownIds;
    for (int k = 0; k < l->rowCount(); ++k) shownIds << matchId(l, k);
    QCOMPARE(shownIds, sent.mid(1));
    QVERIFY(!l->more);
    shoot(d, "matchLists-challenges-pages");
    // No more pages: a further scroll asks nothing.
    scrollToEnd(d, l);
    QVERIFY(idle());
    QCOMPARE(l->rowCount(), 11);
  }

  // "Close" changes nothing; a chapter whose lesson is not on the device shows only the
  // lesson alert; "Accept" joins the match and plays it.
  void acceptOpensTheMatch() {
    AppDriver d;
    startLists(d);
    const QString tag = uniqueName("").left(4);
    const BackendUser me = newBackendUser(d, "Me " + tag);
    const BackendUser a = newBackendUser(d, "A " + tag), b = newBackendUser(d, "B " + tag);
    const QString here = challenge(d, a, me, 1);
    const QString missing = challenge(d, b, me, 150);
    signInAs(me);
    open(d, "ChallengeNotifications", 1300);
    List* l = scene<varnelle::ChallengeNotifications>("ChallengeNotifications")->list;
    QVERIFY(l);
    QCOMPARE(l->rowCount(), 2);
    QCOMPARE(matchId(l, 1), missing);
    // A swipe across a row is no tap: nothing opens.
    const QPointF c = AppDriver::centreOf(l->rowAt(0));
    d.drag(c, c + QPointF(-80, 0));
    d.advance(300);
    QCOMPARE(alertText(), QString());
    QVERIFY(d.tap(l->rowAt(1)));
    d.advance(300);
    QVERIFY(alertText().contains("Chapter 150 is not downloaded"));
    QVERIFY(answerAlert(d, 1));
    d.advance(300);

    QVERIFY(d.tap(l->rowAt(0)));
    d.advance(300);
    QVERIFY(answerAlert(d, 3));
    QVERIFY(settle(d));
    QCOMPARE(l->rowCount(), 2);
    QCOMPARE(d.currentScene(), QString("ChallengeNotifications"));

    QVERIFY(d.tap(l->rowAt(0)));
    d.advance(300);
    QVERIFY(answerAlert(d, 2));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Match"; }, 20000));
    QCOMPARE(matchOnServer(d, here).value("isWaiting"), QJsonValue(false));
    settle(d);
  }

  // The roads of a row, each under its busy text, by the backend's reply: a reject the
  // backend confirms removes the row, one it does not leaves it; an accept opens the match;
  // an open road without a record says so.
  void rowRoadsByTheReply_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("busy");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<QString>("sceneAfter");
    QTest::addColumn<QString>("alert");
    const QByteArray match = R"({"result":{"objectId":"late01","matchChapterNo":3,"isWaiting":false,)"
                             R"("player1":{"objectId":"other1"},"player2":{"objectId":"me000001"}}})";
    QTest::newRow("reject, confirmed") << "ChallengeNotifications" << 1 << QByteArray(R"({"result":true})")
                                       << "Rejecting quiz" << 0 << "ChallengeNotifications" << QString();
    QTest::newRow("reject, answered false") << "ChallengeNotifications" << 1 << QByteArray(R"({"result":false})")
                                            << "Rejecting quiz" << 1 << "ChallengeNotifications" << QString();
    QTest::newRow("accept") << "ChallengeNotifications" << 2 << match << "Preparing quiz" << 1 << "Match" << QString();
    QTest::newRow("open") << "History" << 0 << match << "Preparing result" << 1 << "MatchResult" << QString();
    QTest::newRow("open, no record") << "History" << 0 << QByteArray(R"({"result":null})") << "Preparing result" << 1
                                     << "History"
                                     << "Varnelle / Results not found. Plaese try again";
  }
  void rowRoadsByTheReply() {
    QFETCH(QString, screen);
    QFETCH(int, button);
    QFETCH(QByteArray, reply);
    QFETCH(QString, busy);
    QFETCH(int, rowsAfter);
    QFETCH(QString, sceneAfter);
    QFETCH(QString, alert);
    QString busyAtRequest;
    LocalServer server([&](LocalServer::Received& r) {
      for (const char* f : {"rejectMatch", "joinChallengeMatch", "getMatch"})
        if (r.target.endsWith(f)) {
          busyAtRequest = busyText();
          LocalServer::send(r, LocalServer::reply(200, reply));
          return;
        }
      answerWithOneChallenge(r);
    });
    AppDriver d;
    List* shown = openOnFakeBackend(d, server, screen);
    QVERIFY(shown);
    QVERIFY(d.tap(shown->rowAt(0)));
    d.advance(300);
    if (button > 0) {
      QCOMPARE(alertText(), QString("Varnelle / Do you want to accept challenge?"));
      QVERIFY(answerAlert(d, button));
    }
    QVERIFY(d.waitUntil([&] { return !busyAtRequest.isEmpty() && idle(); }, 5000));
    d.advance(600);
    QCOMPARE(busyAtRequest, busy);
    QVERIFY(busyText().isEmpty());
    QCOMPARE(d.currentScene(), sceneAfter);
    if (sceneAfter == screen) QCOMPARE(shown->rowCount(), rowsAfter);
    QCOMPARE(alertText(), alert);
  }

  // A failure (a lost connection, whose alert a screen on show would give) that comes after
  // its screen was left shows no alert and changes nothing: the reject, accept and open
  // roads of the lists, and a ranking page.
  void lateFailuresAfterLeaving_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("held");  // the function whose reply is held, then lost
    QTest::addColumn<int>("button");    // of the row's question; 0: the row opens at once
    QTest::newRow("reject") << "ChallengeNotifications"
                            << "rejectMatch" << 1;
    QTest::newRow("accept") << "ChallengeNotifications"
                            << "joinChallengeMatch" << 2;
    QTest::newRow("open") << "History"
                          << "getMatch" << 0;
    QTest::newRow("ranking page") << "Ranking"
                                  << "classes/" << -1;
  }
  void lateFailuresAfterLeaving() {
    QFETCH(QString, screen);
    QFETCH(QString, held);
    QFETCH(int, button);
    int holding = 0;
    auto server = std::make_unique<LocalServer>([&](LocalServer::Received& r) {
      // Held until the screen is left; then the server goes, and with it the connection.
      if (r.target.contains(held.toUtf8())) {
        ++holding;
        return;
      }
      answerWithOneChallenge(r);
    });
    AppDriver d;
    List* shown = openOnFakeBackend(d, *server, screen);
    if (button >= 0) {
      QVERIFY(shown);
      QVERIFY(d.tap(shown->rowAt(0)));
      d.advance(300);
      if (button > 0) QVERIFY(answerAlert(d, button));
    }
    QVERIFY(d.waitUntil([&] { return holding > 0; }, 5000));
    d.advance(100);
    // The screen is left while the reply is still to come, and then the connection is lost.
    QVERIFY(leaveThenLoseTheReply(d, server));
    QCOMPARE(alertText(), QString());
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  // The killed-match upload runs at the first opening of the challenges in a run only.
  void killedMatchAtFirstOpening() {
    AppDriver d;
    startLists(d);
    const QString tag = uniqueName("").left(4);
    const BackendUser me = newBackendUser(d, "Me " + tag), b = newBackendUser(d, "B " + tag);
    const QString first = challenge(d, me, b), second = challenge(d, b, me);
    join(d, me, second);
    signInAs(me);
    QVERIFY(varnelle::killedMatch::write({me.id, first, 42}));
    open(d, "ChallengeNotifications", 1300);
    QVERIFY(d.waitUntil([&] { return !varnelle::killedMatch::exists() && idle(); }, 20000));
    QCOMPARE(matchOnServer(d, first).value("player1Score"), QJsonValue(42));

    varnelle::utils::gotoMenu();
    QVERIFY(settle(d));
    QVERIFY(varnelle::killedMatch::write({me.id, second, 17}));
    open(d, "ChallengeNotifications", 1300);
    QVERIFY(varnelle::killedMatch::exists());
    QVERIFY(!matchOnServer(d, second).contains("player2Score"));
  }

  // The backend's refusal of a score for a match that is not the user's lets the kept score
  // go; the match of the others is left as it was.
  void killedScoreOfAnotherMatchGoesOnTheRefusal() {
    AppDriver d;
    startLists(d);
    const QString tag = uniqueName("").left(4);
    const BackendUser me = newBackendUser(d, "Me " + tag), a = newBackendUser(d, "A " + tag),
                      b = newBackendUser(d, "B " + tag);
    const QString theirs = challenge(d, a, b);
    signInAs(me);
    QVERIFY(varnelle::killedMatch::write({me.id, theirs, 42}));
    varnelle::utils::setScoreOfKilledMatch();
    QVERIFY(d.waitUntil([&] { return !varnelle::killedMatch::uploading(); }, 20000));
    QVERIFY(!varnelle::killedMatch::exists());
    QVERIFY(!matchOnServer(d, theirs).contains("player1Score"));
    QVERIFY(!matchOnServer(d, theirs).contains("player2Score"));
  }

  // Results: the user's finished matches, the unseen one in skin; the match of two other
  // players, one of whom shares the user's display name, is not among them. Back marks the
  // unseen result seen and goes home; the next visit shows it seen and opens it at once.
  void resultsMarkedSeen() {
    AppDriver d;
    startLists(d);
    const QString tag = uniqueName("").left(4);
    const BackendUser me = newBackendUser(d, "Me " + tag);
    const BackendUser b = newBackendUser(d, "B " + tag), twin = newBackendUser(d, "Me " + tag),
                      x = newBackendUser(d, "X " + tag);
    const QString mine = finished(d, me, b, 90, 40);
    const QString theirs = finished(d, twin, x, 10, 20);
    QCOMPARE(matchOnServer(d, theirs).value("needToViewResult"), QJsonValue(me.name));
    signInAs(me);
    open(d, "ResultsNotifications");
    auto* s = scene<varnelle::ResultsNotifications>("ResultsNotifications");
    List* l = s->list;
    QCOMPARE(l->rowCount(), 1);
    QCOMPARE(matchId(l, 0), mine);
    QCOMPARE(l->unseen, QStringList{mine});
    QCOMPARE(l->rowAt(0)->box->rect->fill().color, COLORS.skin);
    QCOMPARE(l->rowAt(0)->line->text(), QString("You win!"));
    shoot(d, "matchLists-results-page");

    s->back();
    QVERIFY(app().activityIndicator->isPlaying());
    QCOMPARE(app().activityIndicator->text()->text(), QString("Updating"));
    QVERIFY(settle(d));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    QCOMPARE(matchOnServer(d, mine).value("needToViewResult"), QJsonValue(me.name + "viewed"));
    QCOMPARE(matchOnServer(d, theirs).value("needToViewResult"), QJsonValue(me.name));

    open(d, "ResultsNotifications");
    l = scene<varnelle::ResultsNotifications>("ResultsNotifications")->list;
    QCOMPARE(l->rowCount(), 1);
    QVERIFY(l->unseen.isEmpty());
    QCOMPARE(l->rowAt(0)->box->rect->fill().color, COLORS.lightSkin);
    QVERIFY(d.tap(l->rowAt(0)));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MatchResult"; }));
  }

  // Back on three unseen results sends three seen markers at once under "Updating", and
  // goes home after the last reply, also when one of them fails.
  void unseenResultsWithAFailingMarker() {
    QList<LocalServer::Received> markers;
    LocalServer server([&](LocalServer::Received& r) {
      if (r.method == "PUT" && r.target.contains("classes/Match/")) {
        markers << r;
        return;
      }
      QJsonArray results;
      if (r.target.contains("classes/Match"))
        for (const char* id : {"res001", "res002", "res003"})
          results.append(QJsonObject{{"objectId", id},
                                     {"matchChapterNo", 2},
                                     {"player1", QJsonObject{{"objectId", "me000001"}, {"name", "Me"}}},
                                     {"player2", QJsonObject{{"objectId", "other1"}, {"name", "Other"}}},
                                     {"player1Score", 50},
                                     {"player2Score", 40},
                                     {"isWaiting", false},
                                     {"isCurrent", "false"},
                                     {"gameStatus", "player1"},
                                     {"needToViewResult", "Me"}});
      const QJsonObject body{{"results", results}, {"result", QJsonArray{}}};
      LocalServer::send(r, LocalServer::reply(200, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    });
    AppDriver d;
    openOnFakeBackend(d, server, "ResultsNotifications");
    auto* s = scene<varnelle::ResultsNotifications>("ResultsNotifications");
    QVERIFY(s && s->list);
    QVERIFY(d.waitUntil([&] { return s->list->rowCount() == 3; }, 5000));
    QCOMPARE(s->list->unseen.size(), 3);
    QVERIFY(d.tap(s->bar->leftButton));
    QVERIFY(d.waitUntil([&] { return markers.size() == 3; }, 5000));
    for (const LocalServer::Received& r : markers)
      QCOMPARE(QJsonDocument::fromJson(r.body).object(), (QJsonObject{{"needToViewResult", "Meviewed"}}));
    const QByteArray ok = LocalServer::reply(200, R"({"updatedAt":"2026-01-01T00:00:00.000Z"})");
    const QByteArray refused = LocalServer::reply(400, R"({"code":101,"error":"Object not found."})");
    for (int k = 0; k < 3; ++k) {
      QCOMPARE(busyText(), QString("Updating"));
      QCOMPARE(d.currentScene(), QString("ResultsNotifications"));
      LocalServer::send(markers[k], k == 1 ? refused : ok);
      QVERIFY(d.waitUntil([&] { return app().parse->requestQueue().size() == 2 - k; }, 5000));
      d.advance(100);
    }
    d.advance(600);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    QVERIFY(busyText().isEmpty());
    QCOMPARE(alertText(), QString());
  }

  // An unseen result opened from its row is marked seen first; without a connection the
  // list stays and nothing opens.
  void openingAnUnseenResult() {
    AppDriver d;
    startLists(d);
    const QString tag = uniqueName("").left(4);
    const BackendUser me = newBackendUser(d, "Me " + tag), b = newBackendUser(d, "B " + tag);
    const QString id = finished(d, me, b, 10, 80);
    signInAs(me);
    open(d, "ResultsNotifications");
    List* l = scene<varnelle::ResultsNotifications>("ResultsNotifications")->list;
    QVERIFY_HAS_ROW(l->rowCount(), 0);
    QCOMPARE(l->rowAt(0)->line->text(), QString("You lose!"));
    network::desktop::setConnectivityProbe("127.0.0.1:1");
    QVERIFY(d.tap(l->rowAt(0)));
    QVERIFY(settle(d));
    QCOMPARE(d.currentScene(), QString("ResultsNotifications"));
    QVERIFY(!app().activityIndicator->isPlaying());
    QCOMPARE(l->unseen, QStringList{id});
    reachBackend();
    QVERIFY(d.tap(l->rowAt(0)));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MatchResult"; }));
    QCOMPARE(matchOnServer(d, id).value("needToViewResult"), QJsonValue(me.name + "viewed"));
  }

  // The history: with a their-turn count the "Their Turn" section with the matches that
  // wait for the opponent, above every match of the user; a match the user created and
  // that runs reads "You challenged", one that runs otherwise has no outcome, a finished
  // one its verdict. Without a count the section is left out.
  void historySections() {
    AppDriver d;
    startLists(d);
    const QString tag = uniqueName("").left(4);
    const BackendUser me = newBackendUser(d, "Me " + tag), b = newBackendUser(d, "B " + tag),
                      c = newBackendUser(d, "C " + tag);
    const QString sentByMe = challenge(d, me, b);
    const QString waiting = challenge(d, c, me);
    join(d, me, waiting);
    score(d, me, waiting, 30);
    const QString over = finished(d, me, c, 70, 50);
    signInAs(me);
    app().theirTurnCount = 1;
    open(d, "History");
    auto* h = scene<varnelle::History>("History");
    QVERIFY(h->theirTurn && shown(d.findText("Their Turn")));
    QCOMPARE(h->theirTurn->rowCount(), 1);
    QCOMPARE(h->theirTurn->rowAt(0)->line->text(),
             QString("You have played chapter 1. Now Its %1's turn.")
                 .arg(varnelle::utils::isolate(varnelle::utils::trimText(c.name, 10))));
    List* l = h->list;
    QCOMPARE(l->rowCount(), 3);
    QVERIFY(!l->more);
    QMap<QString, QString> outcome;
    for (int k = 0; k < 3; ++k) outcome[matchId(l, k)] = l->rowAt(k)->line->text();
    QCOMPARE(outcome.value(sentByMe), QString("You challenged"));
    QCOMPARE(outcome.value(waiting), QString());
    QCOMPARE(outcome.value(over), QString("You win!"));
    QVERIFY(l->rowAt(0)->chapter->text() == "Chapter 1");
    QVERIFY(l->table->y() >= app().h);
    shoot(d, "matchLists-history");

    // A their-turn row opens the match's result.
    QVERIFY(d.tap(h->theirTurn->rowAt(0)));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MatchResult"; }));

    app().theirTurnCount = 0;
    open(d, "History");
    h = scene<varnelle::History>("History");
    QVERIFY(!h->theirTurn);
    QVERIFY(!d.findText("Their Turn"));
    QVERIFY(h->list->table->y() < 100);
    QCOMPARE(h->list->rowCount(), 3);
  }

  // A user without matches: each list shows its empty text, and an empty reply asks no
  // further page. A failed first page shows the offline alert, not the empty text.
  void emptyAndFailedPages_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("empty");
    const QString challenges = "You have no challenges to show.";
    QTest::newRow("challenges") << int(Kind::Challenge) << true << challenges;
    QTest::newRow("their turn") << int(Kind::TheirTurn) << true << challenges;
    QTest::newRow("results") << int(Kind::Results) << true << QString("You have no results to show.");
    QTest::newRow("history") << int(Kind::History) << true << QString("You have no match history.");
    QTest::newRow("challenges offline") << int(Kind::Challenge) << false << challenges;
    QTest::newRow("results offline") << int(Kind::Results) << false << QString("You have no results to show.");
    QTest::newRow("history offline") << int(Kind::History) << false << QString("You have no match history.");
  }
  void emptyAndFailedPages() {
    QFETCH(int, kind);
    QFETCH(bool, online);
    QFETCH(QString, empty);
    AppDriver d;
    startLists(d);
    signInAs(newBackendUser(d, "Lonely"));
    if (!online) network::desktop::setConnectivityProbe("127.0.0.1:1");
    varnelle::matchLists::ListOptions o;
    o.kind = Kind(kind);
    QPointer<List> l = List::create(composer::getScene("MainMenu")->view, o);
    QVERIFY(settle(d));
    QCOMPARE(l->rowCount(), 0);
    QVERIFY(!l->table->locked());
    if (online) {
      QVERIFY(shown(l->emptyText));
      QVERIFY(d.findText(empty));
      QVERIFY(!l->more);
      scrollToEnd(d, l);
      QVERIFY(idle());
      QCOMPARE(alertText(), QString());
      return;
    }
    QCOMPARE(alertText(), "Alert / " + varnelle::Skylet::OFFLINE_TEXT);
    QVERIFY(!l->emptyText);
    QVERIFY(l->more);
    QCOMPARE(l->pager->count(), 10);
    QVERIFY(answerAlert(d, 1));
    // The same page is asked again, and its empty reply now shows the text.
    reachBackend();
    scrollToEnd(d, l);
    QVERIFY(settle(d));
    QVERIFY(shown(l->emptyText));
  }

  // Odd records never break a row: missing players or pictures, a time in either wire form,
  // names of 200 characters or in a right-to-left script are cut and stay inside the row.
  void oddRecords_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("line");
    const QString now = QDateTime::currentDateTimeUtc().addDays(-2).toString(Qt::ISODateWithMs);
    const QString longName(200, QChar('W'));
    const QString rtl = QString::fromUtf8("محمد علی خان");
    QTest::newRow("no players") << int(Kind::Challenge) << QJsonObject{{"objectId", "a"}, {"matchChapterNo", 3}}
                                << varnelle::utils::isolate("Guest") + " wants to challenge you in chapter 3.";
    QTest::newRow("no chapter, text time")
        << int(Kind::Challenge)
        << QJsonObject{{"objectId", "b"}, {"player1", QJsonObject{{"username", "u"}}}, {"updatedAt", now}}
        << varnelle::utils::isolate("u") + " wants to challenge you in chapter 0.";
    QTest::newRow("date time, long name")
        << int(Kind::Challenge)
        << QJsonObject{{"objectId", "c"},
                       {"matchChapterNo", 4},
                       {"player1", QJsonObject{{"name", longName}, {"image", QJsonObject{{"url", 5}}}}},
                       {"matchMessage", QJsonObject{{"challenge", longName}}},
                       {"updatedAt", QJsonObject{{"__type", "Date"}, {"iso", now}}}}
        << varnelle::utils::isolate("WWWWWWW...") + " wants to challenge you in chapter 4.";
    QTest::newRow("right to left")
        << int(Kind::Challenge)
        << QJsonObject{{"objectId", "d"}, {"matchChapterNo", 5}, {"player1", QJsonObject{{"name", rtl}}}}
        << varnelle::utils::isolate(varnelle::utils::trimText(rtl, 10)) + " wants to challenge you in chapter 5.";
    QTest::newRow("their turn, no opponent")
        << int(Kind::TheirTurn) << QJsonObject{{"objectId", "e"}, {"matchChapterNo", 6}, {"player2", 7}}
        << "You have played chapter 6. Now Its " + varnelle::utils::isolate("Guest") + "'s turn.";
    QTest::newRow("history, no players, over")
        << int(Kind::History) << QJsonObject{{"objectId", "f"}, {"isCurrent", "false"}} << QString("Quiz tie!");
  }
  void oddRecords() {
    QFETCH(int, kind);
    QFETCH(QJsonObject, record);
    QFETCH(QString, line);
    AppDriver d;
    startLists(d);
    signInAs(newBackendUser(d, "Odd"));
    varnelle::matchLists::ListOptions o;
    o.kind = Kind(kind);
    QPointer<List> l = List::create(composer::getScene("MainMenu")->view, o);
    QVERIFY(settle(d));
    Page p;
    p.records = {record};
    l->onPage(p);
    d.advance(100);
    QCOMPARE(l->rowCount(), 1);
    auto* row = l->rowAt(0);
    QCOMPARE(row->line->text(), line);
    QVERIFY(!shown(l->emptyText));
    const QRectF box = row->box->contentBounds();
    for (const DisplayObject* t : {static_cast<DisplayObject*>(row->line), static_cast<DisplayObject*>(row->message)})
      if (t) {
        QVERIFY2(t->contentBounds().right() <= box.right() + 1 && t->contentBounds().left() >= box.left() - 1,
                 qPrintable(QString("a line runs out of its row: %1").arg(t->textContent())));
      }
    if (record.contains("updatedAt")) QCOMPARE(row->age->text(), QString("2 days ago"));
    if (Kind(kind) == Kind::History) return;
    // The photo, 60 units wide, over the avatar backing.
    QVERIFY(row->avatar);
    QCOMPARE(row->avatar->back->path(), QString("assets/images/avatarBack.png"));
    QCOMPARE(qRound(row->avatar->photo->contentBounds().width()), 60);
  }

  // The results keep only the user's own matches, whatever the reply holds.
  void resultsOfOthersLeftOut() {
    AppDriver d;
    startLists(d);
    const BackendUser me = newBackendUser(d, "Same");
    signInAs(me);
    varnelle::matchLists::ListOptions o;
    o.kind = Kind::Results;
    QPointer<List> l = List::create(composer::getScene("MainMenu")->view, o);
    QVERIFY(settle(d));
    const QJsonObject other{{"objectId", "zzz"}, {"username", "someoneElse"}};
    const QJsonObject self{{"objectId", me.id}};
    Page p;
    p.records = {
        QJsonObject{{"objectId", "theirs"}, {"player1", other}, {"player2", other}, {"needToViewResult", "Same"}},
        QJsonObject{{"objectId", "mine"}, {"player1", other}, {"player2", self}, {"needToViewResult", "Same"}}};
    l->onPage(p);
    QCOMPARE(l->rowCount(), 1);
    QCOMPARE(matchId(l, 0), QString("mine"));
    QCOMPARE(l->unseen, QStringList{"mine"});
  }

  // A thousand loaded records draw only the rows near the view; scrolling to the end draws
  // the last one in its place.
  void thousandRecords() {
    AppDriver d;
    startLists(d);
    signInAs(newBackendUser(d, "Many"));
    varnelle::matchLists::ListOptions o;
    o.kind = Kind::Challenge;
    QPointer<List> l = List::create(composer::getScene("MainMenu")->view, o);
    QVERIFY(settle(d));
    Page p;
    for (int i = 0; i < 1000; ++i)
      p.records.append(QJsonObject{{"objectId", QString("m%1").arg(i)}, {"matchChapterNo", i % 300 + 1}});
    l->onPage(p);
    const auto drawn = [&] { return d.findAll([](DisplayObject* o) { return o->name == "matchRow"; }, false).size(); };
    QVERIFY(drawn() > 0 && drawn() < 60);
    l->table->scrollToPosition(0, -1e9);
    QVERIFY(drawn() < 120);
    // The row's box: its 60-unit avatar stands out of the 54-unit row by a few units.
    const QRectF last = l->rowAt(999)->box->contentBounds();
    const QRectF view = l->table->contentBounds();
    QVERIFY(last.bottom() <= view.bottom() + 1 && last.top() >= view.top());
    QCOMPARE(l->rowAt(999)->line->text(),
             varnelle::utils::isolate("Guest") + " wants to challenge you in chapter 100.");
  }

  // Each list empty, with one page, with several pages and without a connection, on a
  // phone, a small phone and a tablet.
  void screens_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QSize>("screen");
    QTest::newRow("720x1280") << QString("Android") << QSize(720, 1280);
    QTest::newRow("480x800") << QString("Android") << QSize(480, 800);
    QTest::newRow("iPad") << QString("iPad") << QSize(1536, 2048);
  }
  void screens() {
    QFETCH(QString, model);
    QFETCH(QSize, screen);
    AppDriver d;
    Persona p;
    p.model = model;
    p.screen = screen;
    d.start(p);
    reachBackend();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 15000));
    d.advance(300);
    d.settleRegistration();
    standInWhereMissing({"MatchResult"});
    const QString tag = uniqueName("").left(4);
    const QString size = QString("%1x%2").arg(screen.width()).arg(screen.height());
    const BackendUser lonely = newBackendUser(d, "Lonely");
    const BackendUser me = newBackendUser(d, "Me " + tag), b = newBackendUser(d, "Bano " + tag);
    for (int i = 1; i <= 12; ++i) {
      const BackendUser from = newBackendUser(d, QString("C%1 %2").arg(i).arg(tag));
      challenge(d, from, me, 1, i % 3 == 0 ? "Ready when you are" : "");
      finished(d, me, b, 10 * i, 60);
    }
    const QString waiting = challenge(d, b, me);
    join(d, me, waiting);
    score(d, me, waiting, 30);

    const struct {
      const char* screen;
      const char* name;
      double wait;
    } lists[] = {{"ChallengeNotifications", "challenges", 1300},
                 {"ResultsNotifications", "results", 600},
                 {"History", "history", 600}};
    for (const auto& l : lists) {
      const QString base = QString("matchLists-%1-%2").arg(l.name, size);
      app().theirTurnCount = 1;
      signInAs(lonely);
      open(d, l.screen, l.wait);
      shoot(d, base + "-empty");
      varnelle::utils::gotoMenu();
      QVERIFY(settle(d));

      signInAs(me);
      open(d, l.screen, l.wait);
      shoot(d, base + "-page");
      List* list = nullptr;
      if (auto* c = scene<varnelle::ChallengeNotifications>("ChallengeNotifications")) list = c->list;
      if (auto* r = scene<varnelle::ResultsNotifications>("ResultsNotifications")) list = r->list;
      if (auto* h = scene<varnelle::History>("History")) list = h->list;
      QVERIFY(list);
      QCOMPARE(list->rowCount(), 10);
      for (int i = 0; i < 3; ++i) {
        list->table->scrollToPosition(0, -1e9);
        scrollToEnd(d, list);
        QVERIFY(settle(d));
      }
      list->table->scrollToPosition(0, -1e9);
      d.advance(50);
      QVERIFY(list->rowCount() > 10);
      shoot(d, base + "-pages");
      // Leaving the results writes the seen markers; the next visit finds them seen.
      varnelle::utils::gotoMenu();
      QVERIFY(settle(d));

      network::desktop::setConnectivityProbe("127.0.0.1:1");
      open(d, l.screen, l.wait);
      shoot(d, base + "-offline");
      QVERIFY(answerAlert(d, 1));
      reachBackend();
      varnelle::utils::gotoMenu();
      QVERIFY(settle(d));
    }
  }

  // The accept road takes the match as an object or as a list of exactly one.
  void singleRecord_data() {
    QTest::addColumn<QJsonValue>("result");
    QTest::addColumn<bool>("taken");
    const QJsonObject m{{"objectId", "m"}};
    QTest::newRow("object") << QJsonValue(m) << true;
    QTest::newRow("list of one") << QJsonValue(QJsonArray{m}) << true;
    QTest::newRow("list of two") << QJsonValue(QJsonArray{m, m}) << false;
    QTest::newRow("empty list") << QJsonValue(QJsonArray{}) << false;
    QTest::newRow("list of a text") << QJsonValue(QJsonArray{"m"}) << false;
    QTest::newRow("empty object") << QJsonValue(QJsonObject{}) << false;
    QTest::newRow("text") << QJsonValue("m") << false;
  }
  void singleRecord() {
    QFETCH(QJsonValue, result);
    QFETCH(bool, taken);
    const auto r = varnelle::matchLists::singleRecord(result);
    QCOMPARE(r.has_value(), taken);
    if (taken) QCOMPARE(r->value("objectId").toString(), QString("m"));
  }
};

QTEST_MAIN(MatchListsTest)
#include "test_matchLists.moc"
