// The push controller: the device's registration with the backend, the binding of a
// signed-in account to the device, the badge reset and the notifications it receives.
// Roads run against the development backend; the replies a backend gives only when it
// fails come from a small server here.
#include <QtTest>

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "app.h"
#include "config.h"
#include "modules/RandomFindingAnimation.h"
#include "platform/composer.h"
#include "platform/push.h"
#include "support/driver.h"
#include "support/localServer.h"
#include "support/pushStandIn.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NotificationsController.h"
#include "utilities/skylet.h"

using namespace testsupport;
using varnelle::app;
using varnelle::NotificationsController;
using varnelle::ResponseEvent;
using Received = LocalServer::Received;

namespace {

// Answers the search query from a plain flag, so a test can claim a search is running without one
// taking place; loading a match is a no-op, so no screen change follows from it.
class FakeSearch : public varnelle::RandomFindingAnimation {
 public:
  using RandomFindingAnimation::RandomFindingAnimation;
  bool isFindingAnimPlaying() const override { return playing; }
  void createRandomMatch() override { playing = true; }
  void loadMatchAndGoNext(const QString&) override {}
  bool playing = false;
};

// This and parse() dereference the pointer app() holds at the moment of the call, so it must be
// set by then; nothing is kept over from an earlier test or a restart.
NotificationsController& controller() { return *app().notification; }
varnelle::Skylet& parse() { return *app().parse; }
// A missing indicator counts as not busy.
bool busy() { return app().activityIndicator && app().activityIndicator->isPlaying(); }
// Gives an empty string when the indicator or its text object is missing, so a comparison fails
// with both values shown instead of dereferencing null.
QString busyText() {
  return app().activityIndicator && app().activityIndicator->text() ? app().activityIndicator->text()->text()
                                                                    : QString();
}
QString testToken() { return varnelle::config::simulatorDeviceToken(); }

// Title and message are joined the way alertText() reports an open alert, so tests compare both at
// once.
QString alertOf(const QString& message) { return varnelle::config::appName() + " / " + message; }

// A backend that answers by path: each rule a reply for the targets that end with its key.
struct FakeBackend {
  // Declared before the server, so it is built earlier and destroyed later than the handler that
  // reads it. QMap iterates in key order and the first matching suffix wins, so no key should be
  // the ending of another.
  QMap<QByteArray, QByteArray> replies;  // target suffix -> whole reply
  // The handler captures this, so the object must stay where it was built. It looks the reply up
  // when a request arrives, which lets a test change a rule halfway, as
  // appleBindingRepeatsThenAsks does before its retry.
  LocalServer server{[this](Received& r) {
    for (auto it = replies.cbegin(); it != replies.cend(); ++it)
      if (r.target.endsWith(it.key())) return LocalServer::send(r, it.value());
    // Targets without a rule get an empty JSON object with status 200, so a test sets rules only
    // for the replies it cares about.
    LocalServer::send(r, LocalServer::reply(200, "{}"));
  }};
  // Matching is by ending: "/installations" finds the creating request but not
  // "/installations/inst1", which needs its own suffix. The result is a copy, so requests that
  // arrive later do not show up in it.
  QList<Received> to(const QByteArray& suffix) const {
    QList<Received> out;
    for (const Received& r : server.requests)
      if (r.target.endsWith(suffix)) out << r;
    return out;
  }
  // A body that is not a JSON object becomes an empty object, which then fails the comparison with
  // the expected keys.
  static QJsonObject body(const Received& r) { return QJsonDocument::fromJson(r.body).object(); }
};

// The optional tells three states apart: not called yet, called with false, called with true.
// Tests rely on the first to show that the caller is kept waiting while an alert is open.
struct Bound {
  std::optional<bool> result;
  // The callback writes through this, so the Bound must outlive the binding it is handed to. A
  // second call would overwrite the first result.
  std::function<void(bool)> done() {
    return [this](bool b) { result = b; };
  }
};

// A 64-bit random number in base 36 adds at most 13 characters; a draw of 35 with prefix "n" gives
// "nz". User names must not collide because the accounts are created on a backend shared between
// runs.
QString unique(const QString& prefix) { return prefix + QString::number(QRandomGenerator::global()->generate64(), 36); }

// A new user signed up on the real backend; the reply's token is held by the client.
QString signUp(AppDriver& d) {
  // The reply comes through the event loop, so the flag is what the wait below watches. A failed
  // reply and a timeout both leave the id empty, which the caller has to check.
  bool done = false;
  QString id;
  parse().createUser({{"username", unique("n")}, {"password", "secret8"}}, [&](const ResponseEvent& e) {
    id = e.failed() ? QString() : e.response.toObject().value("objectId").toString();
    done = true;
  });
  d.waitUntil([&] { return done; }, 15000);
  return id;
}

// Sets the device model alone and leaves the persona's other fields at their defaults; "iPhone"
// selects the Apple road in the tests below.
Persona model(const QString& name) {
  Persona p;
  p.model = name;
  return p;
}

}  // namespace

// Each test builds its own AppDriver, and a slot with a matching _data function runs once per row,
// so the application is started again for every row. Most tests switch the endpoint to a
// FakeBackend only after the start, to keep the start's own requests apart from those they count.
class NotificationsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once before the first test. Qt derives the application's standard folders
  // from the name, so it is set before anything else happens.
  void initTestCase() {
    QCoreApplication::setApplicationName("varnelle-tests");
    testsupport::loadConfig();
  }

  // --- Registration ---------------------------------------------------------------

  // A simulator's device token is its documents folder's own secret: drawn once and kept
  // there for the owner alone, not something anyone could compute from the configuration
  // and the folder's path (and then bind, or listen to, that device).
  void simulatorTokenIsTheFoldersSecret() {
    AppDriver d;
    d.start();
    // Exactly 64 lowercase hex digits, which is 32 bytes; the anchors reject a longer string or a
    // trailing remark.
    const QRegularExpression hex64("^[0-9a-f]{64}$");
    const QString token = testToken();
    QVERIFY2(hex64.match(token).hasMatch(), qPrintable(token));
    // A second call must return the same token, so it may not draw a new one each time.
    QCOMPARE(testToken(), token);

    QFile stored(d.documents() + "/simulatorDeviceToken");
    QVERIFY(stored.exists());
    // The mask holds the group and other read and write bits; ANDed with the file's permissions it
    // must leave nothing. The owner's bits are outside the mask and may be set.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QCOMPARE(stored.permissions() & others, QFileDevice::Permissions());
    const QString seed = varnelle::config::value("push.simulatorDeviceToken").toString();
    // This rebuilds the value that could be computed from outside: seed, newline and absolute
    // path, hashed with SHA-256. Its hex form has the same 64 digits as a token, so the inequality
    // below speaks about the value and not the format.
    const QByteArray derived = (seed + '\n' + QDir(d.documents()).absolutePath()).toUtf8();
    QVERIFY(token != QString::fromLatin1(QCryptographicHash::hash(derived, QCryptographicHash::Sha256).toHex()));

    // A file that holds no token is replaced by a fresh one.
    QVERIFY(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stored.write("not a token\n");
    stored.close();
    // The call has to look at the file again instead of answering from memory, and must store what
    // it draws, since the call after it is expected to return the same value.
    const QString fresh = testToken();
    QVERIFY2(hex64.match(fresh).hasMatch(), qPrintable(fresh));
    QVERIFY(fresh != token);
    QCOMPARE(testToken(), fresh);
  }

  void appleRegistrationReplies_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("stored");
    // The number of attempts before the road settles: 1 when the reply is accepted, 4 when the
    // first attempt is followed by three automatic repeats.
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("alert");
    QTest::newRow("created") << LocalServer::reply(201, "{\"objectId\":\"inst9\"}") << "inst9" << 1 << "";
    // A success reply without an id is still a success: no repeat, no alert, and the stored
    // installation id stays empty.
    QTest::newRow("known token: no id") << LocalServer::reply(200, "{\"updatedAt\":\"x\"}") << "" << 1 << "";
    QTest::newRow("empty id") << LocalServer::reply(201, "{\"objectId\":\"\"}") << "" << 1 << "";
    QTest::newRow("not JSON") << LocalServer::reply(200, "<html>oops</html>", "text/html") << "" << 4
                              << NotificationsController::notConfiguredText;
    QTest::newRow("refused") << LocalServer::reply(400, "{\"code\":119,\"error\":\"no\"}") << "" << 4
                             << NotificationsController::notConfiguredText;
  }
  void appleRegistrationReplies() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, stored);
    QFETCH(int, requests);
    QFETCH(QString, alert);
    AppDriver d;
    d.start(model("iPhone"));
    // A device that has no installation yet: the start's registration made one.
    parse().setInstallationId({});
    controller().badgeReset();
    FakeBackend backend;
    backend.replies["/installations"] = reply;
    parse().setEndpoint(backend.server.url());
    controller().remoteRegistration();
    // Checked before any event is processed, so the overlay has to be up by the time
    // remoteRegistration() returns.
    QVERIFY(busy());
    QCOMPARE(busyText(), NotificationsController::registeringDevice);
    QVERIFY(d.waitUntil(
        [&] { return backend.to("/installations").size() >= requests && parse().requestQueue().isEmpty(); }, 15000));
    // The wait above ends at the expected number or more. The extra 300 ms give a surplus request
    // time to arrive, so the exact comparison below would notice it.
    d.advance(300);
    const QList<Received> sent = backend.to("/installations");
    QCOMPARE(sent.size(), requests);
    QCOMPARE(sent[0].method, QByteArray("POST"));
    // The whole object is compared, so an additional key in the request fails the test as much as
    // a missing one.
    QCOMPARE(FakeBackend::body(sent[0]),
             (QJsonObject{{"deviceType", "ios"}, {"deviceToken", testToken()}, {"channels", QJsonArray{"push"}}}));
    QCOMPARE(parse().getInstallationId(), stored);
    QCOMPARE(controller().objectId(), stored);
    QVERIFY(!busy());
    // A row without an alert expects a truly empty string; alertOf("") would still carry the
    // application's name and the separator.
    QCOMPARE(alertText(), alert.isEmpty() ? QString() : alertOf(alert));
    if (alert.isEmpty()) return;
    // "Retry" tries once more, without the busy overlay.
    QVERIFY(answerAlert(d, 1));
    // From 4 requests the count must go to exactly 5: the retry is a single attempt and does not
    // start another round of four.
    QVERIFY(d.waitUntil(
        [&] { return backend.to("/installations").size() == requests + 1 && parse().requestQueue().isEmpty(); }));
    d.advance(300);
    QCOMPARE(alertText(), alertOf(alert));
  }

  void appleRegistrationOffline() {
    AppDriver d;
    d.start(model("iPhone"));
    parse().setInstallationId({});
    // Nothing listens on this port, so the connection itself fails and no HTTP reply exists. That
    // case has its own alert text, different from the one for a reply that cannot be used.
    parse().setEndpoint(QStringLiteral("http://127.0.0.1:%1/parse/").arg(LocalServer::closedPort()));
    controller().remoteRegistration();
    QVERIFY(d.waitUntil([] { return !alertText().isEmpty(); }, 15000));
    QCOMPARE(alertText(), alertOf(NotificationsController::offlineText));
    QVERIFY(!busy());
    QVERIFY(parse().getInstallationId().isEmpty());
  }

  void androidStartSendsNothing() {
    AppDriver d;
    d.start();
    // The token arrives some time after the start. Waiting for it gives the checks below their
    // meaning: the device knows its token and still has no request queued, no overlay and no
    // alert.
    QVERIFY(d.waitUntil([] { return controller().deviceToken() == testToken(); }));
    QVERIFY(!busy());
    QVERIFY(parse().requestQueue().isEmpty());
    QVERIFY(alertText().isEmpty());
    QCOMPARE(testToken().size(), 64);
  }

  // --- Binding after a login --------------------------------------------------------

  void androidBindingOnTheBackend() {
    AppDriver d;
    d.start();
    const QString user = signUp(d);
    QVERIFY(!user.isEmpty());
    Bound b;
    // signUp() left the new user's session with the client, so the binding acts on the account
    // whose id is passed here.
    controller().bindDeviceForLogin({{"userObjId", user}}, b.done());
    QVERIFY(busy());
    QCOMPARE(busyText(), NotificationsController::registeringDevice);
    QVERIFY(d.waitUntil([&] { return b.result.has_value(); }, 15000));
    QVERIFY(*b.result);
    QVERIFY(!busy());
    bool done = false;
    QJsonObject me;
    // The user is read back from the backend, so the test sees what was stored and not merely what
    // was sent.
    parse().getMe([&](const ResponseEvent& e) {
      me = e.response.toObject();
      done = true;
    });
    QVERIFY(d.waitUntil([&] { return done; }, 15000));
    QCOMPARE(me.value("userDevice").toString(), QString("android"));
    QCOMPARE(me.value("deviceToken").toString(), testToken());
  }

  // Without a device token the road ends at its alert, by its button or by the back key:
  // the caller hears of it, nothing of the login is kept.
  void bindingWithoutAToken_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("backKey");
    QTest::newRow("Android, OK") << "Android" << false;
    QTest::newRow("Android, back key") << "Android" << true;
    QTest::newRow("iPhone without installation, OK") << "iPhone" << false;
  }
  void bindingWithoutAToken() {
    QFETCH(QString, model);
    QFETCH(bool, backKey);
    // A device without a push token: no simulator token, and not a simulator.
    QTemporaryDir dir;
    // Loaded again for each row, because the previous row started the application with its own
    // reduced file and the removal below has to begin from the full test configuration.
    loadConfig();
    QJsonObject cfg = varnelle::config::raw();
    cfg.remove("push");
    // The temporary folder is declared before the driver and so is deleted after it, which keeps
    // the file in place for as long as the application runs.
    const QString path = dir.filePath("config.json");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(cfg).toJson());
    out.close();
    AppDriver d;
    varnelle::LaunchOptions o;
    o.model = model;
    o.environment = "device";
    o.config = path;
    d.start(o, false);
    d.advance(100);
    FakeBackend backend;
    parse().setEndpoint(backend.server.url());
    parse().setSessionToken({});
    // The login reply brings a session token, so there is something to be dropped when the binding
    // fails.
    backend.replies["/login"] = LocalServer::reply(200, "{\"objectId\":\"u7\",\"sessionToken\":\"r:unsaved\"}");
    bool loggedIn = false;
    parse().loginUser({{"username", "a"}, {"password", "b"}}, [&](const ResponseEvent&) { loggedIn = true; });
    QVERIFY(d.waitUntil([&] { return loggedIn; }));
    Bound b;
    controller().bindDeviceForLogin({{"userObjId", "u7"}}, b.done());
    d.advance(300);
    QCOMPARE(alertText(), alertOf(NotificationsController::noDeviceText));
    QVERIFY(!busy());
    // The callback must wait until the alert is closed; an open alert is not yet an answer.
    QVERIFY(!b.result.has_value());
    if (backKey)
      d.pressBack();
    else
      QVERIFY(answerAlert(d, 1));
    d.advance(300);
    // Comparing with an optional holding false fails both for a true result and for a callback
    // that never came.
    QCOMPARE(b.result, std::optional<bool>(false));
    QVERIFY(alertText().isEmpty());
    QCOMPARE(backend.server.requests.size(), 1);  // the login alone
    // Telling the caller false is not enough: the client must be back to a guest with no session
    // token, although the login itself had succeeded.
    QVERIFY(parse().isGuestUser());
    QVERIFY(parse().getSessionToken().isEmpty());
  }

  void appleBindingRepeatsThenAsks() {
    AppDriver d;
    d.start(model("iPhone"));
    FakeBackend backend;
    parse().setEndpoint(backend.server.url());
    // With an installation id present the road updates that installation instead of creating one,
    // so its requests go to "/installations/inst1".
    parse().setInstallationId("inst1");
    parse().setSessionToken("r:t");
    backend.replies["/installations/inst1"] = LocalServer::reply(500, "{\"code\":1,\"error\":\"down\"}");
    Bound b;
    controller().bindDeviceForLogin({{"userObjId", "u1"}}, b.done());
    QCOMPARE(busyText(), NotificationsController::signingIn);
    QVERIFY(d.waitUntil([&] { return !alertText().isEmpty(); }, 15000));
    // Tried once and repeated twice by itself before it asks.
    QCOMPARE(backend.to("/installations/inst1").size(), 3);
    QCOMPARE(alertText(), alertOf(NotificationsController::notConfiguredText));
    QVERIFY(!busy());
    QVERIFY(!b.result.has_value());

    // The rule is changed before the alert is answered, so the retry is the first request to meet
    // the good reply.
    backend.replies["/installations/inst1"] = LocalServer::reply(200, "{\"updatedAt\":\"x\"}");
    d.advance(300);
    QVERIFY(answerAlert(d, 1));
    QVERIFY(d.waitUntil([&] { return b.result.has_value(); }, 15000));
    QVERIFY(*b.result);
    QVERIFY(!busy());
    const QList<Received> installs = backend.to("/installations/inst1");
    // Three failed attempts and one retry make 4.
    QCOMPARE(installs.size(), 4);
    // The device shows its token with the binding: the backend binds no installation by its id alone.
    QCOMPARE(FakeBackend::body(installs.last()), (QJsonObject{{"pushId", "u1"}, {"deviceToken", testToken()}}));
    const QList<Received> users = backend.to("/users/u1");
    // The user is written only after the installation was bound: four installation requests, but a
    // single one here. It has no rule, so the default empty object is what counts as success.
    QCOMPARE(users.size(), 1);
    QCOMPARE(users[0].method, QByteArray("PUT"));
    // The nulls are sent as explicit keys, clearing the two fields that the Android binding fills
    // on the same user.
    QCOMPARE(FakeBackend::body(users[0]),
             (QJsonObject{
                 {"installationId", "inst1"}, {"userDevice", QJsonValue::Null}, {"deviceToken", QJsonValue::Null}}));
  }

  // The Android binding's alerts closed by the back key end the road: the caller hears of
  // it and the login's token goes no further.
  void androidBindingAlertClosedByTheBackKey_data() {
    QTest::addColumn<QByteArray>("reply");
    // Both rows expect 4: the first attempt and three automatic repeats, whether the backend
    // refuses in JSON or a reply cannot be parsed.
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("alert");
    QTest::newRow("refused") << LocalServer::reply(400, "{\"code\":206,\"error\":\"no\"}") << 4
                             << NotificationsController::notConfiguredText;
    QTest::newRow("not JSON") << LocalServer::reply(502, "Bad Gateway", "text/plain") << 4
                              << NotificationsController::notConfiguredText;
  }
  void androidBindingAlertClosedByTheBackKey() {
    QFETCH(QByteArray, reply);
    QFETCH(int, requests);
    QFETCH(QString, alert);
    AppDriver d;
    d.start();
    d.advance(100);
    FakeBackend backend;
    parse().setEndpoint(backend.server.url());
    parse().setSessionToken({});
    backend.replies["/login"] = LocalServer::reply(200, "{\"objectId\":\"u1\",\"sessionToken\":\"r:unsaved\"}");
    backend.replies["/users/u1"] = reply;
    bool loggedIn = false;
    parse().loginUser({{"username", "a"}, {"password", "b"}}, [&](const ResponseEvent&) { loggedIn = true; });
    QVERIFY(d.waitUntil([&] { return loggedIn; }));
    Bound b;
    controller().bindDeviceForLogin({{"userObjId", "u1"}}, b.done());
    QVERIFY(d.waitUntil([&] { return !alertText().isEmpty(); }, 15000));
    QCOMPARE(alertText(), alertOf(alert));
    // The alert appears only after the last repeat, so the count is complete by now.
    QCOMPARE(backend.to("/users/u1").size(), requests);
    QCOMPARE(FakeBackend::body(backend.to("/users/u1")[0]),
             (QJsonObject{{"userDevice", "android"}, {"deviceToken", testToken()}}));
    QVERIFY(!busy());
    QVERIFY(!b.result.has_value());
    d.pressBack();
    d.advance(300);
    QCOMPARE(b.result, std::optional<bool>(false));
    QVERIFY(alertText().isEmpty());
    QVERIFY(!busy());
    QVERIFY(parse().isGuestUser());
    QVERIFY(parse().getSessionToken().isEmpty());
  }

  // --- Badge and installation updates ---------------------------------------------------

  void updateInstallationForUserId_data() {
    QTest::addColumn<QString>("installation");
    QTest::addColumn<QString>("userId");
    // The value carries two different absences: Null means a request whose pushId is JSON null, as
    // for an empty user id, while Undefined marks the row in which no request may be sent.
    QTest::addColumn<QJsonValue>("pushId");
    QTest::newRow("a user") << "inst2"
                            << "u2" << QJsonValue("u2");
    QTest::newRow("none") << "inst2"
                          << "" << QJsonValue(QJsonValue::Null);
    QTest::newRow("no installation") << ""
                                     << "u2" << QJsonValue(QJsonValue::Undefined);
  }
  void updateInstallationForUserId() {
    QFETCH(QString, installation);
    QFETCH(QString, userId);
    QFETCH(QJsonValue, pushId);
    AppDriver d;
    d.start();
    FakeBackend backend;
    parse().setEndpoint(backend.server.url());
    parse().setInstallationId(installation);
    // Starts from a badge other than 0, since otherwise the check for 0 would pass without any
    // reset.
    platform::push::setApplicationIconBadgeNumber(5);
    controller().updateInstallationForUserId(userId);
    // Read before the request queue is waited for, so the local badge is cleared at once and does
    // not depend on the backend, nor on having an installation id.
    QCOMPARE(platform::push::applicationIconBadgeNumber(), 0);
    QCOMPARE(controller().objectId(), installation);
    d.waitUntil([&] { return parse().requestQueue().isEmpty(); });
    if (pushId.isUndefined()) {
      QVERIFY(backend.server.requests.isEmpty());
      return;
    }
    QCOMPARE(backend.server.requests.size(), 1);
    QCOMPARE(backend.server.requests[0].method, QByteArray("PUT"));
    QCOMPARE(backend.server.requests[0].target, QByteArray("/parse/installations/") + installation.toUtf8());
    QCOMPARE(FakeBackend::body(backend.server.requests[0]), (QJsonObject{{"pushId", pushId}}));
  }

  // A notification and the application's return both reset the badge; the routing gets
  // the notification as "remote".
  void badgeResets_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("remote notification") << "remote";
    QTest::newRow("resume") << "applicationResume";
    QTest::newRow("open") << "applicationOpen";
  }
  void badgeResets() {
    QFETCH(QString, how);
    AppDriver d;
    d.start();
    d.advance(100);
    FakeBackend backend;
    parse().setEndpoint(backend.server.url());
    parse().setInstallationId("inst3");
    QList<QVariantMap> routed;
    // Replaces the routing with a recorder, so the test sees the parameters and no screen is
    // opened by them.
    controller().routing = [&](const QVariantMap& p) { routed << p; };
    platform::push::setApplicationIconBadgeNumber(3);
    if (how == "remote")
      platform::push::standIn::deliver({{"alert", "Your turn"}});
    else
      d.sendSystemEvent(how);
    QVERIFY(d.waitUntil([&] { return backend.server.requests.size() == 1 && parse().requestQueue().isEmpty(); }));
    QCOMPARE(platform::push::applicationIconBadgeNumber(), 0);
    QCOMPARE(backend.server.requests[0].target, QByteArray("/parse/installations/inst3"));
    // The reset sends the badge alone and leaves the installation's pushId untouched, unlike
    // updateInstallationForUserId().
    QCOMPARE(FakeBackend::body(backend.server.requests[0]), (QJsonObject{{"badge", 0}}));
    // A resume or an open event resets the badge without routing anything; only a delivered
    // notification is routed, and once.
    QCOMPARE(routed.size(), how == "remote" ? 1 : 0);
    if (!routed.isEmpty()) {
      QCOMPARE(routed[0].value("type").toString(), QString("remote"));
      QCOMPARE(routed[0].value("alert").toString(), QString("Your turn"));
    }
  }

  // "LATER" on a match push asks for the home counts again while the home screen is
  // current; pressed after the home screen was left it asks nothing.
  void laterRefreshesTheCounts_data() {
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("leaveFirst");
    QTest::addColumn<int>("countRequests");
    QTest::newRow("MatchScore, on the home screen") << "MatchScore" << false << 1;
    QTest::newRow("ChallengeCreated, on the home screen") << "ChallengeCreated" << false << 1;
    QTest::newRow("MatchScore, home left meanwhile") << "MatchScore" << true << 0;
  }
  void laterRefreshesTheCounts() {
    QFETCH(QString, condition);
    QFETCH(bool, leaveFirst);
    QFETCH(int, countRequests);
    AppDriver d;
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    d.advance(300);
    FakeBackend backend;
    parse().setEndpoint(backend.server.url());
    // Stores a signed-in user, whose counts the home screen can then ask for.
    parse().saveUserCredentials({{"sessionToken", "r:s"}, {"userObjId", "u5"}});
    parse().setInstallationId("inst5");
    platform::push::standIn::deliver({{"type", "remote"},
                                      {"alert", "Bilal Khan has played your match"},
                                      {"custom", QVariantMap{{"condition", condition}, {"matchId", "m5"}}}});
    QVERIFY(d.waitUntil([&] { return openAlert() != nullptr; }));
    // Delivering the notification causes requests of its own. They are left to finish first, so
    // that the starting count below does not move by itself.
    QVERIFY(d.waitUntil([&] { return parse().requestQueue().isEmpty(); }));
    d.advance(300);
    // Only the difference from this number is compared, so count requests made before the button
    // is pressed do not matter.
    const int before = int(backend.to("/functions/getNotificationCounts").size());
    if (leaveFirst) {
      // The second screen needs no content; it exists so that the home screen stops being current
      // while the alert stays open.
      standInWhereMissing({"Elsewhere"});
      platform::composer::gotoScene("Elsewhere", {});
      d.advance(300);
    }
    // Button 2 is "LATER".
    QVERIFY(answerAlert(d, 2));
    QVERIFY(d.waitUntil([&] { return parse().requestQueue().isEmpty(); }));
    d.advance(300);
    QCOMPARE(int(backend.to("/functions/getNotificationCounts").size()) - before, countRequests);
    // Putting the match off must not join it, whichever condition the notification carried.
    QVERIFY(backend.to("/functions/joinChallengeMatch").isEmpty());
  }

  // Back from the background on the home screen, a signed-in user's counts are asked for
  // again, unless the search for an opponent runs; elsewhere only the badge is reset.
  void resumeAsksForTheCounts_data() {
    QTest::addColumn<bool>("searching");
    QTest::addColumn<bool>("home");
    QTest::addColumn<int>("countRequests");
    QTest::newRow("home screen") << false << true << 1;
    QTest::newRow("home screen, searching") << true << true << 0;
    QTest::newRow("another screen") << false << false << 0;
  }
  void resumeAsksForTheCounts() {
    QFETCH(bool, searching);
    QFETCH(bool, home);
    QFETCH(int, countRequests);
    FakeSearch* search = nullptr;
    // Installed before the start, because the home screen builds its search animation while it is
    // being created; the captured pointer then refers to the instance that screen owns.
    varnelle::RandomFindingAnimation::setBuilder(
        [&](platform::Group* parent) { return search = new FakeSearch(parent); });
    AppDriver d;
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    d.advance(300);
    // Set while the home screen, which owns it, is there: leaving the screen deletes it.
    QVERIFY(search);
    search->playing = searching;
    if (!home) {
      standInWhereMissing({"Elsewhere"});
      platform::composer::gotoScene("Elsewhere", {});
      d.advance(300);
    }
    FakeBackend backend;
    parse().setEndpoint(backend.server.url());
    parse().saveUserCredentials({{"sessionToken", "r:s"}, {"userObjId", "u5"}});
    parse().setInstallationId("inst5");
    d.sendSystemEvent("applicationResume");
    // The badge request to the installation is sent on every screen, so its arrival shows that the
    // resume was handled. Without it, an expected count of 0 would pass before anything had
    // happened.
    QVERIFY(
        d.waitUntil([&] { return !backend.to("/installations/inst5").isEmpty() && parse().requestQueue().isEmpty(); }));
    d.advance(100);
    QCOMPARE(backend.to("/functions/getNotificationCounts").size(), countRequests);
    // The builder is static and refers to this function's local pointer, so it is removed before
    // that pointer goes out of scope.
    varnelle::RandomFindingAnimation::setBuilder({});
  }

  void loadReadsTheStoredInstallation() {
    AppDriver d;
    d.start();
    d.advance(100);
    // Written through the client and not the controller, so after the restart the controller can
    // know the id only by reading what was stored.
    parse().setInstallationId("inst4");
    d.restart();
    QCOMPARE(controller().objectId(), QString("inst4"));
    QVERIFY(alertText().isEmpty());
    QCOMPARE(platform::push::applicationIconBadgeNumber(), 0);
    QVERIFY(controller().menuScene().isCurrent);
  }
};

QTEST_MAIN(NotificationsTest)
#include "test_notifications.moc"
