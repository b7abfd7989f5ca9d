// The engine's push interface and its desktop stand-in, against the backend's push relay:
// registration, notifications sent by cloud code, the relay sending again after a
// reconnect, a relay that restarts, and frames that are not notifications.
#include <QtTest>

#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>

#include "config.h"
#include "platform/log.h"
#include "platform/push.h"
#include "platform/runtime.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "support/engine.h"
#include "support/http.h"
#include "support/pushStandIn.h"

using namespace platform;
using testsupport::httpRequest;

namespace {

// Four 64-bit numbers, each padded to 16 hex digits, give 64 characters. Without the padding a
// small number would shorten the token: 0x1f would add "1f" instead of fourteen zeros and "1f".
// Each test that connects takes a new token, so the shared relay has nothing waiting for it from
// another test.
QString newToken() {
  QString t;
  for (int i = 0; i < 4; ++i)
    t += QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
  return t;
}

QString relayAddress() { return varnelle::config::value(QStringLiteral("pushRelay.host")).toString(); }

// Returned by value: callers append a session token or the master key to their own copy, and the
// plain set stays as it is for other requests.
QList<QPair<QByteArray, QByteArray>> backendHeaders() {
  return {{"X-Parse-Application-Id", varnelle::config::applicationId().toUtf8()},
          {"X-Parse-REST-API-Key", varnelle::config::restApiKey().toUtf8()}};
}

// Posts a notification straight to a relay, as the backend's push adapter does.
testsupport::HttpReply postToRelay(const QString& pushURL, const QByteArray& key, const QString& token,
                                   const QJsonObject& payload) {
  // The token goes in a list of one, so the relay's "results" hold the answer for it at index 0.
  return httpRequest(QStringLiteral("POST"), pushURL, {{"Authorization", "Bearer " + key}},
                     {{"tokens", QJsonArray{token}}, {"payload", payload}});
}

// For the shared relay: its address and key are read from the run files at each call. The key is
// trimmed because a line end in it would get into the Authorization header.
testsupport::HttpReply postToRelay(const QString& token, const QJsonObject& payload) {
  const QString pushURL =
      QJsonDocument::fromJson(testsupport::runFile("push-relay.json")).object().value("pushURL").toString();
  return postToRelay(pushURL, testsupport::runFile("push-relay.key").trimmed(), token, payload);
}

// Everything the stand-in delivers, and the lines it logs.
struct Received {
  QList<push::Event> events;
  QStringList log;
  int listener = 0;
  // Both callbacks hold this object's address, so a Received must stay where it was made, and the
  // destructor has to take both back before the lists go.
  Received() {
    listener = push::addListener([this](const push::Event& e) { events << e; });
    log::desktop::setSink([this](const QString& line) { log << line; });
  }
  ~Received() {
    push::removeListener(listener);
    log::desktop::setSink(nullptr);
  }
  // Registration events are left out, so counts of alerts start at zero even after connecting. A
  // notification without an alert would still count, as an empty string.
  QStringList alerts() const {
    QStringList out;
    for (const push::Event& e : events)
      if (e.type == push::EventType::Remote) out << e.payload.value("alert").toString();
    return out;
  }
  // Returns as soon as n alerts are there, so it cannot show that no more will come. Tests compare
  // the whole list afterwards, often after a later notification that a duplicate would have come
  // before.
  bool waitAlerts(int n) {
    return QTest::qWaitFor([&] { return alerts().size() >= n; }, 15000);
  }
  // Counts lines, not occurrences: a line that holds the fragment twice counts once.
  int logged(const QString& fragment) const {
    return int(std::count_if(log.begin(), log.end(), [&](const QString& l) { return l.contains(fragment); }));
  }
};

// Registers with the relay under the token and waits for the connection.
bool connectAs(const QString& relay, const QString& token) {
  push::StandInSettings s;
  s.relay = relay;
  s.deviceToken = token;
  push::configureStandIn(s);
  // Read before registering, so that a connection made earlier in the test does not end the wait.
  // Asking for connected() as well rules out one that was made and lost again.
  const int before = push::standIn::connections();
  push::registerForRemoteNotifications({"badge", "sound", "alert"});
  return QTest::qWaitFor([before] { return push::standIn::connections() > before && push::standIn::connected(); },
                         15000);
}

// A relay of the test's own, on a free port, that it can stop and start again.
class OwnRelay {
 public:
  explicit OwnRelay(const QString& keyFile) : keyFile_(keyFile) {}
  ~OwnRelay() { stop(); }
  bool start(int port = 0) {
    process_.setProgram(QStringLiteral("node"));
    process_.setArguments({qEnvironmentVariable("VARNELLE_SOURCE_DIR") + QStringLiteral("/backend/push-relay.js")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARNELLE_PUSH_RELAY_PORT", QString::number(port));
    env.insert("VARNELLE_PUSH_RELAY_TTL_MS", "60000");
    env.insert("VARNELLE_PUSH_RELAY_KEY_FILE", keyFile_);
    process_.setProcessEnvironment(env);
    // With both streams merged, the listening line is found whichever one it is written to, and an
    // error text ends up in the warning below.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start();
    // It says where it listens: "push-relay: listening on 127.0.0.1:PORT, ...".
    static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    // Collected over all polls, since one read may hold only the beginning of the line.
    QByteArray out;
    const bool up = QTest::qWaitFor(
        [&] {
          out += process_.readAll();
          const auto m = listening.match(QString::fromUtf8(out));
          if (m.hasMatch()) port_ = m.captured(1).toInt();
          // A process that has ended or could not be started also stops the wait, so a failure
          // does not use up the ten seconds.
          return m.hasMatch() || process_.state() == QProcess::NotRunning;
        },
        10000);
    if (!up || port_ == 0) qWarning("the relay did not start: %s", out.constData());
    return up && port_ != 0;
  }
  // Does nothing when the process is not running, so the destructor can call it after a test has
  // already stopped the relay. The wait lets the process end, and with it its hold on the port,
  // before a restart on the same number.
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(5000);
  }
  int port() const { return port_; }

 private:
  QString keyFile_;
  QProcess process_;
  int port_ = 0;
};

}  // namespace

class TestPush : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    testsupport::loadConfig();
    // A failure here keeps QtTest from running any of the tests, so a relay that was not started
    // gives this one message and not a timeout in each.
    QVERIFY2(!testsupport::runFile("push-relay.key").isEmpty(),
             "the push relay must be running (scripts/servers test-start)");
  }
  // Several tests compare connections() with fixed numbers such as 1 or 2, so each needs an engine
  // whose count starts at zero.
  void init() {
    testsupport::startEngine();
    // The reconnect tests wait only seconds, one of them for two failed attempts within five, so
    // the delays between attempts have to be short.
    push::standIn::setRetryDelays(50, 400);
  }
  void cleanup() { Runtime::destroy(); }

  // The registration event comes at once; the relay connection waits its delay, and a reset
  // meanwhile drops it.
  void connectionWaitsItsDelay() {
    push::StandInSettings s;
    s.relay = relayAddress();
    s.deviceToken = newToken();
    s.connectDelayMs = 300;
    push::configureStandIn(s);
    Received r;
    push::registerForRemoteNotifications({"alert"});
    // 100 ms is well inside the 300 ms delay: the registration event must be there by now and the
    // connection must not.
    QTest::qWait(100);
    QCOMPARE(r.events.size(), 1);
    QCOMPARE(push::standIn::connections(), 0);
    QVERIFY(QTest::qWaitFor([] { return push::standIn::connected(); }, 15000));
    QCOMPARE(push::standIn::connections(), 1);

    push::reset();
    push::configureStandIn(s);
    push::registerForRemoteNotifications({"alert"});
    push::reset();
    // Twice the delay, so a connection that had outlived the reset would have been made by now.
    // The count is expected at 0 although the first half made one: the reset clears it too.
    QTest::qWait(600);
    QCOMPARE(push::standIn::connections(), 0);
  }

  void registrationGivesTheToken_data() {
    QTest::addColumn<QString>("token");
    QTest::newRow("the simulator's token") << newToken();
    QTest::newRow("no token: notifications refused") << QString();
  }
  void registrationGivesTheToken() {
    QFETCH(QString, token);
    Received r;
    push::configureStandIn({relayAddress(), token});
    push::registerForRemoteNotifications({"badge", "sound", "alert"});
    QVERIFY2(r.events.isEmpty(), "the event comes from the event loop, not from inside the call");
    QTest::qWait(50);
    // Without a token nothing reaches the listener; the single log line is the only sign, and
    // there is no connection to wait for.
    if (token.isEmpty()) {
      QVERIFY(r.events.isEmpty());
      QVERIFY(r.logged("no device token") == 1);
      return;
    }
    QCOMPARE(r.events.size(), 1);
    QCOMPARE(r.events[0].type, push::EventType::RemoteRegistration);
    QCOMPARE(push::typeName(r.events[0].type), QStringLiteral("remoteRegistration"));
    QCOMPARE(r.events[0].token, token);
    QVERIFY(QTest::qWaitFor([] { return push::standIn::connected(); }, 15000));
    // Asking again gives the event again, over the same connection.
    push::registerForRemoteNotifications({"alert"});
    QVERIFY(QTest::qWaitFor([&] { return r.events.size() == 2; }, 5000));
    QCOMPARE(r.events[1].token, token);
    QCOMPARE(push::standIn::connections(), 1);
  }

  // Cloud code → the push adapter → the relay → the "remote" event, once.
  void pushFromTheBackendArrivesOnce() {
    const QString token = newToken();
    const QString base = varnelle::config::backendURL();
    // A random name, so that signing up does not meet a user left in the backend by an earlier
    // run.
    const QString name = QStringLiteral("push") + QString::number(QRandomGenerator::global()->generate64(), 36);
    const auto user =
        httpRequest("POST", base + "users", backendHeaders(), {{"username", name}, {"password", "pw12345"}});
    QVERIFY2(user.status == 201, user.body.constData());
    auto asUser = backendHeaders();
    asUser.append(
        qMakePair(QByteArray("X-Parse-Session-Token"), user.json().value("sessionToken").toString().toUtf8()));
    const QString userId = user.json().value("objectId").toString();
    // The token is stored with the user, under the user's own session. The cloud function below is
    // given only the user's id, so the notification arrives only if the backend finds the token
    // from it.
    const auto bound =
        httpRequest("PUT", base + "users/" + userId, asUser, {{"userDevice", "android"}, {"deviceToken", token}});
    QVERIFY2(bound.status == 200, bound.body.constData());

    Received r;
    QVERIFY(connectAs(relayAddress(), token));
    auto master = backendHeaders();
    master.append(qMakePair(QByteArray("X-Parse-Master-Key"), testsupport::runFile("master.key").trimmed()));
    // A nested record with text and a number, to see that the custom part comes through the whole
    // way as a map and not as a string.
    const QJsonObject custom{{"condition", "MatchScore"}, {"matchId", "m1"}, {"code", 3}};
    for (const QString& alert : {QStringLiteral("Your opponent has played."), QStringLiteral("second")}) {
      const QJsonObject data{{"alert", alert}, {"badge", 1}, {"sound", "default"}, {"custom", custom}};
      const auto sent = httpRequest("POST", base + "functions/testPush", master, {{"userId", userId}, {"data", data}});
      QVERIFY2(sent.status == 200, sent.body.constData());
    }
    QVERIFY(r.waitAlerts(2));
    QCOMPARE(r.alerts(), (QStringList{"Your opponent has played.", "second"}));
    const push::Event& e = r.events.last();
    QCOMPARE(push::typeName(e.type), QStringLiteral("remote"));
    QCOMPARE(e.payload.value("badge").toInt(), 1);
    QCOMPARE(e.payload.value("sound").toString(), QStringLiteral("default"));
    QCOMPARE(e.payload.value("custom").toMap().value("condition").toString(), QStringLiteral("MatchScore"));
    QCOMPARE(e.payload.value("custom").toMap().value("matchId").toString(), QStringLiteral("m1"));
  }

  // The relay sends an unacknowledged notification again after a reconnect, with its id:
  // it is acknowledged then, and not delivered a second time.
  void aResentNotificationIsNotDeliveredTwice() {
    const QString token = newToken();
    Received r;
    QVERIFY(connectAs(relayAddress(), token));
    // Switched off only for "one": it is delivered, but the relay still counts it as outstanding.
    // Acknowledging is switched on again before the connection ends, so that the second copy is
    // answered.
    push::standIn::setAcknowledging(false);
    QCOMPARE(postToRelay(token, {{"alert", "one"}}).status, 200);
    QVERIFY(r.waitAlerts(1));
    push::standIn::setAcknowledging(true);
    push::standIn::endConnection();
    // On connecting the relay sends "one" again before anything sent later.
    QVERIFY(QTest::qWaitFor([] { return push::standIn::connections() == 2 && push::standIn::connected(); }, 15000));
    QCOMPARE(postToRelay(token, {{"alert", "two"}}).status, 200);
    // "two" follows the second copy of "one" on the same connection, so once it is here that copy
    // has been dealt with. Delivered twice, it would make the list "one", "one", "two".
    QVERIFY(r.waitAlerts(2));
    QCOMPARE(r.alerts(), (QStringList{"one", "two"}));
    QCOMPARE(r.logged("already handled"), 1);
    // The second copy was acknowledged: the next reconnect brings nothing of it.
    push::standIn::endConnection();
    QVERIFY(QTest::qWaitFor([] { return push::standIn::connections() == 3 && push::standIn::connected(); }, 15000));
    QCOMPARE(postToRelay(token, {{"alert", "three"}}).status, 200);
    QVERIFY(r.waitAlerts(3));
    QCOMPARE(r.alerts(), (QStringList{"one", "two", "three"}));
    // Still 1: a third copy of "one" would have come before "three" and been logged as well.
    QCOMPARE(r.logged("already handled"), 1);
  }

  void reconnectsAfterTheRelayRestarts() {
    QTemporaryDir dir;
    const QString keyFile = dir.filePath("relay.key");
    const QByteArray key = QByteArray("k").repeated(32);
    QFile f(keyFile);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(key) == key.size());
    f.close();
    // Declared after the temporary folder, so it is destroyed first and the relay has stopped
    // before its key file is removed.
    OwnRelay relay(keyFile);
    QVERIFY(relay.start());
    const int port = relay.port();
    const QString pushURL = QStringLiteral("http://127.0.0.1:%1/push").arg(port);
    const QString token = newToken();
    Received r;
    QVERIFY(connectAs(QStringLiteral("ws://127.0.0.1:%1").arg(port), token));

    relay.stop();
    QVERIFY(QTest::qWaitFor([] { return !push::standIn::connected(); }, 5000));
    // A few attempts fail while the relay is away.
    QVERIFY(QTest::qWaitFor([&] { return r.logged("trying again") >= 2; }, 5000));
    QVERIFY(relay.start(port));
    // Only connections that were made are counted: the number goes from 1 to 2 although at least
    // two attempts failed in between.
    QVERIFY(QTest::qWaitFor([] { return push::standIn::connections() == 2 && push::standIn::connected(); }, 15000));
    const auto sent = postToRelay(pushURL, key, token, {{"alert", "after the restart"}});
    QVERIFY2(sent.status == 200, sent.body.constData());
    QCOMPARE(sent.json().value("results").toArray().at(0).toObject().value("status").toString(),
             QStringLiteral("sent"));
    QVERIFY(r.waitAlerts(1));
    QCOMPARE(r.alerts(), QStringList{"after the restart"});
  }

  // Frames a relay should never send: each is dropped and logged, the connection stays and
  // the notification after it arrives.
  void framesThatAreNotNotificationsAreDropped_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QString>("logged");
    // Whether the bad frame's id "x" is acknowledged. Of these frames only the one with a readable
    // id and a wrong payload is.
    QTest::addColumn<bool>("acknowledged");
    QTest::newRow("not JSON") << QByteArray("{\"id\": \"x\", \"payload\": {") << false << "not a JSON record" << false;
    QTest::newRow("a list") << QByteArray("[1, 2]") << false << "not a JSON record" << false;
    QTest::newRow("no id") << QByteArray("{\"payload\": {\"alert\": \"a\"}}") << false << "without an id" << false;
    QTest::newRow("payload not a record")
        << QByteArray("{\"id\": \"x\", \"payload\": \"a\"}") << false << "not a record" << true;
    // The text alone is 65536 letters, and the 37 bytes of JSON around it bring the frame to
    // 65573, just over the limit.
    const QByteArray big = "{\"id\": \"x\", \"payload\": {\"alert\": \"" + QByteArray(64 * 1024, 'a') + "\"}}";
    // The row below it carries a frame that would be a good notification as text, so being binary
    // is the only reason to drop it.
    QTest::newRow("over 64 KB") << big << false << "over 65536" << false;
    QTest::newRow("binary") << QByteArray("{\"id\": \"x\", \"payload\": {\"alert\": \"a\"}}") << true
                            << "binary message" << false;
  }
  void framesThatAreNotNotificationsAreDropped() {
    QFETCH(QByteArray, frame);
    QFETCH(bool, binary);
    QFETCH(QString, logged);
    QFETCH(bool, acknowledged);
    QWebSocketServer server(QStringLiteral("relay"), QWebSocketServer::NonSecureMode);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QStringList acks;
    QPointer<QWebSocket> device;
    connect(&server, &QWebSocketServer::newConnection, this, [&] {
      device = server.nextPendingConnection();
      connect(device, &QWebSocket::textMessageReceived, this, [&](const QString& m) { acks << m; });
    });
    Received r;
    QVERIFY(connectAs(QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort()), newToken()));
    QVERIFY(QTest::qWaitFor([&] { return device != nullptr; }, 5000));
    if (binary)
      device->sendBinaryMessage(frame);
    else
      device->sendTextMessage(QString::fromUtf8(frame));
    // Sent after the bad frame on the same connection, and messages keep their order: once "fine"
    // has arrived, the bad frame has been handled and its log line can be counted.
    device->sendTextMessage("{\"id\": \"ok\", \"payload\": {\"alert\": \"fine\"}}");
    QVERIFY(r.waitAlerts(1));
    QCOMPARE(r.alerts(), QStringList{"fine"});
    QCOMPARE(r.logged(logged), 1);
    QVERIFY(push::standIn::connected());
    // The acknowledgement travels back to the server after the delivery, so it needs a wait of its
    // own. One for "x" would have been sent earlier, so the next line can look for it at once.
    QVERIFY(QTest::qWaitFor([&] { return acks.contains("{\"ack\":\"ok\"}"); }, 5000));
    QCOMPARE(acks.contains("{\"ack\":\"x\"}"), acknowledged);
    // The socket's handler writes to acks, so it is deleted while they exist. Left to the server,
    // which is declared before them, it would go only after them.
    delete device.data();
  }

  void launchNotification_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("alert");
    QTest::newRow("a record") << QByteArray("{\"alert\": \"hello\", \"custom\": {\"condition\": \"friend\"}}")
                              << "hello";
    QTest::newRow("a list") << QByteArray("[]") << "";
    QTest::newRow("not JSON") << QByteArray("alert: hello") << "";
  }
  void launchNotification() {
    QFETCH(QByteArray, content);
    QFETCH(QString, alert);
    QTemporaryDir dir;
    QFile f(dir.filePath("launch.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const QVariantMap launch = push::readLaunchNotification(f.fileName());
    QCOMPARE(launch.value("alert").toString(), alert);
    // Only a JSON record gives a notification. A list, plain text and a file that does not exist
    // all come back as an empty map, with no other sign of an error.
    QCOMPARE(launch.isEmpty(), alert.isEmpty());
    QVERIFY(push::readLaunchNotification(dir.filePath("missing.json")).isEmpty());
  }

  // A notification a test hands in comes like any other, after the call has returned.
  void aDeliveredNotificationComesFromTheEventLoop() {
    Received r;
    push::standIn::deliver({{"alert", "from a test"}});
    QVERIFY(r.events.isEmpty());
    QVERIFY(r.waitAlerts(1));
    QCOMPARE(r.alerts(), QStringList{"from a test"});
    push::setApplicationIconBadgeNumber(3);
    QCOMPARE(push::applicationIconBadgeNumber(), 3);
    // The end of the runtime drops what is still to come, and the badge.
    push::standIn::deliver({{"alert", "late"}});
    // Called before the event loop has run, so "late" is still waiting and has to be dropped here.
    push::reset();
    // A new listener with an empty list, as the first one already holds "from a test".
    Received after;
    QTest::qWait(50);
    QVERIFY(after.events.isEmpty());
    QCOMPARE(push::applicationIconBadgeNumber(), 0);
  }
};

QTEST_MAIN(TestPush)
#include "test_push.moc"
