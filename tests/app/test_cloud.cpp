// The cloud-function calls: what each one sends, as the backend receives it, and a road
// through the real functions with two users.
//
// The parameters are read back from the backend itself: a small proxy here passes every
// call on to the test cloud code's echo function, which answers with what reached it, and
// keeps the function name the app asked for.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>

#include "app.h"
#include "config.h"
#include "platform/network.h"
#include "support/driver.h"
#include "support/localServer.h"
#include "utilities/cloud.h"
#include "utilities/skylet.h"

using namespace testsupport;
using varnelle::app;
using varnelle::ResponseEvent;
namespace cloud = varnelle::cloud;

namespace {

using Call = std::function<int(varnelle::ResponseCallback)>;

// Holds the outcome of one asynchronous call. The callback captures this object's address, so a
// Reply must stay alive and unmoved until it has run; a copy would never see done become true. It
// is set for failures as well, so done means answered, not succeeded.
struct Reply {
  bool done = false;
  ResponseEvent event;
  varnelle::ResponseCallback cb() {
    return [this](const ResponseEvent& e) {
      event = e;
      done = true;
    };
  }
};

// Passes each request on to the backend's echo function and its reply back.
class EchoProxy {
 public:
  EchoProxy() : server([this](LocalServer::Received& r) { forward(r); }) {}
  QString url() const { return server.url(); }
  // The target as the app asked for it, taken before forward swaps in testEcho, so the test can
  // still check the function name. Empty while no request has come in.
  QByteArray lastTarget() const { return server.requests.isEmpty() ? QByteArray() : server.requests.last().target; }

 private:
  // Rebuilds the request for testEcho with the same body. The answer arrives later through the
  // finished signal, so nothing here blocks the event loop that the driver is waiting on.
  void forward(LocalServer::Received& r) {
    QNetworkRequest out(QUrl(varnelle::config::backendURL() + "functions/testEcho"));
    // The Parse headers carry the app's identity and session, and the content type tells the
    // backend how to read the body. Host and length are left for Qt to set on the new request. The
    // comparison expects lower-case keys.
    for (auto it = r.headers.cbegin(); it != r.headers.cend(); ++it)
      if (it.key().startsWith("x-parse-") || it.key() == "content-type") out.setRawHeader(it.key(), it.value());
    QNetworkReply* reply = net.post(out, r.body);
    // r is a reference, so the socket is copied out for the later lambda. The QPointer turns null
    // if the socket is deleted before the backend answers, instead of dangling.
    QPointer<QTcpSocket> socket = r.socket;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, socket] {
      LocalServer::Received back;
      back.socket = socket;
      // Error statuses are passed back like successes, so the app sees what the backend said. With
      // no HTTP answer the attribute is invalid and this becomes 0.
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      LocalServer::send(back, LocalServer::reply(status, reply->readAll()));
      reply->deleteLater();
    });
  }
  // Declared before server, so it is constructed first and destroyed last: the server's handler
  // posts through it.
  QNetworkAccessManager net;
  LocalServer server;
};

// A random 64-bit number in base 36, at most 13 characters, keeps user names apart between runs
// against the same stored data.
QString unique(const QString& prefix) { return prefix + QString::number(QRandomGenerator::global()->generate64(), 36); }

bool wait(AppDriver& d, const Reply& r) {
  return d.waitUntil([&] { return r.done; }, 15000);
}

// Starts the call and waits up to 15 seconds for it. A timeout gives undefined; a failed answer is
// logged and still goes through cloud::result. The Reply lives on this stack frame, so the wait
// has to come before the return.
QJsonValue call(AppDriver& d, const Call& c) {
  Reply r;
  c(r.cb());
  if (!wait(d, r)) return QJsonValue::Undefined;
  if (r.event.failed()) qWarning() << "cloud call failed:" << *r.event.error;
  return cloud::result(r.event);
}

// A new user, signed in on the client: its id and session token.
struct User {
  QString id, token;
};
// Both fields are empty when sign-up fails or times out, which callers detect through the id. The
// display name is shared; it is the username that must be unique.
User signUp(AppDriver& d) {
  Reply r;
  app().parse->createUser({{"username", unique("c")}, {"password", "secret7"}, {"name", "Cloud Tester"}}, r.cb());
  if (!wait(d, r) || r.event.failed()) return {};
  const QJsonObject body = r.event.response.toObject();
  return {body.value("objectId").toString(), body.value("sessionToken").toString()};
}
// Swaps the session on the shared client, so the calls that follow run as this user until the next
// actAs.
void actAs(const User& u) { app().parse->setSessionToken(u.token); }

// Keeps the list's order. A value that is not an array, such as undefined from a timed-out call,
// gives an empty list.
QList<QString> ids(const QJsonValue& list) {
  QList<QString> out;
  for (const QJsonValue& v : list.toArray()) out << v.toObject().value("objectId").toString();
  return out;
}

}  // namespace

class CloudTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QCoreApplication::setApplicationName("varnelle-tests");
    testsupport::loadConfig();
  }

  // Qt Test runs the test of the same name once per row. The expected parameters leave out the
  // version entry, which the test adds to each row itself.
  void parametersAsTheBackendReceivesThem_data() {
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QJsonObject>("params");
    // The same ten numbers twice: as the JSON expected and as the list passed in. They are
    // unsorted, so any reordering on the way would fail the comparison.
    const QJsonArray ten{3, 1, 4, 15, 9, 2, 6, 5, 13, 25};
    const QList<int> positions{3, 1, 4, 15, 9, 2, 6, 5, 13, 25};
    auto row = [](const char* name, Call c, const QString& fn, const QJsonObject& p) {
      QTest::newRow(name) << c << fn << p;
    };
    using CB = varnelle::ResponseCallback;
    row("signOutUser", [](CB cb) { return cloud::signOutUser("inst1", cb); }, "signOutUser",
        {{"installationId", "inst1"}});
    row("signOutUser without an installation", [](CB cb) { return cloud::signOutUser("", cb); }, "signOutUser",
        {{"installationId", ""}});
    row("searchUser as typed", [](CB cb) { return cloud::searchUser(" Ab &=ü", cb); }, "searchUser",
        {{"searchQuery", " Ab &=ü"}});
    row("addFriend", [](CB cb) { return cloud::addFriend("u1", cb); }, "addFriend", {{"friendId", "u1"}});
    row("deleteFriend", [](CB cb) { return cloud::deleteFriend("u2", cb); }, "deleteFriend", {{"friendId", "u2"}});
    row("getMyFriends", [](CB cb) { return cloud::getMyFriends(cb); }, "getMyFriends", {{"numberOfUser", 10}});
    row("getNotificationCounts", [](CB cb) { return cloud::getNotificationCounts(cb); }, "getNotificationCounts",
        {{"results", true}, {"challengeRecevied", true}, {"theirTurn", true}});
    row("getChallengeReceived first page", [](CB cb) { return cloud::getChallengeReceived(cloud::pageSize, cb); },
        "getChallengeReceived", {{"numberOfRecords", 10}});
    // Paging asks for a longer list, not an offset: nextPage turns 10 into 20 here, and 20 into 30
    // in the next row.
    row("getTheirTurn second page", [](CB cb) { return cloud::getTheirTurn(cloud::nextPage(cloud::pageSize), cb); },
        "getTheirTurn", {{"numberOfRecords", 20}});
    row("getHistoryMatches third page", [](CB cb) { return cloud::getHistoryMatches(cloud::nextPage(20), cb); },
        "getHistoryMatches", {{"numberOfRecords", 30}});
    row("getMatch", [](CB cb) { return cloud::getMatch("m1", cb); }, "getMatch", {{"matchId", "m1"}});
    row("rejectMatch", [](CB cb) { return cloud::rejectMatch("m2", cb); }, "rejectMatch", {{"matchId", "m2"}});
    row("joinChallengeMatch", [](CB cb) { return cloud::joinChallengeMatch("m3", cb); }, "joinChallengeMatch",
        {{"matchId", "m3"}});
    // positions is captured by value because the call runs after this data function has returned.
    row("joinRandomNewGame", [positions](CB cb) { return cloud::joinRandomNewGame(171, positions, cb); },
        "joinRandomNewGame", {{"categoryName", "Vocabulary"}, {"chapterNo", 171}, {"data", ten}});
    row("matchOrDelete cancelled", [](CB cb) { return cloud::matchOrDelete("m4", true, cb); }, "matchOrDelete",
        {{"matchId", "m4"}, {"isCancel", true}});
    row("matchOrDelete timed out", [](CB cb) { return cloud::matchOrDelete("m4", false, cb); }, "matchOrDelete",
        {{"matchId", "m4"}, {"isCancel", false}});
    row("createChallengeMatch app user",
        [positions](CB cb) {
          // An absent social id leaves player2FbId out altogether, while the empty message is
          // still sent as an empty string.
          return cloud::createChallengeMatch({"u3", std::nullopt, "", 12, positions}, cb);
        },
        "createChallengeMatch",
        {{"categoryName", "Vocabulary"}, {"player2Id", "u3"}, {"challengeMsg", ""}, {"chapterNo", 12}, {"data", ten}});
    row("createChallengeMatch app user with a social id",
        [positions](CB cb) {
          return cloud::createChallengeMatch({"u3", "fb3", "Hi", 12, positions}, cb);
        },
        "createChallengeMatch",
        {{"categoryName", "Vocabulary"},
         {"player2Id", "u3"},
         {"player2FbId", "fb3"},
         {"challengeMsg", "Hi"},
         {"chapterNo", 12},
         {"data", ten}});
    row("createChallengeMatch social friend",
        [positions](CB cb) {
          return cloud::createChallengeMatch({std::nullopt, "fb4", "Go", 300, positions}, cb);
        },
        "createChallengeMatch",
        {{"categoryName", "Vocabulary"},
         {"player2FbId", "fb4"},
         {"challengeMsg", "Go"},
         {"chapterNo", 300},
         {"data", ten}});
    row("setMyScore played", [](CB cb) { return cloud::setMyScore("m5", 87, cb); }, "setMyScore",
        {{"matchId", "m5"}, {"matchScore", 87}});
    // A forfeit uses the same function as a played score but sends the string "0"; a numeric 0
    // would not compare equal.
    row("setMyScore forfeit", [](CB cb) { return cloud::forfeitMatch("m5", cb); }, "setMyScore",
        {{"matchId", "m5"}, {"matchScore", "0"}});
    row("sendMessage", [](CB cb) { return cloud::sendMessage("m6", "اچھا کھیلا", cb); }, "sendMessage",
        {{"matchId", "m6"}, {"message", "اچھا کھیلا"}});
  }
  void parametersAsTheBackendReceivesThem() {
    QFETCH(Call, call);
    QFETCH(QString, function);
    QFETCH(QJsonObject, params);
    AppDriver d;
    d.start();
    EchoProxy proxy;
    app().parse->setEndpoint(proxy.url());
    // The fetched variable hides the helper of the same name, hence the leading colons. The
    // endpoint must already point at the proxy.
    const QJsonValue echoed = ::call(d, call);
    QVERIFY2(echoed.isObject(),
             "testEcho did not answer: start the backend with VARNELLE_EXTRA_CLOUD=tests/backend/echo-cloud.js");
    QCOMPARE(proxy.lastTarget(), QByteArray("/parse/functions/" + function.toUtf8()));
    QJsonObject expected = params;
    // Whole objects are compared, so a missing, extra or misspelled key fails. The addFriend row,
    // for example, expects friendId "u1" plus this entry.
    expected.insert("appVerisionNo", "3.0");
    QCOMPARE(echoed.toObject().value("params").toObject(), expected);
  }

  // The real functions accept what the app sends: two users befriend, challenge and
  // answer each other.
  void twoUsersThroughTheRealFunctions() {
    AppDriver d;
    d.start();
    const User a = signUp(d), b = signUp(d);
    QVERIFY(!a.id.isEmpty() && !b.id.isEmpty());
    using CB = varnelle::ResponseCallback;

    // Two sign-ups have just gone through one client, so the acting user is set explicitly before
    // each part.
    actAs(a);
    QVERIFY(call(d, [&](CB cb) { return cloud::addFriend(b.id, cb); }).toBool());
    QVERIFY(ids(call(d, [](CB cb) { return cloud::getMyFriends(cb); })).contains(b.id));
    const QList<int> positions{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const QJsonObject match = call(d, [&](CB cb) {
                                return cloud::createChallengeMatch({b.id, std::nullopt, "", 5, positions}, cb);
                              }).toObject();
    const QString matchId = match.value("objectId").toString();
    // A failed call converts to an empty object and so to an empty id, stopping the test before
    // later steps use it.
    QVERIFY2(!matchId.isEmpty(), qPrintable(QJsonDocument(match).toJson()));
    // With this score in, the match is looked for in a's their-turn list and then in b's received
    // challenges.
    QVERIFY(call(d, [&](CB cb) { return cloud::setMyScore(matchId, 70, cb); }).isObject());
    QVERIFY(ids(call(d, [](CB cb) { return cloud::getTheirTurn(cloud::pageSize, cb); })).contains(matchId));
    QVERIFY(call(d, [&](CB cb) { return cloud::sendMessage(matchId, "Your turn", cb); }).isObject());

    actAs(b);
    QVERIFY(ids(call(d, [](CB cb) { return cloud::getChallengeReceived(cloud::pageSize, cb); })).contains(matchId));
    const QJsonObject counts = call(d, [](CB cb) { return cloud::getNotificationCounts(cb); }).toObject();
    QVERIFY2(counts.value("challengeReceviedCount").toInt() >= 1, qPrintable(QJsonDocument(counts).toJson()));
    QCOMPARE(call(d, [&](CB cb) { return cloud::getMatch(matchId, cb); }).toObject().value("objectId").toString(),
             matchId);
    // Comes after b's reads, which need the challenge still pending.
    QVERIFY(call(d, [&](CB cb) { return cloud::rejectMatch(matchId, cb); }).toBool());

    actAs(a);
    QVERIFY(call(d, [&](CB cb) { return cloud::deleteFriend(b.id, cb); }).toBool());
    QVERIFY(!ids(call(d, [](CB cb) { return cloud::getMyFriends(cb); })).contains(b.id));
    // Checks the shape alone; an empty history passes too.
    QVERIFY(call(d, [](CB cb) { return cloud::getHistoryMatches(cloud::pageSize, cb); }).isArray());
  }
};

QTEST_MAIN(CloudTest)
#include "test_cloud.moc"
